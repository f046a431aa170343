// Runs one test of this program again in a new process, where the library's
// clock base and generator states have never been touched: the way to see
// the values a program starts with, whatever ran earlier in this process.
//
//   TEST(Suite, Name) {
//     if (!zt::in_fresh_process()) {
//       EXPECT_EQ(zt::rerun_fresh("Suite.Name"), 0);
//       return;
//     }
//     ... checks of the starting state ...
//   }
#pragma once
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zt {

inline bool in_fresh_process() { return std::getenv("ZR_FRESH_PROCESS") != nullptr; }

// The exit status of the rerun test (0 when it passed), or -1.
inline int rerun_fresh(const std::string& test) {
  std::string filter = "--gtest_filter=" + test;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("ZR_FRESH_PROCESS", "1", 1);
    execl("/proc/self/exe", "fresh", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace zt
