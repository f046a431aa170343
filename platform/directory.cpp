// Directories and file attributes.
#define _FILE_OFFSET_BITS 64
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>

#include "platform/platform.h"

namespace zr::plat {
namespace {

bool done(int r) {
  if (r == 0) return true;
  set_last_errno(errno, ErrnoOf::kName);
  return false;
}

mode_t current_umask() {
  // The umask can only be read by setting it; it is put back at once.
  mode_t m = umask(022);
  umask(m);
  return m;
}

// Writes all n bytes to fd.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies what remains of in to out.
bool copy_contents(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t r = read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    if (!write_all(out, buf, static_cast<size_t>(r))) return false;
  }
}

// A new file to that holds what from holds, with its permissions and
// times; a symbolic link becomes the same link. Fails with EEXIST when to
// exists, and with EXDEV for anything else than a file or a link. What was
// made of to is removed again on failure.
bool copy_for_move(const char* from, const char* to) {
  struct stat st;
  if (lstat(from, &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(from, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    return symlink(target, to) == 0;
  }
  if (!S_ISREG(st.st_mode)) {
    errno = EXDEV;
    return false;
  }
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Writable while the bytes go in; the source's permissions come last.
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    int e = errno;
    close(in);
    errno = e;
    return false;
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  // The source goes once the copy is on the disk, so that no failure and
  // no crash in between can lose the file.
  bool ok = copy_contents(in, out) && fchmod(out, st.st_mode & 07777) == 0 &&
            futimens(out, times) == 0 && fsync(out) == 0;
  int e = errno;
  close(in);
  if (close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    unlink(to);
    errno = e;
  }
  return ok;
}

// The rename that a move between file systems needs: copy, then remove the
// source; the source stays as it was on any failure.
bool move_across_devices(const char* from, const char* to) {
  if (!copy_for_move(from, to)) return done(-1);
  if (unlink(from) != 0) {
    int e = errno;
    unlink(to);
    errno = e;
    return done(-1);
  }
  return true;
}

}  // namespace

bool make_directory(const char* name) { return done(mkdir(name, 0777)); }

bool remove_directory(const char* name) { return done(rmdir(name)); }

bool change_directory(const char* name) { return done(chdir(name)); }

uint32_t current_directory(char* out, uint32_t cap) {
  if (!getcwd(out, cap)) {
    set_last_errno(errno);
    return 0;
  }
  uint32_t n = 0;
  while (out[n]) ++n;
  return n;
}

bool directory_names(const char* dir, std::vector<std::string>* names) {
  DIR* d = opendir(dir);
  if (!d) {
    set_last_errno(errno, ErrnoOf::kName);
    return false;
  }
  errno = 0;
  while (dirent* e = readdir(d)) names->emplace_back(e->d_name);
  int e = errno;
  closedir(d);
  if (e != 0) {
    set_last_errno(e);
    return false;
  }
  return true;
}

bool file_status(const char* name, FileStatus* out) {
  struct statx sx;
  int r = statx(AT_FDCWD, name, 0, STATX_BASIC_STATS | STATX_BTIME, &sx);
  if (r != 0 && errno == ENOENT) {
    // A link whose target is gone is still a name in the directory.
    r = statx(AT_FDCWD, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx);
  }
  if (r != 0) {
    set_last_errno(errno, ErrnoOf::kName);
    return false;
  }
  out->created = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : -1;
  out->modified = int64_t(sx.stx_mtime.tv_sec);
  out->accessed = int64_t(sx.stx_atime.tv_sec);
  out->size = sx.stx_size;
  out->directory = S_ISDIR(sx.stx_mode);
  out->regular = S_ISREG(sx.stx_mode);
  out->owner_writable = (sx.stx_mode & S_IWUSR) != 0;
  return true;
}

bool rename_no_replace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  int e = errno;
  // Linux's one drive spans every file system: a rename onto another one
  // moves the file.
  if (e == EXDEV) return move_across_devices(from, to);
  if (e != EINVAL && e != ENOSYS) {
    set_last_errno(e, ErrnoOf::kName);
    return false;
  }
  // A file system without the no-replace rename: test first. Another
  // process could create the name in between; nothing better exists there.
  if (name_exists(to)) {
    set_last_errno(EEXIST);
    return false;
  }
  if (rename(from, to) == 0) return true;
  if (errno == EXDEV) return move_across_devices(from, to);
  return done(-1);
}

bool set_file_times(const char* name, int64_t seconds, bool now) {
  timespec ts[2];
  if (now) {
    ts[0].tv_sec = ts[1].tv_sec = 0;
    ts[0].tv_nsec = ts[1].tv_nsec = UTIME_NOW;
  } else {
    ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(seconds);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
  }
  return done(utimensat(AT_FDCWD, name, ts, 0));
}

bool set_read_only(const char* name, bool read_only) {
  struct stat st;
  if (stat(name, &st) != 0) {
    set_last_errno(errno, ErrnoOf::kName);
    return false;
  }
  mode_t mode = st.st_mode & 07777;
  if (read_only) mode &= ~mode_t(0222);
  else mode |= S_IWUSR | (0222 & ~current_umask());
  return done(chmod(name, mode));
}

bool disk_space(const char* dir, uint64_t* total, uint64_t* available) {
  struct statvfs sv;
  if (statvfs(dir, &sv) != 0) {
    set_last_errno(errno, ErrnoOf::kName);
    return false;
  }
  *total = uint64_t(sv.f_blocks) * sv.f_frsize;
  *available = uint64_t(sv.f_bavail) * sv.f_frsize;
  return true;
}

bool name_exists(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

}  // namespace zr::plat
