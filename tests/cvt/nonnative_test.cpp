// Conversions between IEEE single/double and the MOR, IBM and CRAY formats,
// through the exported cvt_ entry points. Expected bit patterns are built
// here from the format definitions (sign, exponent, fraction) with
// frexp/ldexp and binary128 arithmetic, independently of the library's
// bit manipulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zetrun.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// The random tests take their loop counts from this: an eighth per routine in the two model
// comparisons, a quarter per format in the round trips. AddressSanitizer builds run a tenth of it.
constexpr int SAMPLES = 80000;
#else
constexpr int SAMPLES = 800000;
#endif

using Bytes = std::vector<uint8_t>;
using f128 = __float128;
using Routine = int32_t (*)(const void*, int32_t, void*);
using RefRoutine = int32_t (*)(const void*, const int32_t*, void*);

// At most one of the first five may be set, since they are alternative rounding rules. A value
// with none of them selects the routine's default, which mode_of works out for the model.
constexpr int NEAREST = 1, TRUNCATE = 2, UP = 4, DOWN = 8, MOR_ROUND = 16;
// Flags that combine freely with a rounding mode. BIG concerns the IEEE side alone;
// REPORT_UNDERFLOW changes the result code of an underflow, not the bytes.
constexpr int BIG = 32, REPORT_UNDERFLOW = 64;

// Tests compare these strings instead of the vectors, so a failure prints readable bytes. Each
// byte gives two digits and a space, which with the terminator fills the four-character buffer.
std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02X ", x);
    s += buf;
  }
  return s;
}

// ---- Building encodings from fields.

// A bit string, most significant bit first.
struct BitString {
  // One element per bit, index 0 being the sign once a number has been assembled.
  std::vector<int> bits;
  // Appends the low count bits of value, highest first, and drops the bits above them: put(5, 4)
  // appends 0, 1, 0, 1. The shift needs count to be at most 64. Returning the object lets the
  // fields be chained in order.
  BitString& put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(static_cast<int>((value >> i) & 1));
    return *this;
  }
  // The number of bits must be a multiple of 8, which holds when sign, exponent and fraction fill
  // a format's full width.
  Bytes big_endian() const {
    Bytes out(bits.size() / 8, 0);
    // Bit 0 lands in the 0x80 position of byte 0, and bit 9 in the 0x40 position of byte 1.
    for (size_t i = 0; i < bits.size(); ++i)
      out[i / 8] |= static_cast<uint8_t>(bits[i] << (7 - i % 8));
    return out;
  }
  // 16-bit words in address order, most significant first, each word
  // stored low byte first.
  Bytes mor_words() const {
    // Starts from the big-endian bytes and swaps each pair. For 1.0 in MOR F, 40 80 00 00 becomes
    // 80 40 00 00.
    Bytes be = big_endian();
    for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    return be;
  }
};

// Builds the same memory order as mor_words, but from word values written out by hand, so
// words({0x4080, 0}) also gives 80 40 00 00.
Bytes words(std::initializer_list<uint16_t> w) {
  Bytes out;
  for (uint16_t x : w) {
    out.push_back(static_cast<uint8_t>(x));
    out.push_back(static_cast<uint8_t>(x >> 8));
  }
  return out;
}

// Takes the low n bytes of v, so a 32-bit pattern held in a uint64_t works with n = 4. n may not
// exceed 8, or the shift would pass the width of v.
Bytes be_bytes(uint64_t v, int n) {
  Bytes out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
  return out;
}

// Without big the bytes come out low byte first, which is how the routines are expected to read
// and write IEEE values unless BIG is given.
Bytes ieee_bytes(uint64_t bits, int n, bool big) {
  Bytes out = be_bytes(bits, n);
  if (!big) std::reverse(out.begin(), out.end());
  return out;
}

// Copying with memcpy reads the representation without breaking the aliasing rules, and it leaves
// NaN patterns and the sign of zero untouched. The three functions after it do the same.
uint32_t bits_of(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
uint64_t bits_of(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
float float_of(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double double_of(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

Bytes single_bytes(float f, bool big = false) { return ieee_bytes(bits_of(f), 4, big); }
Bytes double_bytes(double d, bool big = false) { return ieee_bytes(bits_of(d), 8, big); }

// ---- The foreign formats as the test sees them.

enum Family { MOR, IBM, CRAY };

// One description serves both directions: expect_foreign encodes from it and random_foreign
// decodes with it, so a wrong width or bias here would shift the expectations of both random
// tests.
struct Foreign {
  const char* name;
  Family family;
  int bytes;
  int exp_bits;   // width of the exponent field
  // This is the width expect_foreign rounds to for MOR and CRAY. The IBM branch rounds to the
  // fraction field instead.
  int precision;  // significant bits (MOR: hidden bit included; IBM: fraction bits)
  // The exponent field minus this is the power of two, or of sixteen for IBM, that multiplies a
  // fraction below 1.
  int bias;
};

constexpr Foreign MOR_F{"MOR F", MOR, 4, 8, 24, 128};
constexpr Foreign MOR_D{"MOR D", MOR, 8, 8, 56, 128};
constexpr Foreign MOR_G{"MOR G", MOR, 8, 11, 53, 1024};
constexpr Foreign MOR_H{"MOR H", MOR, 16, 15, 113, 16384};
constexpr Foreign IBM_SHORT{"IBM short", IBM, 4, 7, 24, 64};
constexpr Foreign IBM_LONG{"IBM long", IBM, 8, 7, 56, 64};
constexpr Foreign CRAY_FMT{"CRAY", CRAY, 8, 15, 48, 16384};

// What is left after the sign and exponent: 32 - 1 - 8 = 23 for MOR F, one less than its precision
// because the leading bit is not stored. For CRAY it is 48, equal to the precision, as that format
// stores its leading bit.
int fraction_field_bits(const Foreign& f) { return f.bytes * 8 - 1 - f.exp_bits; }

// MOR values are stored as low-byte-first words; IBM and CRAY values are plain big-endian bytes.
Bytes layout(const Foreign& f, const BitString& s) {
  return f.family == MOR ? s.mor_words() : s.big_endian();
}

// The first byte in memory holds the sign and the top exponent bits only in the big-endian
// formats, so MOR patterns are built separately by the callers.
Bytes all_bytes(const Foreign& f, uint8_t first, uint8_t rest) {
  Bytes b(static_cast<size_t>(f.bytes), rest);
  b[0] = first;
  return b;
}

// Special values of each foreign format, in memory order.
Bytes foreign_zero(const Foreign& f, bool negative) {
  // MOR has no negative zero: a set sign with a zero exponent is its reserved operand. A negative
  // zero or underflow therefore has to become the plain zero there, while IBM and CRAY keep the
  // sign as 80 00 ...
  if (!negative || f.family == MOR) return Bytes(static_cast<size_t>(f.bytes), 0);
  return all_bytes(f, 0x80, 0);
}
Bytes foreign_invalid(const Foreign& f) {
  // Each pattern is one that random_foreign would class as invalid: a MOR sign with exponent 0, an
  // IBM exponent over a zero fraction, and a CRAY exponent field of 0x6000, one past the highest
  // valid 0x5FFF.
  switch (f.family) {
    case MOR: {
      Bytes b(static_cast<size_t>(f.bytes), 0);
      b[1] = 0x80;  // word 0 = 8000
      return b;
    }
    case IBM: return all_bytes(f, 0xFF, 0);
    case CRAY: return all_bytes(f, 0x60, 0);
  }
  return {};
}
Bytes foreign_largest(const Foreign& f, bool negative) {
  // MOR and IBM use every exponent value up to all ones, so their largest number is all ones below
  // the sign. CRAY stops at exponent field 0x5FFF, hence the first byte 5F, or DF when negative.
  switch (f.family) {
    case MOR: {
      Bytes b(static_cast<size_t>(f.bytes), 0xFF);
      if (!negative) b[1] = 0x7F;  // word 0 = 7FFF
      return b;
    }
    case IBM: return all_bytes(f, negative ? 0xFF : 0x7F, 0xFF);
    case CRAY: return all_bytes(f, negative ? 0xDF : 0x5F, 0xFF);
  }
  return {};
}

// ---- Rounding a nonnegative long double to an integer, by rule.

long double round_magnitude(long double v, int mode, bool negative) {
  // Works on the magnitude, so the directed modes depend on the sign. For 2.5, NEAREST gives 2 and
  // MOR_ROUND 3; for -2.5, UP leaves magnitude 2 and DOWN gives 3. A mode of 0 would come back
  // unrounded, so callers resolve the default through mode_of first.
  switch (mode) {
    case NEAREST: return nearbyintl(v);  // the default environment: ties to even
    case TRUNCATE: return truncl(v);
    case UP: return negative ? truncl(v) : ceill(v);
    case DOWN: return negative ? ceill(v) : truncl(v);
    case MOR_ROUND: return roundl(v);  // half away from zero
  }
  return v;
}

// Holds a model's expectation as well as what run and run_ref got back, so the two can be compared
// field by field.
struct Expect {
  Bytes bytes;
  // Codes expected in these tests: 1 converted, 3 bad options, 6 NaN or invalid operand, 7
  // negative infinity, 9 overflow, 10 positive infinity, 11 underflow when reporting was asked
  // for.
  int result;
};

// True when the mode rounds toward zero for this sign, so that an overflow stops at the largest
// finite value. NEAREST and MOR_ROUND give false for both signs.
bool to_largest_on_overflow(int mode, bool negative) {
  return mode == TRUNCATE || (mode == UP && negative) || (mode == DOWN && !negative);
}

// What IEEE -> foreign gives for a finite nonzero value x (exact in long
// double), from the format definitions.
Expect expect_foreign(const Foreign& f, long double x, int mode, bool report) {
  // The IBM branch normalizes by hexadecimal digits, MOR H is copied without rounding, and the
  // remaining formats share one binary path. In each rounded path the range check comes after
  // rounding, because a carry can raise the exponent.
  const bool negative = std::signbit(x);
  const long double ax = fabsl(x);
  const int fb = fraction_field_bits(f);
  BitString s;
  s.put(negative, 1);
  // IBM has no special pattern for overflow, so it takes the largest value in every mode. The CRAY
  // case is not reached from IEEE input, since doubles stay below 2^1024 and CRAY goes up to
  // 2^8191.
  auto overflow = [&]() -> Expect {
    if (f.family == IBM) return {foreign_largest(f, negative), 9};
    if (to_largest_on_overflow(mode, negative)) return {foreign_largest(f, negative), 9};
    return {foreign_invalid(f), 9};  // MOR reserved operand, CRAY overflow mark
  };
  // The result is zero in every mode, so even UP does not give the smallest positive number. The
  // report flag changes only the code, from 1 to 11.
  auto underflow = [&]() -> Expect { return {foreign_zero(f, negative), report ? 11 : 1}; };

  if (f.family == IBM) {
    // 16^(h-1) <= ax < 16^h; the fraction is ax / 16^h in fb bits.
    int e2;
    frexpl(ax, &e2);
    // Integer division truncates, so this is only a first guess, which the loops then correct. For
    // 1.0, e2 is 1 and h starts at 0; 16^0 <= 1 raises it to 1, which gives the exponent field 65
    // = 0x41.
    int h = e2 / 4;
    while (ldexpl(1.0L, 4 * h) <= ax) ++h;
    while (ldexpl(1.0L, 4 * (h - 1)) > ax) --h;
    // A normalized hexadecimal fraction can start with up to three zero bits, so a single does not
    // always fit in 24. For 1 + 2^-23, h is 1 and the scaled value is 2^20 + 1/8: NEAREST gives
    // 0x100000 and UP gives 0x100001.
    long double frac = round_magnitude(ldexpl(ax, fb - 4 * h), mode, negative);
    // A fraction rounded up to 16^h needs fb + 1 bits, and put would drop the top one. The same
    // value is written as one sixteenth of the next power of 16.
    if (frac == ldexpl(1.0L, fb)) {
      frac = ldexpl(1.0L, fb - 4);
      ++h;
    }
    // The seven-bit field h + 64 covers 0 to 127, so h runs from -64 to 63 and magnitudes from
    // 2^-260 to just under 2^252.
    if (h > 63) return overflow();
    if (h < -64) return underflow();
    s.put(static_cast<uint64_t>(h + 64), 7).put(static_cast<uint64_t>(frac), fb);
    return {layout(f, s), 1};
  }

  int e;
  frexpl(ax, &e);  // ax = m × 2^e, 0.5 <= m < 1: the formats' own 0.1f × 2^e
  const int p = f.precision;
  // 113 bits do not fit the uint64_t used for the other fractions, but a double has at most 53
  // significant bits, so 64 are enough to carry it exactly.
  if (p > 64) {
    // MOR H from a double: always exact and in range.
    uint64_t m64 = static_cast<uint64_t>(ldexpl(ax, 64 - e));
    // m64 has its top bit set, and writing only 63 bits leaves that hidden bit out. The other 49
    // bits of the 112-bit field are zero. For 2^-1074, e is -1073 and the exponent field is 15311
    // = 0x3BCF.
    s.put(static_cast<uint64_t>(e + f.bias), f.exp_bits).put(m64, 63).put(0, fb - 63);
    return {layout(f, s), 1};
  }
  // Scales to an integer of p bits. Only a double going into CRAY has more bits than the target
  // here (53 against 48); for the MOR formats on this path the scaling is already exact.
  long double frac = round_magnitude(ldexpl(ax, p - e), mode, negative);
  // Rounding can carry out of the top bit. For 2 - 2^-52 into CRAY, the scaled value 2^48 - 2^-5
  // rounds to 2^48, which becomes 2^47 with e raised from 1 to 2, that is 2.0.
  if (frac == ldexpl(1.0L, p)) {
    frac = ldexpl(1.0L, p - 1);
    ++e;
  }
  // CRAY accepts exponent fields 0x2000 to 0x5FFF, which are -8192 to 8191 after the bias of
  // 16384. MOR uses its whole field except 0, which is kept for zero and the reserved operand, so
  // MOR F runs from -127 to 127.
  const int emax = f.family == CRAY ? 8191 : (1 << f.exp_bits) - 1 - f.bias;
  const int emin = f.family == CRAY ? -8192 : 1 - f.bias;
  if (e > emax) return overflow();
  if (e < emin) return underflow();
  uint64_t fr = static_cast<uint64_t>(frac);
  // The leading bit is not stored, and left in place it would not fit the field, which is one bit
  // shorter than p. For 1.0 in MOR F, frac is 2^23 and the stored fraction 0, with exponent field
  // 129, giving word 0x4080.
  if (f.family == MOR) fr -= uint64_t(1) << (p - 1);  // hidden bit
  s.put(static_cast<uint64_t>(e + f.bias), f.exp_bits).put(fr, fb);
  return {layout(f, s), 1};
}

// ---- Foreign -> IEEE: exact value in binary128, then rounding by rule.

f128 scale2(f128 v, int n) {
  // Multiplies by powers of two in steps of at most 2^60, because a 64-bit shift cannot hold more.
  // Within the normal range of binary128 each step changes only the exponent, so the fraction
  // stays exact.
  while (n > 60) {
    v *= static_cast<f128>(1ull << 60);
    n -= 60;
  }
  while (n < -60) {
    v /= static_cast<f128>(1ull << 60);
    n += 60;
  }
  return n >= 0 ? v * static_cast<f128>(1ull << n) : v / static_cast<f128>(1ull << -n);
}

template <typename T>
struct IeeeTraits;
template <>
struct IeeeTraits<float> {
  // The first power of two out of range, which expect_ieee also uses as the stand-by value of
  // infinity when it measures distances.
  static constexpr int max_exp = 128;  // values below 2^128
  static constexpr uint64_t invalid = 0x7FBFFFFF;
  static constexpr int bytes = 4;
  static uint64_t bits(float v) { return bits_of(v); }
  // From the largest finite value this gives infinity, and from 0 the smallest denormal;
  // expect_ieee relies on both.
  static float next_up(float v) { return nextafterf(v, INFINITY); }
};
template <>
struct IeeeTraits<double> {
  static constexpr int max_exp = 1024;
  static constexpr uint64_t invalid = 0x7FF7FFFFFFFFFFFFull;
  static constexpr int bytes = 8;
  static uint64_t bits(double v) { return bits_of(v); }
  static double next_up(double v) { return nextafter(v, INFINITY); }
};

// x finite and nonzero.
template <typename T>
Expect expect_ieee(f128 x, int mode, bool big, bool report) {
  using Tr = IeeeTraits<T>;
  // Everything after this works on the magnitude. The sign comes back in encode and decides which
  // way UP and DOWN round.
  const bool negative = x < 0;
  const f128 ax = negative ? -x : x;
  const f128 limit = scale2(1, Tr::max_exp);
  const T largest = std::numeric_limits<T>::max();
  // Negating a magnitude of 0 gives -0, so a negative value that underflows keeps its sign.
  auto encode = [&](T magnitude, int result) -> Expect {
    T v = negative ? -magnitude : magnitude;
    return {ieee_bytes(Tr::bits(v), Tr::bytes, big), result};
  };
  auto overflow = [&]() {
    return encode(to_largest_on_overflow(mode, negative) ? largest : T(INFINITY), 9);
  };
  // Tested before the cast to T, so the cast sees only magnitudes below 2^max_exp.
  if (ax >= limit) return overflow();
  // The two neighbours: toward zero and away from it.
  T low = static_cast<T>(ax);  // nearest
  // The cast rounds to nearest and may land above ax, even on infinity when ax lies between the
  // largest finite value and the limit. One step toward zero then gives the neighbour below, which
  // in that case is the largest finite value.
  if (static_cast<f128>(low) > ax) low = std::nextafter(low, T(0));
  T chosen = low;
  // An exact value skips all rounding, so the mode has no effect on it.
  if (static_cast<f128>(low) != ax) {
    T high = Tr::next_up(low);
    // Treats infinity as 2^max_exp so that the halfway point above the largest value is defined:
    // for single, 2^128 - 2^103 lies midway between FLT_MAX and 2^128.
    const f128 high_value = std::isinf(high) ? limit : static_cast<f128>(high);
    const f128 below = ax - static_cast<f128>(low), above = high_value - ax;
    bool away = false;
    switch (mode) {
      // The low bit of the encoding says whether the lower neighbour is even, for denormals and 0
      // as well. For 1 + 2^-53 in double, both distances are equal and 1.0 is even, so NEAREST
      // stays there while MOR_ROUND goes up to 1 + 2^-52.
      case NEAREST: away = above < below || (above == below && (Tr::bits(low) & 1) != 0); break;
      case TRUNCATE: away = false; break;
      case UP: away = !negative; break;
      case DOWN: away = negative; break;
      case MOR_ROUND: away = above <= below; break;
    }
    if (away) {
      // Only a step away from zero counts as overflow here. A value between the largest finite
      // number and 2^max_exp that is rounded toward zero gives that largest number with result 1,
      // not 9.
      if (std::isinf(high)) return overflow();
      chosen = high;
    }
  }
  // Underflow means that the rounded result is zero. A denormal counts as an ordinary conversion,
  // even if it lost bits: a tiny positive CRAY value under UP gives the smallest single with
  // result 1.
  if (chosen == 0) return encode(0, report ? 11 : 1);
  return encode(chosen, 1);
}

// ---- Option handling common to all routines.

struct RoutinePair {
  // The two forms of each conversion are expected to behave alike; they differ in whether the
  // options arrive as a value or through an address.
  const char* name;
  Routine by_value;
  RefRoutine by_ref;
  int in_bytes, out_bytes;
};

// The sizes are those of one value on each side and set the buffers in the invalid-option test, so
// a wrong one would give a routine too little input or room.
const RoutinePair ROUTINES[] = {
    {"ieee_single_to_mor_f", cvt_ieee_single_to_mor_f, cvt_ieee_single_to_mor_f_, 4, 4},
    {"ieee_double_to_mor_d", cvt_ieee_double_to_mor_d, cvt_ieee_double_to_mor_d_, 8, 8},
    {"ieee_double_to_mor_g", cvt_ieee_double_to_mor_g, cvt_ieee_double_to_mor_g_, 8, 8},
    {"ieee_double_to_mor_h", cvt_ieee_double_to_mor_h, cvt_ieee_double_to_mor_h_, 8, 16},
    {"mor_f_to_ieee_single", cvt_mor_f_to_ieee_single, cvt_mor_f_to_ieee_single_, 4, 4},
    {"mor_d_to_ieee_double", cvt_mor_d_to_ieee_double, cvt_mor_d_to_ieee_double_, 8, 8},
    {"mor_g_to_ieee_double", cvt_mor_g_to_ieee_double, cvt_mor_g_to_ieee_double_, 8, 8},
    {"mor_h_to_ieee_double", cvt_mor_h_to_ieee_double, cvt_mor_h_to_ieee_double_, 16, 8},
    {"ieee_single_to_ibm_short", cvt_ieee_single_to_ibm_short, cvt_ieee_single_to_ibm_short_, 4, 4},
    {"ieee_double_to_ibm_long", cvt_ieee_double_to_ibm_long, cvt_ieee_double_to_ibm_long_, 8, 8},
    {"ibm_short_to_ieee_single", cvt_ibm_short_to_ieee_single, cvt_ibm_short_to_ieee_single_, 4, 4},
    {"ibm_long_to_ieee_double", cvt_ibm_long_to_ieee_double, cvt_ibm_long_to_ieee_double_, 8, 8},
    {"ieee_single_to_cray", cvt_ieee_single_to_cray, cvt_ieee_single_to_cray_, 4, 8},
    {"ieee_double_to_cray", cvt_ieee_double_to_cray, cvt_ieee_double_to_cray_, 8, 8},
    {"cray_to_ieee_single", cvt_cray_to_ieee_single, cvt_cray_to_ieee_single_, 8, 4},
    {"cray_to_ieee_double", cvt_cray_to_ieee_double, cvt_cray_to_ieee_double_, 8, 8},
};

// Runs a conversion; the output buffer has guard bytes after the value.
Expect run(Routine f, const Bytes& in, int options, int out_bytes) {
  // Eight extra bytes of 0xEE show a write past the value. The part before them starts out as 0xEE
  // too, which lets the invalid-option test see that nothing was stored.
  Bytes out(static_cast<size_t>(out_bytes) + 8, 0xEE);
  int r = f(in.data(), options, out.data());
  for (size_t i = static_cast<size_t>(out_bytes); i < out.size(); ++i) {
    EXPECT_EQ(out[i], 0xEE) << "wrote past the value";
  }
  // Cuts the guard off, so callers compare just the bytes of the value.
  out.resize(static_cast<size_t>(out_bytes));
  return {out, r};
}

// The same through the form that reads the options from an address.
Expect run_ref(RefRoutine f, const Bytes& in, int options, int out_bytes) {
  Bytes out(static_cast<size_t>(out_bytes) + 8, 0xEE);
  // Passes the address of the local copy of the options; the rest matches run, guard bytes
  // included.
  int r = f(in.data(), &options, out.data());
  for (size_t i = static_cast<size_t>(out_bytes); i < out.size(); ++i) {
    EXPECT_EQ(out[i], 0xEE) << "wrote past the value";
  }
  out.resize(static_cast<size_t>(out_bytes));
  return {out, r};
}

TEST(Nonnative, InvalidOptionsStoreNothing) {
  // 3, 6, 24 and 17 join two rounding modes, and the last entry does so together with BIG. 128,
  // 256 and 0x10000 lie outside the defined bits, and the negative values set the sign bit.
  const int bad[] = {3, 6, 24, 17, 128, 256, 0x10000, -1, INT32_MIN, 1 | 2 | 32};
  for (const auto& rt : ROUTINES) {
    for (int opt : bad) {
      SCOPED_TRACE(::testing::Message() << rt.name << " options " << opt);
      Bytes in(static_cast<size_t>(rt.in_bytes), 0x41);
      Expect e = run(rt.by_value, in, opt, rt.out_bytes);
      EXPECT_EQ(e.result, 3);
      // The buffer must still hold its fill value: a rejected call may not leave even a default
      // result behind.
      EXPECT_EQ(e.bytes, Bytes(static_cast<size_t>(rt.out_bytes), 0xEE));
      // Sized exactly to the result, without guard bytes; this call checks the code and the
      // untouched contents for the form that reads the options by address.
      Bytes out(static_cast<size_t>(rt.out_bytes), 0xEE);
      EXPECT_EQ(rt.by_ref(in.data(), &opt, out.data()), 3);
      EXPECT_EQ(out, Bytes(static_cast<size_t>(rt.out_bytes), 0xEE));
    }
  }
}

// ---- Fixed cases.

struct FixedCase {
  // Shown by SCOPED_TRACE when a case fails, since the loop itself gives no other hint which one
  // it was.
  const char* what;
  Routine routine;
  Bytes in;
  int options;
  // Its length also tells run how large a result to expect, so it must match the routine's output
  // size.
  Bytes out;
  int result;
};

TEST(Nonnative, FixedCases) {
  // 1.0 is 0.5 × 2^1, so the exponent field is 129 and the stored fraction 0: the bits 0 10000001
  // 0000000 make the word 0x4080.
  const Bytes mor_f_one = words({0x4080, 0x0000});
  // Options of 0 leave the rounding to the routine, half away from zero into MOR and ties to even
  // elsewhere. Expected MOR values are given as words, IBM and CRAY values as big-endian numbers,
  // and IEEE values little-endian unless the case sets BIG.
  const FixedCase cases[] = {
      {"1.0 into MOR F", cvt_ieee_single_to_mor_f, single_bytes(1.0f), 0, mor_f_one, 1},
      {"MOR F 1.0 back", cvt_mor_f_to_ieee_single, mor_f_one, 0, single_bytes(1.0f), 1},
      {"-0.5 into MOR F", cvt_ieee_single_to_mor_f, single_bytes(-0.5f), 0, words({0xC000, 0x0000}),
       1},
      {"NaN into MOR F", cvt_ieee_single_to_mor_f, single_bytes(NAN), 0, words({0x8000, 0}), 6},
      {"+inf into MOR F", cvt_ieee_single_to_mor_f, single_bytes(INFINITY), 0, words({0x8000, 0}),
       10},
      {"-inf into MOR F", cvt_ieee_single_to_mor_f, single_bytes(-INFINITY), 0, words({0x8000, 0}),
       7},
      {"-0 into MOR F", cvt_ieee_single_to_mor_f, single_bytes(-0.0f), 0, words({0, 0}), 1},
      {"MOR F reserved", cvt_mor_f_to_ieee_single, words({0x8000, 0}), 0,
       ieee_bytes(0x7FBFFFFF, 4, false), 6},
      {"MOR F reserved, any fraction", cvt_mor_f_to_ieee_single, words({0x807F, 0x1234}), 0,
       ieee_bytes(0x7FBFFFFF, 4, false), 6},
      {"MOR F dirty zero", cvt_mor_f_to_ieee_single, words({0x0000, 0x1234}), 0, single_bytes(0.0f),
       1},
      {"MOR F dirty zero, high fraction", cvt_mor_f_to_ieee_single, words({0x007F, 0xFFFF}), 0,
       single_bytes(0.0f), 1},
      {"1e300 into MOR D", cvt_ieee_double_to_mor_d, double_bytes(1e300), 0,
       words({0x8000, 0, 0, 0}), 9},
      {"1e300 into MOR D, truncating", cvt_ieee_double_to_mor_d, double_bytes(1e300), TRUNCATE,
       words({0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF}), 9},
      {"-1e300 into MOR D, truncating", cvt_ieee_double_to_mor_d, double_bytes(-1e300), TRUNCATE,
       words({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), 9},
      {"-1e300 into MOR D, up", cvt_ieee_double_to_mor_d, double_bytes(-1e300), UP,
       words({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), 9},
      {"1e300 into MOR D, up", cvt_ieee_double_to_mor_d, double_bytes(1e300), UP,
       words({0x8000, 0, 0, 0}), 9},
      {"1e300 into MOR D, down", cvt_ieee_double_to_mor_d, double_bytes(1e300), DOWN,
       words({0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF}), 9},
      {"1e-300 into IBM long", cvt_ieee_double_to_ibm_long, double_bytes(1e-300), 0, Bytes(8, 0),
       1},
      {"1e-300 into IBM long, reported", cvt_ieee_double_to_ibm_long, double_bytes(1e-300),
       REPORT_UNDERFLOW, Bytes(8, 0), 11},
      {"-1e-300 into IBM long", cvt_ieee_double_to_ibm_long, double_bytes(-1e-300), 0,
       be_bytes(0x8000000000000000ull, 8), 1},
      {"1.0 into IBM long", cvt_ieee_double_to_ibm_long, double_bytes(1.0), 0,
       be_bytes(0x4110000000000000ull, 8), 1},
      {"1.0 into CRAY", cvt_ieee_double_to_cray, double_bytes(1.0), 0,
       be_bytes(0x4001800000000000ull, 8), 1},
      {"-2.0 single into CRAY", cvt_ieee_single_to_cray, single_bytes(-2.0f), 0,
       be_bytes(0xC002800000000000ull, 8), 1},
      {"+inf into CRAY", cvt_ieee_double_to_cray, double_bytes(INFINITY), 0,
       be_bytes(0x6000000000000000ull, 8), 10},
      {"-inf into CRAY", cvt_ieee_single_to_cray, single_bytes(-INFINITY), 0,
       be_bytes(0xE000000000000000ull, 8), 7},
      {"NaN into CRAY", cvt_ieee_double_to_cray, double_bytes(NAN), 0,
       be_bytes(0x6000000000000000ull, 8), 6},
      {"+inf into IBM short", cvt_ieee_single_to_ibm_short, single_bytes(INFINITY), 0,
       be_bytes(0x7FFFFFFF, 4), 1},
      {"-inf into IBM long", cvt_ieee_double_to_ibm_long, double_bytes(-INFINITY), 0,
       Bytes(8, 0xFF), 1},
      {"NaN into IBM short", cvt_ieee_single_to_ibm_short, single_bytes(NAN), 0,
       be_bytes(0xFF000000, 4), 6},
      {"+inf into MOR H", cvt_ieee_double_to_mor_h, double_bytes(INFINITY), 0,
       words({0x8000, 0, 0, 0, 0, 0, 0, 0}), 10},
      {"1.0 into MOR H", cvt_ieee_double_to_mor_h, double_bytes(1.0), 0,
       words({0x4001, 0, 0, 0, 0, 0, 0, 0}), 1},
      {"1.0 into MOR G", cvt_ieee_double_to_mor_g, double_bytes(1.0), 0, words({0x4010, 0, 0, 0}),
       1},
      // Big-endian IEEE side, either direction; the foreign side never changes.
      {"1.0 big-endian into MOR F", cvt_ieee_single_to_mor_f, single_bytes(1.0f, true), BIG,
       mor_f_one, 1},
      {"MOR F 1.0 to big-endian", cvt_mor_f_to_ieee_single, mor_f_one, BIG,
       single_bytes(1.0f, true), 1},
      {"IBM long 1.0 to big-endian", cvt_ibm_long_to_ieee_double,
       be_bytes(0x4110000000000000ull, 8), BIG, double_bytes(1.0, true), 1},
      {"CRAY invalid to big-endian", cvt_cray_to_ieee_double, be_bytes(0x6000000000000000ull, 8),
       BIG, ieee_bytes(0x7FF7FFFFFFFFFFFFull, 8, true), 6},
      // Invalid foreign operands.
      {"IBM unnormalized", cvt_ibm_short_to_ieee_single, be_bytes(0x410FFFFF, 4), 0,
       ieee_bytes(0x7FBFFFFF, 4, false), 6},
      {"IBM zero fraction, exponent set", cvt_ibm_long_to_ieee_double,
       be_bytes(0x4100000000000000ull, 8), 0, ieee_bytes(0x7FF7FFFFFFFFFFFFull, 8, false), 6},
      {"IBM negative zero", cvt_ibm_short_to_ieee_single, be_bytes(0x80000000, 4), 0,
       single_bytes(-0.0f), 1},
      {"IBM 0.1 hex digit in short", cvt_ibm_short_to_ieee_single, be_bytes(0x41100000, 4), 0,
       single_bytes(1.0f), 1},
      {"CRAY exponent below range", cvt_cray_to_ieee_double, be_bytes(0x1FFF800000000000ull, 8), 0,
       ieee_bytes(0x7FF7FFFFFFFFFFFFull, 8, false), 6},
      {"CRAY exponent above range", cvt_cray_to_ieee_single, be_bytes(0x6000800000000000ull, 8), 0,
       ieee_bytes(0x7FBFFFFF, 4, false), 6},
      {"CRAY leading bit clear", cvt_cray_to_ieee_double, be_bytes(0x40017FFFFFFFFFFFull, 8), 0,
       ieee_bytes(0x7FF7FFFFFFFFFFFFull, 8, false), 6},
      {"CRAY negative zero", cvt_cray_to_ieee_double, be_bytes(0x8000000000000000ull, 8), 0,
       double_bytes(-0.0), 1},
      {"MOR H reserved", cvt_mor_h_to_ieee_double, words({0x8000, 1, 2, 3, 4, 5, 6, 7}), 0,
       ieee_bytes(0x7FF7FFFFFFFFFFFFull, 8, false), 6},
      // Range edges.
      {"IEEE single max into MOR F", cvt_ieee_single_to_mor_f, single_bytes(FLT_MAX), 0,
       words({0x8000, 0}), 9},
      {"2^126 into MOR F", cvt_ieee_single_to_mor_f, single_bytes(0x1p126f), 0, words({0x7F80, 0}),
       1},
      {"2^-128 into MOR F", cvt_ieee_single_to_mor_f, single_bytes(0x1p-128f), 0,
       words({0x0080, 0}), 1},
      {"2^-129 into MOR F", cvt_ieee_single_to_mor_f, single_bytes(0x1p-129f), REPORT_UNDERFLOW,
       words({0, 0}), 11},
      {"MOR F smallest to a denormal", cvt_mor_f_to_ieee_single, words({0x0080, 0}), 0,
       single_bytes(0x1p-128f), 1},
      {"IBM short smallest underflows", cvt_ibm_short_to_ieee_single, be_bytes(0x00100000, 4),
       REPORT_UNDERFLOW, single_bytes(0.0f), 11},
      {"IBM short largest overflows", cvt_ibm_short_to_ieee_single, be_bytes(0x7FFFFFFF, 4), 0,
       single_bytes(INFINITY), 9},
      {"IBM short largest, truncating", cvt_ibm_short_to_ieee_single, be_bytes(0xFFFFFFFF, 4),
       TRUNCATE, single_bytes(-FLT_MAX), 9},
      {"CRAY largest into double, down", cvt_cray_to_ieee_double,
       be_bytes(0x5FFFFFFFFFFFFFFFull, 8), DOWN, double_bytes(DBL_MAX), 9},
      {"CRAY largest into double, up", cvt_cray_to_ieee_double, be_bytes(0x5FFFFFFFFFFFFFFFull, 8),
       UP, double_bytes(INFINITY), 9},
      {"CRAY tiny into single, up", cvt_cray_to_ieee_single, be_bytes(0x2000800000000000ull, 8), UP,
       ieee_bytes(1, 4, false), 1},
      {"CRAY tiny into single, nearest", cvt_cray_to_ieee_single,
       be_bytes(0xA000800000000000ull, 8), 0, single_bytes(-0.0f), 1},
      {"double max into MOR G", cvt_ieee_double_to_mor_g, double_bytes(DBL_MAX), 0,
       words({0x8000, 0, 0, 0}), 9},
      {"double denormal into MOR H", cvt_ieee_double_to_mor_h, double_bytes(0x1p-1074), 0,
       words({0x3BCF, 0, 0, 0, 0, 0, 0, 0}), 1},
      {"MOR H rounds to double, ties to even", cvt_mor_h_to_ieee_double,
       words({0x4001, 0, 0, 0, 0x0800, 0, 0, 0}), 0, double_bytes(1.0), 1},
      {"MOR H rounds half away under 16", cvt_mor_h_to_ieee_double,
       words({0x4001, 0, 0, 0, 0x0800, 0, 0, 0}), MOR_ROUND, double_bytes(1.0 + 0x1p-52), 1},
      {"IBM short from single rounds", cvt_ieee_single_to_ibm_short, single_bytes(1.0f + 0x1p-23f),
       0, be_bytes(0x41100000, 4), 1},
      {"IBM short from single, up", cvt_ieee_single_to_ibm_short, single_bytes(1.0f + 0x1p-23f), UP,
       be_bytes(0x41100001, 4), 1},
      {"IBM short rounding carries into the next binary digit", cvt_ieee_single_to_ibm_short,
       single_bytes(2.0f - 0x1p-23f), 0, be_bytes(0x41200000, 4), 1},
      {"IBM short truncating keeps the digit", cvt_ieee_single_to_ibm_short,
       single_bytes(2.0f - 0x1p-23f), TRUNCATE, be_bytes(0x411FFFFF, 4), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Expect e = run(c.routine, c.in, c.options, static_cast<int>(c.out.size()));
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(hex(e.bytes), hex(c.out));
  }
}

// ---- Random samples against the independent model.

struct ToForeign {
  Routine routine;
  RefRoutine by_ref;
  // Gives the model the layout and range, and the test the number of output bytes.
  const Foreign* format;
  bool single;  // IEEE single input, else double
};

// Evenly spread bit patterns would seldom hit a special value or a range limit, so six of the
// eight equally likely choices aim at those and two leave the exponent uniform.
uint64_t random_ieee_bits(std::mt19937_64& rng, bool single) {
  const int exp_bits = single ? 8 : 11, frac_bits = single ? 23 : 52;
  uint64_t sign = rng() & 1;
  uint64_t frac = rng() & ((uint64_t(1) << frac_bits) - 1);
  uint64_t max_exp = (uint64_t(1) << exp_bits) - 1;
  uint64_t e;
  switch (rng() % 8) {
    case 0: e = 0; break;                        // zero and denormals
    case 1: e = max_exp; break;                  // infinities and NaNs
    case 2: e = 1 + rng() % 4; break;            // near the bottom
    case 3: e = max_exp - 1 - rng() % 4; break;  // near the top
    case 4:  // near the edges of the IBM range (2^-260 .. 2^252) and the MOR F/D one
      if (single) {
        e = (rng() & 1 ? 127 + 127 : 127 - 128) - 3 + rng() % 6;
      } else {
        // The exponent field of 2^252 is 1275 and that of 2^-260 is 763. The picks 1272 to 1277
        // and 760 to 765 therefore fall on both sides of the IBM limits.
        e = (rng() & 1 ? 1023 + 252 : 1023 - 260) - 3 + rng() % 6;
      }
      break;
    case 5:  // all-ones and empty fractions
      // All-ones fractions make rounding carry through the whole number, and empty ones give exact
      // powers of two. The modulus in the next line leaves out infinities and NaNs.
      frac = (rng() & 1) ? (uint64_t(1) << frac_bits) - 1 : 0;
      e = rng() % max_exp;
      break;
    default: e = rng() % (max_exp + 1); break;
  }
  // Makes true zeros common; a random 52-bit fraction would practically never be 0 by itself.
  if (e == 0 && rng() % 4 == 0) frac = 0;
  return (sign << (exp_bits + frac_bits)) | (e << frac_bits) | frac;
}

int random_options(std::mt19937_64& rng) {
  // The 0 entry exercises the routine's own default rounding. One entry is picked at a time, so
  // the result is a valid option word.
  const int modes[] = {0, NEAREST, TRUNCATE, UP, DOWN, MOR_ROUND};
  int opt = modes[rng() % 6];
  if (rng() & 1) opt |= BIG;
  if (rng() & 1) opt |= REPORT_UNDERFLOW;
  return opt;
}

int mode_of(int options, bool into_mor) {
  // 31 covers the five rounding bits and drops BIG and REPORT_UNDERFLOW. With none set,
  // conversions into MOR round half away from zero, and the others, IBM and CRAY targets included,
  // round to nearest even.
  int m = options & 31;
  return m != 0 ? m : (into_mor ? MOR_ROUND : NEAREST);
}

TEST(Nonnative, RandomIeeeToForeign) {
  const ToForeign routines[] = {
      {cvt_ieee_single_to_mor_f, cvt_ieee_single_to_mor_f_, &MOR_F, true},
      {cvt_ieee_double_to_mor_d, cvt_ieee_double_to_mor_d_, &MOR_D, false},
      {cvt_ieee_double_to_mor_g, cvt_ieee_double_to_mor_g_, &MOR_G, false},
      {cvt_ieee_double_to_mor_h, cvt_ieee_double_to_mor_h_, &MOR_H, false},
      {cvt_ieee_single_to_ibm_short, cvt_ieee_single_to_ibm_short_, &IBM_SHORT, true},
      {cvt_ieee_double_to_ibm_long, cvt_ieee_double_to_ibm_long_, &IBM_LONG, false},
      {cvt_ieee_single_to_cray, cvt_ieee_single_to_cray_, &CRAY_FMT, true},
      {cvt_ieee_double_to_cray, cvt_ieee_double_to_cray_, &CRAY_FMT, false},
  };
  // A fixed seed gives the same samples on every run, so a reported failure can be repeated.
  std::mt19937_64 rng(31337);
  for (const auto& rt : routines) {
    const Foreign& f = *rt.format;
    for (int i = 0; i < SAMPLES / 8; ++i) {
      uint64_t bits = random_ieee_bits(rng, rt.single);
      int options = random_options(rng);
      const bool big = options & BIG;
      // Only the IEEE input changes its byte order; the expected foreign bytes do not depend on
      // it.
      Bytes in = ieee_bytes(bits, rt.single ? 4 : 8, big);
      // Widening to long double is exact for finite values, so the model starts from the true
      // value. The unused upper half of bits is cut off for singles.
      long double x = rt.single ? static_cast<long double>(float_of(static_cast<uint32_t>(bits)))
                                : static_cast<long double>(double_of(bits));
      Expect want;
      // NaN, infinities and zero are settled first, because expect_foreign is defined only for
      // finite nonzero values.
      if (std::isnan(x)) {
        want = {foreign_invalid(f), 6};
      } else if (std::isinf(x)) {
        // IBM has no infinity, so it becomes the largest value of its sign and still counts as
        // converted.
        if (f.family == IBM) {
          want = {foreign_largest(f, x < 0), 1};
        } else if (f.family == MOR) {
          // The stored pattern is the same for both signs in MOR, so only the code tells them
          // apart. CRAY also keeps the sign, as 60 or E0 in the first byte.
          want = {foreign_invalid(f), x < 0 ? 7 : 10};
        } else {
          want = {all_bytes(f, x < 0 ? 0xE0 : 0x60, 0), x < 0 ? 7 : 10};
        }
      } else if (x == 0) {
        want = {foreign_zero(f, std::signbit(x)), 1};
      } else {
        want = expect_foreign(f, x, mode_of(options, f.family == MOR), options & REPORT_UNDERFLOW);
      }
      // Odd samples go through the form taking an address, so both entry points see about the same
      // mix of input.
      Expect got = (i & 1) ? run_ref(rt.by_ref, in, options, f.bytes)
                           : run(rt.routine, in, options, f.bytes);
      ASSERT_EQ(got.result, want.result) << f.name << " from " << hex(in) << " opt " << options;
      ASSERT_EQ(hex(got.bytes), hex(want.bytes))
          << f.name << " from " << hex(in) << " opt " << options;
    }
  }
}

struct FromForeign {
  Routine routine;
  RefRoutine by_ref;
  const Foreign* format;
  bool single;  // IEEE single output, else double
};

// A random encoding of the format, with its exact value when it is valid.
struct ForeignSample {
  Bytes bytes;
  // Starts as VALUE in random_foreign and changes only when the fields turn out to be zero or
  // invalid.
  enum { ZERO, VALUE, INVALID } kind;
  bool negative;
  // Meaningful only for VALUE; it stays 0 for the other kinds. The sign is included, while a zero
  // has its sign in negative alone.
  f128 value;
};

ForeignSample random_foreign(std::mt19937_64& rng, const Foreign& f, bool single_target) {
  const int fb = fraction_field_bits(f);
  const bool negative = rng() & 1;
  const int max_field = (1 << f.exp_bits) - 1;
  int field;
  // Exponent fields: anywhere, or near the edges of the IEEE target range.
  const int ieee_top = single_target ? 128 : 1024, ieee_bottom = single_target ? -149 : -1074;
  switch (rng() % 4) {
    case 0: field = static_cast<int>(rng() % static_cast<uint64_t>(max_field + 1)); break;
    case 1:
      // IBM exponents count powers of 16, so the binary limit is divided by 4: for single, 128 / 4
      // + 64 = 96, giving fields 93 to 98.
      field = (f.family == IBM ? ieee_top / 4 : ieee_top) + f.bias - 3 +
              static_cast<int>(rng() % 6);
      break;
    case 2:
      field = (f.family == IBM ? ieee_bottom / 4 : ieee_bottom) + f.bias - 3 +
              static_cast<int>(rng() % 6);
      break;
    default:  // the IEEE denormal range
      // Outside IBM this spans 24 powers of two from the smallest denormal up, which for single
      // reaches just past the start of the normal numbers at 2^-126.
      field = (f.family == IBM ? ieee_bottom / 4 + 1 : ieee_bottom + 1) + f.bias +
              static_cast<int>(rng() % (f.family == IBM ? 6 : 24));
      break;
  }
  // The target's range can exceed the format's. For MOR D into double the upper limit gives fields
  // near 1152, cut to 255, and the lower one gives negative fields, cut to 0.
  if (field < 0) field = 0;
  if (field > max_field) field = max_field;
  // Fraction: random, with long runs of ones or zeros to reach the ties.
  uint64_t hi = rng(), lo = rng();
  // lo enters only a fraction wider than 64 bits, that is MOR H, whose low 48 bits are thus often
  // all zeros or all ones.
  switch (rng() % 4) {
    case 0: lo = 0; break;
    case 1: lo = ~0ull; break;
    default: break;
  }
  // An empty fraction is a power of two in MOR, while in IBM and CRAY it means zero or an invalid
  // number unless one of the next two lines sets a bit.
  if (rng() % 8 == 0) {
    hi = 0;
    lo = 0;
  }
  if (f.family == CRAY && rng() % 4 != 0) hi |= 1ull << 63;  // mostly valid
  // The top four bits of hi are the leading hexadecimal digit. Setting one of them normalizes the
  // number; the quarter left alone keeps some unnormalized, invalid operands in the mix.
  if (f.family == IBM && rng() % 4 != 0 && (hi >> 60) == 0) hi |= 1ull << (60 + rng() % 4);
  // fb fraction bits: the top 64 from hi, the rest from lo.
  BitString s;
  s.put(negative, 1).put(static_cast<uint64_t>(field), f.exp_bits);
  if (fb <= 64) {
    s.put(hi >> (64 - fb), fb);
  } else {
    s.put(hi, 64).put(lo >> (128 - fb), fb - 64);
  }
  // The bytes are fixed here; the rest of the function works out the value from the same fields
  // and not from the bytes.
  ForeignSample out{layout(f, s), ForeignSample::VALUE, negative, 0};

  // The value, from the fields.
  f128 frac = fb <= 64 ? static_cast<f128>(hi >> (64 - fb))
                       : static_cast<f128>(hi) * scale2(1, fb - 64) +
                             static_cast<f128>(lo >> (128 - fb));
  const bool frac_zero = frac == 0;
  switch (f.family) {
    case MOR:
      // Exponent field 0 has no value in MOR. With the sign set it is the reserved operand,
      // otherwise zero, whatever the fraction holds.
      if (field == 0) {
        out.kind = negative ? ForeignSample::INVALID : ForeignSample::ZERO;
        return out;
      }
      // 0.1f × 2^(field - bias): the hidden bit sits just above the fraction.
      out.value = scale2(frac + scale2(1, fb), field - f.bias - fb - 1);
      break;
    case IBM:
      // A zero needs both fields empty. With a nonzero exponent an empty fraction falls through to
      // the next test and is invalid.
      if (field == 0 && frac_zero) {
        out.kind = ForeignSample::ZERO;
        return out;
      }
      if (frac < scale2(1, fb - 4)) {
        out.kind = ForeignSample::INVALID;
        return out;
      }
      // For 0x41100000, frac is 2^20 and the scale 4 × (65 - 64) - 24 = -20, which gives 1.0.
      out.value = scale2(frac, 4 * (field - 64) - fb);
      break;
    case CRAY:
      if (field == 0 && frac_zero) {
        out.kind = ForeignSample::ZERO;
        return out;
      }
      // Besides the exponent range, the stored leading bit must be set; 0x40017FFFFFFFFFFF fails
      // on that bit alone.
      if (field < 0x2000 || field > 0x5FFF || frac < scale2(1, fb - 1)) {
        out.kind = ForeignSample::INVALID;
        return out;
      }
      // For 0x4001800000000000, frac is 2^47 and the scale 16385 - 16384 - 48 = -47, which gives
      // 1.0.
      out.value = scale2(frac, field - 16384 - fb);
      break;
  }
  if (negative) out.value = -out.value;
  return out;
}

TEST(Nonnative, RandomForeignToIeee) {
  const FromForeign routines[] = {
      {cvt_mor_f_to_ieee_single, cvt_mor_f_to_ieee_single_, &MOR_F, true},
      {cvt_mor_d_to_ieee_double, cvt_mor_d_to_ieee_double_, &MOR_D, false},
      {cvt_mor_g_to_ieee_double, cvt_mor_g_to_ieee_double_, &MOR_G, false},
      {cvt_mor_h_to_ieee_double, cvt_mor_h_to_ieee_double_, &MOR_H, false},
      {cvt_ibm_short_to_ieee_single, cvt_ibm_short_to_ieee_single_, &IBM_SHORT, true},
      {cvt_ibm_long_to_ieee_double, cvt_ibm_long_to_ieee_double_, &IBM_LONG, false},
      {cvt_cray_to_ieee_single, cvt_cray_to_ieee_single_, &CRAY_FMT, true},
      {cvt_cray_to_ieee_double, cvt_cray_to_ieee_double_, &CRAY_FMT, false},
  };
  std::mt19937_64 rng(4711);
  for (const auto& rt : routines) {
    const Foreign& f = *rt.format;
    const int out_bytes = rt.single ? 4 : 8;
    for (int i = 0; i < SAMPLES / 8; ++i) {
      ForeignSample in = random_foreign(rng, f, rt.single);
      int options = random_options(rng);
      const bool big = options & BIG;
      Expect want;
      switch (in.kind) {
        case ForeignSample::ZERO:
          // Negative zeros come only from IBM and CRAY here, as random_foreign marks a MOR sign
          // over exponent 0 as invalid.
          want = {rt.single ? single_bytes(in.negative ? -0.0f : 0.0f, big)
                            : double_bytes(in.negative ? -0.0 : 0.0, big),
                  1};
          break;
        case ForeignSample::INVALID:
          // The expected bytes are written as an integer pattern, so the NaN never passes through
          // a floating-point register or operation that could alter it.
          want = {ieee_bytes(rt.single ? 0x7FBFFFFF : 0x7FF7FFFFFFFFFFFFull, out_bytes, big), 6};
          break;
        default:
          // The default is ties to even for every source format, MOR included, which is why false
          // is passed to mode_of.
          want = rt.single ? expect_ieee<float>(in.value, mode_of(options, false), big,
                                                options & REPORT_UNDERFLOW)
                           : expect_ieee<double>(in.value, mode_of(options, false), big,
                                                 options & REPORT_UNDERFLOW);
          break;
      }
      Expect got = (i & 1) ? run_ref(rt.by_ref, in.bytes, options, out_bytes)
                           : run(rt.routine, in.bytes, options, out_bytes);
      ASSERT_EQ(got.result, want.result) << f.name << " " << hex(in.bytes) << " opt " << options;
      ASSERT_EQ(hex(got.bytes), hex(want.bytes))
          << f.name << " " << hex(in.bytes) << " opt " << options;
    }
  }
}

// IEEE -> foreign -> IEEE gives the value back wherever the foreign format
// holds it: every finite value for MOR H, the in-range values otherwise.
TEST(Nonnative, RoundTrips) {
  struct Trip {
    const char* name;
    Routine there, back;
    bool single;
    // lo is included and hi is not. Where they are 0 and infinity, every finite nonzero value of
    // the IEEE type is tried.
    double lo, hi;  // magnitudes kept exactly
  };
  // Each format listed has room for the whole IEEE fraction. IBM long keeps at least 56 - 3 = 53
  // bits, just enough for a double. IBM short may keep only 21 of a single's 24, and CRAY 48 of a
  // double's 53, so those pairs cannot return every value.
  const Trip trips[] = {
      {"MOR F", cvt_ieee_single_to_mor_f, cvt_mor_f_to_ieee_single, true, 0x1p-126, 0x1p127},
      {"MOR D", cvt_ieee_double_to_mor_d, cvt_mor_d_to_ieee_double, false, 0x1p-128, 0x1p127},
      {"MOR G", cvt_ieee_double_to_mor_g, cvt_mor_g_to_ieee_double, false, 0x1p-1022, 0x1p1023},
      {"MOR H", cvt_ieee_double_to_mor_h, cvt_mor_h_to_ieee_double, false, 0, INFINITY},
      {"IBM long", cvt_ieee_double_to_ibm_long, cvt_ibm_long_to_ieee_double, false, 0x1p-260,
       0x1p251},
      {"CRAY single", cvt_ieee_single_to_cray, cvt_cray_to_ieee_single, true, 0, INFINITY},
  };
  std::mt19937_64 rng(8);
  for (const auto& t : trips) {
    int kept = 0;
    for (int i = 0; i < SAMPLES / 4; ++i) {
      uint64_t bits = random_ieee_bits(rng, t.single);
      // A single widens to double exactly, so the range test and the cast back to float do not
      // change it.
      double x = t.single ? float_of(static_cast<uint32_t>(bits)) : double_of(bits);
      if (!std::isfinite(x) || x == 0 || fabs(x) < t.lo || fabs(x) >= t.hi) continue;
      ++kept;
      Bytes in = t.single ? single_bytes(static_cast<float>(x)) : double_bytes(x);
      // mid has room for MOR H, the widest format, and back for a double. Shorter results fill
      // only the start of each.
      uint8_t mid[16], back[8];
      // Every kept value is exact in both directions, so the rounding default does not matter and
      // the result must be plain success.
      ASSERT_EQ(t.there(in.data(), 0, mid), 1) << t.name << " " << x;
      ASSERT_EQ(t.back(mid, 0, back), 1) << t.name << " " << x;
      ASSERT_EQ(hex(Bytes(back, back + in.size())), hex(in)) << t.name << " " << x;
    }
    // Guards against a filter that rejects nearly everything, which would let the loop pass
    // without testing. The bound asks for more than one draw in 25.
    EXPECT_GT(kept, SAMPLES / 100) << t.name;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The CONVERT item table. Nothing exported uses it yet (the unformatted
// transfers will), so its source is compiled into this test.
#include "cvt/convert_kind.cpp"

namespace {

using zr::ConvertDirection;
using zr::item_conversion;

struct KindRow {
  int type;
  uint8_t kind;
  bool big;
  ConvertDirection dir;
  // Null when the item's bytes need no format conversion.
  zr::ForeignConversion routine;
  // Whether the item's byte order is to be reversed, alone or together with a conversion.
  bool reverse;
};

TEST(ConvertKind, Table) {
  const auto OUT = ConvertDirection::Output, IN = ConvertDirection::Input;
  // Output goes from the form in memory to the form in the file and Input goes back, so type 25
  // with kind 0 uses MOR F to IEEE single for output and the opposite routine for input. The last
  // rows use types and kinds the table does not cover and expect the item to be left as it is.
  const KindRow rows[] = {
      // Integers and logicals: byte order only, whatever the kind.
      {9, 0, true, OUT, nullptr, true},
      {9, 3, true, IN, nullptr, true},
      {9, 1, false, OUT, nullptr, false},
      {11, 4, true, OUT, nullptr, true},
      {17, 0, true, IN, nullptr, true},
      {7, 0, true, OUT, nullptr, true},
      {5, 0, true, OUT, nullptr, false},  // one byte: nothing to reverse
      {14, 0, true, OUT, nullptr, false},
      // Kind 0 (IEEE files).
      {26, 0, true, OUT, nullptr, true},
      {26, 0, false, OUT, nullptr, false},
      {48, 0, true, IN, nullptr, true},
      {25, 0, false, OUT, cvt_mor_f_to_ieee_single, false},
      {45, 0, true, OUT, cvt_mor_d_to_ieee_double, true},
      {46, 0, false, OUT, cvt_mor_g_to_ieee_double, false},
      {25, 0, false, IN, cvt_ieee_single_to_mor_f, false},
      {42, 0, true, IN, cvt_ieee_double_to_mor_d, true},
      {43, 0, false, IN, cvt_ieee_double_to_mor_g, false},
      // MOR G and MOR D files.
      {26, 1, false, OUT, cvt_ieee_single_to_mor_f, false},
      {48, 1, false, OUT, cvt_ieee_double_to_mor_g, false},
      {40, 1, false, IN, cvt_mor_g_to_ieee_double, false},
      {28, 2, false, IN, cvt_mor_f_to_ieee_single, false},
      {44, 2, true, OUT, cvt_ieee_double_to_mor_d, false},  // only kind 0 reverses reals
      {45, 2, false, OUT, nullptr, false},                  // MOR D in memory, MOR D file
      {25, 1, false, IN, nullptr, false},
      // IBM and CRAY files.
      {26, 3, true, OUT, cvt_ieee_single_to_ibm_short, false},
      {48, 3, true, IN, cvt_ibm_long_to_ieee_double, false},
      {29, 3, true, IN, cvt_ibm_short_to_ieee_single, false},
      {26, 4, true, OUT, nullptr, false},  // REAL*4 on a CRAY file: IEEE bytes as they are
      {48, 4, true, OUT, cvt_ieee_double_to_cray, false},
      {44, 4, true, IN, cvt_cray_to_ieee_double, false},
      {46, 4, true, OUT, nullptr, false},
      // FDX and FGX files: MOR F singles with MOR D or MOR G doubles.
      {26, 5, false, OUT, cvt_ieee_single_to_mor_f, false},
      {48, 5, false, IN, cvt_mor_d_to_ieee_double, false},
      {48, 6, false, OUT, cvt_ieee_double_to_mor_g, false},
      // Never converted.
      {56, 0, true, OUT, nullptr, false},
      {50, 0, true, OUT, nullptr, false},
      {50, 3, true, IN, nullptr, false},
      {1, 0, true, OUT, nullptr, false},
      {-1, 0, true, OUT, nullptr, false},
      {64, 0, true, OUT, nullptr, false},
      {48, 7, true, OUT, nullptr, false},
      {48, 255, false, IN, nullptr, false},
  };
  for (const auto& r : rows) {
    // The kind is an 8-bit integer, which the stream would print as a character without the cast.
    SCOPED_TRACE(::testing::Message() << "type " << r.type << " kind " << int(r.kind) << " big "
                                      << r.big << (r.dir == OUT ? " output" : " input"));
    zr::ItemConversion c = item_conversion(r.type, r.kind, r.big, r.dir);
    EXPECT_EQ(c.routine, r.routine);
    EXPECT_EQ(c.reverse, r.reverse);
    // An item counts as changed if it has a routine, a reversal or both, so a row with neither
    // must report false.
    EXPECT_EQ(zr::changes_item(c), r.routine != nullptr || r.reverse);
  }
}

TEST(ConvertKind, ItemBytes) {
  const auto OUT = ConvertDirection::Output, IN = ConvertDirection::Input;
  // A MOR D item on a big-endian IEEE unit is written as the big-endian
  // IEEE double of its value, and read back the same way.
  const Bytes mor_d_one = words({0x4080, 0, 0, 0});
  uint8_t scratch[8];
  zr::ItemConversion out = item_conversion(45, 0, true, OUT);
  // Output leaves the item alone and puts the file's bytes in scratch. Here the conversion and the
  // reversal apply together.
  EXPECT_EQ(zr::convert_item_output(out, mor_d_one.data(), scratch, 8), 1);
  EXPECT_EQ(hex(Bytes(scratch, scratch + 8)), hex(double_bytes(1.0, true)));
  Bytes item = double_bytes(1.0, true);
  // Input works in place: item holds the file's bytes before the call and the program's value
  // after it.
  EXPECT_EQ(zr::convert_item_input(item_conversion(45, 0, true, IN), item.data(), 8), 1);
  EXPECT_EQ(hex(item), hex(mor_d_one));

  // BIG_ENDIAN: an IEEE REAL*8 in reverse order.
  Bytes value = double_bytes(-3.5);
  EXPECT_EQ(zr::convert_item_output(item_conversion(48, 0, true, OUT), value.data(), scratch, 8),
            1);
  EXPECT_EQ(hex(Bytes(scratch, scratch + 8)), hex(double_bytes(-3.5, true)));

  // An IBM unit reads and converts in place; a failure is passed on.
  Bytes ibm = be_bytes(0x4110000000000000ull, 8);
  // No separate reversal takes part even though the unit is big-endian, because the IBM routine
  // itself reads big-endian bytes.
  EXPECT_EQ(zr::convert_item_input(item_conversion(48, 3, true, IN), ibm.data(), 8), 1);
  EXPECT_EQ(hex(ibm), hex(double_bytes(1.0)));
  Bytes nan = double_bytes(NAN);
  // The conversion's own code 6 must reach the caller, and scratch still receives the CRAY invalid
  // pattern.
  EXPECT_EQ(zr::convert_item_output(item_conversion(48, 4, true, OUT), nan.data(), scratch, 8), 6);
  EXPECT_EQ(hex(Bytes(scratch, scratch + 8)), hex(be_bytes(0x6000000000000000ull, 8)));

  // Integers: reversed on a big-endian unit.
  const Bytes i4 = {1, 2, 3, 4};
  // Kind 3 has a routine for reals but none for integers, so only the byte order changes. The
  // length of 4 limits the reversal to the first half of scratch.
  EXPECT_EQ(zr::convert_item_output(item_conversion(9, 3, true, OUT), i4.data(), scratch, 4), 1);
  EXPECT_EQ(hex(Bytes(scratch, scratch + 4)), hex(Bytes{4, 3, 2, 1}));
}

}  // namespace
