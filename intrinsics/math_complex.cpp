// Complex division and exponentiation of the lower-case family. Operands
// come by value in their own precision, a complex operand as two values;
// COMPLEX(4) results are evaluated in double and COMPLEX(8) results in
// extended precision, each rounded once.
#include "intrinsics/math_kernels.h"

using namespace zr;
using namespace zr::math;

// ---- division -------------------------------------------------------------------

ZR_API zr_complex_value cdivc(float a_re, float a_im, float b_re, float b_im) {
  // The float parts widen to double without loss before the division, and complex_value then
  // narrows the quotient to the COMPLEX(4) return form, so single-precision rounding happens in
  // one place.
  return complex_value(smith_divide<double>(a_re, a_im, b_re, b_im));
}
// With mixed kinds the wider operand decides: the COMPLEX(4) dividend widens exactly, the quotient
// is formed in xreal, and rounding to double is left to store. Narrowing the divisor to float
// first would lose digits of b.
ZR_API zr_dcomplex* cdivdc(zr_dcomplex* result, float a_re, float a_im, double b_re, double b_im) {
  return store(result, smith_divide<xreal>(a_re, a_im, b_re, b_im));
}
ZR_API zr_dcomplex* dcdivc(zr_dcomplex* result, double a_re, double a_im, float b_re, float b_im) {
  return store(result, smith_divide<xreal>(a_re, a_im, b_re, b_im));
}
ZR_API zr_dcomplex* dcdivdc(zr_dcomplex* result, double a_re, double a_im, double b_re,
                            double b_im) {
  return store(result, smith_divide<xreal>(a_re, a_im, b_re, b_im));
}
// A real dividend is treated as a complex one with a zero imaginary part. For example, 1 divided
// by (0, 2) is (0, -0.5).
ZR_API zr_complex_value rdivc(float a, float b_re, float b_im) {
  return complex_value(smith_divide<double>(a, 0.0, b_re, b_im));
}
// The zero is the imaginary part of the real dividend a. Working in xreal leaves extra digits for
// the single rounding to COMPLEX(8), although b itself arrives in single precision.
ZR_API zr_dcomplex* dpdivc(zr_dcomplex* result, double a, float b_re, float b_im) {
  return store(result, smith_divide<xreal>(a, 0.0L, b_re, b_im));
}
ZR_API zr_dcomplex* dpdivdc(zr_dcomplex* result, double a, double b_re, double b_im) {
  return store(result, smith_divide<xreal>(a, 0.0L, b_re, b_im));
}

// This form repeats the division of cdivc instead of calling it, because cdivc hands back a
// zr_complex_value while this one must fill a zr_complex through the pointer. The COMPLEX(8) forms
// below already return through a pointer, so they can simply forward. Keep the two calls here and
// in cdivc alike.
ZR_API zr_complex* cdivc1(zr_complex* result, float a_re, float a_im, float b_re, float b_im) {
  return store(result, smith_divide<double>(a_re, a_im, b_re, b_im));
}
ZR_API zr_dcomplex* cdivdc1(zr_dcomplex* result, float a_re, float a_im, double b_re, double b_im) {
  return cdivdc(result, a_re, a_im, b_re, b_im);
}
ZR_API zr_dcomplex* dcdivc1(zr_dcomplex* result, double a_re, double a_im, float b_re, float b_im) {
  return dcdivc(result, a_re, a_im, b_re, b_im);
}
ZR_API zr_dcomplex* dcdivdc1(zr_dcomplex* result, double a_re, double a_im, double b_re,
                             double b_im) {
  return dcdivdc(result, a_re, a_im, b_re, b_im);
}
ZR_API zr_complex* rdivc1(zr_complex* result, float a, float b_re, float b_im) {
  return store(result, smith_divide<double>(a, 0.0, b_re, b_im));
}
ZR_API zr_dcomplex* dpdivc1(zr_dcomplex* result, double a, float b_re, float b_im) {
  return dpdivc(result, a, b_re, b_im);
}
ZR_API zr_dcomplex* dpdivdc1(zr_dcomplex* result, double a, double b_re, double b_im) {
  return dpdivdc(result, a, b_re, b_im);
}

// The reciprocal is the quotient of (1, 0) and z, so it shares the division kernel and its
// treatment of zero or extreme divisors. For z = (0, 2) the result is (0, -0.5).
ZR_API zr_complex_value creciprocal(float re, float im) {
  return complex_value(smith_divide<double>(1.0, 0.0, re, im));
}
ZR_API zr_dcomplex* dcreciprocal(zr_dcomplex* result, double re, double im) {
  return store(result, smith_divide<xreal>(1.0L, 0.0L, re, im));
}

// ---- integer and real powers ----------------------------------------------------

ZR_API int32_t ipowi(int32_t base, int32_t exponent) { return integer_power(base, exponent); }

// An int32_t fits a double exactly but not a float: 16777217 would become 16777216 in single
// precision before the power was even taken. Rounding to REAL(4) is applied to the value that
// with_code returns, outside the power call itself.
ZR_API float ipowr(int32_t base, float exponent) {
  return round_to<float>(with_code(kMathPow, [&] {
    return std::pow(static_cast<double>(base), static_cast<double>(exponent));
  }));
}
// The result is already REAL(8), so no round_to follows. The scope object must be a named local,
// because it has to live until the return expression has been evaluated.
ZR_API double ipowd(int32_t base, double exponent) {
  IntrinsicScope scope(kMathPow);
  return std::pow(static_cast<double>(base), exponent);
}
// Both casts are needed to select the double overload of std::pow; with two float operands the
// float overload would run and the result would be rounded to single precision inside it.
ZR_API float rpowr(float base, float exponent) {
  return round_to<float>(with_code(kMathPow, [&] {
    return std::pow(static_cast<double>(base), static_cast<double>(exponent));
  }));
}
ZR_API double dpowd(double base, double exponent) {
  IntrinsicScope scope(kMathPow);
  return std::pow(base, exponent);
}

// The exponent stays an integer, so this goes through real_integer_power and not std::pow. Unlike
// rpowr, no kMathPow code is set here. dpowi shares the kernel and differs in the operand kind and
// the final rounding.
ZR_API float fpowi(float base, int32_t exponent) {
  return round_to<float>(real_integer_power(base, exponent));
}
ZR_API double dpowi(double base, int32_t exponent) {
  return round_to<double>(real_integer_power(base, exponent));
}

// ---- complex powers ---------------------------------------------------------------

ZR_API zr_complex_value cpowi(float re, float im, int32_t exponent) {
  // Integer exponents have their own kernel, apart from complex_power. Rounding to COMPLEX(4)
  // takes place outside the lambda, on the value it returned.
  return complex_value(with_code(kMathCpow, [&] {
    return complex_integer_power({re, im}, exponent);
  }));
}
ZR_API zr_complex_value cpowc(float re, float im, float e_re, float e_im) {
  return complex_value(with_code(kMathCpow, [&] { return complex_power({re, im}, {e_re, e_im}); }));
}
ZR_API zr_dcomplex* dcpowi(zr_dcomplex* result, double re, double im, int32_t exponent) {
  return store(result, with_code(kMathCpow, [&] {
                 return complex_integer_power({re, im}, exponent);
               }));
}
// A real exponent becomes a complex one with a zero imaginary part, so it takes the general
// complex_power path even when its value is a whole number such as 2.0.
ZR_API zr_dcomplex* dcpowd(zr_dcomplex* result, double re, double im, double exponent) {
  return store(result, with_code(kMathCpow, [&] {
                 return complex_power({re, im}, {exponent, 0.0L});
               }));
}
ZR_API zr_dcomplex* dcpowdc(zr_dcomplex* result, double re, double im, double e_re, double e_im) {
  return store(result, with_code(kMathCpow, [&] { return complex_power({re, im}, {e_re, e_im}); }));
}
// Here the base is the real operand and gets the zero imaginary part. The result is complex even
// for a real base, since the exponent can turn it out of the real axis.
ZR_API zr_dcomplex* dpowdc(zr_dcomplex* result, double base, double e_re, double e_im) {
  return store(result, with_code(kMathCpow, [&] {
                 return complex_power({base, 0.0L}, {e_re, e_im});
               }));
}

// The "1" forms: result through the pointer, with the form words set.
#define ZR_CPOW1(name, Result, params, z, w)                                                  \
  ZR_API Result* name params {                                                                \
    return store(result, with_code_one_form(kMathCpow, [&] { return complex_power(z, w); })); \
  }
// The operands are written as XComplex({re, im}) because the preprocessor splits arguments at
// commas inside bare braces, while the parentheses protect them. The Result argument selects the
// store overload and with it the final precision: cpowd1 has a double exponent and yields
// COMPLEX(8), cpowf1 has a float exponent and yields COMPLEX(4).
ZR_CPOW1(cpowc1, zr_complex, (zr_complex * result, float re, float im, float e_re, float e_im),
         XComplex({re, im}), XComplex({e_re, e_im}))
ZR_CPOW1(cpowd1, zr_dcomplex, (zr_dcomplex * result, float re, float im, double exponent),
         XComplex({re, im}), XComplex({exponent, 0.0L}))
ZR_CPOW1(cpowf1, zr_complex, (zr_complex * result, float re, float im, float exponent),
         XComplex({re, im}), XComplex({exponent, 0.0L}))
ZR_CPOW1(cpowdc1, zr_dcomplex, (zr_dcomplex * result, float re, float im, double e_re, double e_im),
         XComplex({re, im}), XComplex({e_re, e_im}))
ZR_CPOW1(dcpowc1, zr_dcomplex, (zr_dcomplex * result, double re, double im, float e_re, float e_im),
         XComplex({re, im}), XComplex({e_re, e_im}))
ZR_CPOW1(dcpowdc1, zr_dcomplex,
         (zr_dcomplex * result, double re, double im, double e_re, double e_im), XComplex({re, im}),
         XComplex({e_re, e_im}))
ZR_CPOW1(dpowc1, zr_dcomplex, (zr_dcomplex * result, double base, float e_re, float e_im),
         XComplex({base, 0.0L}), XComplex({e_re, e_im}))
ZR_CPOW1(fpowc1, zr_complex, (zr_complex * result, float base, float e_re, float e_im),
         XComplex({base, 0.0L}), XComplex({e_re, e_im}))

ZR_API zr_complex* cpowi1(zr_complex* result, float re, float im, int32_t exponent) {
  // Integer powers cannot use ZR_CPOW1, whose body calls complex_power. The kernel matches cpowi,
  // but with_code_one_form replaces with_code, as in the other "1" forms.
  return store(result, with_code_one_form(kMathCpow, [&] {
                 return complex_integer_power({re, im}, exponent);
               }));
}
ZR_API zr_dcomplex* dcpowi1(zr_dcomplex* result, double re, double im, int32_t exponent) {
  return store(result, with_code_one_form(kMathCpow, [&] {
                 return complex_integer_power({re, im}, exponent);
               }));
}
