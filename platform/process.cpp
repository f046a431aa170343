// Program start for the PRINT and SUBMIT dispositions.
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <mutex>

#include "platform/platform.h"

namespace zr::plat {
namespace {

bool fail(int e) {
  set_last_errno(e);
  return false;
}

// In a child: exec argv; on failure report errno through fd and end.
[[noreturn]] void exec_or_report(const char* const* argv, int fd) {
  char** args = const_cast<char**>(argv);
  execvp(args[0], args);
  int e = errno;
  ssize_t w = write(fd, &e, sizeof e);
  (void)w;
  _exit(127);
}

// Reads the errno a child reported before exec, or 0 once exec succeeded
// (the close-on-exec pipe then reaches end of file).
int read_start_error(int fd) {
  int e = 0;
  ssize_t r;
  do r = read(fd, &e, sizeof e);
  while (r < 0 && errno == EINTR);
  close(fd);
  return r == static_cast<ssize_t>(sizeof e) ? e : 0;
}

int wait_status(pid_t pid) {
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

// The command line read once from /proc/self/cmdline.
struct CommandLine {
  int argc = 0;
  char** argv = nullptr;
};

CommandLine& read_command_line(CommandLine& cl) {
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cl;
  size_t cap = 4096, len = 0;
  char* text = static_cast<char*>(std::malloc(cap + 1));
  while (text) {
    ssize_t r = read(fd, text + len, cap - len);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    len += static_cast<size_t>(r);
    if (len == cap) {
      char* more = static_cast<char*>(std::realloc(text, cap * 2 + 1));
      if (!more) break;
      text = more;
      cap *= 2;
    }
  }
  close(fd);
  if (!text) return cl;
  text[len] = '\0';
  int n = 0;
  for (size_t i = 0; i < len; ++i)
    if (text[i] == '\0') ++n;
  if (len > 0 && text[len - 1] != '\0') ++n;
  cl.argv = static_cast<char**>(std::calloc(static_cast<size_t>(n) + 1, sizeof(char*)));
  if (!cl.argv) {
    std::free(text);
    return cl;
  }
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    cl.argv[i] = text + at;
    at += std::strlen(text + at) + 1;
  }
  cl.argc = n;
  return cl;
}

// Read on first use, by whichever thread comes first.
CommandLine& command_line() {
  static CommandLine cl;
  static std::once_flag once;
  std::call_once(once, [] { read_command_line(cl); });
  return cl;
}

}  // namespace

int argument_count() { return command_line().argc; }
char** argument_vector() { return command_line().argv; }

void note_errno_error() { set_last_errno(errno); }

void park_thread() {
  for (;;) pause();
}

bool run_program(const char* const* argv, bool wait, int* exit_status, const char* remove_after) {
  if (!argv || !argv[0]) return fail(EINVAL);
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return fail(errno);

  if (wait) {
    pid_t pid = fork();
    if (pid < 0) {
      int e = errno;
      close(p[0]);
      close(p[1]);
      return fail(e);
    }
    if (pid == 0) {
      close(p[0]);
      exec_or_report(argv, p[1]);
    }
    close(p[1]);
    int e = read_start_error(p[0]);
    int st = wait_status(pid);
    if (e) return fail(e);
    if (st < 0) return fail(ECHILD);
    if (exit_status) *exit_status = st;
    return true;
  }

  // Not waited for: an intermediate child starts the program's process and
  // ends at once, so the program is adopted by the system and never stays
  // behind as a zombie of ours. With remove_after the intermediate process
  // stays to wait for the program and delete the file.
  pid_t mid = fork();
  if (mid < 0) {
    int e = errno;
    close(p[0]);
    close(p[1]);
    return fail(e);
  }
  if (mid == 0) {
    close(p[0]);
    pid_t keeper = remove_after ? fork() : 0;
    if (keeper < 0) _exit(1);
    if (keeper > 0) _exit(0);
    // Here in the detached process: a command file left to run on its own
    // yields to the program that submitted it.
    setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + 1);
    if (!remove_after) exec_or_report(argv, p[1]);
    pid_t prog = fork();
    if (prog < 0) _exit(1);
    if (prog == 0) exec_or_report(argv, p[1]);
    close(p[1]);
    if (wait_status(prog) == 0) unlink(remove_after);
    _exit(0);
  }
  close(p[1]);
  wait_status(mid);
  int e = read_start_error(p[0]);
  if (e) return fail(e);
  if (exit_status) *exit_status = 0;
  return true;
}

}  // namespace zr::plat
