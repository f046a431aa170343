// The only interface to the operating system. Handles are 32-bit values:
// 0 and 0xFFFFFFFF mean none; a real handle is its file descriptor + 1.
// Failures leave the last error in Win32 numbering (with the errno kept
// beside it for the message text).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zr::plat {

using handle_t = uint32_t;
constexpr handle_t kNoHandle = 0;
constexpr handle_t kInvalidHandle = 0xFFFFFFFFu;

// Access, share and creation settings of open_file.
enum : uint32_t { ACCESS_READ = 1, ACCESS_WRITE = 2 };
enum : uint32_t { SHARE_READ = 1, SHARE_WRITE = 2 };
enum : uint32_t { CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4 };

// Win32 error numbers the modules test.
enum : uint32_t {
  ERR_FILE_NOT_FOUND = 2, ERR_PATH_NOT_FOUND = 3, ERR_TOO_MANY_OPEN = 4, ERR_ACCESS_DENIED = 5,
  ERR_INVALID_HANDLE = 6, ERR_WRITE_PROTECT = 19, ERR_BAD_UNIT = 20, ERR_SHARING_VIOLATION = 32,
  ERR_HANDLE_EOF = 38, ERR_FILE_EXISTS = 80, ERR_BROKEN_PIPE = 109, ERR_DISK_FULL = 112,
  ERR_INVALID_NAME = 123, ERR_FILENAME_TOO_LONG = 206,
};

// File types.
enum : uint32_t { TYPE_UNKNOWN = 0, TYPE_DISK = 1, TYPE_CHAR = 2, TYPE_PIPE = 3 };

handle_t open_file(const char* name, uint32_t access, uint32_t share, uint32_t creation);
bool read_file(handle_t h, void* buf, uint32_t n, uint32_t* got);
bool write_file(handle_t h, const void* buf, uint32_t n, uint32_t* put);
// whence: 0 begin, 1 current, 2 end. Returns the new offset or -1.
int64_t seek_file(handle_t h, int64_t offset, int whence);
int64_t file_size(handle_t h);
bool truncate_file(handle_t h);   // at the current offset
bool flush_file(handle_t h);
bool close_file(handle_t h);
uint32_t file_type(handle_t h);
handle_t std_handle(int which);   // 0 input, 1 output, 2 error
// Wraps a file descriptor (USEROPEN) as a handle.
handle_t handle_from_fd(int fd);
int fd_of(handle_t h);

bool delete_file(const char* name);
bool file_exists(const char* name);
bool is_directory(const char* name);
// Lexical full path; returns the length written (0 on failure).
uint32_t full_path(const char* name, char* out, uint32_t cap);
uint32_t temp_path(char* out, uint32_t cap);
// Creates a new empty file dir/PREFIXxxxx.TMP; returns the name length or 0.
uint32_t temp_file_name(const char* dir, const char* prefix, char* out, uint32_t cap);

uint32_t last_error();
void set_last_error(uint32_t code);
int last_errno();
// Text of a system error code ("" when unknown).
const char* error_text(uint32_t code);

const char* get_env(const char* name);
bool set_env(const char* name, const char* value);

}  // namespace zr::plat
