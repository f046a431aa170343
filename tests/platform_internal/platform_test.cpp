// The platform layer: Win32 error numbering, file names, temporary files,
// opening with creation dispositions and share modes, and file I/O.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/support.h"

namespace plat = zr::plat;

namespace {

TEST(PlatformErrors, ErrnoMapsToWin32Numbering) {
  struct Case {
    int err;
    plat::ErrnoOf what;
    uint32_t code;
  } cases[] = {
      {ENOENT, plat::ErrnoOf::kCall, 2},
      {ENOTDIR, plat::ErrnoOf::kCall, 3},
      {EMFILE, plat::ErrnoOf::kCall, 4},
      {ENFILE, plat::ErrnoOf::kCall, 4},
      {EACCES, plat::ErrnoOf::kCall, 5},
      {EPERM, plat::ErrnoOf::kCall, 5},
      {EISDIR, plat::ErrnoOf::kCall, 5},
      {EBADF, plat::ErrnoOf::kCall, 6},
      {EROFS, plat::ErrnoOf::kCall, 19},
      {ENODEV, plat::ErrnoOf::kCall, 20},
      {ENXIO, plat::ErrnoOf::kCall, 20},
      {EAGAIN, plat::ErrnoOf::kLock, 32},
      {EACCES, plat::ErrnoOf::kLock, 32},
      {EEXIST, plat::ErrnoOf::kCall, 80},
      {ENOSPC, plat::ErrnoOf::kCall, 112},
      {EINVAL, plat::ErrnoOf::kName, 123},
      {ENAMETOOLONG, plat::ErrnoOf::kCall, 206},
      {EPIPE, plat::ErrnoOf::kCall, 109},
      // Without a code of its own an errno is kept apart from every code.
      {EAGAIN, plat::ErrnoOf::kCall, plat::kErrnoCodeBit | EAGAIN},
      {EINVAL, plat::ErrnoOf::kCall, plat::kErrnoCodeBit | EINVAL},
      {EIO, plat::ErrnoOf::kName, plat::kErrnoCodeBit | EIO},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::win32_error_of(c.err, c.what), c.code) << "errno " << c.err;
  }
}

TEST(PlatformErrors, ErrorTextIsTheTextOfTheErrnoBehindTheCode) {
  // Code 5 stands for several errnos: the text is that of the one recorded.
  plat::set_last_errno(EISDIR);
  EXPECT_EQ(plat::last_error(), 5u);
  EXPECT_EQ(plat::last_errno(), EISDIR);
  EXPECT_STREQ(plat::error_text(5), strerror(EISDIR));
  // A code set by number stands for its first errno.
  plat::set_last_error(plat::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(plat::last_errno(), ENOENT);
  EXPECT_STREQ(plat::error_text(2), strerror(ENOENT));
  EXPECT_STREQ(plat::error_text(plat::kErrnoCodeBit | EIO), strerror(EIO));
  EXPECT_STREQ(plat::error_text(5), strerror(EACCES));
  // A Win32 code that no errno stands for has no text.
  EXPECT_STREQ(plat::error_text(161), "");
}

TEST(PlatformNames, FullPathIsLexical) {
  zt::TempDir dir;
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  std::string here = cwd;
  std::string parent = here.substr(0, here.rfind('/'));
  struct Case {
    const char* name;
    std::string full;
  } cases[] = {
      {"fort.7", here + "/fort.7"},
      {"./a/./b", here + "/a/b"},
      {"a/../b", here + "/b"},
      {"../x", parent + "/x"},
      {"sub/", here + "/sub/"},
      {"/usr//lib/../bin/./sh", "/usr/bin/sh"},
      {"/../../etc", "/etc"},
      {"/", "/"},
      {"/a/b/..", "/a"},
      {"/a/b/../", "/a/"},
      {"missing/dir/../file", here + "/missing/file"},
      {"back\\slash", here + "/back\\slash"},
  };
  for (const Case& c : cases) {
    char out[4096];
    uint32_t n = plat::full_path(c.name, out, sizeof out);
    EXPECT_EQ(std::string(out, n), c.full) << c.name;
  }
  // Too small a buffer: the size needed with its NUL, nothing written.
  char small[8] = "keep";
  uint32_t need = plat::full_path("/abcdefgh", small, sizeof small);
  EXPECT_EQ(need, 10u);
  EXPECT_STREQ(small, "keep");
  EXPECT_EQ(plat::full_path("", small, sizeof small), 0u);
  EXPECT_EQ(plat::last_error(), plat::ERR_INVALID_NAME);
  ASSERT_EQ(chdir(old), 0);
}

TEST(PlatformNames, TempPathEndsInSlash) {
  struct Case {
    const char* tmpdir;
    const char* path;
  } cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/x", "/var/x/"}, {"/var/y/", "/var/y/"}};
  for (const Case& c : cases) {
    zt::ScopedEnv env("TMPDIR", c.tmpdir);
    char out[64];
    uint32_t n = plat::temp_path(out, sizeof out);
    EXPECT_EQ(std::string(out, n), c.path);
  }
}

TEST(PlatformNames, TempFileNamesAreNewPrivateFiles) {
  zt::TempDir dir;
  char a[512], b[512];
  uint32_t na = plat::temp_file_name(dir.path().c_str(), "FORTRAN", a, sizeof a);
  uint32_t nb = plat::temp_file_name((dir.path() + "/").c_str(), "FOR", b, sizeof b);
  ASSERT_GT(na, 0u);
  ASSERT_GT(nb, 0u);
  std::string sa(a, na), sb(b, nb);
  EXPECT_NE(sa, sb);
  for (const std::string& s : {sa, sb}) {
    std::string leaf = s.substr(s.rfind('/') + 1);
    EXPECT_EQ(s.substr(0, s.rfind('/')), dir.path());
    ASSERT_EQ(leaf.size(), 11u) << leaf;
    EXPECT_EQ(leaf.substr(0, 3), "FOR");
    EXPECT_EQ(leaf.find_first_not_of("0123456789ABCDEF", 3), 7u) << leaf;
    EXPECT_EQ(leaf.substr(7), ".TMP");
    struct stat st;
    ASSERT_EQ(stat(s.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  char tiny[8];
  EXPECT_EQ(plat::temp_file_name(dir.path().c_str(), "FOR", tiny, sizeof tiny), 0u);
  EXPECT_EQ(plat::last_error(), plat::ERR_FILENAME_TOO_LONG);
}

class PlatformFiles : public zt::TempDirTest {};

TEST_F(PlatformFiles, CreationDispositions) {
  struct Case {
    bool exists;
    uint32_t creation;
    uint32_t error;       // 0: the open succeeds
    std::string content;  // afterwards
  } cases[] = {
      {false, plat::CREATE_NEW, 0, ""},
      {true, plat::CREATE_NEW, plat::ERR_FILE_EXISTS, "old"},
      {false, plat::CREATE_ALWAYS, 0, ""},
      {true, plat::CREATE_ALWAYS, 0, ""},
      {false, plat::OPEN_EXISTING, plat::ERR_FILE_NOT_FOUND, "<none>"},
      {true, plat::OPEN_EXISTING, 0, "old"},
      {false, plat::OPEN_ALWAYS, 0, ""},
      {true, plat::OPEN_ALWAYS, 0, "old"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string name = file("f" + std::to_string(i++));
    if (c.exists) zt::write_file(name, "old");
    plat::handle_t h = plat::open_file(name.c_str(), plat::ACCESS_READ | plat::ACCESS_WRITE,
                                       plat::SHARE_READ, c.creation);
    if (c.error) {
      EXPECT_EQ(h, plat::kInvalidHandle) << i;
      EXPECT_EQ(plat::last_error(), c.error) << i;
    } else {
      ASSERT_NE(h, plat::kInvalidHandle) << i;
      EXPECT_NE(h, plat::kNoHandle);
      EXPECT_TRUE(plat::close_file(h));
    }
    EXPECT_EQ(zt::file_exists(name) ? zt::read_file(name) : "<none>", c.content) << i;
  }
  // A directory is no file; a missing directory on the way is.
  EXPECT_EQ(
      plat::open_file(dir().c_str(), plat::ACCESS_READ, plat::SHARE_READ, plat::OPEN_EXISTING),
      plat::kInvalidHandle);
  EXPECT_EQ(plat::last_error(), plat::ERR_ACCESS_DENIED);
  EXPECT_EQ(plat::open_file(file("no/such").c_str(), plat::ACCESS_READ, plat::SHARE_READ,
                            plat::OPEN_ALWAYS),
            plat::kInvalidHandle);
  EXPECT_EQ(plat::last_error(), plat::ERR_FILE_NOT_FOUND);
}

TEST_F(PlatformFiles, ReadWriteSeekTruncate) {
  std::string name = file("data");
  plat::handle_t h = plat::open_file(name.c_str(), plat::ACCESS_READ | plat::ACCESS_WRITE,
                                     plat::SHARE_READ, plat::CREATE_NEW);
  ASSERT_NE(h, plat::kInvalidHandle);
  uint32_t n = 0;
  ASSERT_TRUE(plat::write_file(h, "abcdef", 6, &n));
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(plat::seek_file(h, 2, 0), 2);
  char buf[8] = {};
  ASSERT_TRUE(plat::read_file(h, buf, 3, &n));
  EXPECT_EQ(std::string(buf, n), "cde");
  EXPECT_EQ(plat::seek_file(h, -1, 1), 4);
  ASSERT_TRUE(plat::truncate_file(h));
  EXPECT_EQ(plat::file_size(h), 4);
  EXPECT_EQ(plat::seek_file(h, 0, 2), 4);
  ASSERT_TRUE(plat::read_file(h, buf, 8, &n));
  EXPECT_EQ(n, 0u);  // end of file is a successful read of nothing
  // Offsets are 64-bit: a byte beyond 4 GiB (the file stays sparse).
  int64_t far = (int64_t{1} << 32) + 10;
  ASSERT_EQ(plat::seek_file(h, far, 0), far);
  ASSERT_TRUE(plat::write_file(h, "z", 1, &n));
  EXPECT_EQ(plat::file_size(h), far + 1);
  EXPECT_EQ(plat::seek_file(h, -1, 1), far);
  ASSERT_TRUE(plat::read_file(h, buf, 1, &n));
  EXPECT_EQ(buf[0], 'z');
  ASSERT_EQ(plat::seek_file(h, 4, 0), 4);
  ASSERT_TRUE(plat::truncate_file(h));
  EXPECT_TRUE(plat::flush_file(h));
  EXPECT_TRUE(plat::close_file(h));
  EXPECT_EQ(zt::read_file(name), "abcd");
  // A closed or absent handle.
  EXPECT_FALSE(plat::read_file(plat::kNoHandle, buf, 1, &n));
  EXPECT_EQ(plat::last_error(), plat::ERR_INVALID_HANDLE);
  EXPECT_FALSE(plat::write_file(plat::kInvalidHandle, "x", 1, &n));
  EXPECT_EQ(plat::last_error(), plat::ERR_INVALID_HANDLE);
}

// Bytes waiting in the write buffer are seen through every handle of their
// file, land before another open empties it, and a failure to write them
// out on behalf of another handle is kept for their own.
TEST_F(PlatformFiles, WaitingBytesBelongToTheirFileAndHandle) {
  const std::string name = file("w"), other = file("o");
  const uint32_t rw = plat::ACCESS_READ | plat::ACCESS_WRITE;
  const uint32_t both = plat::SHARE_READ | plat::SHARE_WRITE;
  plat::handle_t w = plat::open_file(name.c_str(), rw, both, plat::CREATE_NEW);
  plat::handle_t r = plat::open_file(name.c_str(), plat::ACCESS_READ, both, plat::OPEN_EXISTING);
  ASSERT_NE(w, plat::kInvalidHandle);
  ASSERT_NE(r, plat::kInvalidHandle);
  uint32_t n = 0;
  char buf[8] = {};
  ASSERT_TRUE(plat::write_file(w, "abc", 3, &n));
  EXPECT_EQ(plat::file_size(r), 3);
  ASSERT_TRUE(plat::write_file(w, "de", 2, &n));
  ASSERT_TRUE(plat::read_file(r, buf, sizeof buf, &n));
  EXPECT_EQ(std::string(buf, n), "abcde");
  ASSERT_TRUE(plat::write_file(w, "f", 1, &n));
  EXPECT_EQ(plat::seek_file(r, 0, 2), 6);
  // Emptied by another open: what was written before is gone, not written
  // after it.
  ASSERT_TRUE(plat::write_file(w, "gh", 2, &n));
  plat::handle_t e = plat::open_file(name.c_str(), rw, both, plat::CREATE_ALWAYS);
  ASSERT_NE(e, plat::kInvalidHandle);
  EXPECT_EQ(plat::file_size(e), 0);
  EXPECT_TRUE(plat::close_file(e));
  EXPECT_TRUE(plat::close_file(r));
  EXPECT_TRUE(plat::close_file(w));
  EXPECT_EQ(zt::read_file(name), "");

  zt::ChildResult c = zt::run_in_child([&] {
    plat::handle_t a = plat::open_file(name.c_str(), rw, both, plat::CREATE_ALWAYS);
    plat::handle_t b = plat::open_file(other.c_str(), rw, both, plat::CREATE_ALWAYS);
    uint32_t put = 0;
    if (!plat::write_file(a, "0123456789", 10, &put)) _exit(10);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4, 4};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(11);
    // a's bytes fail on behalf of another operation (as before a fork or a
    // message): it goes on, the last error stays, and b is unaffected.
    plat::set_last_error(0);
    plat::flush_all_writes();
    if (plat::last_error() != 0) _exit(12);
    if (!plat::write_file(b, "xy", 2, &put)) _exit(12);
    if (!plat::flush_writes(b)) _exit(13);
    if (plat::take_write_failure(b)) _exit(14);
    // Reported once, by a's next write, and then a works again.
    if (plat::write_file(a, "z", 1, &put)) _exit(15);
    if (plat::last_errno() != EFBIG) _exit(16);
    if (!plat::write_file(a, "", 0, &put) || !plat::close_file(a)) _exit(17);
    if (!plat::close_file(b)) _exit(18);
    _exit(0);
  });
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_EQ(zt::read_file(other), "xy");
  EXPECT_EQ(zt::read_file(name), "0123");
}

TEST_F(PlatformFiles, HandlesAndFileTypes) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plat::std_handle(i), static_cast<plat::handle_t>(i + 1));
    EXPECT_EQ(plat::fd_of(plat::std_handle(i)), i);
  }
  EXPECT_EQ(plat::fd_of(plat::kNoHandle), -1);
  EXPECT_EQ(plat::fd_of(plat::kInvalidHandle), -1);
  EXPECT_EQ(plat::handle_from_fd(-1), plat::kInvalidHandle);

  zt::write_file(file("reg"), "x");
  int reg = open(file("reg").c_str(), O_RDONLY);
  int null = open("/dev/null", O_RDONLY);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(plat::file_type(plat::handle_from_fd(reg)), plat::TYPE_DISK);
  EXPECT_EQ(plat::file_type(plat::handle_from_fd(null)), plat::TYPE_CHAR);
  EXPECT_EQ(plat::file_type(plat::handle_from_fd(p[0])), plat::TYPE_PIPE);
  EXPECT_TRUE(plat::flush_file(plat::handle_from_fd(p[1])));  // nothing to flush on a pipe
  for (int fd : {reg, null, p[0], p[1]}) EXPECT_TRUE(plat::close_file(plat::handle_from_fd(fd)));
  EXPECT_FALSE(plat::close_file(plat::handle_from_fd(reg)));
  EXPECT_EQ(plat::last_error(), plat::ERR_INVALID_HANDLE);
}

TEST_F(PlatformFiles, DeleteExistsIsDirectory) {
  zt::write_file(file("a"), "1");
  EXPECT_TRUE(plat::file_exists(file("a").c_str()));
  EXPECT_FALSE(plat::is_directory(file("a").c_str()));
  EXPECT_TRUE(plat::is_directory(dir().c_str()));
  EXPECT_TRUE(plat::delete_file(file("a").c_str()));
  EXPECT_FALSE(plat::file_exists(file("a").c_str()));
  EXPECT_FALSE(plat::delete_file(file("a").c_str()));
  EXPECT_EQ(plat::last_error(), plat::ERR_FILE_NOT_FOUND);
  EXPECT_FALSE(plat::delete_file(dir().c_str()));
  EXPECT_EQ(plat::last_error(), plat::ERR_ACCESS_DENIED);
}

constexpr uint32_t R = plat::ACCESS_READ, W = plat::ACCESS_WRITE, RW = R | W;
constexpr uint32_t SR = plat::SHARE_READ, SW = plat::SHARE_WRITE, SRW = SR | SW, SNONE = 0;

struct ShareCase {
  uint32_t access1, share1, access2, share2;
  bool second_opens;
};
// A second open succeeds when its access is shared by the first and the
// first's access is shared by it.
constexpr ShareCase kShareCases[] = {
    {R, SR, R, SR, true},      {R, SR, W, SRW, false},   {RW, SR, R, SRW, true},
    {RW, SR, R, SR, false},    {RW, SRW, RW, SRW, true}, {R, SRW, RW, SR, true},
    {W, SRW, W, SW, true},     {W, SR, W, SRW, false},   {R, SNONE, R, SRW, false},
    {W, SRW, R, SR, false},    {W, SRW, R, SW, true},    {W, SW, W, SW, true},
    {R, SRW, R, SNONE, false}, {W, SRW, RW, SRW, true},  {RW, SNONE, R, SRW, false},
};

TEST_F(PlatformFiles, ShareModesBetweenOpensOfOneProcess) {
  std::string name = file("shared");
  zt::write_file(name, "content");
  for (const ShareCase& c : kShareCases) {
    plat::handle_t a = plat::open_file(name.c_str(), c.access1, c.share1, plat::OPEN_EXISTING);
    ASSERT_NE(a, plat::kInvalidHandle);
    plat::handle_t b = plat::open_file(name.c_str(), c.access2, c.share2, plat::OPEN_EXISTING);
    EXPECT_EQ(b != plat::kInvalidHandle, c.second_opens)
        << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (b == plat::kInvalidHandle) {
      EXPECT_EQ(plat::last_error(), plat::ERR_SHARING_VIOLATION);
    } else {
      plat::close_file(b);
    }
    plat::close_file(a);
  }
  // Closing the conflicting open lifts the refusal; a refused CREATE_ALWAYS
  // leaves the content alone.
  plat::handle_t a = plat::open_file(name.c_str(), RW, SNONE, plat::OPEN_EXISTING);
  EXPECT_EQ(plat::open_file(name.c_str(), RW, SRW, plat::CREATE_ALWAYS), plat::kInvalidHandle);
  EXPECT_EQ(zt::read_file(name), "content");
  plat::close_file(a);
  plat::handle_t b = plat::open_file(name.c_str(), RW, SRW, plat::CREATE_ALWAYS);
  EXPECT_NE(b, plat::kInvalidHandle);
  plat::close_file(b);
  EXPECT_EQ(zt::read_file(name), "");
}

TEST_F(PlatformFiles, ShareModesBetweenProcesses) {
  std::string name = file("shared");
  zt::write_file(name, "x");
  plat::handle_t a = plat::open_file(name.c_str(), RW, SR, plat::OPEN_EXISTING);
  ASSERT_NE(a, plat::kInvalidHandle);
  // The child's reader shares writing and is let in; its writer is not.
  zt::ChildResult r = zt::run_in_child([&] {
    plat::handle_t rd = plat::open_file(name.c_str(), R, SRW, plat::OPEN_EXISTING);
    plat::handle_t wr = plat::open_file(name.c_str(), W, SRW, plat::OPEN_EXISTING);
    _exit(
        (rd != plat::kInvalidHandle ? 1 : 0) |
        (wr == plat::kInvalidHandle && plat::last_error() == plat::ERR_SHARING_VIOLATION ? 2 : 0));
  });
  EXPECT_EQ(r.exit_code, 3);
  plat::close_file(a);
  r = zt::run_in_child([&] {
    _exit(plat::open_file(name.c_str(), W, SRW, plat::OPEN_EXISTING) != plat::kInvalidHandle ? 0
                                                                                             : 1);
  });
  EXPECT_EQ(r.exit_code, 0);
}

TEST(PlatformEnvironment, SetAndGet) {
  ASSERT_TRUE(plat::set_env("ZR_PLATFORM_TEST", "value"));
  EXPECT_STREQ(plat::get_env("ZR_PLATFORM_TEST"), "value");
  ASSERT_TRUE(plat::set_env("ZR_PLATFORM_TEST", nullptr));
  EXPECT_EQ(plat::get_env("ZR_PLATFORM_TEST"), nullptr);
  EXPECT_EQ(plat::get_env(nullptr), nullptr);
  EXPECT_FALSE(plat::set_env("BAD=NAME", "x"));
  EXPECT_EQ(plat::last_error(), plat::ERR_INVALID_NAME);
}

TEST(PlatformEnvironment, StderrRedirectionAppendsAndSurvivesABadName) {
  zt::TempDir dir;
  std::string log = dir.file("log");
  zt::write_file(log, "before\n");
  zt::ChildResult r = zt::run_in_child([&] {
    plat::stderr_write("one\n", 4);
    bool bad = plat::redirect_stderr((dir.path() + "/no/such/file").c_str());
    plat::stderr_write(bad ? "bad\n" : "still\n", bad ? 4 : 6);
    plat::redirect_stderr(log.c_str());
    plat::stderr_write("two\n", 4);
    plat::stderr_flush();
  });
  EXPECT_EQ(r.err, "one\nstill\n");
  EXPECT_EQ(zt::read_file(log), "before\ntwo\n");
}

}  // namespace
