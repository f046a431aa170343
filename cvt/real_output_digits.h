// Exact decimal digits of binary floating-point values.
//
// A finite binary value f * 2^e has a finite decimal expansion; the digits
// produced here are always the leading digits of that expansion, rounded at the
// last digit kept by one of the rules of DigitRounding. Counts up to
// 18 digits are decided with 64x128-bit products against the power-of-ten
// table, checked for exactness; what they cannot decide, and longer counts,
// go through exact big-integer arithmetic. Nothing allocates.
#pragma once
#include <cstdint>

namespace zr {

// Class codes of a value (the sign is kept apart).
enum RealClass : int {
  REAL_NAN = 0,
  REAL_ZERO = 1,
  REAL_SUBNORMAL = 2,
  REAL_NORMAL = 3,
  REAL_INFINITY = 4,
};

struct RealValue {
  RealClass cls;
  bool negative;
  uint64_t f;  // magnitude = f * 2^e, f > 0 for finite nonzero values
  int e;
  uint64_t norm_f;  // the same significand shifted so that bit 63 is set
  int norm_e;
  int m;  // decimal exponent: 10^(m-1) <= magnitude < 10^m
};

RealValue decode_single(uint32_t bits);
RealValue decode_double(uint64_t bits);

// Room for every digit the generator stores: the longest exact expansion of a
// double (767 significant digits) plus the rounding digit, with margin.
constexpr int kDigitBufSize = 800;

// Digits d1 d2 ... of a value 0.d1d2... * 10^m. Only `stored` digits are held
// in `text`; the digits after them, up to any count, are zeros.
struct DigitString {
  const char* text;
  int stored;
  int64_t m;
  char at(int64_t i) const { return i >= 0 && i < stored ? text[i] : '0'; }
};

// How the digits after the last one kept decide it, on the magnitude (the
// caller turns the sign-dependent modes, toward +/- infinity, into these).
enum DigitRounding : int {
  DR_HALF_AWAY = 0,      // up from half a unit on (ties away from zero)
  DR_HALF_EVEN = 1,      // up above half a unit; a tie to an even last digit
  DR_CUT = 2,            // never up (toward zero)
  DR_UP_IF_INEXACT = 3,  // up whenever anything nonzero follows (away from zero)
};

// The first `count` (>= 0) digits of a finite nonzero value, scaled so that
// the first digit is the leading digit of the value, rounded by `rounding`.
// Returns true when rounding carried past the first digit: the digits are
// then "1" and zeros and out.m is v.m + 1.
bool exact_digits(const RealValue& v, int64_t count, DigitRounding rounding, char* buf,
                  DigitString& out);

}  // namespace zr
