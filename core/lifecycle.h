// The program's life: start-up, the command line, the exit handler, and the
// ends of the program (STOP, EXIT, a fatal error, a console interrupt).
#pragma once
#include <cstdint>

namespace zr {

// The exit handler: reports the floating-point trap counts and closes every
// unit still connected, in unit-table order (through the closer that
// io/close.cpp installs, core/io_hooks.h). Runs on every way out; the
// units are walked once per run, the trap counts reported every time.
// Returns 0.
int32_t exit_handler();

// True once the exit handler has started: the program is ending.
bool program_exiting();

// Runs the exit handler and ends the process with code as exit code. A
// second end while one is under way (an interrupt during the exit handler,
// an end called from the process's exit processing) ends the process at
// once.
[[noreturn]] void end_program(int32_t code);

// The command line given at start-up, or the process's own: the argument
// count (the program name included) and argument i (0 is the program
// name; null when i is out of range).
int32_t command_argument_count();
const char* command_argument(int32_t i);

}  // namespace zr
