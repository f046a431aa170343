// The computations that the families of mathematical intrinsics share: the
// extended-precision members that the _FX forms call, rounding, SIGN, MOD,
// the complex algorithms, powers, the real model and the bit operations.
// The entry points in math_*.cpp are thin jackets over these.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "intrinsics/math_state.h"
#include "intrinsics/math_x87.h"
#include "zetrun/core.h"
#include "zetrun/intrinsics_math.h"

namespace zr::math {

using xreal = long double;

template <class T>
struct Complex {
  T re, im;
};
using XComplex = Complex<xreal>;

// ---- argument errors ------------------------------------------------------

// Errors of the compatibility path: catalog number 540 + index, severe.
enum ArgumentError : int32_t {
  kErrRealZeroNegativePower = 696,
  kErrComplexZeroNegativePower = 679,
  kErrIntegerZeroNegativePower = 710,
  kErrModDoubleZero = 732,
  kErrModIntegerZero = 733,
  kErrModRealZero = 734,
  kErrModuloRealZero = 735,
  kErrModuloIntegerZero = 736,
  kErrNearestZero = 737,
};

// The context code given with these reports (it does not appear in them).
constexpr int32_t kErrorContext = 16;

[[noreturn]] inline void argument_error(int32_t number) {
  __FF_error(number - 540, kErrorContext);
}

// ---- bit patterns and conversions ----------------------------------------

inline uint32_t bits_of(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline float float_of(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
inline double double_of(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// B of SIGN and the argument of ANINT count as non-negative when their bit
// pattern is at most that of -0.0: -0.0 and the positive NaNs do.
inline bool nonnegative_pattern(float x) { return bits_of(x) <= 0x80000000u; }
inline bool nonnegative_pattern(double x) { return bits_of(x) <= 0x8000000000000000ull; }

// A whole number as an integer of kind I; NaN and values out of range give
// the processor's integer indefinite (the most negative value), as its
// conversion instruction does.
template <class I>
I to_integer(xreal whole) {
  constexpr xreal lo = std::numeric_limits<I>::min(), hi = std::numeric_limits<I>::max();
  if (whole >= lo && whole <= hi) return static_cast<I>(whole);
  return std::numeric_limits<I>::min();
}

// Complex values in the result forms of the lower-case family.
inline zr_complex_value complex_value(float re, float im) {
  zr_complex c = {re, im};
  zr_complex_value v;
  std::memcpy(&v, &c, sizeof v);
  return v;
}
template <class T>
zr_complex_value complex_value(Complex<T> z) {
  return complex_value(static_cast<float>(z.re), static_cast<float>(z.im));
}
template <class T>
zr_complex* store(zr_complex* r, Complex<T> z) {
  r->re = static_cast<float>(z.re);
  r->im = static_cast<float>(z.im);
  return r;
}
template <class T>
zr_dcomplex* store(zr_dcomplex* r, Complex<T> z) {
  r->re = static_cast<double>(z.re);
  r->im = static_cast<double>(z.im);
  return r;
}
inline zr_xcomplex xcomplex(XComplex z) {
  zr_xcomplex r;
  __real__ r = z.re;
  __imag__ r = z.im;
  return r;
}

// ---- rounding, SIGN, DIM, MOD -------------------------------------------

// ANINT: floor(x + 0.5) on the non-negative side, -floor(0.5 - x) on the
// other. The sums are formed in extended precision, where they are exact for
// every REAL(4) and REAL(8) x, so 0.49999997 does not round up to 1.
inline xreal round_half_away(xreal x, bool nonnegative) {
  return nonnegative ? std::floor(x + 0.5L) : -std::floor(0.5L - x);
}

template <class T>
T sign_transfer(T a, bool b_nonnegative) {
  T m = std::fabs(a);
  return b_nonnegative ? m : -m;
}

// Integer |A| with the sign of B; wraps like the processor for the most
// negative value.
template <class I>
I integer_sign(I a, I b) {
  using U = std::make_unsigned_t<I>;
  U m = a < 0 ? U(0) - U(a) : U(a);
  return static_cast<I>(b >= 0 ? m : U(0) - m);
}

template <class I>
I integer_dim(I a, I b) {
  using U = std::make_unsigned_t<I>;
  return a > b ? static_cast<I>(U(a) - U(b)) : I(0);
}

template <class I>
I integer_abs(I a) {
  using U = std::make_unsigned_t<I>;
  return a < 0 ? static_cast<I>(U(0) - U(a)) : a;
}

// A - P*trunc(A/P) and A - P*floor(A/P) for P != 0, exactly: the remainder
// of fmod is exact, so the result does not depend on how precisely the
// quotient could be formed. A zero result is +0, as the subtraction gives.
template <class T>
T real_mod(T a, T p) {
  T r = std::fmod(a, p);
  return r == 0 ? T(0) : r;
}
template <class T>
T real_modulo(T a, T p) {
  T r = std::fmod(a, p);
  if (r == 0) return T(0);
  if ((r < 0) != (p < 0)) r += p;
  return r;
}

// Integer MOD and MODULO for P != 0 (the most negative value over -1 is 0,
// where the processor's division would trap).
template <class I>
I integer_mod(I a, I p) {
  if (p == -1) return 0;
  return static_cast<I>(a % p);
}
template <class I>
I integer_modulo(I a, I p) {
  I r = integer_mod(a, p);
  if (r != 0 && ((r < 0) != (p < 0))) r = static_cast<I>(r + p);
  return r;
}

// ---- the extended-precision members ----------------------------------------

// Each sets the current-intrinsic code around its library call.
#define ZR_FI_UNARY(name, code, expr)       \
  inline xreal fi_##name(xreal x) {         \
    IntrinsicScope scope(code);             \
    return expr;                            \
  }
ZR_FI_UNARY(sin, kMathSin, std::sin(x))
ZR_FI_UNARY(cos, kMathCos, std::cos(x))
ZR_FI_UNARY(tan, kMathTan, std::tan(x))
ZR_FI_UNARY(cotan, kMathCotan, 1.0L / std::tan(x))
ZR_FI_UNARY(asin, kMathAsin, std::asin(x))
ZR_FI_UNARY(acos, kMathAcos, std::acos(x))
ZR_FI_UNARY(atan, kMathAtan, std::atan(x))
ZR_FI_UNARY(sinh, kMathSinh, std::sinh(x))
ZR_FI_UNARY(cosh, kMathCosh, std::cosh(x))
ZR_FI_UNARY(tanh, kMathTanh, std::tanh(x))
ZR_FI_UNARY(exp, kMathExp, std::exp(x))
ZR_FI_UNARY(log, kMathLog, std::log(x))
ZR_FI_UNARY(log10, kMathLog10, std::log10(x))
ZR_FI_UNARY(sqrt, kMathSqrt, std::sqrt(x))
ZR_FI_UNARY(anint, kMathNint, round_half_away(x, !(x < 0)))
#undef ZR_FI_UNARY

// AINT chops toward zero.
inline xreal fi_aint(xreal x) { return std::trunc(x); }

inline xreal fi_atan2(xreal y, xreal x) {
  IntrinsicScope scope(kMathAtan2);
  return std::atan2(y, x);
}
inline xreal fi_pow(xreal base, xreal exponent) {
  IntrinsicScope scope(kMathPow);
  return std::pow(base, exponent);
}
inline xreal fi_amod(xreal a, xreal p) {
  IntrinsicScope scope(kMathFmod);
  return std::fmod(a, p);
}
inline xreal fi_sign(xreal a, xreal b) {
  IntrinsicScope scope(kMathSign);
  return sign_transfer(a, b >= 0);
}
inline xreal fi_dim(xreal a, xreal b) {
  IntrinsicScope scope(kMathDim);
  return a > b ? a - b : 0.0L;
}

// ---- degree trigonometry ----------------------------------------------------

constexpr xreal kPi = 3.14159265358979323846264338327950288L;
constexpr xreal kRadiansPerDegree = kPi / 180.0L;

// SIND and COSD reduce by 360 (keeping the argument's sign) and give the
// exact values at the quarter turns 0, 90, 180 and 270; other values go
// through the radian function.
inline xreal fi_sind(xreal x) {
  xreal r = std::fmod(x, 360.0L);
  if (r == 0 || r == 180) return 0.0L;
  if (r == 90) return 1.0L;
  if (r == 270) return -1.0L;
  IntrinsicScope scope(kMathSin);
  return std::sin(r * kRadiansPerDegree);
}
inline xreal fi_cosd(xreal x) {
  xreal r = std::fmod(x, 360.0L);
  if (r == 0) return 1.0L;
  if (r == 90 || r == 270) return 0.0L;
  if (r == 180) return -1.0L;
  IntrinsicScope scope(kMathCos);
  return std::cos(r * kRadiansPerDegree);
}
inline xreal fi_tand(xreal x) {
  IntrinsicScope scope(kMathTan);
  return std::tan(x * kRadiansPerDegree);
}
inline xreal fi_asind(xreal x) {
  IntrinsicScope scope(kMathAsin);
  return std::asin(x) / kRadiansPerDegree;
}
inline xreal fi_acosd(xreal x) {
  IntrinsicScope scope(kMathAcos);
  return std::acos(x) / kRadiansPerDegree;
}
inline xreal fi_atand(xreal x) {
  IntrinsicScope scope(kMathAtan);
  return std::atan(x) / kRadiansPerDegree;
}
inline xreal fi_atan2d(xreal y, xreal x) {
  IntrinsicScope scope(kMathAtan2);
  return std::atan2(y, x) / kRadiansPerDegree;
}

// ---- complex arithmetic -----------------------------------------------------

// The elementary functions the complex algorithms use: the mathematics
// library in precision T, or the processor's instructions.
template <class T>
struct LibraryOps {
  static T sin(T x) { return std::sin(x); }
  static T cos(T x) { return std::cos(x); }
  static T sinh(T x) { return std::sinh(x); }
  static T cosh(T x) { return std::cosh(x); }
  static T exp(T x) { return std::exp(x); }
  static T log(T x) { return std::log(x); }
  static T sqrt(T x) { return std::sqrt(x); }
  static T atan2(T y, T x) { return std::atan2(y, x); }
};

struct ProcessorOps {
  static xreal sin(xreal x) { return x87::sin(x); }
  static xreal cos(xreal x) { return x87::cos(x); }
  // sinh and cosh from e^|y| - 1, which stays precise for small |y|.
  static xreal sinh(xreal x) {
    xreal m = expm1_abs(x);
    xreal s = std::isinf(m) ? m : (m + m / (m + 1.0L)) / 2.0L;
    return x < 0 ? -s : s;
  }
  static xreal cosh(xreal x) {
    xreal e = x87::exp(std::fabs(x));
    return (e + 1.0L / e) / 2.0L;
  }
  static xreal exp(xreal x) { return x87::exp(x); }
  static xreal log(xreal x) { return x87::ln(x); }
  static xreal sqrt(xreal x) { return x87::sqrt(x); }
  static xreal atan2(xreal y, xreal x) { return x87::atan2(y, x); }

 private:
  static xreal expm1_abs(xreal x) {
    x = std::fabs(x);
    constexpr xreal kLog2e = 1.44269504088896340735992468100189214L;
    xreal t = x * kLog2e;
    if (t <= 1.0L) {
#if defined(__i386__) || defined(__x86_64__)
      xreal r;
      asm("f2xm1" : "=t"(r) : "0"(t));
      return r;
#else
      return std::expm1(x);
#endif
    }
    return x87::exp(x) - 1.0L;
  }
};

// |re + i im| scaled by the larger part, so that it neither overflows nor
// underflows where the result does not.
template <class T>
T scaled_abs(T re, T im) {
  T a = std::fabs(re), b = std::fabs(im);
  if (a == 0) return b;
  if (b == 0) return a;
  if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<T>::infinity();
  T big = a > b ? a : b, small = a > b ? b : a;
  T q = small / big;
  return big * std::sqrt(T(1) + q * q);
}

// (a + ib) / (c + id) by Smith's method.
template <class T>
Complex<T> smith_divide(T a, T b, T c, T d) {
  if (std::fabs(c) > std::fabs(d)) {
    T r = d / c, den = c + d * r;
    return {(a + b * r) / den, (b - a * r) / den};
  }
  T r = c / d, den = d + c * r;
  return {(a * r + b) / den, (b * r - a) / den};
}

template <class T>
Complex<T> multiply(Complex<T> x, Complex<T> y) {
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// part * factor, where a part that is an exact zero stays a zero with the
// product's sign when the factor has overflowed to infinity: the imaginary
// part of exp((1000, 0)) is 0 however far e^1000 lies beyond the range of
// the precision it was formed in. Sine and cosine of a finite argument are
// zero only for a zero argument, so this is the only product of the complex
// functions that can meet zero times infinity.
template <class T>
T times(T part, T factor) {
  if (part == 0 && std::isinf(factor)) return std::signbit(factor) ? -part : part;
  return part * factor;
}

template <class Ops, class T>
Complex<T> complex_exp(T x, T y) {
  T e = Ops::exp(x);
  return {times(Ops::cos(y), e), times(Ops::sin(y), e)};
}
template <class Ops, class T>
Complex<T> complex_log(T x, T y) {
  return {Ops::log(scaled_abs(x, y)), Ops::atan2(y, x)};
}
template <class Ops, class T>
Complex<T> complex_sin(T x, T y) {
  return {times(Ops::sin(x), Ops::cosh(y)), times(Ops::cos(x), Ops::sinh(y))};
}
template <class Ops, class T>
Complex<T> complex_cos(T x, T y) {
  return {times(Ops::cos(x), Ops::cosh(y)), -times(Ops::sin(x), Ops::sinh(y))};
}

// The square root with its branch cut on the negative real axis: an
// imaginary part of -0 counts as non-negative, so sqrt(-4 - 0i) is -0 + 2i.
template <class Ops, class T>
Complex<T> complex_sqrt(T re, T im) {
  T x = std::fabs(re), t;
  if (x > 1) {
    t = Ops::sqrt(scaled_abs(x / 2, im / 2) + x / 2);
  } else {
    t = Ops::sqrt(scaled_abs(x, im) + x) * Ops::sqrt(T(0.5));
  }
  if (im != 0) im = im / (2 * t);
  if (re >= 0) return {t, im};
  if (im >= 0) return {im, t};
  return {-im, -t};
}

// The extended members with their codes.
inline XComplex fi_cexp(xreal x, xreal y) {
  IntrinsicScope scope(kMathCexp);
  return complex_exp<LibraryOps<xreal>>(x, y);
}
inline XComplex fi_clog(xreal x, xreal y) {
  IntrinsicScope scope(kMathClog);
  return complex_log<LibraryOps<xreal>>(x, y);
}
inline XComplex fi_csin(xreal x, xreal y) {
  IntrinsicScope scope(kMathCsin);
  return complex_sin<LibraryOps<xreal>>(x, y);
}
inline XComplex fi_ccos(xreal x, xreal y) {
  IntrinsicScope scope(kMathCcos);
  return complex_cos<LibraryOps<xreal>>(x, y);
}
inline XComplex fi_csqrt(xreal x, xreal y) {
  IntrinsicScope scope(kMathCsqrt);
  return complex_sqrt<LibraryOps<xreal>>(x, y);
}
inline xreal fi_cabs(xreal x, xreal y) {
  IntrinsicScope scope(kMathCabs);
  return scaled_abs(x, y);
}

// ---- powers -----------------------------------------------------------------

// z ** w = exp(w log z); (0,0) ** (0,0) is (1,0) and (0,0) to any other
// power (0,0).
inline XComplex complex_power(XComplex z, XComplex w) {
  if (z.re == 0 && z.im == 0) {
    if (w.re == 0 && w.im == 0) return {1.0L, 0.0L};
    return {0.0L, 0.0L};
  }
  XComplex l = complex_log<LibraryOps<xreal>>(z.re, z.im);
  XComplex p = multiply(w, l);
  return complex_exp<LibraryOps<xreal>>(p.re, p.im);
}
inline XComplex fi_cpow(XComplex z, XComplex w) {
  IntrinsicScope scope(kMathCpow);
  return complex_power(z, w);
}

// Magnitude of an integer exponent, also for the most negative value.
inline uint32_t exponent_magnitude(int32_t n) {
  return n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
}

inline int32_t integer_power(int32_t base, int32_t n) {
  if (n < 0) {
    if (base == 1) return 1;
    if (base == -1) return (n & 1) ? -1 : 1;
    if (base == 0) argument_error(kErrIntegerZeroNegativePower);
    return 0;
  }
  // Repeated squaring; products wrap modulo 2^32 like the processor's.
  uint32_t result = 1, b = static_cast<uint32_t>(base);
  for (uint32_t e = static_cast<uint32_t>(n); e; e >>= 1) {
    if (e & 1) result *= b;
    b *= b;
  }
  return static_cast<int32_t>(result);
}

// A real to an integer power by repeated squaring in extended precision;
// the caller rounds once to its kind.
inline xreal real_integer_power(xreal base, int32_t n) {
  if (n == 0) return 1.0L;
  if (base == 0 && n < 0) argument_error(kErrRealZeroNegativePower);
  xreal b = n < 0 ? 1.0L / base : base, result = 1.0L;
  for (uint32_t e = exponent_magnitude(n); e; e >>= 1) {
    if (e & 1) result *= b;
    b *= b;
  }
  return result;
}

inline XComplex complex_integer_power(XComplex z, int32_t n) {
  if (n == 0) return {1.0L, 0.0L};
  if (n < 0) {
    if (z.re == 0 && z.im == 0) argument_error(kErrComplexZeroNegativePower);
    z = smith_divide(1.0L, 0.0L, z.re, z.im);
  }
  XComplex result = {1.0L, 0.0L};
  for (uint32_t e = exponent_magnitude(n); e; e >>= 1) {
    if (e & 1) result = multiply(result, z);
    z = multiply(z, z);
  }
  return result;
}

// ---- real model -------------------------------------------------------------

template <class T>
struct Model;
template <>
struct Model<float> {
  using Bits = uint32_t;
  static constexpr int kDigits = 24;
  static constexpr int kMinSpacingExponent = -125;
  static Bits bits(float x) { return bits_of(x); }
  static float value(Bits b) { return float_of(b); }
};
template <>
struct Model<double> {
  using Bits = uint64_t;
  static constexpr int kDigits = 53;
  static constexpr int kMinSpacingExponent = -1021;
  static Bits bits(double x) { return bits_of(x); }
  static double value(Bits b) { return double_of(b); }
};

// frexp's exponent, 0 for zero and for values without one (Inf, NaN).
template <class T>
int model_exponent(T x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  int e;
  std::frexp(x, &e);
  return e;
}

template <class T>
T model_fraction(T x) {
  int e;
  return std::frexp(x, &e);
}

template <class T>
T model_rrspacing(T x) {
  if (!std::isfinite(x)) return std::numeric_limits<T>::quiet_NaN();
  if (x == 0) return 0;
  return std::ldexp(std::fabs(x), Model<T>::kDigits - model_exponent(x));
}

template <class T>
T model_spacing(T x) {
  if (!std::isfinite(x)) return std::numeric_limits<T>::quiet_NaN();
  int e = x == 0 ? Model<T>::kMinSpacingExponent : model_exponent(x) - Model<T>::kDigits;
  if (e < Model<T>::kMinSpacingExponent) e = Model<T>::kMinSpacingExponent;
  return std::ldexp(T(1), e);
}

template <class T>
T model_set_exponent(T x, int32_t i) {
  return std::ldexp(model_fraction(x), i);
}

// NEAREST: one unit of the bit pattern toward s. A zero x gives the
// smallest normal magnitude with the sign of s (not a subnormal); an
// infinity moving outward stays infinite.
template <class T>
T model_nearest(T x, double s) {
  if (s == 0) argument_error(kErrNearestZero);
  if (std::isnan(x)) return x;
  bool up = !std::signbit(s);
  if (x == 0) {
    T tiny = std::numeric_limits<T>::min();
    return up ? tiny : -tiny;
  }
  bool outward = up == !std::signbit(x);
  if (std::isinf(x) && outward) return x;
  typename Model<T>::Bits b = Model<T>::bits(x);
  return Model<T>::value(outward ? b + 1 : b - 1);
}

// ---- bit operations ---------------------------------------------------------

template <class I>
constexpr int kBitSize = static_cast<int>(sizeof(I) * 8);

template <class I>
I bit_field(I i, int pos, int len) {
  constexpr int n = kBitSize<I>;
  if (pos < 0 || len < 0 || pos >= n || len > n || pos + len > n) return i;
  using U = std::make_unsigned_t<I>;
  uint64_t mask = (uint64_t(1) << len) - 1;
  return static_cast<I>(static_cast<U>((uint64_t(U(i)) >> pos) & mask));
}

template <class I>
bool bit_in_range(int pos) {
  return pos >= 0 && pos < kBitSize<I>;
}

template <class I>
I bit_one(int pos) {
  using U = std::make_unsigned_t<I>;
  return static_cast<I>(static_cast<U>(U(1) << pos));
}

template <class I>
I bit_set(I i, int pos) {
  return bit_in_range<I>(pos) ? static_cast<I>(i | bit_one<I>(pos)) : I(0);
}
template <class I>
I bit_clear(I i, int pos) {
  return bit_in_range<I>(pos) ? static_cast<I>(i & ~bit_one<I>(pos)) : I(0);
}
template <class I>
I bit_change(I i, int pos) {
  return bit_in_range<I>(pos) ? static_cast<I>(i ^ bit_one<I>(pos)) : I(0);
}
template <class I>
int32_t bit_test(I i, int pos) {
  return bit_in_range<I>(pos) && (i & bit_one<I>(pos)) ? -1 : 0;
}

// Logical shift: left for a positive count, right for a negative one, 0 for
// a count of the bit size or more.
template <class I>
I bit_shift(I i, int shift) {
  using U = std::make_unsigned_t<I>;
  constexpr int n = kBitSize<I>;
  if (shift >= n || shift <= -n) return 0;
  if (shift >= 0) return static_cast<I>(static_cast<U>(uint64_t(U(i)) << shift));
  return static_cast<I>(static_cast<U>(U(i) >> -shift));
}

// Arithmetic shift: right shifts copy the sign bit.
template <class I>
I bit_shift_arithmetic(I i, int shift) {
  constexpr int n = kBitSize<I>;
  if (shift >= 0) return bit_shift(i, shift);
  if (shift <= -n) return i < 0 ? I(-1) : I(0);
  return static_cast<I>(i >> -shift);
}

// Rotation of the whole word, left for a positive count.
template <class I>
I bit_rotate(I i, int shift) {
  using U = std::make_unsigned_t<I>;
  constexpr int n = kBitSize<I>;
  int r = shift % n;
  if (r < 0) r += n;
  if (r == 0) return i;
  U u = U(i);
  return static_cast<I>(static_cast<U>((u << r) | (u >> (n - r))));
}

}  // namespace zr::math
