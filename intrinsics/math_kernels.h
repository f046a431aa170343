// The computations that the families of mathematical intrinsics share: the
// extended-precision members that the _FX forms call, rounding, SIGN, MOD,
// the complex algorithms, powers, the real model and the bit operations.
// The entry points in math_*.cpp are thin jackets over these.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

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

[[noreturn]] inline void argument_error(int32_t number) { __FF_error(number - 540, kErrorContext); }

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

// A wider result rounded once to the member's kind. The rounding is the
// member's own operation, not the library routine's: it comes after the
// current-intrinsic code is cleared (the empty statement keeps the value
// from being rounded before that), so that with traps enabled an overflow
// or underflow here is reported like one in the program's arithmetic.
//
// Where the x87 unit rounds (extended values, and every value on a target
// without SSE arithmetic), the store is followed by a wait, so that the
// unit reports the exception now, at the member, rather than at some later
// floating-point instruction of the caller or never. A trapped store leaves
// its destination untouched, so the destination holds a zero of the
// value's sign beforehand: an underflow trap that execution goes on from
// (flush mode) then gives the zero result it promises.
template <class T, class W>
T round_to(W value) {
#if defined(__i386__) || defined(__x86_64__)
  asm volatile("" : "+m"(value) : : "memory");
  constexpr bool kX87 = std::is_same_v<W, long double> || __FLT_EVAL_METHOD__ == 2;
  if constexpr (kX87 && (std::is_same_v<T, float> || std::is_same_v<T, double>)) {
    T r = std::signbit(value) ? -T(0) : T(0);
    const long double v = value;
    if constexpr (std::is_same_v<T, float>) {
      asm volatile("fsts %0\n\tfwait" : "+m"(r) : "t"(v));
    } else {
      asm volatile("fstl %0\n\tfwait" : "+m"(r) : "t"(v));
    }
    return r;
  } else {
    return static_cast<T>(value);
  }
#else
  return static_cast<T>(value);
#endif
}

// Runs f with the current-intrinsic code set and returns its unrounded
// result, so that the rounding to the kind happens after the code is
// cleared.
template <class F>
auto with_code(int32_t code, F f) {
  IntrinsicScope scope(code);
  return f();
}
template <class F>
auto with_code_one_form(int32_t code, F f) {
  IntrinsicScope scope(code, true);
  return f();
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
  return complex_value(round_to<float>(z.re), round_to<float>(z.im));
}
template <class T>
zr_complex* store(zr_complex* r, Complex<T> z) {
  r->re = round_to<float>(z.re);
  r->im = round_to<float>(z.im);
  return r;
}
template <class T>
zr_dcomplex* store(zr_dcomplex* r, Complex<T> z) {
  r->re = round_to<double>(z.re);
  r->im = round_to<double>(z.im);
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
#define ZR_FI_UNARY(name, code, expr) \
  inline xreal fi_##name(xreal x) {   \
    IntrinsicScope scope(code);       \
    return expr;                      \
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

// ---- error-free transformations ----------------------------------------------

// In extended precision: a + b = s + e exactly; a = hi + lo with 32
// significant bits in each half, so that products of halves are exact; and
// a * b = p + e exactly (for products that neither overflow nor underflow).
inline void two_sum(xreal a, xreal b, xreal& s, xreal& e) {
  s = a + b;
  xreal bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}
inline void split(xreal a, xreal& hi, xreal& lo) {
  constexpr xreal kSplitter = 4294967297.0L;  // 2^32 + 1
  xreal c = kSplitter * a;
  hi = c - (c - a);
  lo = a - hi;
}
inline void two_product(xreal a, xreal b, xreal& p, xreal& e) {
  p = a * b;
  xreal ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// ---- degree trigonometry ----------------------------------------------------

// pi/180 rounded to extended precision, and what the rounding left out.
constexpr xreal kRadiansPerDegree = 0x8.efa351294e9c8aep-9L;
constexpr xreal kRadiansPerDegreeLow = 9.776144252033726049940294e-23L;

// x in degrees as a quarter turn and the rest: |x| mod 360 = 90 quarter +
// degrees, with |degrees| <= 45. Every step is exact: fmod is, and taking
// the nearest multiple of 90 from a value within 45 of it is. (floor
// rather than nearbyint, so that a rounding mode the program set cannot
// move the rest beyond 45.)
struct QuarterTurn {
  int quarter;    // 0 .. 3
  xreal degrees;  // -45 .. 45
  bool negative;  // x < 0 or x is -0
};
inline QuarterTurn quarter_turn(xreal x) {
  xreal m = std::fabs(std::fmod(x, 360.0L));
  xreal q = std::floor(m / 90.0L + 0.5L);
  return {static_cast<int>(q) & 3, m - 90.0L * q, std::signbit(x)};
}

// degrees in radians as t + dt, t the rounded product and dt what it
// leaves out: the argument carries the digits of the exact pi/180.
inline void to_radians(xreal degrees, xreal& t, xreal& dt) {
  xreal e;
  two_product(degrees, kRadiansPerDegree, t, e);
  dt = e + degrees * kRadiansPerDegreeLow;
}

// sin and cos of t + dt for |t| <= pi/4, where dt is below a unit of t:
// each as hi + lo, hi the nearest extended value. The leading terms (t,
// and 1 - t^2/2) are carried exactly and only the series beyond them is
// rounded, where its error stays a small fraction of a unit of the result,
// so hi is within a little over half a unit and hi + lo well within one.
// The series stop at t^19 and t^18: the next terms are below a hundredth
// of a unit of the result.
struct TwoWord {
  xreal hi, lo;
};
constexpr int kSeriesTerms = 9;
// (-1)^k / (first + 2k)! for k = 0 .. kSeriesTerms: the Taylor coefficients
// of sin (first = 1) and cos (first = 0) with their signs. Factorials up
// to 21! are exact in extended precision, so each is rounded once.
constexpr std::array<xreal, kSeriesTerms + 1> taylor_coefficients(int first) {
  std::array<xreal, kSeriesTerms + 1> c{};
  xreal f = 1;
  for (int n = 2; n <= first; ++n) f *= n;
  for (int k = 0; k <= kSeriesTerms; ++k) {
    c[k] = (k & 1) ? -1 / f : 1 / f;
    f *= (first + 2 * k + 1) * (first + 2 * k + 2);
  }
  return c;
}
constexpr auto kSinSeries = taylor_coefficients(1);
constexpr auto kCosSeries = taylor_coefficients(0);
inline TwoWord sin_near_zero(xreal t, xreal dt) {
  xreal t2 = t * t;
  // t^3 (-1/3! + t^2/5! - ... ) by Horner's rule.
  xreal p = 0;
  for (int k = kSeriesTerms; k >= 1; --k) p = p * t2 + kSinSeries[k];
  // cos t to two terms is plenty for the tiny dt.
  xreal tail = t * t2 * p + dt * (1 - t2 / 2);
  TwoWord r;
  two_sum(t, tail, r.hi, r.lo);
  return r;
}
inline TwoWord cos_near_zero(xreal t, xreal dt) {
  xreal t2, t2_err;
  two_product(t, t, t2, t2_err);
  // t^4 (1/4! - t^2/6! + ...) by Horner's rule.
  xreal p = 0;
  for (int k = kSeriesTerms; k >= 2; --k) p = p * t2 + kCosSeries[k];
  xreal head, head_err;
  two_sum(1.0L, -t2 / 2, head, head_err);
  xreal tail = head_err - t2_err / 2 + t2 * t2 * p - dt * t * (1 - t2 / 6);
  TwoWord r;
  two_sum(head, tail, r.hi, r.lo);
  return r;
}
// (a.hi + a.lo) / (b.hi + b.lo), the quotient's rounding error corrected
// from the exact remainder.
inline xreal divide(TwoWord a, TwoWord b) {
  xreal q = a.hi / b.hi;
  xreal p, p_err;
  two_product(q, b.hi, p, p_err);
  xreal r = ((a.hi - p) - p_err) + a.lo - q * b.lo;
  return q + r / b.hi;
}

struct SinCos {
  TwoWord sin, cos;
};
inline SinCos sin_cos_degrees(xreal degrees) {
  xreal t, dt;
  to_radians(degrees, t, dt);
  return {sin_near_zero(t, dt), cos_near_zero(t, dt)};
}

// SIND, COSD and TAND reduce in degrees, so that the quarter turns are
// exact: SIND is 0 at 0 and 180 and +-1 at 90 and 270, COSD 0 at 90 and
// 270 and +-1 at 0 and 180, TAND 0 at 0, -0 at 180 and +-Infinity at 90
// and 270, the quotient of the two. SIND and TAND are odd, so a negative
// argument (-0 too) gives the negated value of its magnitude; COSD is even.
inline xreal fi_sind(xreal x) {
  if (!std::isfinite(x)) return fi_sin(x);  // the radian function's NaN
  QuarterTurn r = quarter_turn(x);
  xreal v;
  if (r.degrees == 0) {
    constexpr xreal kAtQuarter[4] = {0.0L, 1.0L, 0.0L, -1.0L};
    v = kAtQuarter[r.quarter];
  } else {
    SinCos sc = sin_cos_degrees(r.degrees);
    constexpr xreal kSign[4] = {1.0L, 1.0L, -1.0L, -1.0L};
    v = kSign[r.quarter] * ((r.quarter & 1) ? sc.cos.hi : sc.sin.hi);
  }
  return r.negative ? -v : v;
}
inline xreal fi_cosd(xreal x) {
  if (!std::isfinite(x)) return fi_cos(x);  // the radian function's NaN
  QuarterTurn r = quarter_turn(x);
  if (r.degrees == 0) {
    constexpr xreal kAtQuarter[4] = {1.0L, 0.0L, -1.0L, 0.0L};
    return kAtQuarter[r.quarter];
  }
  SinCos sc = sin_cos_degrees(r.degrees);
  constexpr xreal kSign[4] = {1.0L, -1.0L, -1.0L, 1.0L};
  return kSign[r.quarter] * ((r.quarter & 1) ? sc.sin.hi : sc.cos.hi);
}
inline xreal fi_tand(xreal x) {
  if (!std::isfinite(x)) return fi_tan(x);  // the radian function's NaN
  QuarterTurn r = quarter_turn(x);
  xreal v;
  if (r.degrees == 0) {
    constexpr xreal kInf = std::numeric_limits<xreal>::infinity();
    constexpr xreal kAtQuarter[4] = {0.0L, kInf, -0.0L, -kInf};
    v = kAtQuarter[r.quarter];
  } else {
    // 45 degrees is exactly 1; beyond a quarter turn the tangent is -cot
    // of the rest.
    if (std::fabs(r.degrees) == 45) {
      v = (r.quarter & 1) ? -std::copysign(1.0L, r.degrees) : std::copysign(1.0L, r.degrees);
    } else {
      SinCos sc = sin_cos_degrees(r.degrees);
      v = (r.quarter & 1) ? -divide(sc.cos, sc.sin) : divide(sc.sin, sc.cos);
    }
  }
  return r.negative ? -v : v;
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
  static T log1p(T x) { return std::log1p(x); }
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
  static xreal log1p(xreal x) { return x87::ln1p(x); }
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
// ---- ln|z| without cancellation -------------------------------------------

// a^2 as three exact terms, largest first.
inline void exact_square(xreal a, xreal t[3]) {
  xreal hi, lo;
  split(a, hi, lo);
  t[0] = hi * hi;
  t[1] = 2 * hi * lo;
  t[2] = lo * lo;
}

// |z|^2 - 1 for |z| near 1, where the terms cancel: the seven exact
// terms of a^2 + b^2 - 1 are added into a nonoverlapping expansion, which
// holds the sum exactly, and then summed from its smallest component up.
// The result is hi + lo with lo below half a unit of hi.
inline void modulus_squared_minus_one(xreal a, xreal b, xreal& hi, xreal& lo) {
  xreal terms[7];
  exact_square(a, terms);
  exact_square(b, terms + 3);
  terms[6] = -1.0L;
  xreal e[7];
  int n = 0;
  for (xreal t : terms) {
    xreal q = t;
    for (int i = 0; i < n; ++i) two_sum(q, e[i], q, e[i]);
    e[n++] = q;
  }
  xreal sum = 0, carry = 0;
  for (int i = 0; i < n; ++i) {
    xreal err;
    two_sum(sum, e[i], sum, err);
    carry += err;
  }
  two_sum(sum, carry, hi, lo);
}

// ln|x + iy| in the precision of T. Near |z| = 1 the logarithm of a
// rounded modulus loses every digit of the small result, so there it is
// half of log1p(|z|^2 - 1) with |z|^2 - 1 formed exactly; elsewhere it is
// half the logarithm of |z|^2 carried as hi + lo, scaled by a power of two
// only where |z|^2 would leave the extended range. The band for log1p
// stays where |z|^2 - 1 is below 0.29 in magnitude: beyond that the
// library's log1p forms 1 + x and loses up to 3 units, while its log of
// |z|^2 loses nothing.
template <class Ops, class T>
T log_modulus(T x, T y) {
  xreal a = std::fabs(static_cast<xreal>(x)), b = std::fabs(static_cast<xreal>(y));
  if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<T>::infinity();
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<T>::quiet_NaN();
  if (a < b) std::swap(a, b);
  if (a == 0) return Ops::log(T(0));
  constexpr int kScaleLimit = 8000;
  int k = std::ilogb(a);
  if (k > kScaleLimit || k < -kScaleLimit) {
    constexpr xreal kLn2 = 0.693147180559945309417232121458176568L;
    xreal as = std::scalbn(a, -k), bs = std::scalbn(b, -k);
    return static_cast<T>(k * kLn2 + 0.5L * static_cast<xreal>(Ops::log(T(as * as + bs * bs))));
  }
  xreal s = a * a + b * b;
  xreal hi, lo;
  if (s >= 0.75L && s <= 1.25L) {
    modulus_squared_minus_one(a, b, hi, lo);
    // log1p(hi + lo) = log1p(hi) + lo / (1 + hi) to well below a unit.
    T l = Ops::log1p(static_cast<T>(hi));
    return static_cast<T>((static_cast<xreal>(l) + lo / (1 + hi)) / 2);
  }
  xreal ta[3], tb[3];
  exact_square(a, ta);
  exact_square(b, tb);
  xreal err;
  two_sum(ta[0], tb[0], hi, err);
  lo = err + ((ta[1] + tb[1]) + (ta[2] + tb[2]));
  two_sum(hi, lo, hi, lo);
  T l = Ops::log(static_cast<T>(hi));
  return static_cast<T>((static_cast<xreal>(l) + lo / hi) / 2);
}

template <class Ops, class T>
Complex<T> complex_log(T x, T y) {
  return {log_modulus<Ops>(x, y), Ops::atan2(y, x)};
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
