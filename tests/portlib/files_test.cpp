// Files and directories by name: FULLPATHQQ, SPLITPATHQQ, the directory
// routines, RENAMEFILEQQ, SETFILETIMEQQ, SETFILEACCESSQQ and FINDFILEQQ.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "portlib_fixture.h"

namespace {

using pt::Chars;
using pt::len;
using pt::padded;

// Calls the file and directory routines from inside a temporary directory and checks the returned
// value together with what is then on disk or in the result buffer. Names go in as a pointer and a
// length, so "d1" given to a routine and file("d1") given to a helper mean the same file.
// Yes-or-no routines return -1 for success, the path routines return a length, and 0 means failure
// with the reason in GETLASTERRORQQ. Steps within a test build on each other, since later calls
// use the files and current directory left by earlier ones.
class FilesTest : public zt::TempDirTest {};

TEST_F(FilesTest, FullPathIsAbsoluteLexicalAndBlankPadded) {
  const std::string here = pt::cwd();
  // Names are resolved as text alone: sub does not exist, yet "sub/../b/./c" still gives "/b/c"
  // under the current directory. In "/x//y/../z/" the doubled slash collapses, y is cancelled and
  // the final slash stays.
  struct Case {
    std::string name, expect;
  } cases[] = {
      {"a.txt   ", here + "/a.txt"},
      {"sub/../b/./c", here + "/b/c"},
      {"/x//y/../z/", "/x/z/"},
      {"C:rel", here + "/rel"},  // drive C is the root file system
      {"c:/abs", "/abs"},
      {"   ", here},  // the current directory
  };
  for (const Case& c : cases) {
    Chars buf(300);
    int32_t n = FULLPATHQQ(c.name.data(), len(c.name), buf.p(), buf.n());
    EXPECT_EQ(n, int32_t(c.expect.size())) << c.name;
    // The buffer starts full of question marks, so comparing all 300 characters also proves that
    // the tail was blanked.
    EXPECT_EQ(buf.text, padded(c.expect, 300)) << c.name;
  }
  // A short buffer gets the start of the path; the full length is returned.
  Chars shortbuf(4);
  EXPECT_EQ(FULLPATHQQ("/abcdef", 7, shortbuf.p(), shortbuf.n()), 7);
  EXPECT_EQ(shortbuf.text, "/abc");
}

TEST_F(FilesTest, FullPathFailsForAnotherDriveAndBeyondTheLimit) {
  // One slash and 259 letters make 260 characters, one more than the longest accepted name below.
  const std::string longname = "/" + std::string(259, 'n');
  const std::string other = "D:/x";
  for (const std::string& name : {other, longname}) {
    Chars buf(8);
    // Cleared so that the EINVAL below can only come from this call.
    errno = 0;
    EXPECT_EQ(FULLPATHQQ(name.data(), len(name), buf.p(), buf.n()), 0);
    EXPECT_EQ(GETLASTERRORQQ(), EINVAL);
    // A failed call leaves the result alone: the eight fill characters are still there, not
    // blanks.
    EXPECT_EQ(buf.text, "????????");
  }
  // 259 characters fit with the terminating NUL.
  const std::string longest = "/" + std::string(258, 'n');
  Chars buf(300);
  EXPECT_EQ(FULLPATHQQ(longest.data(), len(longest), buf.p(), buf.n()), 259);
}

TEST_F(FilesTest, SplitPathGivesDirectoryNameAndExtension) {
  const std::string here = pt::cwd();
  // The last slash ends the directory and the last dot after it starts the extension, so "b.c.d"
  // splits into "b.c" and ".d", while ".rc" is all extension with an empty name. A relative path
  // gets the current directory in front.
  struct Case {
    std::string path, dir, name, ext;
  } cases[] = {
      {"/a/b/c.txt", "/a/b/", "c", ".txt"}, {"rel.d/f", here + "/rel.d/", "f", ""},
      {"/a/.rc", "/a/", "", ".rc"},         {"/a/b.c.d", "/a/", "b.c", ".d"},
      {"/a/dir/", "/a/dir/", "", ""},       {"/", "/", "", ""},
  };
  for (const Case& c : cases) {
    Chars drive(3), dir(100), name(20), ext(10);
    int32_t n = SPLITPATHQQ(c.path.data(), len(c.path), drive.p(), drive.n(), dir.p(), dir.n(),
                            name.p(), name.n(), ext.p(), ext.n());
    // The result is the directory's own length without padding, 5 for "/a/b/".
    EXPECT_EQ(n, int32_t(c.dir.size())) << c.path;
    EXPECT_EQ(drive.text, "   ") << c.path;  // absolute names carry no drive
    EXPECT_EQ(dir.text, padded(c.dir, 100)) << c.path;
    EXPECT_EQ(name.text, padded(c.name, 20)) << c.path;
    EXPECT_EQ(ext.text, padded(c.ext, 10)) << c.path;
  }
  Chars drive(3), dir(10), name(10), ext(10);
  errno = 0;
  EXPECT_EQ(SPLITPATHQQ("E:/x", 4, drive.p(), drive.n(), dir.p(), dir.n(), name.p(), name.n(),
                        ext.p(), ext.n()),
            0);
  EXPECT_EQ(GETLASTERRORQQ(), EINVAL);
}

TEST_F(FilesTest, DirectoriesAreMadeChangedAndRemoved) {
  const std::string home = pt::cwd();
  // Trailing blanks are not part of the name: four characters are passed, yet d1 is made.
  EXPECT_EQ(MAKEDIRQQ("d1  ", 4), -1);
  EXPECT_TRUE(zt::file_exists(file("d1")));
  EXPECT_EQ(MAKEDIRQQ("d1", 2), 0);
  EXPECT_EQ(GETLASTERRORQQ(), EEXIST);

  // This moves the whole process, so the test has to be back in home before DELDIRQQ can find "d1"
  // by its relative name.
  EXPECT_EQ(CHANGEDIRQQ("d1", 2), -1);
  EXPECT_EQ(pt::cwd(), home + "/d1");
  EXPECT_EQ(CHANGEDIRQQ("C:", 2), -1);  // the drive alone: stays
  EXPECT_EQ(pt::cwd(), home + "/d1");
  // The drive prefix is dropped and the rest is taken from the current directory, so ".." leads
  // from d1 back to home.
  EXPECT_EQ(CHANGEDIRQQ("c:..", 4), -1);
  EXPECT_EQ(pt::cwd(), home);

  zt::write_file(file("d1/f"), "x");
  EXPECT_EQ(DELDIRQQ("d1", 2), 0);  // not empty
  EXPECT_TRUE(zt::file_exists(file("d1")));
  // The directory has to be emptied first, because DELDIRQQ does not remove contents.
  std::remove(file("d1/f").c_str());
  EXPECT_EQ(DELDIRQQ("d1", 2), -1);
  EXPECT_FALSE(zt::file_exists(file("d1")));

  // The three routines share one signature, so a function pointer in the table selects the call. A
  // drive other than C gives ENOENT here, where FULLPATHQQ gives EINVAL.
  struct Fail {
    int32_t (*routine)(const char*, zr_word);
    std::string dir;
    int err;
  } fails[] = {
      {CHANGEDIRQQ, "missing", ENOENT},      {DELDIRQQ, "missing", ENOENT},
      {MAKEDIRQQ, "no/such/parent", ENOENT}, {CHANGEDIRQQ, "D:/", ENOENT},
      {MAKEDIRQQ, "z:new", ENOENT},
  };
  for (const Fail& f : fails) {
    errno = 0;
    EXPECT_EQ(f.routine(f.dir.data(), len(f.dir)), 0) << f.dir;
    EXPECT_EQ(GETLASTERRORQQ(), f.err) << f.dir;
  }
  // The failed CHANGEDIRQQ calls must not have moved the process.
  EXPECT_EQ(pt::cwd(), home);
}

TEST_F(FilesTest, RenameMovesAFileButNeverReplacesOne) {
  zt::write_file(file("a"), "first");
  zt::write_file(file("b"), "second");
  EXPECT_EQ(RENAMEFILEQQ("a ", 2, "c  ", 3), -1);
  EXPECT_FALSE(zt::file_exists(file("a")));
  EXPECT_EQ(zt::read_file(file("c")), "first");

  // A taken target is reported as EACCES, not EEXIST, and neither file may change.
  EXPECT_EQ(RENAMEFILEQQ("c", 1, "b", 1), 0);
  EXPECT_EQ(GETLASTERRORQQ(), EACCES);
  EXPECT_EQ(zt::read_file(file("b")), "second");
  EXPECT_EQ(zt::read_file(file("c")), "first");

  EXPECT_EQ(RENAMEFILEQQ("gone", 4, "d", 1), 0);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
}

// A directory on another file system than the test's own, removed with
// its contents afterwards; empty when this machine has none that can be
// written.
class OtherFileSystem {
 public:
  // Leaves path_ empty unless both directories can be examined, their device numbers differ and a
  // directory can be made. Equal device numbers would mean one file system, where a plain rename
  // would do and the copying path would go untested.
  explicit OtherFileSystem(const std::string& here) {
    struct stat own, shm;
    if (stat(here.c_str(), &own) != 0 || stat("/dev/shm", &shm) != 0 || own.st_dev == shm.st_dev)
      return;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/dev/shm/zrt-rename-XXXXXX";
    if (mkdtemp(name)) path_ = name;
  }
  // An empty path means that nothing was made, so no command is run.
  ~OtherFileSystem() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The one drive spans every file system: a rename onto another one moves
// the file with its bytes, permissions and times, and never replaces one.
TEST_F(FilesTest, RenameMovesAFileToAnotherFileSystem) {
  OtherFileSystem other(dir());
  if (other.path().empty()) GTEST_SKIP() << "no second writable file system (/dev/shm) here";
  std::string data(200000, '\0');
  // i * 131 alone repeats every 256 bytes; i / 977 shifts the pattern by one at 977, 1954 and so
  // on, so that a block lost, doubled or misplaced in the copy is likely to show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 977);
  const std::string there = other.path() + "/moved";
  zt::write_file(file("a"), data);
  ASSERT_EQ(chmod(file("a").c_str(), 0640), 0);
  // Access time comes first, then modification time. They differ from each other and lie far in
  // the past, so swapped times or those of a fresh copy would be noticed. They are set after the
  // write, which would have changed them.
  const timespec when[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file("a").c_str(), when, 0), 0);

  EXPECT_EQ(RENAMEFILEQQ("a", 1, there.data(), len(there)), -1);
  EXPECT_FALSE(zt::file_exists(file("a")));
  // The times are looked at before reading the file sets its access time.
  struct stat st;
  ASSERT_EQ(stat(there.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtime, 1200000000);
  EXPECT_EQ(st.st_atime, 1000000000);
  EXPECT_EQ(zt::read_file(there), data);

  // And back, onto a name that is taken: refused, both files untouched.
  zt::write_file(file("b"), "taken");
  EXPECT_EQ(RENAMEFILEQQ(there.data(), len(there), "b", 1), 0);
  EXPECT_EQ(GETLASTERRORQQ(), EACCES);
  EXPECT_EQ(zt::read_file(file("b")), "taken");
  EXPECT_EQ(zt::read_file(there), data);
  EXPECT_EQ(RENAMEFILEQQ(there.data(), len(there), "c", 1), -1);
  EXPECT_EQ(zt::read_file(file("c")), data);
  EXPECT_FALSE(zt::file_exists(there));

  // A symbolic link moves as the link it is.
  ASSERT_EQ(symlink("c", file("link").c_str()), 0);
  const std::string link_there = other.path() + "/link";
  EXPECT_EQ(RENAMEFILEQQ("link", 4, link_there.data(), len(link_there)), -1);
  // readlink adds no NUL, so the zero fill and the spare last byte end the string.
  char target[16] = {};
  // One byte is the length of "c". Following the link would have copied the 200000 bytes of c
  // instead.
  EXPECT_EQ(readlink(link_there.c_str(), target, sizeof target - 1), 1);
  EXPECT_STREQ(target, "c");
  EXPECT_FALSE(zt::file_exists(file("link")));
}

// A move that cannot be made leaves the source as it was.
TEST_F(FilesTest, RenameToAnotherFileSystemFailsWithoutLoss) {
  OtherFileSystem other(dir());
  if (other.path().empty()) GTEST_SKIP() << "no second writable file system (/dev/shm) here";
  zt::write_file(file("a"), "keep me");
  const std::string nowhere = other.path() + "/no/such/dir/a";
  EXPECT_EQ(RENAMEFILEQQ("a", 1, nowhere.data(), len(nowhere)), 0);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
  EXPECT_EQ(zt::read_file(file("a")), "keep me");

  // A directory is not copied across.
  ASSERT_EQ(mkdir(file("d").c_str(), 0755), 0);
  zt::write_file(file("d/inside"), "x");
  const std::string d_there = other.path() + "/d";
  // The refusal must come before anything is made at the target, and the directory's contents must
  // stay in place.
  EXPECT_EQ(RENAMEFILEQQ("d", 1, d_there.data(), len(d_there)), 0);
  EXPECT_EQ(GETLASTERRORQQ(), EXDEV);
  EXPECT_EQ(zt::read_file(file("d/inside")), "x");
  EXPECT_FALSE(zt::file_exists(d_there));
}

TEST_F(FilesTest, FileTimeIsSetToAPackedTimeOrNow) {
  zt::write_file(file("t"), "x");
  int32_t packed;
  const int16_t y = 2001, mo = 2, d = 3, h = 4, mi = 5, s = 6;
  PACKTIMEQQ(&packed, &y, &mo, &d, &h, &mi, &s);
  // -1 has a meaning of its own for SETFILETIMEQQ, so a packed time that is not positive would
  // spoil the checks below.
  ASSERT_GT(packed, 0);
  EXPECT_EQ(SETFILETIMEQQ("t", 1, &packed), -1);
  struct stat st;
  ASSERT_EQ(stat(file("t").c_str(), &st), 0);
  // The packed value is compared directly with st_mtime, so both count seconds from the same
  // epoch.
  EXPECT_EQ(st.st_mtime, packed);
  EXPECT_EQ(st.st_atime, packed);

  // -1 asks for the current time. The clock is read before the call, so the new file time may
  // equal it but not precede it.
  const int32_t now = -1;
  const time_t before = time(nullptr);
  EXPECT_EQ(SETFILETIMEQQ("t", 1, &now), -1);
  ASSERT_EQ(stat(file("t").c_str(), &st), 0);
  EXPECT_GE(st.st_mtime, before);

  EXPECT_EQ(SETFILETIMEQQ("none", 4, &packed), 0);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);

  // Records written before the call do not change the time afterwards.
  ASSERT_EQ(pt::open_file(40, file("u"), {{pt::K_STATUS, "NEW"}}), 0);
  ASSERT_EQ(pt::write_text(40, "record"), 0);
  EXPECT_EQ(SETFILETIMEQQ("u", 1, &packed), -1);
  // The unit is closed only after the time was set; a record still held back and written here
  // would move the time to now.
  ASSERT_EQ(pt::close_unit(40), 0);
  ASSERT_EQ(stat(file("u").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, packed);
}

TEST_F(FilesTest, FileAccessSetsAndClearsReadOnly) {
  zt::write_file(file("f"), "x");
  // Reads the permissions afresh at each use, since the calls between change them.
  auto mode = [&] {
    struct stat st;
    stat(file("f").c_str(), &st);
    return st.st_mode & 0777;
  };
  // Read-only must clear all three write bits (0222); normal must give back at least the owner's
  // (0200). The directory and volume attributes cannot be set on a file and are refused.
  const int32_t read_only = 0x01, normal = 0x20, dir = 0x10, volume = 0x08;
  EXPECT_EQ(SETFILEACCESSQQ("f", 1, &read_only), -1);
  EXPECT_EQ(mode() & 0222, 0u);
  EXPECT_EQ(SETFILEACCESSQQ("f", 1, &normal), -1);
  EXPECT_NE(mode() & 0200, 0u);

  for (const int32_t* bad : {&dir, &volume}) {
    errno = 0;
    EXPECT_EQ(SETFILEACCESSQQ("f", 1, bad), 0);
    EXPECT_EQ(GETLASTERRORQQ(), EINVAL);
  }
  // A missing file gives EACCES here, unlike the ENOENT of SETFILETIMEQQ.
  EXPECT_EQ(SETFILEACCESSQQ("missing", 7, &normal), 0);
  EXPECT_EQ(GETLASTERRORQQ(), EACCES);
}

TEST_F(FilesTest, FindFileLooksHereFirstThenAlongTheVariable) {
  ASSERT_EQ(MAKEDIRQQ("d1", 2), -1);
  ASSERT_EQ(MAKEDIRQQ("d2", 2), -1);
  zt::write_file(file("d2/tool"), "x");
  zt::write_file(file("d1/both"), "x");
  zt::write_file(file("both"), "x");
  // The list mixes both separators, starts with a directory that does not exist and ends with a
  // slash. The search must pass over the first and must not double the slash in "/d2/tool".
  const std::string list = dir() + "/none:" + dir() + "/d1;" + dir() + "/d2/";
  zt::ScopedEnv env("ZRT_SEARCH_DIRS", list.c_str());

  struct Case {
    std::string filename, var, expect;
  } cases[] = {
      {"tool", "ZRT_SEARCH_DIRS", dir() + "/d2/tool"},
      {"both", "ZRT_SEARCH_DIRS", pt::cwd() + "/both"},   // the current directory first
      {"tool  ", "zrt_search_dirs", dir() + "/d2/tool"},  // names in either case
  };
  for (const Case& c : cases) {
    Chars buf(200);
    int32_t n = FINDFILEQQ(c.filename.data(), len(c.filename), c.var.data(), len(c.var), buf.p(),
                           buf.n());
    EXPECT_EQ(n, int32_t(c.expect.size())) << c.filename;
    EXPECT_EQ(buf.text, padded(c.expect, 200)) << c.filename;
  }
  // A list without a match and a variable that is not set fail alike, with the buffer untouched.
  for (const std::string& var : {std::string("ZRT_SEARCH_DIRS"), std::string("ZRT_UNSET_VAR")}) {
    Chars buf(10);
    errno = 0;
    EXPECT_EQ(FINDFILEQQ("absent", 6, var.data(), len(var), buf.p(), buf.n()), 0);
    EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
    EXPECT_EQ(buf.text, "??????????");
  }
}

}  // namespace
