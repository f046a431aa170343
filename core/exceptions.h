// Exceptions, console interrupts and floating-point traps: the floating-
// point mode word and the control word made from it, the trap counts, the
// exception filter with its messages and the console control handler. (The
// codes of the current-intrinsic word and the math error report belong to
// the mathematical intrinsics, intrinsics/math_state.h.)
#pragma once
#include <cstdint>

namespace zr {

// Bits of the floating-point mode word.
constexpr uint32_t FPE_TRAP_UNDERFLOW = 0x1;
constexpr uint32_t FPE_TRAP_OVERFLOW = 0x2;
constexpr uint32_t FPE_TRAP_ZERODIVIDE = 0x4;
constexpr uint32_t FPE_TRAP_INVALID = 0x8;
constexpr uint32_t FPE_TRAPS = 0xF;
constexpr uint32_t FPE_REPORT_OVERFLOW = 0x100;
constexpr uint32_t FPE_COUNT_UNDERFLOW = 0x200;  // also keeps denormal results
constexpr uint32_t FPE_REPORT_ZERODIVIDE = 0x400;
constexpr uint32_t FPE_REPORT_INVALID = 0x800;
constexpr uint32_t FPE_FLUSH = 0x10000;

// The control word made from a mode word (the library's layout of
// platform/fpu.h): the exceptions the mode traps are unmasked, inexact is
// always masked, and flush mode without counting flushes denormal results.
uint32_t control_word_of_mode(uint32_t mode);
// Sets the control word from the mode word; returns the word in force.
uint32_t apply_fpe_mode();
void clear_fp_exception_flags();

// The current-intrinsic word: nonzero while a mathematical intrinsic runs a
// routine of the system's mathematics library (intrinsics/math_state.h sets
// it, with its codes), so that the filter can tell a trap inside such a
// routine from one in the program's own arithmetic. Read from the signal
// handler, hence volatile.
extern thread_local volatile int32_t g_current_intrinsic;

// Takes over console interrupts and faults (start-up).
void install_exception_handlers();

// The exit handler's report of the trap counts whose report bit the mode
// word sets.
void report_trap_counts();

}  // namespace zr
