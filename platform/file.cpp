// Files and handles. A handle is a file descriptor + 1, so that 0 and
// 0xFFFFFFFF are never real handles.
//
// Share modes are kept between every open of a regular file, in this process
// and in others, by open-file-description locks on four groups of bytes far
// beyond any record a program could lock: "has read access", "has write
// access", "refuses readers", "refuses writers". Each open holds a lock in
// the groups it belongs to and tests the groups it conflicts with. A readable
// descriptor holds a shared lock on a group's first byte; a write-only one
// cannot hold a shared lock, so it holds an exclusive lock on a byte of the
// group's own of the rest. A test asks whether any lock lies in the group.
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <pthread.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/platform.h"
#include "platform/thin_lock.h"

namespace zr::plat {
namespace {

// Write-behind for regular files: a unit writing one record per statement
// would otherwise make a system call per record. Each descriptor's bytes
// wait in a buffer of its own until it fills, or until anything else is
// done with the descriptor or with another descriptor of the same file
// (read, seek, size, truncate, sync, close, a write, an open that empties
// it); every buffer is also written out before a fork, before text goes to
// standard error and at exit. Writes to one file are thus delayed but never
// reordered, and a read through any descriptor sees them. Terminals, pipes
// and devices are written through at once.
//
// The standard output and error are the exception to "every descriptor on
// its own": the process shares them with code outside the library (the C
// library's streams, child processes), which expects what the library wrote
// before it to be there. Their bytes go out before the library writes to any
// other descriptor, as they would with one buffer for everything.
//
// Threads writing to their own files each fill their own descriptor's
// buffer: nothing is shared between them but a lock taken when a descriptor
// is first seen. A descriptor's buffer and state are under its own lock; no
// thread holds two descriptors' locks at once.
//
// Bytes that fail to go out while another descriptor is being served (a
// write or read of the same file, a fork, standard error, the exit) belong
// to their own descriptor: the failure is kept for it and reported by its
// next write, flush or close (or taken by take_write_failure), and the
// operation that caused the attempt goes on unaffected.
constexpr uint32_t kWriteBehind = 64 * 1024;
constexpr int kMaxKnownFd = 1024;

enum : uint8_t { KIND_UNKNOWN = 0, KIND_BUFFERED = 1, KIND_DIRECT = 2 };

// What is known of each descriptor, once asked. kind, dev and ino are set
// under g_learning (dev and ino before kind says KIND_BUFFERED); the rest
// under the descriptor's lock. Each descriptor has cache lines of its own:
// threads writing to neighbouring descriptors would otherwise take turns
// with the line that holds both locks on every record.
struct alignas(64) FdState {
  ThinLock lock;
  std::atomic<uint8_t> kind;
  std::atomic<bool> shares_file;  // another known descriptor is open on the same file
  dev_t dev;                      // the file of a descriptor of kind KIND_BUFFERED
  ino_t ino;
  uint32_t lost_error;  // bytes of this descriptor failed to go out: the error
  int lost_errno;
  // lost_error is set: read without the lock by the check that every
  // statement makes, which then needs no lock when nothing was lost.
  std::atomic<bool> has_lost;
  char* pending;  // the waiting bytes (kWriteBehind), once needed
  uint32_t pending_used;
};
FdState g_fd[kMaxKnownFd];
std::mutex g_learning;
// The highest descriptor that has been a regular file: the end of scans.
std::atomic<int> g_fd_high{-1};
std::once_flag g_flush_at_end;

bool raw_write(int fd, const char* p, uint32_t n, uint32_t* put) {
  uint32_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (put) *put = done;
      return false;
    }
    done += static_cast<uint32_t>(w);
  }
  if (put) *put = done;
  return true;
}

// Writes out what waits for fd (its lock held). A failure drops the bytes
// (they cannot be written) and leaves the error as the last error.
bool write_pending(FdState& f, int fd) {
  if (f.pending_used == 0) return true;
  uint32_t n = f.pending_used;
  f.pending_used = 0;
  if (!raw_write(fd, f.pending, n, nullptr)) {
    set_last_errno(errno);
    return false;
  }
  return true;
}

// Writes out what waits for fd (its lock held) on behalf of an operation
// that is not its own: a failure is kept for fd, and the last error stays
// as it was.
void write_pending_for_other(FdState& f, int fd) {
  if (f.pending_used == 0) return;
  const uint32_t code = last_error();
  const int e = last_errno();
  if (!write_pending(f, fd) && f.lost_error == 0) {
    f.lost_error = last_error();
    f.lost_errno = last_errno();
    f.has_lost.store(true, std::memory_order_relaxed);
  }
  restore_last_error(code, e);
}

// Writes out what waits for every descriptor open on the file (dev, ino)
// other than `except` (-1: every descriptor that waits).
void write_file_bytes(bool any_file, dev_t dev, ino_t ino, int except) {
  const int high = g_fd_high.load(std::memory_order_acquire);
  for (int i = 0; i <= high; ++i) {
    FdState& o = g_fd[i];
    if (i == except || o.kind.load(std::memory_order_acquire) != KIND_BUFFERED) continue;
    // Looked at again under the descriptor's lock: it may have been closed.
    std::lock_guard<ThinLock> held(o.lock);
    if (o.kind.load(std::memory_order_relaxed) != KIND_BUFFERED) continue;
    if (!any_file && (o.dev != dev || o.ino != ino)) continue;
    write_pending_for_other(o, i);
  }
}

void flush_everything() { write_file_bytes(true, 0, 0, -1); }

// Bytes wait for descriptor 1 or 2.
std::atomic<bool> g_standard_waiting{false};
constexpr int kFirstStandardOut = 1;
constexpr int kLastStandardOut = 2;

bool is_standard_out(int fd) { return fd >= kFirstStandardOut && fd <= kLastStandardOut; }

// Before a write to fd: what waits for the standard output and error (other
// than fd itself) goes out.
void write_standard_bytes(int fd) {
  if (!g_standard_waiting.load(std::memory_order_relaxed)) return;
  g_standard_waiting.store(false, std::memory_order_relaxed);
  for (int i = kFirstStandardOut; i <= kLastStandardOut; ++i) {
    if (i == fd) continue;
    FdState& o = g_fd[i];
    std::lock_guard<ThinLock> held(o.lock);
    write_pending_for_other(o, i);
  }
  // fd's own bytes still wait.
  if (is_standard_out(fd)) g_standard_waiting.store(true, std::memory_order_relaxed);
}

// Learns what fd is (a regular file is buffered) and, for a regular file,
// which file it is and whether another known descriptor is open on it.
void learn(int fd, FdState& f) {
  std::lock_guard<std::mutex> learning(g_learning);
  if (f.kind.load(std::memory_order_relaxed) != KIND_UNKNOWN) return;
  struct stat st;
  uint8_t kind = KIND_DIRECT;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    kind = KIND_BUFFERED;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    const int high = g_fd_high.load(std::memory_order_relaxed);
    for (int i = 0; i <= high; ++i) {
      FdState& o = g_fd[i];
      if (i != fd && o.kind.load(std::memory_order_relaxed) == KIND_BUFFERED &&
          o.dev == st.st_dev && o.ino == st.st_ino) {
        o.shares_file.store(true, std::memory_order_relaxed);
        f.shares_file.store(true, std::memory_order_relaxed);
      }
    }
    if (fd > high) g_fd_high.store(fd, std::memory_order_release);
  }
  f.kind.store(kind, std::memory_order_release);
}

FdState* known(int fd) {
  if (fd < 0 || fd >= kMaxKnownFd) return nullptr;
  FdState& f = g_fd[fd];
  if (f.kind.load(std::memory_order_acquire) == KIND_UNKNOWN) learn(fd, f);
  return &f;
}

bool buffered(const FdState* f) {
  return f && f->kind.load(std::memory_order_relaxed) == KIND_BUFFERED;
}

// Before an operation on fd: the bytes of other descriptors of the same
// file go out (their failures are theirs), so that the operation sees them
// and lands after them. Called without fd's lock.
void settle_others(int fd, FdState* f) {
  if (!f) {
    // A descriptor beyond the table: any descriptor may share its file.
    flush_everything();
    return;
  }
  if (buffered(f) && f->shares_file.load(std::memory_order_relaxed))
    write_file_bytes(false, f->dev, f->ino, fd);
}

// Reports (and forgets) a failure kept for f (its lock held).
bool report_lost(FdState& f) {
  if (f.lost_error == 0) return true;
  restore_last_error(f.lost_error, f.lost_errno);
  f.lost_error = 0;
  f.lost_errno = 0;
  f.has_lost.store(false, std::memory_order_relaxed);
  return false;
}

// Before an operation on fd: the bytes of the file's other descriptors,
// then fd's own (a failure of those is the operation's).
bool settle(int fd) {
  FdState* f = known(fd);
  settle_others(fd, f);
  if (!f) return true;
  std::lock_guard<ThinLock> held(f->lock);
  return write_pending(*f, fd);
}

// Forgets what is known about fd (a new or closed descriptor, its lock
// held): what waits has gone out already.
void reset_state(FdState& f) {
  std::lock_guard<std::mutex> learning(g_learning);
  f.kind.store(KIND_UNKNOWN, std::memory_order_relaxed);
  f.shares_file.store(false, std::memory_order_relaxed);
  f.dev = 0;
  f.ino = 0;
  f.lost_error = 0;
  f.lost_errno = 0;
  f.has_lost.store(false, std::memory_order_relaxed);
  std::free(f.pending);
  f.pending = nullptr;
  f.pending_used = 0;
}

void forget_fd(int fd) {
  if (fd < 0 || fd >= kMaxKnownFd) return;
  FdState& f = g_fd[fd];
  std::lock_guard<ThinLock> held(f.lock);
  if (f.pending_used == 0) reset_state(f);
}

constexpr off_t kShareBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr off_t kGroupSize = 256;
enum Group { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

off_t group_start(Group g) { return kShareBase + g * kGroupSize; }

// True when a lock of another open lies in group g (or locks are not
// supported on this file system, where sharing cannot be checked: false).
bool group_taken(int fd, Group g) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = group_start(g);
  fl.l_len = kGroupSize;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool join_group(int fd, Group g, bool readable) {
  struct flock fl = {};
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  if (readable) {
    fl.l_type = F_RDLCK;
    fl.l_start = group_start(g);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0 || errno == EINVAL || errno == ENOLCK;
  }
  fl.l_type = F_WRLCK;
  for (off_t k = 1; k < kGroupSize; ++k) {
    fl.l_start = group_start(g) + k;
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINVAL || errno == ENOLCK) return true;  // no locks here: nothing to keep
  }
  return false;
}

// Applies the share rules to a new open of a regular file.
bool take_share(int fd, uint32_t access, uint32_t share) {
  bool rd = access & ACCESS_READ, wr = access & ACCESS_WRITE;
  if ((rd && group_taken(fd, kDeniesRead)) || (wr && group_taken(fd, kDeniesWrite)) ||
      (!(share & SHARE_READ) && group_taken(fd, kHasRead)) ||
      (!(share & SHARE_WRITE) && group_taken(fd, kHasWrite))) {
    return false;
  }
  bool readable = rd || !wr;  // write-only descriptors are the only unreadable ones
  return (!rd || join_group(fd, kHasRead, readable)) &&
         (!wr || join_group(fd, kHasWrite, readable)) &&
         ((share & SHARE_READ) || join_group(fd, kDeniesRead, readable)) &&
         ((share & SHARE_WRITE) || join_group(fd, kDeniesWrite, readable));
}

int fd_checked(handle_t h) {
  int fd = fd_of(h);
  if (fd < 0) set_last_error(ERR_INVALID_HANDLE);
  return fd;
}

bool fail_errno(ErrnoOf what = ErrnoOf::kCall) {
  set_last_errno(errno, what);
  return false;
}

}  // namespace

handle_t open_file(const char* name, uint32_t access, uint32_t share, uint32_t creation) {
  if (!name) {
    set_last_error(ERR_INVALID_NAME);
    return kInvalidHandle;
  }
  int flags = O_CLOEXEC;
  bool rd = access & ACCESS_READ, wr = access & ACCESS_WRITE;
  flags |= (rd && wr) ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
  bool truncate = false;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      truncate = true;
      break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    default: set_last_error(ERR_INVALID_PARAMETER); return kInvalidHandle;
  }
  // Emptying an existing file waits for the share check, unless the
  // descriptor cannot write (then only the system's own truncation can).
  if (truncate && !wr) flags |= O_TRUNC;
  int fd;
  do fd = open(name, flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    fail_errno(ErrnoOf::kName);
    return kInvalidHandle;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    fail_errno();
    close(fd);
    return kInvalidHandle;
  }
  if (S_ISDIR(st.st_mode)) {
    set_last_errno(EISDIR);
    close(fd);
    return kInvalidHandle;
  }
  if (S_ISREG(st.st_mode)) {
    if (!take_share(fd, access, share)) {
      set_last_errno(EAGAIN, ErrnoOf::kLock);
      close(fd);
      return kInvalidHandle;
    }
    // Bytes still waiting for another open of the file land before it is
    // emptied, as they would have without the wait.
    if (truncate) write_file_bytes(false, st.st_dev, st.st_ino, -1);
    if (truncate && wr && st.st_size != 0 && ftruncate(fd, 0) != 0) {
      fail_errno();
      close(fd);
      return kInvalidHandle;
    }
  }
  return handle_from_fd(fd);
}

bool read_file(handle_t h, void* buf, uint32_t n, uint32_t* got) {
  if (got) *got = 0;
  int fd = fd_checked(h);
  if (fd < 0 || !settle(fd)) return false;
  ssize_t r;
  do r = read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  if (r < 0) return fail_errno();
  if (got) *got = static_cast<uint32_t>(r);
  return true;
}

namespace {
// Reads n bytes at offset of fd, continuing short reads; false with errno set.
bool pread_all(int fd, int64_t offset, char* buf, uint32_t n, uint32_t* got) {
  while (*got < n) {
    ssize_t r = pread(fd, buf + *got, n - *got, offset + *got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    *got += static_cast<uint32_t>(r);
  }
  return true;
}
}  // namespace

bool read_file_at(handle_t h, int64_t offset, void* buf, uint32_t n, uint32_t* got) {
  *got = 0;
  int fd = fd_checked(h);
  if (fd < 0 || !settle(fd)) return false;
  char* p = static_cast<char*>(buf);
  if (pread_all(fd, offset, p, n, got)) return true;
  if (errno != EBADF) return fail_errno();
  // A write-only descriptor: the same file through /proc, for reading. The
  // file's permissions still decide; a file that may not be read fails.
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int rfd;
  do rfd = open(path, O_RDONLY | O_CLOEXEC);
  while (rfd < 0 && errno == EINTR);
  if (rfd < 0) return fail_errno();
  const bool ok = pread_all(rfd, offset, p, n, got);
  const int e = errno;
  close(rfd);
  if (!ok) {
    errno = e;
    return fail_errno();
  }
  return true;
}

bool write_file(handle_t h, const void* buf, uint32_t n, uint32_t* put) {
  if (put) *put = 0;
  int fd = fd_checked(h);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(buf);
  FdState* f = known(fd);
  // Whatever waits for another descriptor of the file goes first, and what
  // waits for the standard output and error.
  settle_others(fd, f);
  write_standard_bytes(fd);
  if (!f) {
    if (!raw_write(fd, p, n, put)) return fail_errno();
    return true;
  }
  std::lock_guard<ThinLock> held(f->lock);
  if (!report_lost(*f)) return false;
  if (buffered(f) && n < kWriteBehind / 2) {
    if (f->pending_used + n > kWriteBehind && !write_pending(*f, fd)) return false;
    if (!f->pending) {
      f->pending = static_cast<char*>(std::malloc(kWriteBehind));
      std::call_once(g_flush_at_end, [] {
        std::atexit(flush_everything);
        pthread_atfork(flush_everything, nullptr, nullptr);
      });
    }
    if (f->pending) {
      std::memcpy(f->pending + f->pending_used, p, n);
      f->pending_used += n;
      if (is_standard_out(fd)) g_standard_waiting.store(true, std::memory_order_relaxed);
      if (put) *put = n;
      return true;
    }
  }
  if (!write_pending(*f, fd)) return false;
  if (!raw_write(fd, p, n, put)) return fail_errno();
  return true;
}

bool write_gather(handle_t h, const WritePiece* pieces, int count, uint64_t* put) {
  if (put) *put = 0;
  int fd = fd_checked(h);
  if (fd < 0) return false;
  if (count < 0 || count > 8) {
    set_last_error(ERR_INVALID_PARAMETER);
    return false;
  }
  FdState* f = known(fd);
  settle_others(fd, f);
  write_standard_bytes(fd);
  std::unique_lock<ThinLock> held;
  if (f) {
    held = std::unique_lock<ThinLock>(f->lock);
    if (!report_lost(*f) || !write_pending(*f, fd)) return false;
  }
  iovec iov[8];
  int first = 0;
  for (int i = 0; i < count; ++i) {
    iov[i].iov_base = const_cast<void*>(pieces[i].data);
    iov[i].iov_len = pieces[i].size;
  }
  uint64_t done = 0;
  while (first < count) {
    if (iov[first].iov_len == 0) {
      ++first;
      continue;
    }
    ssize_t w = writev(fd, iov + first, count - first);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (put) *put = done;
      return fail_errno();
    }
    done += static_cast<uint64_t>(w);
    // Steps over what went out; a piece written in part goes on from there.
    size_t left = static_cast<size_t>(w);
    while (first < count && left >= iov[first].iov_len) {
      left -= iov[first].iov_len;
      ++first;
    }
    if (left > 0) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
      iov[first].iov_len -= left;
    }
  }
  if (put) *put = done;
  return true;
}

bool flush_writes(handle_t h) {
  int fd = fd_of(h);
  if (fd < 0 || fd >= kMaxKnownFd) return true;
  FdState& f = g_fd[fd];
  std::lock_guard<ThinLock> held(f.lock);
  return report_lost(f) && write_pending(f, fd);
}

bool take_write_failure(handle_t h) {
  int fd = fd_of(h);
  if (fd < 0 || fd >= kMaxKnownFd) return false;
  FdState& f = g_fd[fd];
  // A failure kept by another thread just now is found by the next check.
  if (!f.has_lost.load(std::memory_order_relaxed)) return false;
  std::lock_guard<ThinLock> held(f.lock);
  return !report_lost(f);
}

void flush_all_writes() { flush_everything(); }

int64_t seek_file(handle_t h, int64_t offset, int whence) {
  int fd = fd_checked(h);
  if (fd < 0 || !settle(fd)) return -1;
  int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
  if (w < 0) {
    set_last_error(ERR_INVALID_PARAMETER);
    return -1;
  }
  off_t r = lseek(fd, static_cast<off_t>(offset), w);
  if (r < 0) {
    fail_errno();
    return -1;
  }
  return static_cast<int64_t>(r);
}

int64_t file_size(handle_t h) {
  int fd = fd_checked(h);
  if (fd < 0 || !settle(fd)) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    fail_errno();
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool truncate_file(handle_t h) {
  int fd = fd_checked(h);
  if (fd < 0 || !settle(fd)) return false;
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(fd, at) != 0) return fail_errno();
  return true;
}

bool flush_file(handle_t h) {
  int fd = fd_checked(h);
  if (fd < 0 || !settle(fd) || take_write_failure(h)) return false;
  if (fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return true;
  return fail_errno();
}

bool close_file(handle_t h) {
  int fd = fd_checked(h);
  if (fd < 0) return false;
  FdState* f = known(fd);
  settle_others(fd, f);
  bool written = true;
  uint32_t write_error = 0;
  int write_errno = 0;
  if (f) {
    std::lock_guard<ThinLock> held(f->lock);
    written = write_pending(*f, fd) && report_lost(*f);
    if (!written) {
      write_error = last_error();
      write_errno = last_errno();
    }
    reset_state(*f);
  }
  // After EINTR the descriptor is gone on Linux: closing again could close
  // another file opened meanwhile.
  if (close(fd) != 0 && errno != EINTR) return fail_errno();
  if (!written) {
    restore_last_error(write_error, write_errno);
    return false;
  }
  return true;
}

uint32_t file_type(handle_t h) {
  int fd = fd_checked(h);
  if (fd < 0) return TYPE_UNKNOWN;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    fail_errno();
    return TYPE_UNKNOWN;
  }
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return TYPE_PIPE;
  return TYPE_UNKNOWN;
}

handle_t std_handle(int which) {
  return which >= 0 && which <= 2 ? handle_from_fd(which) : kInvalidHandle;
}

handle_t handle_from_fd(int fd) {
  if (fd > 2) forget_fd(fd);  // a descriptor new to us (open, USEROPEN)
  return fd < 0 ? kInvalidHandle : static_cast<handle_t>(fd) + 1;
}

int fd_of(handle_t h) {
  return h == kNoHandle || h == kInvalidHandle ? -1 : static_cast<int>(h - 1);
}

}  // namespace zr::plat
