// OPEN and the file system: failures of the open itself, and OPEN of a unit
// that is already connected (same file, other file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/open_keywords.h"

namespace {

using namespace zt;

constexpr int32_t kUnit = 11;

std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

class OpenFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", dir().c_str());
  }
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    if (!immutable_.empty()) set_immutable(immutable_, false);
    tmpdir_.reset();
    TempDirTest::TearDown();
  }

  // Makes a file that not even root may open for writing; false when the
  // file system or the process's rights do not allow it.
  bool make_unwritable(const std::string& path) {
    write_file(path, "keep\n");
    if (chmod(path.c_str(), 0444) != 0) return false;
    if (geteuid() != 0) return true;
    if (!set_immutable(path, true)) return false;
    immutable_ = path;
    return true;
  }

  std::string immutable_;

 private:
  static bool set_immutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int attr = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &attr) == 0;
    if (ok) {
      attr = on ? (attr | FS_IMMUTABLE_FL) : (attr & ~FS_IMMUTABLE_FL);
      ok = ioctl(fd, FS_IOC_SETFLAGS, &attr) == 0;
    }
    close(fd);
    return ok;
  }
  std::unique_ptr<ScopedEnv> tmpdir_;
};

struct FsCase {
  const char* name;
  std::vector<Kw> kws;
  int32_t plain;
  int32_t compat;
};

// Each failure gives its error number, leaves every file as it was and the
// unit free to be opened again.
void run_fs_cases(const std::string& dir, const std::vector<FsCase>& cases) {
  const std::vector<std::string> before = list_dir(dir);
  const std::string old_content = read_file(dir + "/old.dat");
  for (const FsCase& c : cases) {
    for (bool compat : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compat ? " (compatibility option)" : ""));
      EXPECT_EQ(open_unit(kUnit, CF_IOSTAT | (compat ? CF_COMPAT : 0), KeywordList(c.kws)),
                compat ? c.compat : c.plain);
      EXPECT_EQ(list_dir(dir), before);
      EXPECT_EQ(read_file(dir + "/old.dat"), old_content);
      EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "again.dat")}), 0);
      EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
    }
  }
}

TEST_F(OpenFileTest, OpenFailuresGiveTheSystemErrorsNumber) {
  write_file(file("old.dat"), "old contents\n");
  mkdir(file("subdir").c_str(), 0755);
  const std::string long_name(256, 'n');
  run_fs_cases(
      dir(),
      {
          {"OLD on a missing file", {S(K_FILE, "missing.dat"), S(K_STATUS, "OLD")}, 29, 602},
          {"OLD in a missing directory", {S(K_FILE, "nodir/x.dat"), S(K_STATUS, "OLD")}, 29, 602},
          {"NEW in a missing directory", {S(K_FILE, "nodir/x.dat"), S(K_STATUS, "NEW")}, 29, 602},
          {"OLD on a directory", {S(K_FILE, "subdir"), S(K_STATUS, "OLD")}, 9, 600},
          {"NEW on an existing file", {S(K_FILE, "old.dat"), S(K_STATUS, "NEW")}, 10, 601},
          {"a name component longer than the system allows",
           {S(K_FILE, long_name), S(K_STATUS, "UNKNOWN")},
           43,
           43},
      });
}

TEST_F(OpenFileTest, OpenOfAFileThatMayNotBeWritten) {
  if (!make_unwritable(file("old.dat")))
    GTEST_SKIP() << "this file system does not let the test make a file unwritable for root";
  // Asking for write access fails; so does read and write access under the
  // compatibility option.
  run_fs_cases(
      dir(),
      {{"ACTION=WRITE", {S(K_FILE, "old.dat"), S(K_STATUS, "OLD"), S(K_ACTION, "WRITE")}, 9, 600}});
  EXPECT_EQ(
      open_unit(kUnit, CF_IOSTAT | CF_COMPAT, {S(K_FILE, "old.dat"), S(K_ACTION, "READWRITE")}),
      600);
  // The classic-defaults option makes no second try either.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT | CF_CLASSIC, {S(K_FILE, "old.dat")}), 9);
  // Otherwise the file is opened for reading instead.
  for (const auto& kws :
       std::vector<std::vector<Kw>>{{S(K_FILE, "old.dat"), S(K_STATUS, "OLD")},
                                    {S(K_FILE, "old.dat"), S(K_ACTION, "READWRITE")}}) {
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
  EXPECT_EQ(read_file(file("old.dat")), "keep\n");
}

TEST_F(OpenFileTest, OpenFailureWithoutIostatEndsTheProgram) {
  const std::string name = cwd() + "/missing.dat";
  ChildResult r = run_in_child([] {
    open_unit(kUnit, 0, {S(K_FILE, "missing.dat"), S(K_STATUS, "OLD")});
  });
  EXPECT_EQ(r.exit_code, 29);
  const std::string line = "forrtl: severe (29): file not found, unit 11, file " + name + "\n";
  ASSERT_GE(r.err.size(), line.size());
  EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line);
  EXPECT_FALSE(file_exists(file("missing.dat")));
}

TEST_F(OpenFileTest, SecondOpenOfTheSameFileKeepsTheConnection) {
  write_file(file("a.dat"), "hello\n");
  ASSERT_EQ(link(file("a.dat").c_str(), file("link.dat").c_str()), 0);
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat"), S(K_DISPOSE, "DELETE")}), 0);
  // The same file, by its name, another spelling and another link: every
  // specifier but BLANK, DELIM and PAD is ignored, so REPLACE truncates
  // nothing and the file keeps its DELETE disposition.
  const std::vector<std::vector<Kw>> same = {
      {S(K_FILE, "a.dat"), S(K_BLANK, "ZERO")},
      {S(K_FILE, "./sub/../a.dat"), S(K_STATUS, "REPLACE"), S(K_DELIM, "QUOTE")},
      {S(K_FILE, "link.dat"), S(K_STATUS, "NEW"), S(K_PAD, "NO"), S(K_FORM, "UNFORMATTED")},
  };
  for (const auto& kws : same) {
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    EXPECT_EQ(read_file(file("a.dat")), "hello\n");
  }
  // An invalid BLANK, DELIM or PAD code fails and leaves the unit connected.
  for (int code : {K_BLANK, K_DELIM, K_PAD}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat"), I(code, 9)}), 48);
  }
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat"), I(K_IOFOCUS, 1)}), 562);
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat"), S(K_TITLE, "t")}), 564);
  // Still connected with the first OPEN's disposition.
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_FALSE(file_exists(file("a.dat")));
  EXPECT_EQ(read_file(file("link.dat")), "hello\n");
}

TEST_F(OpenFileTest, SameFileWithAnotherKindUnderTheCompatibilityOption) {
  write_file(file("a.dat"), "hello\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT, {S(K_FILE, "a.dat")}), 0);
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT, {S(K_FILE, "a.dat"), S(K_FORM, "UNFORMATTED")}),
            560);
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT, {S(K_FILE, "a.dat"), S(K_FORM, "FORMATTED")}),
            0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
  EXPECT_FALSE(file_exists(file("a.dat")));

  // Without IOSTAT the mismatch ends the program.
  ChildResult r = run_in_child([] {
    open_unit(kUnit, CF_COMPAT, {S(K_FILE, "b.dat"), S(K_DISPOSE, "DELETE")});
    open_unit(kUnit, CF_COMPAT, {S(K_FILE, "b.dat"), S(K_FORM, "BINARY")});
  });
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "forrtl: severe (560): file already open : parameter mismatch\n");
}

TEST_F(OpenFileTest, OpenOfAnotherFileClosesTheFirst) {
  write_file(file("a.dat"), "first\n");
  write_file(file("b.dat"), "second\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat"), S(K_DISPOSE, "DELETE")}), 0);
  // The first file goes with its disposition; the second is opened as asked.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "b.dat"), S(K_STATUS, "REPLACE")}), 0);
  EXPECT_FALSE(file_exists(file("a.dat")));
  EXPECT_EQ(read_file(file("b.dat")), "");
  // A failing open of a third file leaves the unit unconnected.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "c.dat"), S(K_STATUS, "OLD")}), 29);
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{"b.dat"});
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "b.dat"), S(K_STATUS, "OLD")}), 0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{});
}

TEST_F(OpenFileTest, ScratchOpenOfAConnectedUnitLeavesNoScratchName) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_STATUS, "SCRATCH")}), 0);
  // Neither the name made for the comparison with the connected file nor
  // the scratch file's own stays in the directory.
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{"a.dat"});
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{"a.dat"});
}

// USEROPEN: the item's address is the function, which gets the file name and
// the unit and returns the descriptor to use.
std::string g_useropen_name;
int32_t g_useropen_unit;

int32_t user_open(const char* name, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*,
                  uint32_t*, int32_t* unit, zr_word len) {
  g_useropen_name.assign(name, static_cast<size_t>(len));
  g_useropen_unit = *unit;
  return open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

TEST_F(OpenFileTest, UseropenFunctionOpensTheFile) {
  Items kw(Items::kKeywords);
  const char fname[] = "u.dat";
  kw.key(K_FILE).chars(fname, 5);
  kw.key(K_USEROPEN).ref(T_INT4, reinterpret_cast<const void*>(&user_open));
  kw.end();
  StmtBlock b;
  ASSERT_EQ(for_open(b.get(), kUnit, CF_IOSTAT, kw.desc(), kw.addr()), 0);
  EXPECT_EQ(g_useropen_name, cwd() + "/u.dat");
  EXPECT_EQ(g_useropen_unit, kUnit);
  EXPECT_TRUE(file_exists(file("u.dat")));
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
  EXPECT_FALSE(file_exists(file("u.dat")));
}

TEST_F(OpenFileTest, BadFortConvertValueFailsTheOpen) {
  ScopedEnv env("FORT_CONVERT11", "xyz");
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "c.dat"), S(K_FORM, "UNFORMATTED")}), 46);
  // A formatted unit does not look at the variable.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "c.dat")}), 0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
  ScopedEnv good("FORT_CONVERT11", "big_endian");
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "c.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
}

}  // namespace

namespace {

using namespace zt;

TEST(OpenUnitNumber, RejectedUnitNumberIsReturnedOrEndsTheProgram) {
  EXPECT_EQ(open_unit(-6, CF_IOSTAT, {S(K_FILE, "never.dat")}), 32);
  ChildResult r = run_in_child([] { open_unit(-6, 0, {S(K_FILE, "never.dat")}); });
  EXPECT_EQ(r.exit_code, 32);
  EXPECT_EQ(r.err, "forrtl: severe (32): invalid logical unit number, unit -6, file unknown\n");
}

TEST_F(OpenFileTest, ReadonlyAndActionReadKeepTheFileFromDeletion) {
  write_file(file("r.dat"), "data\n");
  // READONLY is remembered for CLOSE, which refuses to delete the file.
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "r.dat"), I(K_READONLY, 1)}), 0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 46);
  EXPECT_EQ(read_file(file("r.dat")), "data\n");
  // ACTION='READ' refuses a DELETE disposition at OPEN already.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "r.dat"), S(K_ACTION, "READ"), S(K_DISPOSE, "DELETE")}),
            46);
  EXPECT_EQ(read_file(file("r.dat")), "data\n");
}

}  // namespace
