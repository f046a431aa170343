// Powers of ten as 128-bit significands, built at compile time.
//
// Entry j holds 10^j = (hi:lo + delta) * 2^t with 2^127 <= hi:lo < 2^128 and
// 0 <= delta < 1: the significand is truncated, never rounded up, so that a
// product with it is a lower bound of the true product and the error is
// one-sided. `exact` says delta is 0 (10^j for 0 <= j <= 55).
#pragma once
#include <array>
#include <cstdint>

#include "cvt/bignum.h"

namespace zr {

struct Pow10Entry {
  uint64_t hi, lo;
  int16_t t;  // binary exponent of the last significand bit
  bool exact;
};

constexpr int kPow10Min = -330;
constexpr int kPow10Max = 350;

namespace pow10_detail {

// The top 128 bits of n, truncated, as an entry whose exponent is offset by
// shift_exp; exact when no nonzero bit was cut off.
template <int Cap>
constexpr Pow10Entry top128(BigNum<Cap> n, int shift_exp) {
  int len = n.bit_length();
  bool lost = false;
  if (len > 128) lost = n.shift_right(len - 128);
  else n.shift_left(128 - len);
  Pow10Entry e{};
  e.hi = (static_cast<uint64_t>(n.limb[3]) << 32) | n.limb[2];
  e.lo = (static_cast<uint64_t>(n.limb[1]) << 32) | n.limb[0];
  e.t = static_cast<int16_t>(len - 128 + shift_exp);
  e.exact = !lost;
  return e;
}

constexpr std::array<Pow10Entry, kPow10Max - kPow10Min + 1> make_table() {
  std::array<Pow10Entry, kPow10Max - kPow10Min + 1> tab{};
  // Non-negative powers: 10^j exactly, then cut to 128 bits.
  BigNum<40> p;
  p.set(1);
  for (int j = 0; j <= kPow10Max; ++j) {
    tab[j - kPow10Min] = top128(p, 0);
    p.mul_small(10);
  }
  // Negative powers: floor(2^K / 10^j), by repeated division by 10 (the
  // floor of a floor quotient is the floor of the whole quotient), then cut
  // to 128 bits. K leaves well over 128 bits at the smallest power.
  constexpr int K = 1280;
  BigNum<42> q;
  q.set(1);
  q.shift_left(K);
  for (int j = 1; j <= -kPow10Min; ++j) {
    q.template div_small<10>();
    Pow10Entry e = top128(q, -K);
    e.exact = false;  // 10^-j is never a finite binary fraction
    tab[-j - kPow10Min] = e;
  }
  return tab;
}

}  // namespace pow10_detail

inline constexpr std::array<Pow10Entry, kPow10Max - kPow10Min + 1> kPow10 =
    pow10_detail::make_table();

inline const Pow10Entry& pow10_entry(int j) { return kPow10[j - kPow10Min]; }

// floor(log2(10^j)) for the table range.
constexpr int pow10_binary_exponent(int j) { return kPow10[j - kPow10Min].t + 127; }

}  // namespace zr
