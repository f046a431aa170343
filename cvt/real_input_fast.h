// Real input conversion, the common case: a plain decimal field of at most 19
// digits whose value is a normal number, read and rounded to nearest in one
// pass. Anything else is left to the general scanner and assembler.
#ifndef ZR_CVT_REAL_INPUT_FAST_H
#define ZR_CVT_REAL_INPUT_FAST_H

#include <cstdint>
#include <cstring>

#include "cvt/real_input.h"

namespace zr {

// The value of the eight bytes at p when all are decimal digits: each step
// pairs neighbouring lanes (x 10, x 100, x 10000).
inline bool eight_digits(const char* p, uint32_t& value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
  if ((x & kHigh) != kZeros || ((x + 0x0606060606060606ull) & kHigh) != kZeros) return false;
  x -= kZeros;
  x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
  x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
  x = (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
  value = static_cast<uint32_t>(x);
  return true;
#else
  (void)p;
  (void)value;
  return false;
#endif
}

// Converts the field when it is the common case and the result is certain;
// stores the bit pattern and returns true (the status is then kRealOk).
// Returns false, storing nothing, for every other field: one with characters
// besides leading blanks, a sign, digits, one point and an E or D exponent;
// more than 19 digits, leading zeros included; a value outside the normal
// range; one that lies too near a rounding boundary to be decided from a
// 128-bit product; and every option set that changes rounding or what a point
// means.
bool real_input_fast(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                     const RealFormat& fmt, uint64_t& bits);

}  // namespace zr

#endif
