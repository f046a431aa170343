// The elemental members of the lower-case family <generic>_<kind>:
// arguments by reference, REAL results as function results, COMPLEX(4)
// results as one 64-bit value, COMPLEX(8) and "1"-form results through a
// hidden result pointer.
#include <cstdarg>

#include "intrinsics/math_kernels.h"

using namespace zr;
using namespace zr::math;

// ---- ABS ----------------------------------------------------------------------

ZR_API float abs_r(const float* x) { return std::fabs(*x); }
// Taking the absolute value of a double is exact and cannot overflow, so neither a scope nor a
// rounding step is needed.
ZR_API double abs_d(const double* x) { return std::fabs(*x); }
// The integer forms share integer_abs. The most negative value of a kind has no positive
// counterpart in it (-128 in INTEGER(1), whose largest value is 127), so that case rests entirely
// with integer_abs.
ZR_API int32_t abs_i(const int32_t* x) { return integer_abs(*x); }
ZR_API int8_t abs_i1(const int8_t* x) { return integer_abs(*x); }
ZR_API int16_t abs_i2(const int16_t* x) { return integer_abs(*x); }

ZR_API float abs_c(const zr_complex* z) {
  // The modulus of two large REAL(4) parts can exceed the REAL(4) range: parts of 3e38 each give
  // about 4.2e38. That still fits a double, so the overflow first shows in round_to, after the
  // coded body is done.
  return round_to<float>(with_code(kMathCabs, [&] { return scaled_abs<double>(z->re, z->im); }));
}
ZR_API double abs_dc(const zr_dcomplex* z) {
  // The same holds one precision up: two parts of 1.5e308 give about 2.1e308, which fits extended
  // precision but not REAL(8).
  return round_to<double>(with_code(kMathCabs, [&] { return scaled_abs<xreal>(z->re, z->im); }));
}

// ---- real functions -------------------------------------------------------------

// REAL(4) forms evaluate in double and round once, after the library
// routine.
#define ZR_REAL_FORMS(f, code, fn)                                                        \
  ZR_API float f##_r(const float* x) {                                                    \
    return round_to<float>(with_code(code, [&] { return fn(static_cast<double>(*x)); })); \
  }                                                                                       \
  ZR_API double f##_d(const double* x) {                                                  \
    IntrinsicScope scope(code);                                                           \
    return fn(*x);                                                                        \
  }

// Each line yields an _r and a _d function. The overloaded std name works as a macro argument
// because it is pasted in as text and resolved at the call. COS, SIN, EXP, LOG and SQRT must stay
// out of this list, since ZR_COMPLEX_FORMS expands this macro for them itself.
ZR_REAL_FORMS(acos, kMathAcos, std::acos)
ZR_REAL_FORMS(asin, kMathAsin, std::asin)
ZR_REAL_FORMS(atan, kMathAtan, std::atan)
ZR_REAL_FORMS(tan, kMathTan, std::tan)
ZR_REAL_FORMS(log10, kMathLog10, std::log10)
ZR_REAL_FORMS(sinh, kMathSinh, std::sinh)
ZR_REAL_FORMS(cosh, kMathCosh, std::cosh)
ZR_REAL_FORMS(tanh, kMathTanh, std::tanh)

ZR_API float atan2_r(const float* y, const float* x) {
  // The order is y, then x, so that the quadrant is kept: (1, -1) gives about 2.356, whereas the
  // arctangent of the quotient -1 would give about -0.785.
  return round_to<float>(with_code(
      kMathAtan2, [&] { return std::atan2(static_cast<double>(*y), static_cast<double>(*x)); }));
}
ZR_API double atan2_d(const double* y, const double* x) {
  // The scope has to be opened before the library call and stays open until the result has been
  // computed.
  IntrinsicScope scope(kMathAtan2);
  return std::atan2(*y, *x);
}

// COS, SIN, EXP, LOG and SQRT in all seven forms. The COMPLEX(4) forms
// evaluate in double, the COMPLEX(8) forms in extended precision, the _c77
// forms with the processor's instructions.
#define ZR_COMPLEX_FORMS(f, real_code, complex_code, kernel)                              \
  ZR_REAL_FORMS(f, real_code, std::f)                                                     \
  ZR_API zr_complex_value f##_c(const zr_complex* z) {                                    \
    return complex_value(with_code(                                                       \
        complex_code, [&] { return kernel<LibraryOps<double>, double>(z->re, z->im); })); \
  }                                                                                       \
  ZR_API zr_dcomplex* f##_dc(zr_dcomplex* result, const zr_dcomplex* z) {                 \
    return store(result, with_code(complex_code, [&] {                                    \
                   return kernel<LibraryOps<xreal>, xreal>(z->re, z->im);                 \
                 }));                                                                     \
  }                                                                                       \
  ZR_API zr_complex* f##_c1(zr_complex* result, const zr_complex* z) {                    \
    return store(result, with_code_one_form(complex_code, [&] {                           \
                   return kernel<LibraryOps<double>, double>(z->re, z->im);               \
                 }));                                                                     \
  }                                                                                       \
  ZR_API zr_dcomplex* f##_dc1(zr_dcomplex* result, const zr_dcomplex* z) {                \
    return store(result, with_code_one_form(complex_code, [&] {                           \
                   return kernel<LibraryOps<xreal>, xreal>(z->re, z->im);                 \
                 }));                                                                     \
  }                                                                                       \
  ZR_API zr_complex* f##_c77(zr_complex* result, const zr_complex* z) {                   \
    return store(result, kernel<ProcessorOps, xreal>(z->re, z->im));                      \
  }

// The second argument is the code for the _r and _d forms, the third for the _c, _dc, _c1 and _dc1
// forms. The _c77 form sets neither: it runs the kernel in xreal with ProcessorOps and leaves
// rounding to store. A new kernel must therefore accept both operation classes and both working
// types.
ZR_COMPLEX_FORMS(cos, kMathCos, kMathCcos, complex_cos)
ZR_COMPLEX_FORMS(sin, kMathSin, kMathCsin, complex_sin)
ZR_COMPLEX_FORMS(exp, kMathExp, kMathCexp, complex_exp)
ZR_COMPLEX_FORMS(log, kMathLog, kMathClog, complex_log)
ZR_COMPLEX_FORMS(sqrt, kMathSqrt, kMathCsqrt, complex_sqrt)

// ---- parts of complex values --------------------------------------------------

ZR_API float aimag_r(const zr_complex* z) { return z->im; }
ZR_API zr_complex_value conjg_r(const zr_complex* z) { return complex_value(z->re, -z->im); }
// Both parts of z are read into a temporary before the assignment, so result may point to the same
// object as z.
ZR_API zr_complex* conjg_r1(zr_complex* result, const zr_complex* z) {
  *result = {z->re, -z->im};
  return result;
}

// ---- rounding ---------------------------------------------------------------------

ZR_API float aint_r(const float* x) { return std::trunc(*x); }
ZR_API double aint_d(const double* x) { return std::trunc(*x); }
// FLOOR goes towards minus infinity while AINT goes towards zero, so they differ for negative
// fractions: -2.5 gives -3 here and -2 in aint_r.
ZR_API float floor_r(const float* x) { return std::floor(*x); }
ZR_API double floor_d(const double* x) { return std::floor(*x); }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. The processor's default rounding to
// even would give 2 and -2 instead.
ZR_API float anint_r(const float* x) {
  IntrinsicScope scope(kMathNint);
  return static_cast<float>(round_half_away(*x, nonnegative_pattern(*x)));
}
ZR_API double anint_d(const double* x) {
  IntrinsicScope scope(kMathNint);
  return static_cast<double>(round_half_away(*x, nonnegative_pattern(*x)));
}
ZR_API int32_t nint_r_i(const float* x) {
  IntrinsicScope scope(kMathNint);
  // Rounding must come before the conversion, as a conversion alone would cut 2.5 down to 2. A
  // value outside the INTEGER(4) range is left to to_integer; a plain cast of it would be
  // undefined in C++.
  return to_integer<int32_t>(round_half_away(*x, nonnegative_pattern(*x)));
}
ZR_API int32_t nint_d_i(const double* x) {
  IntrinsicScope scope(kMathNint);
  return to_integer<int32_t>(round_half_away(*x, nonnegative_pattern(*x)));
}

// ---- DIM, SIGN, MOD, MODULO ---------------------------------------------------

ZR_API float dim_r(const float* a, const float* b) {
  IntrinsicScope scope(kMathDim);
  // The difference is formed after the comparison has succeeded, so two equal infinities give 0
  // and not a NaN. 5 and 3 give 2, 3 and 5 give 0, and a NaN operand also gives 0 because the
  // comparison is false.
  return *a > *b ? *a - *b : 0.0f;
}
ZR_API double dim_d(const double* a, const double* b) {
  IntrinsicScope scope(kMathDim);
  return *a > *b ? *a - *b : 0.0;
}
ZR_API int32_t dim_i(const int32_t* a, const int32_t* b) { return integer_dim(*a, *b); }

ZR_API float sign_r(const float* a, const float* b) {
  IntrinsicScope scope(kMathSign);
  // Just the sign information of b is passed on, not its magnitude: a = 3 and b = -2 give -3.
  return sign_transfer(*a, nonnegative_pattern(*b));
}
ZR_API double sign_d(const double* a, const double* b) {
  IntrinsicScope scope(kMathSign);
  return sign_transfer(*a, nonnegative_pattern(*b));
}
ZR_API int32_t sign_i(const int32_t* a, const int32_t* b) { return integer_sign(*a, *b); }
ZR_API int8_t sign_i1(const int8_t* a, const int8_t* b) { return integer_sign(*a, *b); }
ZR_API int16_t sign_i2(const int16_t* a, const int16_t* b) { return integer_sign(*a, *b); }

namespace {

// The error code is a parameter because MOD reports a zero divisor differently for REAL(4) and
// REAL(8), while the two MODULO kinds share one code.
template <class T>
T checked_real_mod(T a, T p, int32_t zero_error) {
  // The test also catches a negative zero, which compares equal to 0. It runs before the scope
  // opens, so the argument error is raised outside the kMathFmod scope.
  if (p == 0) argument_error(zero_error);
  IntrinsicScope scope(kMathFmod);
  return real_mod(a, p);
}
// MODULO takes the sign of p where MOD takes the sign of a: for a = -8 and p = 5, MODULO gives 2
// and MOD gives -3.
template <class T>
T checked_real_modulo(T a, T p) {
  if (p == 0) argument_error(kErrModuloRealZero);
  IntrinsicScope scope(kMathFmod);
  return real_modulo(a, p);
}
template <class I>
I checked_integer_modulo(I a, I p) {
  // Integer division by zero is undefined in C++, so the test has to stand ahead of
  // integer_modulo.
  if (p == 0) argument_error(kErrModuloIntegerZero);
  return integer_modulo(a, p);
}

}  // namespace

ZR_API float mod_r(const float* a, const float* p) {
  return checked_real_mod(*a, *p, kErrModRealZero);
}
ZR_API double mod_d(const double* a, const double* p) {
  return checked_real_mod(*a, *p, kErrModDoubleZero);
}
// The zero test is written out here because it reports the code of MOD, not the MODULO code used
// by checked_integer_modulo.
ZR_API int32_t mod_i(const int32_t* a, const int32_t* p) {
  if (*p == 0) argument_error(kErrModIntegerZero);
  return integer_mod(*a, *p);
}
ZR_API float modulo_r(const float* a, const float* p) { return checked_real_modulo(*a, *p); }
ZR_API double modulo_d(const double* a, const double* p) { return checked_real_modulo(*a, *p); }
ZR_API int32_t modulo_i(const int32_t* a, const int32_t* p) {
  return checked_integer_modulo(*a, *p);
}
ZR_API int8_t modulo_i1(const int8_t* a, const int8_t* p) { return checked_integer_modulo(*a, *p); }
ZR_API int16_t modulo_i2(const int16_t* a, const int16_t* p) {
  return checked_integer_modulo(*a, *p);
}

// ---- MAX and MIN with a count ----------------------------------------------

namespace {

// The extreme of n values of type V from the argument list: a later value
// replaces the current one only when strictly beyond it, so the first of
// equal extremes wins and a NaN never replaces.
template <class V, bool kMax>
V extreme(int32_t n, va_list ap) {
  // With no values there is nothing to fetch, and va_arg on an empty list would be undefined.
  if (n < 1) return V(0);
  // V must be a type that survives default argument promotion: a float arrives as double, an
  // int8_t or int16_t as int. That is why the REAL(4) and short integer forms below also use
  // double and int.
  V best = va_arg(ap, V);
  for (int32_t k = 1; k < n; ++k) {
    V v = va_arg(ap, V);
    // A NaN in first place stays, because comparisons against it are false: (NaN, 1) gives NaN but
    // (1, NaN) gives 1.
    if (kMax ? v > best : v < best) best = v;
  }
  return best;
}

}  // namespace

// The convert argument is an expression in v, the local declared here, so that name is part of the
// macro's contract. The list is started and ended in the same function, as C++ requires, and is
// not used again after extreme has read it.
#define ZR_EXTREME(name, ret, V, kMax, convert) \
  ZR_API ret name(int32_t n, ...) {             \
    va_list ap;                                 \
    va_start(ap, n);                            \
    V v = extreme<V, kMax>(n, ap);              \
    va_end(ap);                                 \
    return convert;                             \
  }

// Comparison happens in V and conversion once at the end. MAX1 of 1.5 and 2.75 picks 2.75 and
// truncates it to 2. AMAX0 compares exact integers, so rounding to float, as with 16777217, cannot
// affect which one wins.
ZR_EXTREME(max_r, float, double, true, static_cast<float>(v))
ZR_EXTREME(max_d, double, double, true, v)
ZR_EXTREME(max_i, int32_t, int, true, static_cast<int32_t>(v))
ZR_EXTREME(max_i1, int8_t, int, true, static_cast<int8_t>(v))
ZR_EXTREME(max_i2, int16_t, int, true, static_cast<int16_t>(v))
ZR_EXTREME(max1, int32_t, double, true, to_integer<int32_t>(std::trunc(v)))
ZR_EXTREME(amax0, float, int, true, static_cast<float>(v))
ZR_EXTREME(min_r, float, double, false, static_cast<float>(v))
ZR_EXTREME(min_d, double, double, false, v)
ZR_EXTREME(min_i, int32_t, int, false, static_cast<int32_t>(v))
ZR_EXTREME(min_i1, int8_t, int, false, static_cast<int8_t>(v))
ZR_EXTREME(min_i2, int16_t, int, false, static_cast<int16_t>(v))
ZR_EXTREME(min1, int32_t, double, false, to_integer<int32_t>(std::trunc(v)))
ZR_EXTREME(amin0, float, int, false, static_cast<float>(v))

// ---- DPROD --------------------------------------------------------------------

ZR_API double dprod(const float* a, const float* b) {
  // The product is exact: two 24-bit significands need at most 48 bits, and a double holds 53.
  // Multiplying as floats first would lose the lower half.
  return static_cast<double>(*a) * static_cast<double>(*b);
}
