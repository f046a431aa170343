// Powers of five for real input conversion: for every q in [-342, 308], 5^q
// as a 128-bit significand m with its top bit set and a binary exponent e, so
// that m x 2^e <= 5^q < (m + 1) x 2^e. The significand is exact for
// 0 <= q <= 55 and the floor of the true value otherwise. The table is built
// at compile time with exact integer arithmetic: 5^q by repeated
// multiplication, 5^-q as floor(2^N / 5^q) by repeated exact division.
#ifndef ZR_CVT_REAL_INPUT_POW5_H
#define ZR_CVT_REAL_INPUT_POW5_H

#include <array>
#include <cstdint>

namespace zr {

struct Pow5 {
  uint64_t hi, lo;  // the 128-bit significand
  int32_t e2;       // binary exponent
  bool exact;       // m x 2^e is 5^q itself
};

constexpr int kPow5Min = -342;
constexpr int kPow5Max = 308;
constexpr int kPow5Count = kPow5Max - kPow5Min + 1;

namespace pow5_build {

// Little-endian 32-bit limbs, enough for 2^960.
constexpr int kLimbs = 32;
struct Big {
  uint32_t w[kLimbs] = {};
};

constexpr int bit_length(const Big& b) {
  for (int i = kLimbs - 1; i >= 0; --i)
    if (b.w[i])
      for (int j = 31; j >= 0; --j)
        if (b.w[i] >> j & 1) return i * 32 + j + 1;
  return 0;
}

// Bits [pos, pos + 32) of b; positions below 0 read as zeros.
constexpr uint32_t bits32(const Big& b, int pos) {
  if (pos <= -32) return 0;
  if (pos < 0) return b.w[0] << -pos;
  int wi = pos / 32, bi = pos % 32;
  uint32_t v = wi < kLimbs ? b.w[wi] >> bi : 0;
  if (bi && wi + 1 < kLimbs) v |= b.w[wi + 1] << (32 - bi);
  return v;
}

// The 128 bits of b whose lowest is bit `from`, and whether any bit below
// `from` is set.
constexpr void take128(const Big& b, int from, uint64_t& hi, uint64_t& lo, bool& rest) {
  lo = uint64_t(bits32(b, from + 32)) << 32 | bits32(b, from);
  hi = uint64_t(bits32(b, from + 96)) << 32 | bits32(b, from + 64);
  rest = false;
  if (from > 0) {
    int wi = from / 32, bi = from % 32;
    for (int i = 0; i < wi; ++i) rest = rest || b.w[i] != 0;
    if (bi) rest = rest || (b.w[wi] & ((1u << bi) - 1)) != 0;
  }
}

constexpr std::array<Pow5, kPow5Count> make_table() {
  std::array<Pow5, kPow5Count> t{};
  Big b;
  b.w[0] = 1;
  for (int q = 0; q <= kPow5Max; ++q) {
    int len = bit_length(b);
    Pow5& e = t[q - kPow5Min];
    bool rest = false;
    take128(b, len - 128, e.hi, e.lo, rest);
    e.e2 = len - 128;
    e.exact = !rest;
    uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
      uint64_t v = uint64_t(b.w[i]) * 5 + carry;
      b.w[i] = uint32_t(v);
      carry = v >> 32;
    }
  }
  constexpr int kN = 960;  // 5^342 < 2^795, so floor(2^960 / 5^342) keeps > 128 bits
  Big r;
  r.w[kN / 32] = 1u << (kN % 32);
  for (int j = 1; j <= -kPow5Min; ++j) {
    uint64_t rem = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      uint64_t v = (rem << 32) | r.w[i];
      r.w[i] = uint32_t(v / 5);
      rem = v % 5;
    }
    int len = bit_length(r);
    Pow5& e = t[-j - kPow5Min];
    bool rest = false;
    take128(r, len - 128, e.hi, e.lo, rest);
    e.e2 = len - 128 - kN;
    e.exact = false;
  }
  return t;
}

}  // namespace pow5_build

inline constexpr std::array<Pow5, kPow5Count> kPow5 = pow5_build::make_table();

static_assert(kPow5[0 - kPow5Min].hi == 0x8000000000000000ull && kPow5[0 - kPow5Min].lo == 0 &&
              kPow5[0 - kPow5Min].e2 == -127 && kPow5[0 - kPow5Min].exact);
static_assert(kPow5[55 - kPow5Min].exact && !kPow5[56 - kPow5Min].exact);

}  // namespace zr

#endif
