// The process: environment variables, the standard error stream of
// diagnostics, and the ways the process ends.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace zr::plat {

const char* get_env(const char* name) { return name ? std::getenv(name) : nullptr; }

bool set_env(const char* name, const char* value) {
  int r = value ? setenv(name, value, 1) : unsetenv(name);
  if (r != 0) set_last_errno(errno, ErrnoOf::kName);
  return r == 0;
}

bool redirect_stderr(const char* name) {
  // The file is opened first and only then put in place of descriptor 2, so
  // that a name that cannot be opened leaves the stream working.
  int fd = open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    set_last_errno(errno, ErrnoOf::kName);
    return false;
  }
  std::fflush(stderr);
  bool ok = fd == STDERR_FILENO || dup2(fd, STDERR_FILENO) >= 0;
  if (!ok) set_last_errno(errno);
  if (fd != STDERR_FILENO) close(fd);
  return ok;
}

void stderr_write(const char* text, size_t n) {
  flush_all_writes();  // keep the order of what goes to one file by both streams
  if (n) std::fwrite(text, 1, n, stderr);
}

void stderr_flush() { std::fflush(stderr); }

uint32_t set_error_mode(uint32_t mode) {
  static uint32_t current = 0;
  uint32_t old = current;
  current = mode;
  return old;
}

void exit_process(int code) { std::exit(code); }

void abort_process() { std::abort(); }

void raise_debug_trap() { std::raise(SIGTRAP); }

}  // namespace zr::plat
