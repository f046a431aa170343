/*
 * Compares device and inode from fstat together, since inode numbers repeat across devices; hard
 * links match.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace zr::plat {

bool same_file(handle_t a, handle_t b) {
  struct stat sa, sb;
  if (fstat(fd_of(a), &sa) != 0 || fstat(fd_of(b), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace zr::plat
