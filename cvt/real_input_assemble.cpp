// Real input conversion, assembly: digits x 10^scale to the nearest binary
// value, correctly rounded for any number of digits and any exponent.
//
// The fast path bounds the value between two 192-bit products of (the first
// 19 digits) and a 128-bit power of five from the table, then rounds both
// bounds. Rounding is monotonic, so when both bounds round to the same
// pattern, so does the value. That decides all but a tiny share of inputs
// (those very near a rounding boundary, exact ties among them); for those the
// exact path compares the digits against the boundary in exact integer
// arithmetic. Everything is done in integers: the result does not depend on
// the floating-point unit's rounding mode or precision, and no floating-point
// exception can be raised.
#include <cstdint>

#include "cvt/real_input.h"
#include "cvt/real_input_bignum.h"
#include "cvt/real_input_pow5.h"

namespace zr {

namespace {

constexpr int kLeadDigits = 19;  // digits held in RealScan::lead

// The exact path reads at most this many significant digits; any nonzero
// digit after them only breaks a tie. A rounding boundary of a double (odd x
// 2^e) has at most 768 significant decimal digits, so digits beyond 800 can
// never decide a comparison by themselves.
constexpr int kExactDigits = 800;

inline void mul64(uint64_t a, uint64_t b, uint64_t& hi, uint64_t& lo) {
#ifdef __SIZEOF_INT128__
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  hi = static_cast<uint64_t>(p >> 64);
  lo = static_cast<uint64_t>(p);
#else
  uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t mid = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  lo = (mid << 32) | uint32_t(p00);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

inline int clz64(uint64_t v) { return __builtin_clzll(v); }

// A value N x 2^e with 2^190 <= N < 2^192.
struct Wide {
  uint64_t w2, w1, w0;  // w2 most significant
  int64_t e;
};

// v x 10^q as bounds: lower <= v x 10^q < upper (equal when exact).
[[gnu::always_inline]] inline void bound(uint64_t v, int64_t q, Wide& lower, Wide& upper) {
  const Pow5& p = kPow5[q - kPow5Min];
  const int lz = clz64(v);
  const uint64_t vn = v << lz;
  uint64_t ah, al, bh, bl;
  mul64(vn, p.lo, ah, al);
  mul64(vn, p.hi, bh, bl);
  lower.w0 = al;
  lower.w1 = ah + bl;
  lower.w2 = bh + (lower.w1 < ah);
  lower.e = p.e2 + q - lz;
  upper = lower;
  if (!p.exact) {
    // 5^q < (m + 1) x 2^e2, so v x 10^q < (vn x m + vn) x 2^e.
    upper.w0 += vn;
    uint64_t c = upper.w0 < vn;
    upper.w1 += c;
    upper.w2 += (c && upper.w1 == 0);
  }
}

// Rounds top x 2^f (top has its high bit set; `sticky` says more nonzero bits
// follow) to the format.
[[gnu::always_inline]] inline uint64_t round_bits(uint64_t top, bool sticky, int64_t f,
                                                  const RealFormat& fmt, RealRounding rounding) {
  const uint64_t inf = real_inf_bits(fmt);
  const int m_bits = fmt.mant_bits;
  int64_t e = f + 63;  // the value lies in [2^e, 2^(e+1))
  if (e > fmt.emax) return inf;
  // Bits kept: the full precision in the normal range, fewer below it,
  // down to the last subnormal bit of weight 2^(emin - m_bits).
  int64_t keep = e >= fmt.emin ? m_bits + 1 : e - (fmt.emin - m_bits) + 1;
  if (keep < 0) return rounding == kRoundOut ? 1 : 0;  // below half the smallest subnormal
  const int drop = static_cast<int>(64 - keep);
  uint64_t m, rem, half;
  if (drop == 64) {
    m = 0;
    rem = top;
    half = uint64_t(1) << 63;
  } else {
    m = top >> drop;
    rem = top & ((uint64_t(1) << drop) - 1);
    half = uint64_t(1) << (drop - 1);
  }
  bool up = rem > half || (rem == half && (sticky || (m & 1)));
  if (__builtin_expect(rounding != kRoundHalfEven, 0)) {
    if (rounding == kRoundHalfAway) up = rem >= half;
    else if (rounding == kRoundCut) up = false;
    else up = rem != 0 || sticky;
  }
  if (up) ++m;
  if (e >= fmt.emin) {
    if (m >> (m_bits + 1)) {
      m >>= 1;
      if (++e > fmt.emax) return inf;
    }
    return (uint64_t(e + fmt.emax) << m_bits) | (m & ((uint64_t(1) << m_bits) - 1));
  }
  // Subnormal; rounding up into the normal range yields the smallest normal
  // pattern by itself.
  return m;
}

[[gnu::always_inline]] inline uint64_t round_wide(const Wide& x, const RealFormat& fmt,
                                                  RealRounding rounding) {
  if (x.w2 >> 63) return round_bits(x.w2, (x.w1 | x.w0) != 0, x.e + 128, fmt, rounding);
  uint64_t top = (x.w2 << 1) | (x.w1 >> 63);
  return round_bits(top, ((x.w1 << 1) | x.w0) != 0, x.e + 127, fmt, rounding);
}

// The exact path. The value lies between the patterns lo and hi; walks up
// from lo while the value reaches the rounding boundary above the current
// pattern, comparing the digits exactly.
uint64_t assemble_exact(const RealScan& scan, const RealFormat& fmt, RealRounding rounding,
                        uint64_t lo, uint64_t hi) {
  // The significant digits again, the first kExactDigits of them.
  char digits[kExactDigits];
  int n = 0;
  bool sticky = false;
  for (const char* p = scan.first; p < scan.last; ++p) {
    unsigned c = static_cast<unsigned char>(*p);
    unsigned v = c - '0';
    if (v > 9) {
      if (c != ' ' || !scan.blank_is_zero) continue;  // skipped or the point
      v = 0;
    }
    if (n < kExactDigits) digits[n++] = static_cast<char>(v);
    else if (v) sticky = true;
  }
  int64_t scale = scan.scale + (scan.digits - n);
  while (n > 1 && digits[n - 1] == 0) {
    --n;
    ++scale;
  }
  RealBig d;
  big_set(d, 0);
  for (int i = 0; i < n;) {
    uint32_t chunk = 0, mul = 1;
    for (int j = 0; j < 9 && i < n; ++j, ++i) {
      chunk = chunk * 10 + digits[i];
      mul *= 10;
    }
    big_mul_add(d, mul, chunk);
  }
  if (scale > 0) big_mul_pow5(d, scale);

  const int m_bits = fmt.mant_bits;
  uint64_t c = lo;
  while (c < hi) {
    // The boundary above c: the midpoint to the next pattern when
    // rounding to nearest, the next pattern itself when cutting, c
    // itself when anything above it rounds out.
    uint64_t biased = c >> m_bits;
    uint64_t sig = c & ((uint64_t(1) << m_bits) - 1);
    if (biased) sig |= uint64_t(1) << m_bits;
    int64_t ebin = (biased ? int64_t(biased) : 1) - fmt.emax - m_bits;
    uint64_t bm;
    int64_t be;
    if (rounding == kRoundCut) {
      bm = sig + 1;
      be = ebin;
    } else if (rounding == kRoundOut) {
      bm = sig;
      be = ebin;
    } else {
      bm = 2 * sig + 1;
      be = ebin - 1;
    }
    // digits x 5^scale x 2^scale against bm x 2^be.
    RealBig left = d, right;
    big_set(right, bm);
    if (scale < 0) big_mul_pow5(right, -scale);
    int64_t shift = scale - be;
    if (shift > 0) big_shift_left(left, shift);
    else big_shift_left(right, -shift);
    int cmp = big_compare(left, right);
    if (cmp == 0 && sticky) cmp = 1;
    if (cmp < 0) break;
    if (cmp == 0) {
      // On the boundary: a tie goes to the even pattern (or away from
      // zero); when cutting the value is the next pattern exactly, and
      // when rounding out it is c exactly.
      if (rounding == kRoundCut || rounding == kRoundHalfAway ||
          (rounding == kRoundHalfEven && (c & 1)))
        ++c;
      break;
    }
    ++c;
  }
  return c;
}

}  // namespace

uint64_t real_input_assemble(const RealScan& scan, const RealFormat& fmt, RealRounding rounding) {
  const int64_t magnitude = scan.digits + scan.scale;  // 10^(m-1) <= value < 10^m
  if (magnitude >= fmt.q_overflow) return real_inf_bits(fmt);
  // Far below the smallest subnormal: zero, or that subnormal when the
  // value rounds out.
  if (magnitude <= fmt.q_underflow) return rounding == kRoundOut ? 1 : 0;

  const int64_t q = scan.scale + (scan.digits > kLeadDigits ? scan.digits - kLeadDigits : 0);
  Wide lower, upper;
  bound(scan.lead, q, lower, upper);
  if (scan.tail_nonzero) {
    // The digits lie in [lead, lead + 1) x 10^(digits - 19).
    Wide ignored;
    bound(scan.lead + 1, q, ignored, upper);
  }
  const uint64_t lo = round_wide(lower, fmt, rounding);
  const uint64_t hi = round_wide(upper, fmt, rounding);
  if (lo == hi) return lo;
  return assemble_exact(scan, fmt, rounding, lo, hi);
}

}  // namespace zr
