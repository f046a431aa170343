// Conversions between the IEEE single and double formats and the foreign
// floating-point families: MOR F, D, G and H, IBM hexadecimal short and long,
// and CRAY.
//
// Every conversion goes the same way: check the options, unpack the input
// into sign, binary exponent and a 128-bit mantissa with its leading 1 at the
// top (value = 0.mantissa × 2^exponent), deal with zeros, infinities and
// invalid operands, then round to the target's precision and pack. The
// formats themselves are rows of one table; only the families differ in how
// they lay out their bits and what they store for the special cases.
#include "zetrun/cvt_nonnative.h"

namespace zr {
namespace {

// Results.
constexpr int32_t NN_NORMAL = 1;
constexpr int32_t NN_BAD_OPTIONS = 3;
constexpr int32_t NN_INVALID = 6;
constexpr int32_t NN_NEG_INFINITY = 7;
constexpr int32_t NN_OVERFLOW = 9;
constexpr int32_t NN_POS_INFINITY = 10;
constexpr int32_t NN_UNDERFLOW = 11;

// Options.
constexpr int32_t ROUND_NEAREST = 1;
constexpr int32_t ROUND_TRUNCATE = 2;
constexpr int32_t ROUND_UP = 4;
constexpr int32_t ROUND_DOWN = 8;
constexpr int32_t ROUND_MOR = 16;  // half away from zero
constexpr int32_t ROUNDING_BITS = 31;
constexpr int32_t OPT_IEEE_BIG_ENDIAN = 32;
constexpr int32_t OPT_REPORT_UNDERFLOW = 64;
constexpr int32_t VALID_OPTIONS = 127;

// ---- 128-bit unsigned arithmetic (i386 has no native 128-bit integer).

struct U128 {
  uint64_t hi, lo;
};

constexpr U128 ONE{0, 1};

inline bool is_zero(U128 a) { return (a.hi | a.lo) == 0; }
inline bool equal(U128 a, U128 b) { return a.hi == b.hi && a.lo == b.lo; }
inline int compare(U128 a, U128 b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}
inline U128 shl(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {0, 0};
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}
inline U128 shr(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {0, 0};
  if (n >= 64) return {0, a.hi >> (n - 64)};
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}
inline U128 bit_or(U128 a, U128 b) { return {a.hi | b.hi, a.lo | b.lo}; }
inline U128 bit_and(U128 a, U128 b) { return {a.hi & b.hi, a.lo & b.lo}; }
inline U128 add(U128 a, U128 b) {
  uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}
inline U128 sub(U128 a, U128 b) { return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo}; }
inline U128 low_mask(int n) { return n >= 128 ? U128{~0ull, ~0ull} : sub(shl(ONE, n), ONE); }
inline U128 power_of_two(int n) { return shl(ONE, n); }
inline bool test_bit(U128 a, int n) { return !is_zero(bit_and(shr(a, n), ONE)); }
inline int leading_zeros(U128 a) {
  if (a.hi != 0) return __builtin_clzll(a.hi);
  if (a.lo != 0) return 64 + __builtin_clzll(a.lo);
  return 128;
}

// ---- The formats.

enum Family : uint8_t { FAMILY_IEEE, FAMILY_MOR, FAMILY_IBM, FAMILY_CRAY };

// value = 0.1f × 2^E (binary); for IBM 0.f × 16^H. The exponent field holds
// E + bias (H + bias for IBM); emin..emax is the range of E (of H for IBM)
// for normal values. The precision counts significant bits: hidden bit
// included for IEEE and MOR, the whole fraction field for IBM and CRAY.
struct Format {
  Family family;
  int bytes;
  int exp_bits;
  int precision;
  int32_t bias;
  int32_t emin, emax;

  constexpr int total_bits() const { return bytes * 8; }
  constexpr int fraction_bits() const { return bytes * 8 - 1 - exp_bits; }
};

constexpr Format IEEE_SINGLE{FAMILY_IEEE, 4, 8, 24, 126, -125, 128};
constexpr Format IEEE_DOUBLE{FAMILY_IEEE, 8, 11, 53, 1022, -1021, 1024};
constexpr Format MOR_F{FAMILY_MOR, 4, 8, 24, 128, -127, 127};
constexpr Format MOR_D{FAMILY_MOR, 8, 8, 56, 128, -127, 127};
constexpr Format MOR_G{FAMILY_MOR, 8, 11, 53, 1024, -1023, 1023};
constexpr Format MOR_H{FAMILY_MOR, 16, 15, 113, 16384, -16383, 16383};
constexpr Format IBM_SHORT{FAMILY_IBM, 4, 7, 24, 64, -64, 63};
constexpr Format IBM_LONG{FAMILY_IBM, 8, 7, 56, 64, -64, 63};
// A CRAY exponent field is valid from 0x2000 to 0x5FFF only.
constexpr Format CRAY{FAMILY_CRAY, 8, 15, 48, 16384, -8192, 8191};

// ---- Bytes in memory <-> the format's bits as one number.
//
// IEEE values are little-endian (big-endian under the option); a MOR value
// is a run of 16-bit words, the most significant word at the lowest address
// and each word little-endian; IBM and CRAY values are big-endian.

U128 load(const Format& f, const void* in, bool ieee_big_endian) {
  const unsigned char* p = static_cast<const unsigned char*>(in);
  const int n = f.bytes;
  U128 bits{0, 0};
  for (int i = 0; i < n; ++i) {
    int at;  // address of the i-th byte, most significant first
    switch (f.family) {
      case FAMILY_IEEE: at = ieee_big_endian ? i : n - 1 - i; break;
      case FAMILY_MOR: at = i ^ 1; break;
      default: at = i; break;
    }
    bits = bit_or(shl(bits, 8), U128{0, p[at]});
  }
  return bits;
}

void store(const Format& f, U128 bits, void* out, bool ieee_big_endian) {
  unsigned char* p = static_cast<unsigned char*>(out);
  const int n = f.bytes;
  for (int i = n - 1; i >= 0; --i) {
    int at;
    switch (f.family) {
      case FAMILY_IEEE: at = ieee_big_endian ? i : n - 1 - i; break;
      case FAMILY_MOR: at = i ^ 1; break;
      default: at = i; break;
    }
    p[at] = static_cast<unsigned char>(bits.lo);
    bits = shr(bits, 8);
  }
}

// ---- Unpacking.

enum Class : uint8_t { CLASS_ZERO, CLASS_NORMAL, CLASS_INFINITY, CLASS_INVALID };

struct Value {
  bool negative;
  Class cls;
  int32_t exp;  // binary exponent: value = 0.mant × 2^exp
  U128 mant;    // leading 1 in bit 127 for CLASS_NORMAL
};

Value unpack(const Format& f, U128 bits) {
  const int fb = f.fraction_bits();
  Value v{test_bit(bits, f.total_bits() - 1), CLASS_NORMAL, 0, {0, 0}};
  const int32_t e = static_cast<int32_t>(shr(bits, fb).lo & ((1u << f.exp_bits) - 1));
  const U128 frac = bit_and(bits, low_mask(fb));
  switch (f.family) {
    case FAMILY_IEEE: {
      const int32_t all_ones = (1 << f.exp_bits) - 1;
      if (e == all_ones) {
        v.cls = is_zero(frac) ? CLASS_INFINITY : CLASS_INVALID;
      } else if (e == 0) {
        if (is_zero(frac)) {
          v.cls = CLASS_ZERO;
        } else {
          // Denormal: 0.0f × 2^emin, normalized here.
          U128 m = shl(frac, 127 - fb);
          int lz = leading_zeros(m);
          v.mant = shl(m, lz);
          v.exp = f.emin - lz;
        }
      } else {
        v.mant = shl(bit_or(frac, power_of_two(fb)), 127 - fb);
        v.exp = e - f.bias;
      }
      break;
    }
    case FAMILY_MOR:
      // Exponent 0 is zero whatever the fraction, or with the sign set
      // the reserved operand.
      if (e == 0) {
        v.cls = v.negative ? CLASS_INVALID : CLASS_ZERO;
      } else {
        v.mant = shl(bit_or(frac, power_of_two(fb)), 127 - fb);
        v.exp = e - f.bias;
      }
      break;
    case FAMILY_IBM: {
      if (is_zero(bit_and(bits, low_mask(f.total_bits() - 1)))) {
        v.cls = CLASS_ZERO;
      } else if (is_zero(shr(frac, fb - 4))) {
        // Unnormalized: the first hexadecimal digit is 0.
        v.cls = CLASS_INVALID;
      } else {
        U128 m = shl(frac, 128 - fb);
        int z = leading_zeros(m);  // 0 to 3
        v.mant = shl(m, z);
        v.exp = 4 * (e - f.bias) - z;
      }
      break;
    }
    case FAMILY_CRAY:
      if (is_zero(bit_and(bits, low_mask(f.total_bits() - 1)))) {
        v.cls = CLASS_ZERO;
      } else if (e < 0x2000 || e > 0x5FFF || !test_bit(frac, fb - 1)) {
        v.cls = CLASS_INVALID;
      } else {
        v.mant = shl(frac, 128 - fb);
        v.exp = e - f.bias;
      }
      break;
  }
  return v;
}

// ---- The special values of each target.

U128 sign_bit(const Format& f) { return power_of_two(f.total_bits() - 1); }
U128 top_byte(const Format& f, unsigned byte) { return shl(U128{0, byte}, f.total_bits() - 8); }

U128 zero_of(const Format& f, bool negative) {
  // A MOR zero has no sign.
  if (!negative || f.family == FAMILY_MOR) return {0, 0};
  return sign_bit(f);
}

U128 invalid_of(const Format& f) {
  switch (f.family) {
    case FAMILY_IEEE:
      // The quiet-bit-clear NaN with every other fraction bit set.
      return bit_or(shl(low_mask(f.exp_bits), f.fraction_bits()), low_mask(f.fraction_bits() - 1));
    case FAMILY_MOR: return shl(U128{0, 0x8000}, f.total_bits() - 16);
    case FAMILY_IBM: return top_byte(f, 0xFF);
    case FAMILY_CRAY: return top_byte(f, 0x60);
  }
  return {0, 0};
}

U128 largest_of(const Format& f, bool negative) {
  U128 magnitude;
  if (f.family == FAMILY_IEEE) {
    magnitude = sub(shl(low_mask(f.exp_bits), f.fraction_bits()), ONE);
  } else if (f.family == FAMILY_CRAY) {
    magnitude = bit_or(shl(U128{0, 0x5FFF}, f.fraction_bits()), low_mask(f.fraction_bits()));
  } else {
    magnitude = low_mask(f.total_bits() - 1);
  }
  return negative ? bit_or(magnitude, sign_bit(f)) : magnitude;
}

U128 infinity_of(const Format& f, bool negative) {
  U128 bits = shl(low_mask(f.exp_bits), f.fraction_bits());
  return negative ? bit_or(bits, sign_bit(f)) : bits;
}

// ---- Rounding and packing.

// The top p bits of `mant` as an integer, rounded by `mode`; 2^p when the
// rounding carries out. p may be 0 or negative (a value below half, or far
// below, the unit kept): the result is then 0 or 1.
U128 round_top(U128 mant, int p, bool negative, int32_t mode) {
  U128 q{0, 0};
  int half_cmp;  // remainder against half a unit
  if (p > 0) {
    const int s = 128 - p;
    if (s <= 0) return mant;
    q = shr(mant, s);
    U128 rem = bit_and(mant, low_mask(s));
    if (is_zero(rem)) return q;
    half_cmp = compare(rem, power_of_two(s - 1));
  } else {
    half_cmp = p == 0 ? compare(mant, power_of_two(127)) : -1;
  }
  bool up = false;
  switch (mode) {
    case ROUND_NEAREST: up = half_cmp > 0 || (half_cmp == 0 && (q.lo & 1) != 0); break;
    case ROUND_TRUNCATE: up = false; break;
    case ROUND_UP: up = !negative; break;
    case ROUND_DOWN: up = negative; break;
    case ROUND_MOR: up = half_cmp >= 0; break;
  }
  return up ? add(q, ONE) : q;
}

inline int32_t ceil_div4(int32_t e) { return (e + 3) >> 2; }

U128 pack(const Format& f, bool negative, int32_t exp, U128 mant) {
  const int fb = f.fraction_bits();
  U128 frac;
  int32_t field;
  switch (f.family) {
    case FAMILY_IBM: {
      int32_t h = ceil_div4(exp);
      int z = 4 * h - exp;
      frac = shr(mant, 128 - fb + z);
      field = h + f.bias;
      break;
    }
    case FAMILY_CRAY:
      frac = shr(mant, 128 - fb);
      field = exp + f.bias;
      break;
    default:  // hidden leading bit
      frac = bit_and(shr(mant, 127 - fb), low_mask(fb));
      field = exp + f.bias;
      break;
  }
  U128 bits = bit_or(shl(U128{0, static_cast<uint64_t>(field)}, fb), frac);
  return negative ? bit_or(bits, sign_bit(f)) : bits;
}

struct Packed {
  U128 bits;
  int32_t result;
};

Packed overflow(const Format& f, bool negative, int32_t mode) {
  // Directed rounding that points back towards zero stops at the largest
  // value instead of the format's overflow value.
  const bool to_largest = mode == ROUND_TRUNCATE || (mode == ROUND_UP && negative) ||
                          (mode == ROUND_DOWN && !negative);
  U128 bits;
  switch (f.family) {
    case FAMILY_IEEE: bits = to_largest ? largest_of(f, negative) : infinity_of(f, negative); break;
    case FAMILY_IBM: bits = largest_of(f, negative); break;
    default:  // MOR: reserved operand; CRAY: its overflow mark, either sign
      bits = to_largest ? largest_of(f, negative) : invalid_of(f);
      break;
  }
  return {bits, NN_OVERFLOW};
}

Packed underflow(const Format& f, bool negative, int32_t options) {
  return {zero_of(f, negative), (options & OPT_REPORT_UNDERFLOW) != 0 ? NN_UNDERFLOW : NN_NORMAL};
}

Packed round_and_pack(const Format& f, const Value& v, int32_t mode, int32_t options) {
  int32_t exp = v.exp;
  if (f.family == FAMILY_IEEE && exp < f.emin) {
    // Below the normal range: round to the denormal grid. A result of
    // 2^(precision-1) carries into the exponent field as the smallest
    // normal value, which is its correct encoding.
    int p = f.precision - (f.emin - exp);
    if (p < -1) p = -1;
    U128 q = round_top(v.mant, p, v.negative, mode);
    if (is_zero(q)) return underflow(f, v.negative, options);
    return {v.negative ? bit_or(q, sign_bit(f)) : q, NN_NORMAL};
  }
  int p = f.precision;
  if (f.family == FAMILY_IBM) p -= 4 * ceil_div4(exp) - exp;
  U128 q = round_top(v.mant, p, v.negative, mode);
  U128 mant;
  if (equal(q, power_of_two(p))) {
    mant = power_of_two(127);
    ++exp;
  } else {
    mant = shl(q, 128 - p);
  }
  const int32_t range_exp = f.family == FAMILY_IBM ? ceil_div4(exp) : exp;
  if (range_exp > f.emax) return overflow(f, v.negative, mode);
  if (range_exp < f.emin) return underflow(f, v.negative, options);
  return {pack(f, v.negative, exp, mant), NN_NORMAL};
}

int32_t convert(const Format& from, const Format& to, const void* in, int32_t options, void* out) {
  if ((options & ~VALID_OPTIONS) != 0) return NN_BAD_OPTIONS;
  int32_t mode = options & ROUNDING_BITS;
  if ((mode & (mode - 1)) != 0) return NN_BAD_OPTIONS;
  if (mode == 0) mode = to.family == FAMILY_MOR ? ROUND_MOR : ROUND_NEAREST;
  const bool big = (options & OPT_IEEE_BIG_ENDIAN) != 0;

  const Value v = unpack(from, load(from, in, big));
  Packed r{{0, 0}, NN_NORMAL};
  switch (v.cls) {
    case CLASS_ZERO: r = {zero_of(to, v.negative), NN_NORMAL}; break;
    case CLASS_INVALID: r = {invalid_of(to), NN_INVALID}; break;
    case CLASS_INFINITY: {
      const int32_t code = v.negative ? NN_NEG_INFINITY : NN_POS_INFINITY;
      switch (to.family) {
        case FAMILY_IEEE: r = {infinity_of(to, v.negative), NN_NORMAL}; break;
        case FAMILY_MOR: r = {invalid_of(to), code}; break;
        case FAMILY_IBM: r = {largest_of(to, v.negative), NN_NORMAL}; break;
        case FAMILY_CRAY: r = {v.negative ? top_byte(to, 0xE0) : top_byte(to, 0x60), code}; break;
      }
      break;
    }
    default: r = round_and_pack(to, v, mode, options); break;
  }
  store(to, r.bits, out, big);
  return r.result;
}

}  // namespace
}  // namespace zr

using namespace zr;

// Each conversion has a form taking the options by value and one taking
// their address, for callers that pass every argument by reference.

ZR_API int32_t cvt_ieee_single_to_mor_f(const void* in, int32_t options, void* out) {
  return convert(IEEE_SINGLE, MOR_F, in, options, out);
}
ZR_API int32_t cvt_ieee_single_to_mor_f_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_SINGLE, MOR_F, in, *options, out);
}

ZR_API int32_t cvt_ieee_double_to_mor_d(const void* in, int32_t options, void* out) {
  return convert(IEEE_DOUBLE, MOR_D, in, options, out);
}
ZR_API int32_t cvt_ieee_double_to_mor_d_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_DOUBLE, MOR_D, in, *options, out);
}

ZR_API int32_t cvt_ieee_double_to_mor_g(const void* in, int32_t options, void* out) {
  return convert(IEEE_DOUBLE, MOR_G, in, options, out);
}
ZR_API int32_t cvt_ieee_double_to_mor_g_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_DOUBLE, MOR_G, in, *options, out);
}

ZR_API int32_t cvt_ieee_double_to_mor_h(const void* in, int32_t options, void* out) {
  return convert(IEEE_DOUBLE, MOR_H, in, options, out);
}
ZR_API int32_t cvt_ieee_double_to_mor_h_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_DOUBLE, MOR_H, in, *options, out);
}

ZR_API int32_t cvt_mor_f_to_ieee_single(const void* in, int32_t options, void* out) {
  return convert(MOR_F, IEEE_SINGLE, in, options, out);
}
ZR_API int32_t cvt_mor_f_to_ieee_single_(const void* in, const int32_t* options, void* out) {
  return convert(MOR_F, IEEE_SINGLE, in, *options, out);
}

ZR_API int32_t cvt_mor_d_to_ieee_double(const void* in, int32_t options, void* out) {
  return convert(MOR_D, IEEE_DOUBLE, in, options, out);
}
ZR_API int32_t cvt_mor_d_to_ieee_double_(const void* in, const int32_t* options, void* out) {
  return convert(MOR_D, IEEE_DOUBLE, in, *options, out);
}

ZR_API int32_t cvt_mor_g_to_ieee_double(const void* in, int32_t options, void* out) {
  return convert(MOR_G, IEEE_DOUBLE, in, options, out);
}
ZR_API int32_t cvt_mor_g_to_ieee_double_(const void* in, const int32_t* options, void* out) {
  return convert(MOR_G, IEEE_DOUBLE, in, *options, out);
}

ZR_API int32_t cvt_mor_h_to_ieee_double(const void* in, int32_t options, void* out) {
  return convert(MOR_H, IEEE_DOUBLE, in, options, out);
}
ZR_API int32_t cvt_mor_h_to_ieee_double_(const void* in, const int32_t* options, void* out) {
  return convert(MOR_H, IEEE_DOUBLE, in, *options, out);
}

ZR_API int32_t cvt_ieee_single_to_ibm_short(const void* in, int32_t options, void* out) {
  return convert(IEEE_SINGLE, IBM_SHORT, in, options, out);
}
ZR_API int32_t cvt_ieee_single_to_ibm_short_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_SINGLE, IBM_SHORT, in, *options, out);
}

ZR_API int32_t cvt_ieee_double_to_ibm_long(const void* in, int32_t options, void* out) {
  return convert(IEEE_DOUBLE, IBM_LONG, in, options, out);
}
ZR_API int32_t cvt_ieee_double_to_ibm_long_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_DOUBLE, IBM_LONG, in, *options, out);
}

ZR_API int32_t cvt_ibm_short_to_ieee_single(const void* in, int32_t options, void* out) {
  return convert(IBM_SHORT, IEEE_SINGLE, in, options, out);
}
ZR_API int32_t cvt_ibm_short_to_ieee_single_(const void* in, const int32_t* options, void* out) {
  return convert(IBM_SHORT, IEEE_SINGLE, in, *options, out);
}

ZR_API int32_t cvt_ibm_long_to_ieee_double(const void* in, int32_t options, void* out) {
  return convert(IBM_LONG, IEEE_DOUBLE, in, options, out);
}
ZR_API int32_t cvt_ibm_long_to_ieee_double_(const void* in, const int32_t* options, void* out) {
  return convert(IBM_LONG, IEEE_DOUBLE, in, *options, out);
}

ZR_API int32_t cvt_ieee_single_to_cray(const void* in, int32_t options, void* out) {
  return convert(IEEE_SINGLE, CRAY, in, options, out);
}
ZR_API int32_t cvt_ieee_single_to_cray_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_SINGLE, CRAY, in, *options, out);
}

ZR_API int32_t cvt_ieee_double_to_cray(const void* in, int32_t options, void* out) {
  return convert(IEEE_DOUBLE, CRAY, in, options, out);
}
ZR_API int32_t cvt_ieee_double_to_cray_(const void* in, const int32_t* options, void* out) {
  return convert(IEEE_DOUBLE, CRAY, in, *options, out);
}

ZR_API int32_t cvt_cray_to_ieee_single(const void* in, int32_t options, void* out) {
  return convert(CRAY, IEEE_SINGLE, in, options, out);
}
ZR_API int32_t cvt_cray_to_ieee_single_(const void* in, const int32_t* options, void* out) {
  return convert(CRAY, IEEE_SINGLE, in, *options, out);
}

ZR_API int32_t cvt_cray_to_ieee_double(const void* in, int32_t options, void* out) {
  return convert(CRAY, IEEE_DOUBLE, in, options, out);
}
ZR_API int32_t cvt_cray_to_ieee_double_(const void* in, const int32_t* options, void* out) {
  return convert(CRAY, IEEE_DOUBLE, in, *options, out);
}
