// Record locks: open-file-description locks, so that two units of this
// process on the same file exclude each other just as two processes do.
#define _FILE_OFFSET_BITS 64
#include "platform/locks.h"

#include <fcntl.h>
#include <cerrno>

namespace zr::plat {
namespace {

// The end of the record area; the share-mode groups begin beyond it.
constexpr off_t kRecordAreaEnd = static_cast<off_t>(0x4000000000000000LL);

bool set_lock(handle_t h, short type, int64_t offset, off_t count) {
  const int fd = fd_of(h);
  if (fd < 0) {
    set_last_error(ERR_INVALID_HANDLE);
    return false;
  }
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = count;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  // Nothing can be locked on such a file, so nothing conflicts either.
  if (errno == EINVAL || errno == ENOLCK) return true;
  set_last_errno(errno, ErrnoOf::kLock);
  return false;
}

}  // namespace

bool lock_range(handle_t h, int64_t offset, uint32_t count, bool exclusive) {
  return set_lock(h, exclusive ? F_WRLCK : F_RDLCK, offset, count);
}

bool unlock_range(handle_t h, int64_t offset, uint32_t count) {
  return set_lock(h, F_UNLCK, offset, count);
}

bool unlock_all_ranges(handle_t h) { return set_lock(h, F_UNLCK, 0, kRecordAreaEnd); }

}  // namespace zr::plat
