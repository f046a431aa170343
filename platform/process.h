// Starting other programs with an argument vector. No text passes through a
// command interpreter here: every argument reaches the program as it is.
#pragma once
#include <cstdint>

namespace zr::plat {

// Runs argv[0] (looked up on PATH when it holds no "/") with the arguments
// argv (null-terminated). The program inherits the environment, the current
// directory and the descriptors that are not close-on-exec.
//
// wait: waits for the program to end and stores its exit status in
// *exit_status (128 + signal number when a signal ended it); the program
// runs at its parent's priority. Otherwise the program runs on by itself
// (it is not a child to be waited for) one step lower in priority than its
// parent; when remove_after is given, that file is deleted once the program
// has ended with exit status 0.
//
// Returns false with the last error set when the program cannot be started.
bool run_program(const char* const* argv, bool wait, int* exit_status,
                 const char* remove_after = nullptr);

// The process's own command line (from the system), for callers that were
// not given one: the argument count and a vector of argument_count() texts.
int argument_count();
char** argument_vector();

// Sets the last error from the C library's errno, for a failure that code
// outside the library (a USEROPEN function) left there.
void note_errno_error();

// Stops the calling thread for good (signal handlers still run on it): a
// thread that must not go on while another ends the process.
[[noreturn]] void park_thread();

}  // namespace zr::plat
