// Other programs: RUNQQ with its argument vector, SYSTEMQQ through the
// command interpreter.
#include <sys/resource.h>

#include "portlib_fixture.h"

namespace {

using pt::len;

class ProcessesTest : public zt::TempDirTest {
 protected:
  void SetUp() override {
    zt::TempDirTest::SetUp();
    // Writes one line per argument, $0 first, and ends with status 5.
    zt::write_file(file("show args.sh"), "printf '[%s]\\n' \"$0\" \"$@\" > args.txt\nexit 5\n");
  }
};

TEST_F(ProcessesTest, RunSplitsTheCommandLineAndReturnsTheExitCode) {
  struct Case {
    std::string program, line, args;
  } cases[] = {
      {"sh", "\"show args.sh\" one  two\tthree   ", "[show args.sh]\n[one]\n[two]\n[three]\n"},
      {"sh  ", "\"show args.sh\"x \"y z\"", "[show args.sh]\n[x]\n[\"y]\n[z\"]\n"},
      {"/bin/sh", "\"show args.sh", "[show args.sh]\n"},
  };
  for (const Case& c : cases) {
    std::remove(file("args.txt").c_str());
    EXPECT_EQ(RUNQQ(c.program.data(), len(c.program), c.line.data(), len(c.line)), 5) << c.line;
    EXPECT_EQ(zt::read_file(file("args.txt")), c.args) << c.line;
  }
}

TEST_F(ProcessesTest, RunGivesMinusOneForAProgramThatCannotStart) {
  errno = 0;
  EXPECT_EQ(RUNQQ("zrt-no-such-program", 19, "a b", 3), -1);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
}

TEST_F(ProcessesTest, SystemRunsTheCommandThroughTheShell) {
  const std::string cmd = "echo \"$((6 * 7))\" > out.txt; exit 3   ";
  EXPECT_EQ(SYSTEMQQ(cmd.data(), len(cmd)), -1);  // the command's status does not matter
  EXPECT_EQ(zt::read_file(file("out.txt")), "42\n");
  EXPECT_EQ(SYSTEMQQ("", 0), -1);
}

// A program waited for runs at its parent's priority, however deeply the
// calls nest (a SYSTEMQQ inside a program started by RUNQQ, and so on).
TEST_F(ProcessesTest, ChildrenRunAtTheParentsPriority) {
  const std::string own = std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n";
  const std::string run_line = "-c nice>run.txt";
  EXPECT_EQ(RUNQQ("sh", 2, run_line.data(), len(run_line)), 0);
  EXPECT_EQ(zt::read_file(file("run.txt")), own);
  const std::string system_line = "nice > system.txt";
  EXPECT_EQ(SYSTEMQQ(system_line.data(), len(system_line)), -1);
  EXPECT_EQ(zt::read_file(file("system.txt")), own);
}

}  // namespace
