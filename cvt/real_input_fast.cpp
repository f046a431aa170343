// Real input conversion, the common case.
//
// The field is scanned once into a number v of at most 19 digits (leading
// zeros among them) and a decimal scale q. With 5^q held in the table as m x 2^e (m of 128 bits, the
// floor of the true significand) and v shifted up to vn with its top bit set,
// the high 128 bits P of vn x m bound the value:
//     P x 2^s <= v x 10^q < (P + vn) x 2^s.
// Of P's 127 or 128 bits the top mant_bits + 1 are the result's significand;
// the bits below them, R, decide the rounding against the halfway point H.
// Both bounds round alike unless [R, R + vn] reaches H, which happens for
// about one value in a thousand (exact ties among them); such a value goes to
// the exact path. The whole computation is in integers, so the floating-point
// unit's rounding mode plays no part.
#include "cvt/real_input_fast.h"

#include <cstring>

#include "cvt/real_input_pow5.h"

namespace zr {

namespace {

constexpr int kFastDigits = 19;         // 10^19 - 1 < 2^64
constexpr int kFastExponentDigits = 4;  // past that the value is out of range anyway

// Options under which a field may mean something other than its plain
// decimal reading, or is rounded otherwise than to nearest.
constexpr int32_t kFastRefused = kRealSkipPeriod | kRealCommaIsPoint | kRealTruncate |
                                 kRealRoundAway | kRealRoundUp | kRealRoundDown;

inline unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Past the blanks at p, eight at a time.
inline const char* skip_blanks(const char* p, const char* end) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; end - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    x ^= 0x2020202020202020ull;
    if (x) return p + (__builtin_ctzll(x) >> 3);
  }
#endif
  while (p < end && *p == ' ') ++p;
  return p;
}

// Past the digits at p, each taken into v (which wraps when there are more
// than 19; the caller refuses those).
inline const char* take_digits(const char* p, const char* end, uint64_t& v) {
  uint32_t eight;
  for (; end - p >= 8 && eight_digits(p, eight); p += 8) v = v * 100000000 + eight;
  for (; p < end; ++p) {
    const unsigned x = digit(*p);
    if (x > 9) break;
    v = v * 10 + x;
  }
  return p;
}

struct Product {
  uint64_t hi, lo;
};

inline Product mul64(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t mid = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | uint32_t(p00)};
#endif
}

// v x 10^q (v > 0) to the nearest pattern of the format, or false when the
// result is not a normal number or the rounding cannot be decided here.
inline bool assemble(uint64_t v, int64_t q, const RealFormat& fmt, uint64_t& bits) {
  if (q < kPow5Min || q > kPow5Max) return false;
  const Pow5& p = kPow5[q - kPow5Min];
  const int lz = __builtin_clzll(v);
  const uint64_t vn = v << lz;
  const Product P = mul64(vn, p.hi);             // at least 2^126
  const int top = static_cast<int>(P.hi >> 63);  // 1 when bit 127 is set
  // P's highest bit is bit 126 + top; the significand is the mant_bits + 1
  // bits from there down.
  const int below = 126 + top - fmt.mant_bits;
  const int below_hi = below - 64;  // of them, in P.hi
  const uint64_t r_hi = P.hi & ((uint64_t(1) << below_hi) - 1);
  const uint64_t h_hi = uint64_t(1) << (below_hi - 1);
  // [R, R + vn] reaches H when R lies in [H - vn, H].
  if ((r_hi == h_hi - 1 && P.lo >= 0 - vn) || (r_hi == h_hi && P.lo == 0)) return false;
  uint64_t m = P.hi >> below_hi;
  // Both bounds lie above H or both below it.
  m += r_hi >= h_hi;
  int64_t e = 126 + top + int64_t(p.e2) - lz + q + 64;  // 2^e <= value < 2^(e+1)
  if (m >> (fmt.mant_bits + 1)) {
    m >>= 1;
    ++e;
  }
  if (e < fmt.emin || e > fmt.emax) return false;
  bits = (uint64_t(e + fmt.emax) << fmt.mant_bits) | (m & ((uint64_t(1) << fmt.mant_bits) - 1));
  return true;
}

}  // namespace

bool real_input_fast(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                     const RealFormat& fmt, uint64_t& bits) {
  if (options & kFastRefused) return false;
  const char* p = text;
  const char* const end = text + length;

  if (options & kRealSkipLeadingSpace) p = skip_blanks(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  // Mantissa: digits, a point, digits. All of them, leading zeros
  // included, must fit the 19 that v holds.
  uint64_t v = 0;
  const char* const mantissa = p;
  p = take_digits(p, end, v);
  int64_t after_point = 0;
  bool point = false;
  if (p < end && *p == '.') {
    point = true;
    const char* const fraction = ++p;
    p = take_digits(p, end, v);
    after_point = p - fraction;
  }
  const int64_t count = (p - mantissa) - point;
  if (count == 0 || count > kFastDigits) return false;

  int64_t scale;
  if (p < end) {
    // Only an exponent may follow: its letter, an optional sign and one
    // to four digits, ending the field.
    const char c = *p;
    if (c != 'E' && c != 'e' && ((c != 'D' && c != 'd') || (options & kRealOnlyLetterE)))
      return false;
    ++p;
    bool exponent_negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    if (p == end || end - p > kFastExponentDigits) return false;
    int64_t exponent = 0;
    for (; p < end; ++p) {
      const unsigned x = digit(*p);
      if (x > 9) return false;
      exponent = exponent * 10 + x;
    }
    scale = exponent_negative ? -exponent : exponent;
    if (options & kRealScaleWithExponent) scale -= k;
  } else {
    scale = -int64_t(k);
  }
  scale -= point ? after_point : int64_t(d);

  if (v == 0) {
    // Zero is read as +0 whatever its sign, as by the general path.
    bits = 0;
    return true;
  }
  uint64_t magnitude;
  if (!assemble(v, scale, fmt, magnitude)) return false;
  bits = magnitude | (negative ? fmt.sign_bit : 0);
  return true;
}

}  // namespace zr
