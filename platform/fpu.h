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

}  // namespace zr::plat
