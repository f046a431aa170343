/*
 * Runs a function in a forked child and collects its standard output, standard error and exit code
 * or signal. Pipes replace the child's streams; the parent feeds the input, reads both outputs to
 * their end and only then waits. A fresh run takes the same path, but its child executes this
 * program again with a body's name in the environment, and the FreshBody constructor given that
 * name runs the body and exits.
 */
#include "support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zt {

namespace {

// Both pipes are polled together: reading one to its end first could leave the child blocked on
// the other, full one.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* dst[2] = {&out, &err};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        dst[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so a finished pipe is not reported again.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// What a pipe's buffer holds at the least on Linux.
constexpr size_t kPipeHolds = 65536;

void write_all(int fd, const std::string& text, size_t& done) {
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

ChildResult run_in_child(const std::function<void()>& fn, const std::string* input) {
  ChildResult r;
  int po[2], pe[2], pi[2] = {-1, -1};
  if (pipe(po) != 0 || pipe(pe) != 0) return r;
  if (input && pipe(pi) != 0) return r;
  // Input that the pipe buffer holds is there before the child starts: the
  // child finds it waiting, and a child that ends without reading it cannot
  // make the write fail with SIGPIPE.
  size_t done = 0;
  const bool before = input && input->size() <= kPipeHolds;
  if (before) write_all(pi[1], *input, done);
  // Text still buffered here would be copied by fork and written a second time by the child's own
  // flush.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(po[1], 1);
    dup2(pe[1], 2);
    if (input) {
      dup2(pi[0], 0);
      close(pi[0]);
      // With this write end left open in the child, its standard input would never reach end of
      // file.
      close(pi[1]);
    } else {
      int nul = open("/dev/null", O_RDONLY);
      dup2(nul, 0);
      close(nul);
    }
    close(po[0]);
    close(po[1]);
    close(pe[0]);
    close(pe[1]);
    fn();
    std::fflush(nullptr);
    // _exit skips the exit handlers and static destructors inherited from the parent.
    _exit(0);
  }
  // The parent's copies must go, or drain would never see end of file.
  close(po[1]);
  close(pe[1]);
  if (input) {
    close(pi[0]);
    if (!before) {
      // Larger input is written while the child reads it; one that stops
      // reading must not end this process.
      void (*was)(int) = signal(SIGPIPE, SIG_IGN);
      write_all(pi[1], *input, done);
      signal(SIGPIPE, was);
    }
    close(pi[1]);
  }
  drain(po[0], pe[0], r.out, r.err);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) r.exit_code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  return r;
}

namespace {
constexpr char kFreshBodyVariable[] = "ZT_FRESH_BODY";
}  // namespace

FreshBody::FreshBody(const char* name, void (*body)()) {
  const char* wanted = std::getenv(kFreshBodyVariable);
  if (!wanted || std::strcmp(wanted, name) != 0) return;
  body();
  std::fflush(nullptr);
  _exit(0);
}

ChildResult run_fresh(const char* name, const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string* input) {
  return run_in_child(
      [&] {
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        setenv(kFreshBodyVariable, name, 1);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        execv(self, argv);
        _exit(127);
      },
      input);
}

std::string first_line(const std::string& text) {
  size_t n = text.find('\n');
  // Without a newline n is npos and the whole text is taken; "a\r\nb" gives "a".
  std::string line = text.substr(0, n);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace zt
