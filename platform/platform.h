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
  ERR_FILE_NOT_FOUND = 2,
  ERR_PATH_NOT_FOUND = 3,
  ERR_TOO_MANY_OPEN = 4,
  ERR_ACCESS_DENIED = 5,
  ERR_INVALID_HANDLE = 6,
  ERR_WRITE_PROTECT = 19,
  ERR_BAD_UNIT = 20,
  ERR_SHARING_VIOLATION = 32,
  ERR_HANDLE_EOF = 38,
  ERR_FILE_EXISTS = 80,
  ERR_INVALID_PARAMETER = 87,
  ERR_BROKEN_PIPE = 109,
  ERR_DISK_FULL = 112,
  ERR_INVALID_NAME = 123,
  ERR_FILENAME_TOO_LONG = 206,
};
// An errno without a code of its own in the table above is kept as this bit
// plus the errno value, so that it never collides with a code of the table.
constexpr uint32_t kErrnoCodeBit = 0x20000000u;

// File types.
enum : uint32_t { TYPE_UNKNOWN = 0, TYPE_DISK = 1, TYPE_CHAR = 2, TYPE_PIPE = 3 };

// Opens or creates a file (kInvalidHandle on failure). The share mode says
// which accesses later opens of the same file may have, in this process or
// another; an open whose access or share mode conflicts with an open already
// in force fails with ERR_SHARING_VIOLATION. A directory fails with
// ERR_ACCESS_DENIED. CREATE_ALWAYS empties an existing file only once the
// share check has passed.
handle_t open_file(const char* name, uint32_t access, uint32_t share, uint32_t creation);
// One read of at most n bytes; *got is 0 at end of file (a success).
bool read_file(handle_t h, void* buf, uint32_t n, uint32_t* got);
// Reads up to n bytes at offset without moving the handle's position, also
// through a handle opened for writing only (the open file is looked at through
// a second, read-only description of it). *got is short at end of file.
bool read_file_at(handle_t h, int64_t offset, void* buf, uint32_t n, uint32_t* got);
// Writes all n bytes (a short system write is continued); *put is the count
// written, which is n on success.
// Writes to a regular file may wait in a buffer of the library's until the
// next other operation on the handle or on another handle of the same file
// (read, seek, size, truncate, flush, close), a write to another handle, a
// fork, output to standard error or the end of the process. A failure to
// write them belongs to their handle: an operation on the handle itself
// fails with it; one on another handle goes on, and the failure is kept
// for the handle's next write_file, write_gather, flush_writes, flush_file
// or close_file (or take_write_failure), which fails with it.
bool write_file(handle_t h, const void* buf, uint32_t n, uint32_t* put);
// One piece of a gathered write.
struct WritePiece {
  const void* data;
  size_t size;
};
// Writes the pieces in order with one system call where the system takes
// them all at once (a short write is continued): first whatever waits in the
// library's buffer is written out, so that the bytes land after every
// earlier write. *put is the count written, the sum of the sizes on success.
bool write_gather(handle_t h, const WritePiece* pieces, int count, uint64_t* put);
// Writes out what waits for one handle (false with the error when that
// fails, or when an earlier write of the handle failed unreported), or for
// every handle (failures are kept for their handles).
bool flush_writes(handle_t h);
void flush_all_writes();
// True when bytes written to h were lost unreported: the last error becomes
// that failure's, and the failure counts as reported.
bool take_write_failure(handle_t h);
// whence: 0 begin, 1 current, 2 end. Returns the new offset or -1.
int64_t seek_file(handle_t h, int64_t offset, int whence);
int64_t file_size(handle_t h);
bool truncate_file(handle_t h);  // at the current offset
bool flush_file(handle_t h);     // a terminal or pipe has nothing to flush: success
bool close_file(handle_t h);
uint32_t file_type(handle_t h);
handle_t std_handle(int which);  // 0 input, 1 output, 2 error
// Wraps a file descriptor (USEROPEN) as a handle.
handle_t handle_from_fd(int fd);
int fd_of(handle_t h);

bool delete_file(const char* name);
bool file_exists(const char* name);
bool is_directory(const char* name);
// Lexical full path: the current directory joined with a relative name,
// "." and ".." collapsed, repeated "/" merged, symbolic links left alone; the
// name need not exist. Returns the length written (without the NUL) when it
// fits in cap, else the size needed including the NUL (nothing written);
// 0 on failure (an empty name: ERR_INVALID_NAME).
uint32_t full_path(const char* name, char* out, uint32_t cap);
// $TMPDIR (when set and not empty) or "/tmp/", always ending in "/".
// Returns as full_path does.
uint32_t temp_path(char* out, uint32_t cap);
// Creates a new empty file dir/PREFIXxxxx.TMP (the first three characters
// of the prefix, four hex digits) with mode 0600, trying other numbers while
// the name exists; an empty dir gives a name in the current directory.
// Returns the name length, or 0 on failure (a name that does not fit in cap:
// ERR_FILENAME_TOO_LONG).
uint32_t temp_file_name(const char* dir, const char* prefix, char* out, uint32_t cap);

uint32_t last_error();
// Sets the last error; the errno kept beside it becomes the one the code
// stands for (0 when none).
void set_last_error(uint32_t code);
int last_errno();
// Sets the last error and the errno kept beside it, as last_error and
// last_errno gave them.
void restore_last_error(uint32_t code, int e);
// Records errno e as the last error in Win32 numbering. e is interpreted
// for the kind of call that failed: for a call on a file name EINVAL is an
// invalid name, for a lock EAGAIN and EACCES are a sharing violation.
enum class ErrnoOf { kCall, kName, kLock };
void set_last_errno(int e, ErrnoOf what = ErrnoOf::kCall);
// The Win32 number of errno e (see set_last_errno).
uint32_t win32_error_of(int e, ErrnoOf what = ErrnoOf::kCall);
// Text of a system error code: the system's text of the errno it was made
// from ("" when the code stands for no errno). Valid until the next call.
const char* error_text(uint32_t code);

// Environment (null when unset). set_env with a null value removes it.
const char* get_env(const char* name);
bool set_env(const char* name, const char* value);

// The standard error stream of diagnostics. Redirection appends to the named
// file and leaves the stream as it was when the file cannot be opened.
bool redirect_stderr(const char* name);
void stderr_write(const char* text, size_t n);
void stderr_flush();

// The system's error mode (which error dialogs it shows). Linux shows none:
// the mode is only recorded. Returns the previous mode.
uint32_t set_error_mode(uint32_t mode);

// Ends of the process. exit_process runs the process's exit processing and
// ends with code & 0xFF as the status the parent sees; abort_process ends it
// abnormally (SIGABRT, with a core dump where the system makes one).
[[noreturn]] void exit_process(int code);
[[noreturn]] void abort_process();
// Raises SIGTRAP: a debugger stops here; without one (and without a handler)
// the process ends with that signal.
void raise_debug_trap();

}  // namespace zr::plat
