// The last error of the platform layer, kept in Win32 numbering so that the
// library's tables of system errors hold as written, with the errno that
// caused it kept beside it for the message text.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace zr::plat {
namespace {

// errno -> Win32 code. A code that several errnos share keeps the first of
// them as the one it stands for when no errno was recorded with it.
struct ErrnoCode {
  int err;
  uint32_t code;
};
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERR_FILE_NOT_FOUND}, {ENOTDIR, ERR_PATH_NOT_FOUND},
    {EMFILE, ERR_TOO_MANY_OPEN},  {ENFILE, ERR_TOO_MANY_OPEN},
    {EACCES, ERR_ACCESS_DENIED},  {EPERM, ERR_ACCESS_DENIED},
    {EISDIR, ERR_ACCESS_DENIED},  {EBADF, ERR_INVALID_HANDLE},
    {EROFS, ERR_WRITE_PROTECT},   {ENODEV, ERR_BAD_UNIT},
    {ENXIO, ERR_BAD_UNIT},        {EEXIST, ERR_FILE_EXISTS},
    {ENOSPC, ERR_DISK_FULL},      {ENAMETOOLONG, ERR_FILENAME_TOO_LONG},
    {EPIPE, ERR_BROKEN_PIPE},
};

// Each thread has its own last error, as each has its own errno.
thread_local uint32_t g_last_error = 0;
thread_local int g_last_errno = 0;
thread_local char g_text[256];

int errno_for_code(uint32_t code) {
  if (code & kErrnoCodeBit) return static_cast<int>(code & ~kErrnoCodeBit);
  switch (code) {
    case ERR_SHARING_VIOLATION: return EAGAIN;
    case ERR_INVALID_NAME:
    case ERR_INVALID_PARAMETER: return EINVAL;
    default: break;
  }
  for (const ErrnoCode& m : kErrnoCodes) {
    if (m.code == code) return m.err;
  }
  return 0;
}

}  // namespace

uint32_t win32_error_of(int e, ErrnoOf what) {
  if (what == ErrnoOf::kLock && (e == EAGAIN || e == EACCES)) return ERR_SHARING_VIOLATION;
  if (what == ErrnoOf::kName && e == EINVAL) return ERR_INVALID_NAME;
  for (const ErrnoCode& m : kErrnoCodes) {
    if (m.err == e) return m.code;
  }
  return kErrnoCodeBit | static_cast<uint32_t>(e);
}

void set_last_errno(int e, ErrnoOf what) {
  g_last_error = win32_error_of(e, what);
  g_last_errno = e;
}

uint32_t last_error() { return g_last_error; }

void set_last_error(uint32_t code) {
  g_last_error = code;
  g_last_errno = errno_for_code(code);
}

int last_errno() { return g_last_errno; }

void restore_last_error(uint32_t code, int e) {
  g_last_error = code;
  g_last_errno = e;
}

const char* error_text(uint32_t code) {
  // The errno recorded with the code names the failure best (5 may be a
  // denied permission or a directory); otherwise the code's first errno.
  int e = (code != 0 && code == g_last_error && g_last_errno != 0) ? g_last_errno
                                                                   : errno_for_code(code);
  if (e == 0) return "";
  const char* t = strerror_r(e, g_text, sizeof g_text);  // GNU form: returns the text
  return t ? t : "";
}

}  // namespace zr::plat
