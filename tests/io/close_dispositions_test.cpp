// CLOSE: dispositions given at OPEN or at CLOSE, their refusals, the print
// and submit commands (which must see a file name exactly as it is), and the
// standard handles, which stay open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include "io/connect_keywords.h"

namespace {

using ct::Keys;

class CloseDispositions : public zt::TempDirTest {};

TEST_F(CloseDispositions, DispositionsDecideWhetherTheFileStays) {
  struct Case {
    const char* what;
    const char* open_dispose;  // DISPOSE= of the OPEN, or null
    bool readonly;
    const char* close_status;  // STATUS= of the CLOSE, or null
    int32_t result;
    bool stays;
  } cases[] = {
      {"no disposition", nullptr, false, nullptr, 0, true},
      {"KEEP", nullptr, false, "KEEP", 0, true},
      {"SAVE", nullptr, false, "save", 0, true},
      {"DELETE", nullptr, false, "DELETE", 0, false},
      {"DELETE at OPEN", "DELETE", false, nullptr, 0, false},
      {"KEEP at CLOSE overrides DELETE at OPEN", "DELETE", false, "KEEP", 0, true},
      {"DELETE of a READONLY unit", nullptr, true, "DELETE", 46, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::write_file(file("f.dat"), "data\n");
    Keys o;
    o.text(ct::K_FILE, "f.dat");
    if (c.open_dispose) o.text(ct::K_DISPOSE, c.open_dispose);
    if (c.readonly) o.num(ct::K_READONLY, 1);
    ASSERT_EQ(o.open(60), 0);
    EXPECT_EQ(c.close_status ? ct::close_unit(60, c.close_status) : ct::close_unit(60), c.result);
    EXPECT_EQ(zt::file_exists(file("f.dat")), c.stays);
    if (c.stays) {
      EXPECT_EQ(zt::read_file(file("f.dat")), "data\n");
    }
    // The unit is closed even after a refusal: an exclusive OPEN of the same
    // file by another unit succeeds.
    EXPECT_EQ(ct::open_file(61, "f.dat"), 0);
    EXPECT_EQ(ct::close_unit(61, "DELETE"), 0);
  }
}

TEST_F(CloseDispositions, ScratchFilesCannotBeKept) {
  zt::ScopedEnv env("TMPDIR", dir().c_str());
  for (const char* status : {"KEEP", "PRINT", "SUBMIT", "PRINT/DELETE", "SUBMIT/DELETE"}) {
    SCOPED_TRACE(status);
    ASSERT_EQ(Keys().text(ct::K_STATUS, "SCRATCH").open(62), 0);
    EXPECT_EQ(ct::close_unit(62, status), 46);
    // Closed and removed all the same.
    EXPECT_EQ(ct::close_unit(62), 0);
    EXPECT_EQ(zt::read_file(file("lp.log")), "");
    ASSERT_EQ(Keys().text(ct::K_FILE, "probe").open(62), 0);
    EXPECT_EQ(ct::close_unit(62, "DELETE"), 0);
  }
  ASSERT_EQ(Keys().text(ct::K_STATUS, "SCRATCH").open(62), 0);
  EXPECT_EQ(ct::close_unit(62, "DELETE"), 0);
  struct stat st;
  EXPECT_EQ(stat(dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);  // nothing left in the directory
}

TEST_F(CloseDispositions, BadKeywordsAndValues) {
  ASSERT_EQ(ct::open_file(63, "g.dat"), 0);
  EXPECT_EQ(Keys().text(ct::K_DISPOSE, "DISCARD").close(63), 45);
  EXPECT_EQ(Keys().text(ct::K_DISPOSE, " DELETE").close(63), 45);
  EXPECT_EQ(Keys().text(ct::K_FILE, "g.dat").close(63), 48);
  // A numeric code above 6 is refused before anything is done: the unit
  // stays connected (a second exclusive OPEN of its file is refused).
  EXPECT_EQ(Keys().num(ct::K_DISPOSE, 7).close(63), 48);
  EXPECT_EQ(ct::open_file(64, "g.dat"), 30);
  EXPECT_EQ(Keys().num(ct::K_DISPOSE, ZR_OPEN_DISPOSE_DELETE).close(63), 0);
  EXPECT_FALSE(zt::file_exists(file("g.dat")));
  // A unit that was never opened closes without error.
  EXPECT_EQ(ct::close_unit(65), 0);
  EXPECT_EQ(ct::close_unit(1000000), 0);
}

TEST_F(CloseDispositions, RefusedDeleteWithoutIostatEndsTheProgramNamingUnknown) {
  zt::write_file(file("ro.dat"), "x");
  zt::ChildResult r = zt::run_in_child([] {
    Keys().text(ct::K_FILE, "ro.dat").num(ct::K_READONLY, 1).open(66);
    Keys().text(ct::K_DISPOSE, "DELETE").close(66, 0);
  });
  EXPECT_EQ(r.exit_code, 46);
  EXPECT_EQ(r.err,
            "forrtl: severe (46): inconsistent OPEN/CLOSE parameters, unit 66, "
            "file \"Unknown\"\n");
  EXPECT_EQ(zt::read_file(file("ro.dat")), "x");
}

// A name that a shell would take apart.
const char kAwkwardName[] = "my file; $(touch pwned) `touch pwned2` 'q' \"d\" *.txt";

class PrintAndSubmit : public zt::TempDirTest {
 protected:
  void SetUp() override {
    zt::TempDirTest::SetUp();
    ASSERT_EQ(mkdir(file("bin").c_str(), 0755), 0);
    // A print spooler that records its arguments, one per line.
    zt::write_file(file("bin/lp"),
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$LP_LOG\"\n");
    ASSERT_EQ(chmod(file("bin/lp").c_str(), 0755), 0);
    const char* old = getenv("PATH");
    path_ = std::make_unique<zt::ScopedEnv>(
        "PATH", (file("bin") + ":" + (old ? old : "/usr/bin:/bin")).c_str());
    log_ = std::make_unique<zt::ScopedEnv>("LP_LOG", file("lp.log").c_str());
  }
  void TearDown() override {
    log_.reset();
    path_.reset();
    zt::TempDirTest::TearDown();
  }
  std::unique_ptr<zt::ScopedEnv> path_, log_;
};

TEST_F(PrintAndSubmit, PrintPassesTheFileNameAsOneArgument) {
  const std::string name = file(kAwkwardName);
  struct Case {
    const char* device;  // FOR_DEFAULT_PRINT_DEVICE, or null
    const char* status;
    int32_t result;
    std::string args;
  } cases[] = {
      {nullptr, "PRINT", 0, "--\n" + name + "\n"},
      {"LPT2", "PRINT", 0, "-d\nLPT2\n--\n" + name + "\n"},
      {"office printer", "print", 0, "-d\noffice printer\n--\n" + name + "\n"},
      // The file is printed and kept, and a warning says so.
      {nullptr, "PRINT/DELETE", 5, "--\n" + name + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    zt::ScopedEnv dev("FOR_DEFAULT_PRINT_DEVICE", c.device);
    zt::write_file(name, "text\n");
    unlink(file("lp.log").c_str());
    ASSERT_EQ(ct::open_file(70, kAwkwardName), 0);
    EXPECT_EQ(ct::close_unit(70, c.status), c.result);
    // The spooler has run to its end when CLOSE returns.
    EXPECT_EQ(zt::read_file(file("lp.log")), c.args);
    EXPECT_EQ(zt::read_file(name), "text\n");
  }
  EXPECT_FALSE(zt::file_exists(file("pwned")));
  EXPECT_FALSE(zt::file_exists(file("pwned2")));
}

TEST_F(PrintAndSubmit, PrintDispositionFromOpenRunsAtClose) {
  const std::string name = file("listing.txt");
  ASSERT_EQ(Keys().text(ct::K_FILE, "listing.txt").text(ct::K_DISPOSE, "PRINT").open(71), 0);
  EXPECT_EQ(ct::close_unit(71), 0);
  EXPECT_EQ(zt::read_file(file("lp.log")), "--\n" + name + "\n");
}

TEST_F(PrintAndSubmit, SubmitRunsTheFileWithTheShell) {
  const std::string name = file(kAwkwardName);
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "SUBMIT/DELETE" : "SUBMIT");
    // The commands report on a pipe that every process started for them
    // inherits: end of file on it means they have all ended.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    zt::ScopedEnv fd("ZR_SUBMIT_FD", std::to_string(p[1]).c_str());
    zt::write_file(name, "printf 'ran %s\\n' \"$0\" >&$ZR_SUBMIT_FD\n");
    ASSERT_EQ(ct::open_file(72, kAwkwardName), 0);
    EXPECT_EQ(ct::close_unit(72, remove ? "SUBMIT/DELETE" : "SUBMIT"), 0);
    close(p[1]);
    std::string said;
    char buf[256];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
    close(p[0]);
    EXPECT_EQ(said, "ran " + name + "\n");
    EXPECT_EQ(zt::file_exists(name), !remove);
  }
  EXPECT_FALSE(zt::file_exists(file("pwned")));
  EXPECT_FALSE(zt::file_exists(file("pwned2")));
}

// A submitted command file runs on its own, one step below the program.
TEST_F(PrintAndSubmit, SubmitRunsOneStepLowerInPriority) {
  const int own = getpriority(PRIO_PROCESS, 0);
  if (own >= 19) GTEST_SKIP() << "already at the lowest priority";
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  zt::ScopedEnv fd("ZR_SUBMIT_FD", std::to_string(p[1]).c_str());
  zt::write_file(file("prio.sh"), "nice >&$ZR_SUBMIT_FD\n");
  ASSERT_EQ(ct::open_file(74, "prio.sh"), 0);
  EXPECT_EQ(ct::close_unit(74, "SUBMIT"), 0);
  close(p[1]);
  std::string said;
  char buf[64];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
  close(p[0]);
  EXPECT_EQ(said, std::to_string(own + 1) + "\n");
}

TEST_F(PrintAndSubmit, FailedSubmitKeepsTheFile) {
  // The file is deleted only when its commands succeed.
  const std::string name = file("fails.sh");
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  zt::ScopedEnv fd("ZR_SUBMIT_FD", std::to_string(p[1]).c_str());
  zt::write_file(name, "echo x >&$ZR_SUBMIT_FD\nexit 3\n");
  ASSERT_EQ(ct::open_file(73, "fails.sh"), 0);
  EXPECT_EQ(ct::close_unit(73, "SUBMIT/DELETE"), 0);
  close(p[1]);
  char buf[16];
  while (read(p[0], buf, sizeof buf) > 0) {
  }
  close(p[0]);
  EXPECT_TRUE(zt::file_exists(name));
}

TEST_F(CloseDispositions, StandardHandlesAreNeverClosed) {
  zt::ChildResult r = zt::run_in_child([] {
    struct Case {
      int32_t unit;
      const char* file;  // FILE=, or null for the unit's default
    } cases[] = {{6, nullptr}, {5, nullptr},    {0, nullptr}, {-1, nullptr},  {-4, nullptr},
                 {10, "CON"},  {11, "CONOUT$"}, {12, "ERR"},  {13, "conin$"}, {14, "USER"}};
    for (const Case& c : cases) {
      Keys k;
      if (c.file) k.text(ct::K_FILE, c.file);
      if (k.open(c.unit) != 0) _exit(10);
      if (ct::close_unit(c.unit) != 0) _exit(11);
    }
    for (int fd = 0; fd <= 2; ++fd)
      if (fcntl(fd, F_GETFD) < 0) _exit(20 + fd);
    if (write(1, "out", 3) != 3 || write(2, "err", 3) != 3) _exit(30);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
}

}  // namespace
