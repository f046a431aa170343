// Directories and the attributes of files: creating, removing and changing
// directories, listing their names, the status of a file, renaming without
// replacing, file times, the read-only state and the space of a file system.
// Failures set the last error (platform.h), whose errno last_errno() gives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zr::plat {

bool make_directory(const char* name);    // mode 0777, the umask applies
bool remove_directory(const char* name);  // only an empty directory
bool change_directory(const char* name);

// The current directory. Returns its length when it fits in cap with its
// NUL, else 0 (ERANGE); 0 also when the system cannot give it.
uint32_t current_directory(char* out, uint32_t cap);

// Every name in directory dir, "." and ".." included, in the order the
// system gives them. False when the directory cannot be read.
bool directory_names(const char* dir, std::vector<std::string>* names);

// What the file-information routines need of a file. Times are seconds
// since 1970 (UTC); created is -1 where the file system keeps no creation
// time. A symbolic link is described by its target, or by itself when the
// target is missing.
struct FileStatus {
  int64_t created;
  int64_t modified;
  int64_t accessed;
  uint64_t size;
  bool directory;
  bool regular;
  bool owner_writable;
};
bool file_status(const char* name, FileStatus* out);

// Renames from to to; fails with EEXIST when to exists already, so that an
// existing file is never replaced. Onto another file system a file (or a
// symbolic link) is moved: copied with its permissions and times, then the
// source removed; on any failure the source stays as it was.
bool rename_no_replace(const char* from, const char* to);

// Sets the access and modification times to seconds since 1970, or to the
// current time when now is true.
bool set_file_times(const char* name, int64_t seconds, bool now);

// Read-only removes every write permission of the file; writable gives the
// permissions back that the umask allows, and the owner's in any case.
bool set_read_only(const char* name, bool read_only);

// Size and space available to the process of the file system holding dir,
// in bytes.
bool disk_space(const char* dir, uint64_t* total, uint64_t* available);

// True when name exists (a file, a directory or anything else).
bool name_exists(const char* name);

}  // namespace zr::plat
