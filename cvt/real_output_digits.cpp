// Exact decimal digits of binary floating-point values; see real_output_digits.h.
#include "cvt/real_output_digits.h"

#include <cstring>

#include "cvt/bignum.h"
#include "cvt/real_output_pow10.h"

namespace zr {
namespace {

// floor(e2 * log10(2)) for the binary exponents of single and double values.
constexpr int floor_log10_pow2(int e2) { return (e2 * 78913) >> 18; }

// The estimate must give 10^k <= 2^e2 < 10^(k+1) over the whole range, or the
// decimal exponent below could be off by one. Checked here with the binary
// exponents of the table: floor(log2(10^j)) < e2 means 10^j < 2^e2 for j != 0.
constexpr bool log10_estimate_holds() {
  for (int e2 = -1074; e2 <= 1023; ++e2) {
    int k = floor_log10_pow2(e2);
    bool low = k == 0 ? e2 >= 0 : pow10_binary_exponent(k) < e2;
    bool high = k + 1 == 0 ? e2 < 0 : pow10_binary_exponent(k + 1) >= e2;
    if (!low || !high) return false;
  }
  return true;
}
static_assert(log10_estimate_holds());

constexpr uint64_t kPow10u64[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

struct U128 {
  uint64_t hi, lo;
};

inline U128 mul64(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
#endif
}

inline int leading_zeros64(uint64_t v) { return __builtin_clzll(v); }

void finish_decode(RealValue& v) {
  int sh = leading_zeros64(v.f);
  v.norm_f = v.f << sh;
  v.norm_e = v.e - sh;
  // 10^k <= |x| < 10^(k+2); one exact comparison with 10^(k+1) settles m.
  int k = floor_log10_pow2(v.norm_e + 63);
  const Pow10Entry& p = pow10_entry(k + 1);
  int xe = v.norm_e + 63, pe = p.t + 127;
  bool at_least;
  if (xe != pe) at_least = xe > pe;
  else if (v.norm_f != p.hi) at_least = v.norm_f > p.hi;
  else
    // Equal top words: the value has 64 zero bits below, so it reaches
    // 10^(k+1) only when the power is exactly those 64 bits.
    at_least = p.lo == 0 && p.exact;
  v.m = at_least ? k + 2 : k + 1;
}

// floor(F * 2^E * 10^Q) for a result below 2^64, from the truncated 128-bit
// power. With an inexact power the true product lies in [Z, Z + F), F < 2^64;
// the floor is certain unless the bits between 2^64 and the binary point are
// all ones. Returns false when it is not certain.
bool scaled_floor(uint64_t F, int E, int Q, uint64_t& out) {
  if (Q < kPow10Min || Q > kPow10Max) return false;
  const Pow10Entry& p = pow10_entry(Q);
  U128 a = mul64(F, p.lo), b = mul64(F, p.hi);
  uint64_t z1 = a.hi + b.lo;
  uint64_t z2 = b.hi + (z1 < a.hi ? 1 : 0);
  int s = -(E + p.t);  // binary point of Z = z2:z1:z0
  if (s < 127 || s > 191) return false;
  int r = s - 64;  // binary point of z2:z1
  uint64_t q;
  bool all_ones;
  if (r >= 64) {
    int rr = r - 64;
    q = z2 >> rr;
    uint64_t mask = rr == 0 ? 0 : (~0ull >> (64 - rr));
    all_ones = z1 == ~0ull && (z2 & mask) == mask;
  } else {  // r == 63
    q = (z2 << 1) | (z1 >> 63);
    all_ones = (z1 & (~0ull >> 1)) == (~0ull >> 1);
  }
  if (all_ones && !p.exact) return false;
  out = q;
  return true;
}

void write_digits(uint64_t v, int count, char* buf) {
  char* p = buf + count;
  while (count >= 2) {
    unsigned two = static_cast<unsigned>(v % 100);
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * two, 2);
    count -= 2;
  }
  if (count == 1) *--p = static_cast<char>('0' + v % 10);
}

using Big = BigNum<88>;  // 53 + log2(5^1074) bits with room for shifting

// Writes the decimal digits of n (most significant first) and returns their
// number.
int to_decimal(Big& n, char* buf) {
  uint32_t chunks[96];
  int nc = 0;
  while (!n.is_zero()) chunks[nc++] = n.div_small<1000000000u>();
  if (nc == 0) return 0;
  int len = 0;
  char tmp[9];
  uint32_t top = chunks[nc - 1];
  int t = 0;
  while (top != 0) {
    tmp[t++] = static_cast<char>('0' + top % 10);
    top /= 10;
  }
  while (t > 0) buf[len++] = tmp[--t];
  for (int i = nc - 2; i >= 0; --i) {
    uint32_t c = chunks[i];
    for (int j = 8; j >= 0; --j) {
      buf[len + j] = static_cast<char>('0' + c % 10);
      c /= 10;
    }
    len += 9;
  }
  return len;
}

// Whether the digits after the last one kept round it up: `next` is the
// first of them, `rest` says whether anything nonzero follows that one.
inline bool rounds_up(DigitRounding r, char next, bool rest, char last) {
  switch (r) {
    case DR_HALF_AWAY: return next >= '5';
    case DR_HALF_EVEN: return next > '5' || (next == '5' && (rest || ((last - '0') & 1)));
    case DR_CUT: return false;
    case DR_UP_IF_INEXACT: return next != '0' || rest;
  }
  return false;
}

// The general path: big-integer arithmetic over the exact value. Kept out of
// line: the short path above it is the hot one.
[[gnu::noinline]] bool big_digits(const RealValue& v, int64_t count, DigitRounding rounding,
                                  char* buf, DigitString& out) {
  int tz = __builtin_ctzll(v.f);
  uint64_t f = v.f >> tz;
  int e = v.e + tz;
  // Past qmax decimal places the scaled value is an integer: the expansion
  // has ended and every further digit is zero.
  int64_t qmax = e < 0 ? -e : 0;
  int64_t q = count + 1 - v.m;  // count digits and the rounding digit
  if (q > qmax) q = qmax;
  // f is odd, so any bits shifted out below the integer are not all zero:
  // the digits after those produced are then not all zeros either.
  bool dropped = false;
  Big n;
  if (q >= 0) {
    n.set(f);
    n.mul_pow5(static_cast<int>(q));
    int64_t sh = e + q;
    if (sh >= 0) n.shift_left(static_cast<int>(sh));
    else n.shift_right(static_cast<int>(-sh));
    dropped = sh < 0;
  } else if (e >= 0) {
    // More integer digits than wanted: the leading digits of the integer
    // part are the leading digits of the value.
    n.set(f);
    n.shift_left(e);
  } else {
    n.set(f >> -e);
    dropped = true;
  }
  int len = to_decimal(n, buf);
  out.text = buf;
  out.m = v.m;
  out.stored = static_cast<int>(count < len ? count : len);
  if (count < len || dropped) {
    char next = count < len ? buf[count] : '0';
    bool rest = dropped;
    for (int64_t i = count + 1; !rest && i < len; ++i) rest = buf[i] != '0';
    char last = count > 0 && count <= len ? buf[count - 1] : '0';
    if (rounds_up(rounding, next, rest, last)) {
      int64_t i = count - 1;
      while (i >= 0 && buf[i] == '9') buf[i--] = '0';
      if (i < 0) {
        buf[0] = '1';
        out.stored = 1;
        out.m = v.m + 1;
        return true;
      }
      ++buf[i];
      // Digits past the stored ones read as zeros.
      if (count > len) {
        for (int64_t j = len; j < count; ++j) buf[j] = '0';
        out.stored = static_cast<int>(count);
      }
    }
  }
  return false;
}

}  // namespace

RealValue decode_double(uint64_t bits) {
  RealValue v{};
  v.negative = (bits >> 63) != 0;
  int be = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((1ull << 52) - 1);
  if (be == 0x7FF) {
    v.cls = frac != 0 ? REAL_NAN : REAL_INFINITY;
    return v;
  }
  if (be == 0) {
    if (frac == 0) {
      v.cls = REAL_ZERO;
      return v;
    }
    v.cls = REAL_SUBNORMAL;
    v.f = frac;
    v.e = -1074;
  } else {
    v.cls = REAL_NORMAL;
    v.f = frac | (1ull << 52);
    v.e = be - 1075;
  }
  finish_decode(v);
  return v;
}

RealValue decode_single(uint32_t bits) {
  RealValue v{};
  v.negative = (bits >> 31) != 0;
  int be = static_cast<int>((bits >> 23) & 0xFF);
  uint32_t frac = bits & ((1u << 23) - 1);
  if (be == 0xFF) {
    v.cls = frac != 0 ? REAL_NAN : REAL_INFINITY;
    return v;
  }
  if (be == 0) {
    if (frac == 0) {
      v.cls = REAL_ZERO;
      return v;
    }
    v.cls = REAL_SUBNORMAL;
    v.f = frac;
    v.e = -149;
  } else {
    v.cls = REAL_NORMAL;
    v.f = frac | (1u << 23);
    v.e = be - 150;
  }
  finish_decode(v);
  return v;
}

bool exact_digits(const RealValue& v, int64_t count, DigitRounding rounding, char* buf,
                  DigitString& out) {
  if (count <= 18) {
    // One digit more than wanted, cut: rounding half away from zero is
    // then a look at that digit, since whatever follows it is below one
    // unit of it. The other rules need to know whether anything follows
    // when that digit is 5 (ties to even) or 0 (up when inexact); those
    // few go the exact way.
    uint64_t wide;
    int c = static_cast<int>(count);
    if (scaled_floor(v.norm_f, v.norm_e, c + 1 - v.m, wide)) {
      uint64_t d = wide / 10;
      unsigned next = static_cast<unsigned>(wide % 10);
      bool up = next >= 5;
      if (__builtin_expect(rounding != DR_HALF_AWAY, 0)) {
        if (rounding == DR_CUT) {
          up = false;
        } else if (rounding == DR_HALF_EVEN) {
          if (next == 5) return big_digits(v, count, rounding, buf, out);
        } else {
          if (next == 0) return big_digits(v, count, rounding, buf, out);
          up = true;
        }
      }
      out.text = buf;
      out.m = v.m;
      if (up && ++d == kPow10u64[c]) {
        buf[0] = '1';
        out.stored = 1;
        out.m = v.m + 1;
        return true;
      }
      write_digits(d, c, buf);
      out.stored = c;
      return false;
    }
  }
  return big_digits(v, count, rounding, buf, out);
}

}  // namespace zr
