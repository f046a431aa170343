// The drive routines: the one drive C, rooted at "/".
#include <sys/statvfs.h>

#include "portlib_fixture.h"

namespace {

using pt::Chars;
using pt::len;
using pt::padded;

TEST(Drives, OnlyDriveCExists) {
  Chars drives(26);
  EXPECT_EQ(GETDRIVESQQ(drives.p(), drives.n()), drives.p());
  // One position for each letter of the alphabet: C is the third, so two blanks come before it and
  // 23 after, which makes 26.
  EXPECT_EQ(drives.text, "  C" + std::string(23, ' '));

  struct Case {
    std::string drive;
    int32_t result;
    int err;
  } cases[] = {
      {"C", -1, 0},     {"c:", -1, 0},    {"D", 0, ENOENT}, {"a", 0, ENOENT},
      {"1", 0, EINVAL}, {" ", 0, EINVAL}, {"", 0, EINVAL},
  };
  for (const Case& c : cases) {
    // GETLASTERRORQQ reports errno, so an ENOENT left by one case would otherwise show up in the
    // next one that expects 0.
    errno = 0;
    EXPECT_EQ(CHANGEDRIVEQQ(c.drive.data(), len(c.drive)), c.result) << c.drive;
    EXPECT_EQ(GETLASTERRORQQ(), c.err) << c.drive;
  }
}

TEST(Drives, DriveDirectoryIsTheCurrentDirectory) {
  const std::string here = pt::cwd();
  for (std::string arg : {"C", "c:\\", " ", "?", ""}) {
    Chars buf(arg.size() > 0 ? 300 : 0);
    // The buffer carries the drive in and the directory out. Overwriting in place keeps its size
    // at 300. The empty argument has a buffer of no length at all, and the full length of the
    // directory is still returned.
    buf.text.replace(0, arg.size(), arg);
    EXPECT_EQ(GETDRIVEDIRQQ(buf.p(), buf.n()), int32_t(here.size())) << arg;
    EXPECT_EQ(buf.text, padded(here, buf.text.size())) << arg;
  }
  Chars other(300);
  other.text[0] = 'Q';
  errno = 0;
  EXPECT_EQ(GETDRIVEDIRQQ(other.p(), other.n()), 0);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
  EXPECT_EQ(other.text[1], '?');
}

TEST(Drives, DriveSizeIsTheRootFileSystemsIn32Bits) {
  struct statvfs sv;
  ASSERT_EQ(statvfs("/", &sv), 0);
  // The product is formed in 64 bits and then cut to its low 32, read as signed: a file system of
  // 3221225472 bytes gives -1073741824.
  const int32_t total = int32_t(uint32_t(uint64_t(sv.f_blocks) * sv.f_frsize));
  for (std::string drive : {"C", " ", ""}) {
    int32_t t = 0, a = 0;
    EXPECT_EQ(GETDRIVESIZEQQ(drive.data(), len(drive), &t, &a), -1) << drive;
    EXPECT_EQ(t, total) << drive;
  }
  struct Fail {
    std::string drive;
    int err;
  } fails[] = {{"D", ENOENT}, {"%", EINVAL}};
  for (const Fail& f : fails) {
    // A start value of 7 shows whether a refused call wrote to its result.
    int32_t t = 7, a = 7;
    errno = 0;
    EXPECT_EQ(GETDRIVESIZEQQ(f.drive.data(), len(f.drive), &t, &a), 0) << f.drive;
    EXPECT_EQ(GETLASTERRORQQ(), f.err) << f.drive;
    EXPECT_EQ(t, 7);
  }
}

}  // namespace
