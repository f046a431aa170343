// The floating-point units: the x87 control and status words and SSE's
// MXCSR, kept in step so that both units trap and round alike.
//
// The library's control word (what fp_control_word returns and
// set_fp_control_word takes) has one layout for both units:
//   0x0000001F  exception masks (a set bit masks the exception)
//   0x00000300  rounding: 0 nearest, 0x100 down, 0x200 up, 0x300 toward zero
//   0x00030000  precision: 0 64 bits, 0x10000 53 bits, 0x20000 24 bits
//   0x00040000  affine infinity
//   0x00080000  denormal-operand mask
//   0x01000000  denormal results become zero (SSE only)
#pragma once
#include <cstdint>

namespace zr::plat {

constexpr uint32_t FPC_MASK_INEXACT = 0x1;
constexpr uint32_t FPC_MASK_UNDERFLOW = 0x2;
constexpr uint32_t FPC_MASK_OVERFLOW = 0x4;
constexpr uint32_t FPC_MASK_ZERODIVIDE = 0x8;
constexpr uint32_t FPC_MASK_INVALID = 0x10;
constexpr uint32_t FPC_MASK_ALL = 0x1F;
constexpr uint32_t FPC_ROUNDING = 0x300;
constexpr uint32_t FPC_PRECISION = 0x30000;
constexpr uint32_t FPC_AFFINE = 0x40000;
constexpr uint32_t FPC_MASK_DENORMAL = 0x80000;
constexpr uint32_t FPC_FLUSH = 0x1000000;

// The control word in force (from the x87 unit, the flush bit from SSE).
uint32_t fp_control_word();
// Changes the bits of mask to those of value in both units and returns the
// control word now in force. An exception whose mask is cleared has its
// pending flag cleared first, so that a flag raised while it was masked
// does not trap at the next instruction.
uint32_t set_fp_control_word(uint32_t value, uint32_t mask);
// Clears the exception flags of both units.
void clear_fp_exceptions();

// The raw x87 words. Loading the control word sets SSE's masks and rounding
// to match; the status word shows the exception flags of both units.
uint16_t x87_control_word();
void load_x87_control_word(uint16_t cw);
uint16_t fp_status_word();

// Holding the exceptions of a stretch of code that is not the program's
// own arithmetic (a routine of the system's mathematics library): while
// held, invalid, divide-by-zero and overflow are masked in both units and
// underflow in the x87 unit, so that the stretch computes the masked
// results instead of trapping where its state cannot be resumed. SSE's
// underflow stays as it is: its trap resumes with the masked result.
// Releasing puts the masks back and returns, as FPC_MASK_* bits, the held
// exceptions that the stretch raised; their flags are cleared, so that
// nothing is left pending for a later instruction, and the flags of
// exceptions that were masked all along stay as the stretch left them.
struct FpHold {
  bool active;        // something is held
  uint16_t cw;        // the x87 control word before
  uint16_t x87_held;  // x87 mask bits that the hold set
  uint32_t sse_held;  // MXCSR mask bits that the hold set
};
// The halves of the two below that run when something is unmasked.
FpHold hold_fp_exceptions_unmasked(uint16_t cw);
uint32_t release_fp_exceptions_held(const FpHold& hold);

// The common case, every exception masked, costs one read of the x87
// control word (reading MXCSR or a status word costs ten times as much).
// The two units' masks are kept in step, so masked x87 exceptions mean
// masked SSE ones; an SSE trap that a program unmasked by itself resumes
// with the masked result anyway.
constexpr uint16_t kX87HeldMasks = 0x1D;  // invalid, divide by zero, overflow, underflow
inline FpHold hold_fp_exceptions() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  if ((cw & kX87HeldMasks) == kX87HeldMasks) return FpHold{};
  return hold_fp_exceptions_unmasked(cw);
}
inline uint32_t release_fp_exceptions(const FpHold& hold) {
  return hold.active ? release_fp_exceptions_held(hold) : 0;
}

// Raises the given exceptions (FPC_MASK_* bits; invalid, divide-by-zero,
// overflow and underflow) with an operation of the program's own kind, in
// that order: an unmasked one traps here and takes the program's handling
// of that trap; a masked one only sets its flag.
void raise_fp_exceptions(uint32_t which);

}  // namespace zr::plat
