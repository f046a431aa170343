// The processor's own transcendental instructions, for the forms that use
// them instead of the mathematics library (the _c77 forms and the direct
// logarithms of the _FII family). The x87 unit is present on both targets.
#pragma once
#include <cmath>

namespace zr::x87 {

#if defined(__i386__) || defined(__x86_64__)

// fsin and fcos reduce only arguments below 2^63 in magnitude; larger ones
// are returned unreduced, so those go to the library instead.
constexpr long double kReduceLimit = 9223372036854775808.0L;

inline long double sin(long double x) {
  if (!(std::fabs(x) < kReduceLimit)) return std::sin(x);
  long double r;
  asm("fsin" : "=t"(r) : "0"(x));
  return r;
}

inline long double cos(long double x) {
  if (!(std::fabs(x) < kReduceLimit)) return std::cos(x);
  long double r;
  asm("fcos" : "=t"(r) : "0"(x));
  return r;
}

inline long double sqrt(long double x) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

// y * log2(x).
inline long double ylog2x(long double y, long double x) {
  long double r;
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

inline long double ln(long double x) {
  long double ln2;
  asm("fldln2" : "=t"(ln2));
  return ylog2x(ln2, x);
}

inline long double log10(long double x) {
  long double lg2;
  asm("fldlg2" : "=t"(lg2));
  return ylog2x(lg2, x);
}

// ln(1 + x): fyl2xp1 keeps the digits of a small x, within its range of
// |x| < 1 - sqrt(2)/2; beyond it 1 + x loses nothing that matters.
inline long double ln1p(long double x) {
  constexpr long double kFyl2xp1Limit = 0.29L;
  if (!(std::fabs(x) < kFyl2xp1Limit)) return ln(1.0L + x);
  long double ln2;
  asm("fldln2" : "=t"(ln2));
  long double r;
  asm("fyl2xp1" : "=t"(r) : "0"(x), "u"(ln2) : "st(1)");
  return r;
}

// atan2(y, x).
inline long double atan2(long double y, long double x) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// e^x as 2^(x log2 e): the whole part by fscale, the fraction by f2xm1.
inline long double exp(long double x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return x > 0 ? x : 0.0L;
  long double log2e;
  asm("fldl2e" : "=t"(log2e));
  long double t = x * log2e;
  if (std::isinf(t)) return t > 0 ? t : 0.0L;
  long double whole;
  asm("frndint" : "=t"(whole) : "0"(t));
  long double fraction = t - whole;
  long double p;
  asm("f2xm1" : "=t"(p) : "0"(fraction));
  p += 1.0L;
  long double r;
  asm("fscale" : "=t"(r) : "0"(p), "u"(whole));
  return r;
}

#else

inline long double sin(long double x) { return std::sin(x); }
inline long double cos(long double x) { return std::cos(x); }
inline long double sqrt(long double x) { return std::sqrt(x); }
inline long double ln(long double x) {
  return std::log2(x) * 0.693147180559945309417232121458176568L;
}
inline long double log10(long double x) {
  return std::log2(x) * 0.301029995663981195213738894724493027L;
}
inline long double ln1p(long double x) { return std::log1p(x); }
inline long double atan2(long double y, long double x) { return std::atan2(y, x); }
inline long double exp(long double x) { return std::exp(x); }

#endif

}  // namespace zr::x87
