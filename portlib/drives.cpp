// Drives. There is one, C, whose root is "/" and whose current directory is
// the process's.
#include <cerrno>
#include <cstring>

#include "platform/directory.h"
#include "platform/platform.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

// The longest current directory GETDRIVEDIRQQ returns, with its NUL.
constexpr uint32_t kMaxDriveDir = 256;
constexpr char kDriveRoot[] = "/";

// The drive a CHARACTER drive argument names: its number for a letter, the
// current drive for a blank or empty argument (when blank_is_current), 0
// for anything else.
int drive_argument(const char* drive, zr_word length, bool blank_is_current) {
  char c = (drive && length > 0) ? drive[0] : ' ';
  if (c == ' ' && blank_is_current) return kOnlyDrive;
  return drive_number(c);
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API int32_t GETDRIVEDIRQQ(char* drivedir, zr_word drivedir_length) {
  // Only a letter names a drive; any other first character is the current
  // drive.
  int d = drive_argument(drivedir, drivedir_length, true);
  if (d != 0 && d != kOnlyDrive) return fail(ENOENT);
  char dir[kMaxDriveDir];
  uint32_t n = plat::current_directory(dir, sizeof dir);
  if (n == 0) return fail(plat::last_errno());
  return put_text(drivedir, drivedir_length, dir, n);
}

ZR_API int32_t CHANGEDRIVEQQ(const char* drive, zr_word drive_length) {
  int d = drive_argument(drive, drive_length, false);
  if (d == 0) return fail(EINVAL, kFalse);
  if (d != kOnlyDrive) return fail(ENOENT, kFalse);
  return kTrue;
}

ZR_API char* GETDRIVESQQ(char* result, zr_word result_length) {
  char drives[26];
  std::memset(drives, ' ', sizeof drives);
  drives[kOnlyDrive - 1] = static_cast<char>('A' + kOnlyDrive - 1);
  put_text(result, result_length, drives, sizeof drives);
  return result;
}

ZR_API int32_t GETDRIVESIZEQQ(const char* drive, zr_word drive_length, int32_t* total,
                              int32_t* avail) {
  int d = drive_argument(drive, drive_length, true);
  if (d == 0) return fail(EINVAL, kFalse);
  if (d != kOnlyDrive) return fail(ENOENT, kFalse);
  uint64_t t, a;
  if (!plat::disk_space(kDriveRoot, &t, &a)) return fail(ENOENT, kFalse);
  // Both counts are 32-bit and wrap, as the callers of this routine expect.
  *total = static_cast<int32_t>(static_cast<uint32_t>(t));
  *avail = static_cast<int32_t>(static_cast<uint32_t>(a));
  return kTrue;
}
