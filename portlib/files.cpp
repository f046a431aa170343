// Files and directories by name: full paths and their parts, changing,
// making and removing directories, renaming, file times and access, and the
// search along the directories of an environment variable.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/directory.h"
#include "platform/platform.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

// The longest path the path routines return, with its NUL.
constexpr uint32_t kMaxPath = 260;

// The absolute form of name into out (kMaxPath bytes): its length, or 0 with
// errno EINVAL when it cannot be had or is too long. An empty name (or "C:"
// alone) is the current directory.
uint32_t absolute_path(const char* name, char* out) {
  if (!strip_drive(&name)) return static_cast<uint32_t>(fail(EINVAL));
  uint32_t n = *name ? plat::full_path(name, out, kMaxPath)
                     : plat::current_directory(out, kMaxPath);
  if (n == 0 || n >= kMaxPath) return static_cast<uint32_t>(fail(EINVAL));
  return n;
}

// The name a directory or file routine hands to the system: the argument
// without its drive prefix ("." for the drive alone), or null with errno
// set (ENOENT for another drive).
const char* system_name(const CString& arg) {
  if (!arg.ok()) return nullptr;
  const char* name = arg.get();
  if (!strip_drive(&name)) {
    errno = ENOENT;
    return nullptr;
  }
  if (!*name && *arg.get()) return ".";
  return name;
}

int32_t system_result(bool ok) {
  if (!ok) errno = plat::last_errno();
  return logical(ok);
}

// One directory of a search list: "dir/filename" into out when it exists.
bool found_in(const char* dir, size_t dir_len, const char* filename, std::string* out) {
  std::string path(dir, dir_len);
  if (path.back() != '/') path += '/';
  path += filename;
  if (path.size() >= kMaxPath || !plat::name_exists(path.c_str())) return false;
  *out = path;
  return true;
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API int32_t FULLPATHQQ(const char* name, zr_word name_length, char* pathbuf,
                          zr_word pathbuf_length) {
  CString arg(name, name_length);
  if (!arg.ok()) return 0;
  char path[kMaxPath];
  uint32_t n = absolute_path(arg.get(), path);
  if (n == 0) return 0;
  return put_text(pathbuf, pathbuf_length, path, n);
}

ZR_API int32_t SPLITPATHQQ(const char* path, zr_word path_length, char* drive, zr_word drive_length,
                           char* dir, zr_word dir_length, char* name, zr_word name_length,
                           char* ext, zr_word ext_length) {
  CString arg(path, path_length);
  if (!arg.ok()) return 0;
  char full[kMaxPath];
  uint32_t n = absolute_path(arg.get(), full);
  if (n == 0) return 0;
  // Absolute names carry no drive prefix here: the drive part is empty.
  const char* slash = std::strrchr(full, '/');
  size_t dir_n = slash ? static_cast<size_t>(slash - full) + 1 : 0;
  const char* file = full + dir_n;
  const char* dot = std::strrchr(file, '.');
  size_t name_n = dot ? static_cast<size_t>(dot - file) : std::strlen(file);
  put_text(drive, drive_length, "", 0);
  put_text(name, name_length, file, name_n);
  put_text(ext, ext_length, file + name_n);
  return put_text(dir, dir_length, full, dir_n);
}

ZR_API int32_t CHANGEDIRQQ(const char* dir, zr_word dir_length) {
  CString arg(dir, dir_length);
  const char* d = system_name(arg);
  if (!d) return kFalse;
  return system_result(plat::change_directory(d));
}

ZR_API int32_t MAKEDIRQQ(const char* dir, zr_word dir_length) {
  CString arg(dir, dir_length);
  const char* d = system_name(arg);
  if (!d) return kFalse;
  return system_result(plat::make_directory(d));
}

ZR_API int32_t DELDIRQQ(const char* dir, zr_word dir_length) {
  CString arg(dir, dir_length);
  const char* d = system_name(arg);
  if (!d) return kFalse;
  return system_result(plat::remove_directory(d));
}

ZR_API int32_t RENAMEFILEQQ(const char* from, zr_word from_length, const char* to,
                            zr_word to_length) {
  CString a(from, from_length);
  const char* f = system_name(a);
  if (!f) return kFalse;
  CString b(to, to_length);
  const char* t = system_name(b);
  if (!t) return kFalse;
  if (plat::rename_no_replace(f, t)) return kTrue;
  // An existing file in the way is refused as access denied.
  int e = plat::last_errno();
  return fail(e == EEXIST ? EACCES : e, kFalse);
}

ZR_API int32_t SETFILETIMEQQ(const char* file, zr_word file_length, const int32_t* timedate) {
  CString arg(file, file_length);
  const char* f = system_name(arg);
  if (!f) return kFalse;
  // Output still on its way to the file would change its time again.
  plat::flush_all_writes();
  return system_result(plat::set_file_times(f, *timedate, *timedate == -1));
}

ZR_API int32_t SETFILEACCESSQQ(const char* file, zr_word file_length, const int32_t* access) {
  constexpr int32_t kReadOnly = 0x01, kVolume = 0x08, kDirectory = 0x10;
  CString arg(file, file_length);
  const char* f = system_name(arg);
  if (!f) return kFalse;
  if (*access & (kVolume | kDirectory)) return fail(EINVAL, kFalse);
  // Hidden, system and archive have no counterpart on the file: only the
  // read-only state is kept.
  if (!plat::set_read_only(f, (*access & kReadOnly) != 0)) return fail(EACCES, kFalse);
  return kTrue;
}

ZR_API int32_t FINDFILEQQ(const char* filename, zr_word filename_length, const char* varname,
                          zr_word varname_length, char* pathbuf, zr_word pathbuf_length) {
  CString file(filename, filename_length);
  if (!file.ok()) return 0;
  CString var(varname, varname_length);
  if (!var.ok()) return 0;
  const char* f = system_name(file);
  if (!f || !*f) return fail(ENOENT);

  // The current directory comes first, then the list.
  if (plat::name_exists(f)) {
    char path[kMaxPath];
    uint32_t n = absolute_path(f, path);
    if (n != 0) return put_text(pathbuf, pathbuf_length, path, n);
  }
  const char* list = plat::get_env(var.get());
  if (!list) {
    // Programs give the names of such variables in any case: "path" finds
    // PATH.
    std::string upper(var.get());
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    list = plat::get_env(upper.c_str());
  }
  if (!list) return fail(ENOENT);
  // Directories are separated by ":" or, in lists that programs build for
  // these routines, by ";".
  std::string found;
  const char* p = list;
  while (*p) {
    size_t n = std::strcspn(p, ":;");
    if (n > 0 && found_in(p, n, f, &found))
      return put_text(pathbuf, pathbuf_length, found.data(), found.size());
    p += n;
    if (*p) ++p;
  }
  return fail(ENOENT);
}
