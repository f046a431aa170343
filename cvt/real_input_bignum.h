// Exact unsigned integers of bounded size for the exact path of real input
// conversion: a fixed array of 32-bit limbs on the stack, no heap.
//
// The exact path compares digits x 5^a x 2^b against a rounding boundary; at
// most 800 decimal digits (2658 bits) take part, and both sides are brought to
// about the same magnitude before comparison, so 3200 bits always suffice.
// Writes beyond the capacity are dropped rather than made.
#ifndef ZR_CVT_REAL_INPUT_BIGNUM_H
#define ZR_CVT_REAL_INPUT_BIGNUM_H

#include <cstdint>

namespace zr {

struct RealBig {
  static constexpr int kCap = 100;
  uint32_t w[kCap];  // little-endian limbs; w[0..n) are meaningful
  int n = 0;
};

inline void big_set(RealBig& b, uint64_t v) {
  b.n = 0;
  while (v) {
    b.w[b.n++] = static_cast<uint32_t>(v);
    v >>= 32;
  }
}

// b = b x m + a
inline void big_mul_add(RealBig& b, uint32_t m, uint32_t a) {
  uint64_t carry = a;
  for (int i = 0; i < b.n; ++i) {
    uint64_t v = uint64_t(b.w[i]) * m + carry;
    b.w[i] = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
  if (carry && b.n < RealBig::kCap) b.w[b.n++] = static_cast<uint32_t>(carry);
}

// b = b x 5^e
inline void big_mul_pow5(RealBig& b, int64_t e) {
  constexpr uint32_t k5to13 = 1220703125u;  // the largest power of five in 32 bits
  for (; e >= 13; e -= 13) big_mul_add(b, k5to13, 0);
  uint32_t m = 1;
  for (; e > 0; --e) m *= 5;
  if (m != 1) big_mul_add(b, m, 0);
}

// b = b x 2^s
inline void big_shift_left(RealBig& b, int64_t s) {
  if (b.n == 0 || s <= 0) return;
  const int64_t words = s / 32;
  const int bits = static_cast<int>(s % 32);
  if (words >= RealBig::kCap) return;  // beyond reach; see the note above
  int n = b.n + static_cast<int>(words) + 1;
  if (n > RealBig::kCap) n = RealBig::kCap;
  for (int i = n - 1; i >= 0; --i) {
    int64_t src = i - words;
    uint32_t hi = (src >= 0 && src < b.n) ? b.w[src] : 0;
    uint32_t lo = (src - 1 >= 0 && src - 1 < b.n) ? b.w[src - 1] : 0;
    b.w[i] = bits ? (hi << bits) | (lo >> (32 - bits)) : hi;
  }
  b.n = n;
  while (b.n > 0 && b.w[b.n - 1] == 0) --b.n;
}

inline int big_compare(const RealBig& a, const RealBig& b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int i = a.n - 1; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  return 0;
}

}  // namespace zr

#endif
