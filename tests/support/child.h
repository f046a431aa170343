// Runs a piece of test code in a child process and collects what it wrote to
// standard output and standard error and how it ended. For the paths that end
// the program (severe errors, STOP, EXIT):
//
//   zt::ChildResult r = zt::run_in_child([] { for_stop_core(...); });
//   EXPECT_EQ(r.exit_code, 3);
//   EXPECT_EQ(r.err, "forrtl: severe (32): ...\r\n");
#pragma once
#include <functional>
#include <string>

namespace zt {

struct ChildResult {
  int exit_code = -1;   // exit status (0..255), or -1 when killed by a signal
  int signal = 0;       // the signal that ended it, else 0
  std::string out;      // everything written to descriptor 1
  std::string err;      // everything written to descriptor 2
};

// Forks; the child runs fn with descriptors 1 and 2 on pipes (descriptor 0 on
// `input` when given, else /dev/null) and exits with 0 if fn returns.
ChildResult run_in_child(const std::function<void()>& fn, const std::string* input = nullptr);

// The first line of a captured stream, without its terminator ("\n" or "\r\n").
std::string first_line(const std::string& text);

}  // namespace zt
