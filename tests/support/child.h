// Runs a piece of test code in a child process and collects what it wrote to
// standard output and standard error and how it ended. For the paths that end
// the program (severe errors, STOP, EXIT):
//
//   zt::ChildResult r = zt::run_in_child([] { for_stop_core(...); });
//   EXPECT_EQ(r.exit_code, 3);
//   EXPECT_EQ(r.err, "forrtl: severe (32): ...\n");
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zt {

struct ChildResult {
  int exit_code = -1;  // exit status (0..255), or -1 when killed by a signal
  int signal = 0;      // the signal that ended it, else 0
  std::string out;     // everything written to descriptor 1
  std::string err;     // everything written to descriptor 2
};

// Forks; the child runs fn with descriptors 1 and 2 on pipes (descriptor 0 on
// `input` when given, else /dev/null) and exits with 0 if fn returns.
ChildResult run_in_child(const std::function<void()>& fn, const std::string* input = nullptr);

// Code that runs in a new process image of the test program, for what the
// library settles once per process (the line end that ZETRUN_LINE_END
// picks). Declared at namespace scope,
//
//   const zt::FreshBody kBody("name", [] { ... });
//
// it does nothing in the test run itself. run_fresh("name", env) starts the
// program again with the variables of env added to its environment; there
// the body runs while the program loads, before any test and before the
// library has been used, with the descriptors that run_in_child gives, in
// the caller's current directory; the process exits with 0 if it returns.
struct FreshBody {
  FreshBody(const char* name, void (*body)());
};
ChildResult run_fresh(const char* name, const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string* input = nullptr);

// The exit status of a program that the severe status s ends: its error
// number (the low 16 bits) when that is 1 to 255, else 255.
constexpr int severe_exit_status(unsigned s) {
  const unsigned n = s & 0xFFFFu;
  return n >= 1 && n <= 255 ? static_cast<int>(n) : 255;
}

// The first line of a captured stream, without its terminator ("\n" or "\r\n").
std::string first_line(const std::string& text);

}  // namespace zt
