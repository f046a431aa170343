// The command line: NARGS and GETARG, for a command line recorded at
// start-up and for the process's own.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "portlib_fixture.h"

namespace {

using pt::Chars;
using pt::padded;

// The arguments of the children started below, shown by the helper test.
const char* const kChildArgs[] = {"alpha", "two words", ""};

// What GETARG gives for argument n: the buffer afterwards and the status.
std::pair<std::string, int16_t> getarg(int16_t n, size_t length = 12) {
  Chars buf(length);
  int16_t status = 99;
  GETARG(&n, buf.p(), buf.n(), &status);
  return {buf.text, status};
}

TEST(Arguments, RecordedAtStartUp) {
  zt::ChildResult r = zt::run_in_child([] {
    char* argv[] = {const_cast<char*>("prog"), const_cast<char*>("alpha"),
                    const_cast<char*>("a much longer argument"), nullptr};
    const int32_t argc = 3;
    for_rtl_init_(&argc, argv);
    if (NARGS() != 3) std::printf("NARGS %d\n", NARGS());
    struct Case {
      int16_t n;
      std::string text;
      int16_t status;
    } cases[] = {
        {0, padded("prog", 12), 4}, {1, padded("alpha", 12), 5},
        {2, "a much longe", 22},  // cut to the buffer, the full length returned
        {3, "????????????", -1},  // no such argument: the buffer stays
        {5, "????????????", -1},    {-1, "????????????", -1},
    };
    for (const Case& c : cases) {
      auto [text, status] = getarg(c.n);
      if (text != c.text || status != c.status)
        std::printf("GETARG(%d) [%s] %d\n", c.n, text.c_str(), status);
    }
    // An absent status is skipped.
    int16_t n = 1;
    Chars buf(6);
    GETARG(&n, buf.p(), buf.n(), nullptr);
    if (buf.text != "alpha ") std::printf("no status [%s]\n", buf.text.c_str());
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
}

// Run by TheProcessesOwnCommandLine in a program started with arguments.
TEST(Arguments, ShowInStartedChild) {
  if (!std::getenv("ZRT_SHOW_ARGUMENTS")) GTEST_SKIP() << "runs in a started child only";
  std::printf("%d\n", NARGS());
  for (int16_t n = 1; n < NARGS(); ++n) {
    auto [text, status] = getarg(n);
    std::printf("%d [%s]\n", status, text.c_str());
  }
}

TEST(Arguments, TheProcessesOwnCommandLine) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    setenv("ZRT_SHOW_ARGUMENTS", "1", 1);
    const char* argv[] = {"/proc/self/exe", "--gtest_filter=Arguments.ShowInStartedChild",
                          kChildArgs[0],    kChildArgs[1],
                          kChildArgs[2],    nullptr};
    execv("/proc/self/exe", const_cast<char**>(argv));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << text;
  // The helper's lines come before the child's own test report.
  const std::string filter = "--gtest_filter=Arguments.ShowInStartedChild";
  std::string expect = "5\n" + std::to_string(filter.size()) + " [" + filter.substr(0, 12) + "]\n";
  for (const char* a : kChildArgs)
    expect += std::to_string(std::strlen(a)) + " [" + padded(a, 12) + "]\n";
  EXPECT_NE(text.find(expect), std::string::npos) << text;
}

}  // namespace
