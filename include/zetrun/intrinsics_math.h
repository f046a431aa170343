/* zetrun: out-of-line mathematical intrinsics.
 *
 * Families:
 *  - _FX<NAME> and its twin _FXI<NAME> (the same routine under two names):
 *    every argument by reference; INTEGER, LOGICAL and REAL results are
 *    function results; a COMPLEX result is stored through the hidden first
 *    argument, whose address is returned. A final 2 or 4 names the INTEGER
 *    kind of the arguments; a leading D the REAL(8) form, CD the COMPLEX(8)
 *    form. LOGICAL results are -1 (true) and 0 (false).
 *  - _FI<name> and _FII<name>: extended-precision (x87 80-bit long double)
 *    operands by value and an extended result; a complex operand is two
 *    values (real part first), a complex result is an extended complex.
 *  - <generic>_<kind> (_r REAL(4), _d REAL(8), _c COMPLEX(4), _dc COMPLEX(8),
 *    _i INTEGER(4), _i1 INTEGER(1), _i2 INTEGER(2)): arguments by reference
 *    unless stated. A COMPLEX(4) result is one 64-bit value with the real
 *    part in its low half (zr_complex_value); a COMPLEX(8) result, and every
 *    result of the _c1, _dc1, _c77 and "1" forms, goes through a hidden
 *    result pointer that is returned.
 *
 * Argument errors (zero P of MOD, zero S of NEAREST, zero raised to a
 * negative power, DIM out of range, no memory for a reduction's result) are
 * severe: the line "forrtl: severe (n): ..." is written and the program ends. */
#ifndef ZETRUN_INTRINSICS_MATH_H
#define ZETRUN_INTRINSICS_MATH_H

#include "types.h"

typedef struct {
  float re, im;
} zr_complex; /* COMPLEX(4) */
typedef struct {
  double re, im;
} zr_dcomplex; /* COMPLEX(8) */
/* A COMPLEX(4) function result: real part in bits 0-31, imaginary part in
 * bits 32-63 (the bytes of a zr_complex). */
typedef uint64_t zr_complex_value;
/* An extended complex result of the _FI family. */
typedef __complex__ long double zr_xcomplex;

/* ---- _FX<NAME> and _FXI<NAME> ---------------------------------------- */

#define ZR_FX_PAIR(ret, name, params) \
  ZR_API ret _FX##name params;        \
  ZR_API ret _FXI##name params

/* ABS, type conversions and parts of complex values. CABS and CDABS are
 * sqrt(re*re + im*im), formed in extended precision. */
ZR_FX_PAIR(float, ABS, (const float* a));
ZR_FX_PAIR(int16_t, IABS2, (const int16_t* a));
ZR_FX_PAIR(int32_t, IABS4, (const int32_t* a));
ZR_FX_PAIR(double, DABS, (const double* a));
ZR_FX_PAIR(float, CABS, (const zr_complex* z));
ZR_FX_PAIR(double, CDABS, (const zr_dcomplex* z));
ZR_FX_PAIR(float, AINT, (const float* a));
ZR_FX_PAIR(double, DINT, (const double* a));
ZR_FX_PAIR(float, ANINT, (const float* a));
ZR_FX_PAIR(double, DNINT, (const double* a));
ZR_FX_PAIR(int16_t, NINT2, (const float* a));
ZR_FX_PAIR(int32_t, NINT4, (const float* a));
ZR_FX_PAIR(int16_t, IDNINT2, (const double* a));
ZR_FX_PAIR(int32_t, IDNINT4, (const double* a));
ZR_FX_PAIR(int16_t, IFIX2, (const float* a));
ZR_FX_PAIR(int32_t, IFIX4, (const float* a));
ZR_FX_PAIR(int16_t, IDFIX2, (const double* a));
ZR_FX_PAIR(int32_t, IDFIX4, (const double* a));
ZR_FX_PAIR(float, FLOATI, (const int16_t* a));
ZR_FX_PAIR(float, FLOATJ, (const int32_t* a));
ZR_FX_PAIR(double, DFLOATI, (const int16_t* a));
ZR_FX_PAIR(double, DFLOATJ, (const int32_t* a));
ZR_FX_PAIR(float, SNGL, (const double* a));
ZR_FX_PAIR(double, DBLE, (const float* a));
ZR_FX_PAIR(float, AREAL, (const zr_complex* z));
ZR_FX_PAIR(double, DREAL, (const zr_dcomplex* z));
ZR_FX_PAIR(float, AIMAG, (const zr_complex* z));
ZR_FX_PAIR(double, DIMAG, (const zr_dcomplex* z));
ZR_FX_PAIR(zr_complex*, CONJG, (zr_complex * result, const zr_complex* z));
ZR_FX_PAIR(zr_dcomplex*, DCONJG, (zr_dcomplex * result, const zr_dcomplex* z));

/* SIGN (B >= 0 gives |A|), DIM, DPROD, MOD. An integer P of 0 is error 733. */
ZR_FX_PAIR(float, SIGN, (const float* a, const float* b));
ZR_FX_PAIR(double, DSIGN, (const double* a, const double* b));
ZR_FX_PAIR(int16_t, ISIGN2, (const int16_t* a, const int16_t* b));
ZR_FX_PAIR(int32_t, ISIGN4, (const int32_t* a, const int32_t* b));
ZR_FX_PAIR(float, DIM, (const float* a, const float* b));
ZR_FX_PAIR(double, DDIM, (const double* a, const double* b));
ZR_FX_PAIR(int16_t, IDIM2, (const int16_t* a, const int16_t* b));
ZR_FX_PAIR(int32_t, IDIM4, (const int32_t* a, const int32_t* b));
ZR_FX_PAIR(double, DPROD, (const float* a, const float* b));
ZR_FX_PAIR(int16_t, MOD2, (const int16_t* a, const int16_t* p));
ZR_FX_PAIR(int32_t, MOD4, (const int32_t* a, const int32_t* p));
ZR_FX_PAIR(float, AMOD, (const float* a, const float* p));
ZR_FX_PAIR(double, DMOD, (const double* a, const double* p));

/* Elementary functions. */
ZR_FX_PAIR(float, SQRT, (const float* x));
ZR_FX_PAIR(double, DSQRT, (const double* x));
ZR_FX_PAIR(zr_complex*, CSQRT, (zr_complex * result, const zr_complex* z));
ZR_FX_PAIR(zr_dcomplex*, CDSQRT, (zr_dcomplex * result, const zr_dcomplex* z));
ZR_FX_PAIR(float, EXP, (const float* x));
ZR_FX_PAIR(double, DEXP, (const double* x));
ZR_FX_PAIR(zr_complex*, CEXP, (zr_complex * result, const zr_complex* z));
ZR_FX_PAIR(zr_dcomplex*, CDEXP, (zr_dcomplex * result, const zr_dcomplex* z));
ZR_FX_PAIR(float, ALOG, (const float* x));
ZR_FX_PAIR(double, DLOG, (const double* x));
ZR_FX_PAIR(zr_complex*, CLOG, (zr_complex * result, const zr_complex* z));
ZR_FX_PAIR(zr_dcomplex*, CDLOG, (zr_dcomplex * result, const zr_dcomplex* z));
ZR_FX_PAIR(float, ALOG10, (const float* x));
ZR_FX_PAIR(double, DLOG10, (const double* x));
ZR_FX_PAIR(float, SIN, (const float* x));
ZR_FX_PAIR(double, DSIN, (const double* x));
ZR_FX_PAIR(zr_complex*, CSIN, (zr_complex * result, const zr_complex* z));
ZR_FX_PAIR(zr_dcomplex*, CDSIN, (zr_dcomplex * result, const zr_dcomplex* z));
ZR_FX_PAIR(float, COS, (const float* x));
ZR_FX_PAIR(double, DCOS, (const double* x));
ZR_FX_PAIR(zr_complex*, CCOS, (zr_complex * result, const zr_complex* z));
ZR_FX_PAIR(zr_dcomplex*, CDCOS, (zr_dcomplex * result, const zr_dcomplex* z));
ZR_FX_PAIR(float, TAN, (const float* x));
ZR_FX_PAIR(double, DTAN, (const double* x));
ZR_FX_PAIR(float, COTAN, (const float* x));
ZR_FX_PAIR(double, DCOTAN, (const double* x));
ZR_FX_PAIR(float, ASIN, (const float* x));
ZR_FX_PAIR(double, DASIN, (const double* x));
ZR_FX_PAIR(float, ACOS, (const float* x));
ZR_FX_PAIR(double, DACOS, (const double* x));
ZR_FX_PAIR(float, ATAN, (const float* x));
ZR_FX_PAIR(double, DATAN, (const double* x));
ZR_FX_PAIR(float, ATAN2, (const float* y, const float* x));
ZR_FX_PAIR(double, DATAN2, (const double* y, const double* x));
ZR_FX_PAIR(float, SINH, (const float* x));
ZR_FX_PAIR(double, DSINH, (const double* x));
ZR_FX_PAIR(float, COSH, (const float* x));
ZR_FX_PAIR(double, DCOSH, (const double* x));
ZR_FX_PAIR(float, TANH, (const float* x));
ZR_FX_PAIR(double, DTANH, (const double* x));

/* Trigonometry in degrees. */
ZR_FX_PAIR(float, SIND4, (const float* x));
ZR_FX_PAIR(double, DSIND4, (const double* x));
ZR_FX_PAIR(float, COSD4, (const float* x));
ZR_FX_PAIR(double, DCOSD4, (const double* x));
ZR_FX_PAIR(float, TAND4, (const float* x));
ZR_FX_PAIR(double, DTAND4, (const double* x));
ZR_FX_PAIR(float, ASIND4, (const float* x));
ZR_FX_PAIR(double, DASIND4, (const double* x));
ZR_FX_PAIR(float, ACOSD4, (const float* x));
ZR_FX_PAIR(double, DACOSD4, (const double* x));
ZR_FX_PAIR(float, ATAND4, (const float* x));
ZR_FX_PAIR(double, DATAND4, (const double* x));
ZR_FX_PAIR(float, ATAN2D4, (const float* y, const float* x));
ZR_FX_PAIR(double, DATAN2D4, (const double* y, const double* x));

/* Bit operations. A bit position outside 0 .. bit size - 1 gives 0 (BTEST
 * false); IBITS with a field outside the word gives I unchanged; a shift of
 * the bit size or more gives 0 (ISHFT, ISHL) or the sign fill (ISHA right);
 * ISHC rotates the whole word. */
ZR_FX_PAIR(int16_t, IAND2, (const int16_t* i, const int16_t* j));
ZR_FX_PAIR(int32_t, IAND4, (const int32_t* i, const int32_t* j));
ZR_FX_PAIR(int16_t, IOR2, (const int16_t* i, const int16_t* j));
ZR_FX_PAIR(int32_t, IOR4, (const int32_t* i, const int32_t* j));
ZR_FX_PAIR(int16_t, IEOR2, (const int16_t* i, const int16_t* j));
ZR_FX_PAIR(int32_t, IEOR4, (const int32_t* i, const int32_t* j));
ZR_FX_PAIR(int16_t, NOT2, (const int16_t* i));
ZR_FX_PAIR(int32_t, NOT4, (const int32_t* i));
ZR_FX_PAIR(int32_t, BTEST2, (const int16_t* i, const int16_t* pos));
ZR_FX_PAIR(int32_t, BTEST4, (const int32_t* i, const int32_t* pos));
ZR_FX_PAIR(int16_t, IBSET2, (const int16_t* i, const int16_t* pos));
ZR_FX_PAIR(int32_t, IBSET4, (const int32_t* i, const int32_t* pos));
ZR_FX_PAIR(int16_t, IBCLR2, (const int16_t* i, const int16_t* pos));
ZR_FX_PAIR(int32_t, IBCLR4, (const int32_t* i, const int32_t* pos));
ZR_FX_PAIR(int16_t, IBCHNG2, (const int16_t* i, const int16_t* pos));
ZR_FX_PAIR(int32_t, IBCHNG4, (const int32_t* i, const int32_t* pos));
ZR_FX_PAIR(int16_t, IBITS2, (const int16_t* i, const int16_t* pos, const int16_t* len));
ZR_FX_PAIR(int32_t, IBITS4, (const int32_t* i, const int32_t* pos, const int32_t* len));
ZR_FX_PAIR(int16_t, ISHFT2, (const int16_t* i, const int16_t* shift));
ZR_FX_PAIR(int32_t, ISHFT4, (const int32_t* i, const int32_t* shift));
ZR_FX_PAIR(int16_t, ISHL2, (const int16_t* i, const int16_t* shift));
ZR_FX_PAIR(int32_t, ISHL4, (const int32_t* i, const int32_t* shift));
ZR_FX_PAIR(int16_t, ISHA2, (const int16_t* i, const int16_t* shift));
ZR_FX_PAIR(int32_t, ISHA4, (const int32_t* i, const int32_t* shift));
ZR_FX_PAIR(int16_t, ISHC2, (const int16_t* i, const int16_t* shift));
ZR_FX_PAIR(int32_t, ISHC4, (const int32_t* i, const int32_t* shift));

#undef ZR_FX_PAIR

/* ---- _FI<name> and _FII<name> ---------------------------------------- */

ZR_API long double _FIsin(long double x);
ZR_API long double _FIcos(long double x);
ZR_API long double _FItan(long double x);
ZR_API long double _FIcotan(long double x);
ZR_API long double _FIasin(long double x);
ZR_API long double _FIacos(long double x);
ZR_API long double _FIatan(long double x);
ZR_API long double _FIatan2(long double y, long double x);
ZR_API long double _FIsinh(long double x);
ZR_API long double _FIcosh(long double x);
ZR_API long double _FItanh(long double x);
ZR_API long double _FIexp(long double x);
ZR_API long double _FIlog(long double x);
ZR_API long double _FIalog10(long double x);
ZR_API long double _FIsqrt(long double x);
ZR_API long double _FIfexp(long double base, long double exponent); /* base ** exponent */
ZR_API long double _FIamod(long double a, long double p);
ZR_API long double _FIaint(long double x);
ZR_API long double _FIanint(long double x);
ZR_API long double _FIsign(long double a, long double b);
ZR_API long double _FIdim(long double a, long double b);
ZR_API long double _FIdprod(long double a, long double b);
ZR_API long double _FIcabs(long double re, long double im);
ZR_API zr_xcomplex _FIccos(long double re, long double im);
ZR_API zr_xcomplex _FIcsin(long double re, long double im);
ZR_API zr_xcomplex _FIcexp(long double re, long double im);
ZR_API zr_xcomplex _FIclog(long double re, long double im);
ZR_API zr_xcomplex _FIcsqrt(long double re, long double im);
/* (z_re, z_im) ** (w_re, w_im) and (a_re, a_im) / (b_re, b_im). */
ZR_API zr_xcomplex _FIcpow(long double z_re, long double z_im, long double w_re, long double w_im);
ZR_API zr_xcomplex _FIcdiv(long double a_re, long double a_im, long double b_re, long double b_im);
/* Zero-extension of a value of `width` bytes (1 or 2; otherwise unchanged). */
ZR_API int16_t _FIizext(int32_t value, int32_t width);
ZR_API int32_t _FIjzext(int32_t value, int32_t width);
/* IBITS on INTEGER(1), (2), (4): a field outside the word gives i. */
ZR_API int8_t _FIibits1(int8_t i, int32_t pos, int32_t len);
ZR_API int16_t _FIibits2(int16_t i, int32_t pos, int32_t len);
ZR_API int32_t _FIibits4(int32_t i, int32_t pos, int32_t len);
/* Trigonometry in degrees: REAL(4) or REAL(8) arguments by value. */
ZR_API long double _FIsind(float x);
ZR_API long double _FIcosd(float x);
ZR_API long double _FItand(float x);
ZR_API long double _FIasind(float x);
ZR_API long double _FIacosd(float x);
ZR_API long double _FIatand(float x);
ZR_API long double _FIatan2d(float y, float x);
ZR_API long double _FIdsind(double x);
ZR_API long double _FIdcosd(double x);
ZR_API long double _FIdtand(double x);
ZR_API long double _FIdasind(double x);
ZR_API long double _FIdacosd(double x);
ZR_API long double _FIdatand(double x);
ZR_API long double _FIdatan2d(double y, double x);

/* The _FII members compute as their _FI namesakes, except that _FIIlog and
 * _FIIalog10 form ln 2 * log2 x and log10 2 * log2 x with the processor's
 * instruction, without the mathematics library's domain checks. */
ZR_API long double _FIIfexp(long double base, long double exponent);
ZR_API long double _FIItan(long double x);
ZR_API long double _FIIlog(long double x);
ZR_API long double _FIIalog10(long double x);
ZR_API long double _FIIacos(long double x);
ZR_API long double _FIIcosh(long double x);
ZR_API long double _FIIasin(long double x);
ZR_API long double _FIIsinh(long double x);
ZR_API long double _FIIatan(long double x);
ZR_API long double _FIIatan2(long double y, long double x);
ZR_API long double _FIItanh(long double x);
ZR_API long double _FIIcotan(long double x);
ZR_API long double _FIIexp(long double x);
ZR_API long double _FIIamod(long double a, long double p);
ZR_API long double _FIIsign(long double a, long double b);
ZR_API long double _FIIdim(long double a, long double b);
ZR_API zr_xcomplex _FIIcpow(long double z_re, long double z_im, long double w_re, long double w_im);
ZR_API long double _FIIcabs(long double re, long double im);
ZR_API zr_xcomplex _FIIccos(long double re, long double im);
ZR_API zr_xcomplex _FIIcsin(long double re, long double im);
ZR_API zr_xcomplex _FIIcexp(long double re, long double im);
ZR_API zr_xcomplex _FIIclog(long double re, long double im);
ZR_API zr_xcomplex _FIIcsqrt(long double re, long double im);

/* ---- <generic>_<kind> ------------------------------------------------- */

/* ABS: abs_c and abs_dc scale by the larger part, so they do not overflow. */
ZR_API float abs_r(const float* x);
ZR_API double abs_d(const double* x);
ZR_API float abs_c(const zr_complex* z);
ZR_API double abs_dc(const zr_dcomplex* z);
ZR_API int32_t abs_i(const int32_t* x);
ZR_API int8_t abs_i1(const int8_t* x);
ZR_API int16_t abs_i2(const int16_t* x);

ZR_API float acos_r(const float* x);
ZR_API double acos_d(const double* x);
ZR_API float asin_r(const float* x);
ZR_API double asin_d(const double* x);
ZR_API float atan_r(const float* x);
ZR_API double atan_d(const double* x);
ZR_API float atan2_r(const float* y, const float* x);
ZR_API double atan2_d(const double* y, const double* x);

ZR_API float aimag_r(const zr_complex* z);
ZR_API zr_complex_value conjg_r(const zr_complex* z);
ZR_API zr_complex* conjg_r1(zr_complex* result, const zr_complex* z);

/* AINT truncates; ANINT and NINT round half away from zero; FLOOR gives the
 * largest whole number not above x, as a value of the argument's kind. */
ZR_API float aint_r(const float* x);
ZR_API double aint_d(const double* x);
ZR_API float anint_r(const float* x);
ZR_API double anint_d(const double* x);
ZR_API int32_t nint_r_i(const float* x);
ZR_API int32_t nint_d_i(const double* x);
ZR_API float floor_r(const float* x);
ZR_API double floor_d(const double* x);

/* COS, SIN, EXP, LOG, SQRT in every form; _c77 uses the processor's own
 * instructions. */
#define ZR_MATH_C_FORMS(f)                                                \
  ZR_API float f##_r(const float* x);                                     \
  ZR_API double f##_d(const double* x);                                   \
  ZR_API zr_complex_value f##_c(const zr_complex* z);                     \
  ZR_API zr_dcomplex* f##_dc(zr_dcomplex* result, const zr_dcomplex* z);  \
  ZR_API zr_complex* f##_c1(zr_complex* result, const zr_complex* z);     \
  ZR_API zr_dcomplex* f##_dc1(zr_dcomplex* result, const zr_dcomplex* z); \
  ZR_API zr_complex* f##_c77(zr_complex* result, const zr_complex* z)
ZR_MATH_C_FORMS(cos);
ZR_MATH_C_FORMS(sin);
ZR_MATH_C_FORMS(exp);
ZR_MATH_C_FORMS(log);
ZR_MATH_C_FORMS(sqrt);
#undef ZR_MATH_C_FORMS

ZR_API float tan_r(const float* x);
ZR_API double tan_d(const double* x);
ZR_API float log10_r(const float* x);
ZR_API double log10_d(const double* x);
ZR_API float sinh_r(const float* x);
ZR_API double sinh_d(const double* x);
ZR_API float cosh_r(const float* x);
ZR_API double cosh_d(const double* x);
ZR_API float tanh_r(const float* x);
ZR_API double tanh_d(const double* x);

/* DIM, SIGN (B counts as non-negative when its bit pattern is at most that
 * of -0.0), MOD and MODULO. A zero P is a severe error (732 to 736). */
ZR_API float dim_r(const float* a, const float* b);
ZR_API double dim_d(const double* a, const double* b);
ZR_API int32_t dim_i(const int32_t* a, const int32_t* b);
ZR_API float sign_r(const float* a, const float* b);
ZR_API double sign_d(const double* a, const double* b);
ZR_API int32_t sign_i(const int32_t* a, const int32_t* b);
ZR_API int8_t sign_i1(const int8_t* a, const int8_t* b);
ZR_API int16_t sign_i2(const int16_t* a, const int16_t* b);
ZR_API float mod_r(const float* a, const float* p);
ZR_API double mod_d(const double* a, const double* p);
ZR_API int32_t mod_i(const int32_t* a, const int32_t* p);
ZR_API float modulo_r(const float* a, const float* p);
ZR_API double modulo_d(const double* a, const double* p);
ZR_API int32_t modulo_i(const int32_t* a, const int32_t* p);
ZR_API int8_t modulo_i1(const int8_t* a, const int8_t* p);
ZR_API int16_t modulo_i2(const int16_t* a, const int16_t* p);

/* MAX and MIN: the count n, then n values by value (reals as double,
 * integers as int). The first of equal extremes wins; a NaN never replaces
 * the current value. max1/min1 return the extreme real converted to INTEGER,
 * amax0/amin0 the extreme integer as REAL(4). n < 1 gives 0. */
ZR_API float max_r(int32_t n, ...);
ZR_API double max_d(int32_t n, ...);
ZR_API int32_t max_i(int32_t n, ...);
ZR_API int8_t max_i1(int32_t n, ...);
ZR_API int16_t max_i2(int32_t n, ...);
ZR_API int32_t max1(int32_t n, ...);
ZR_API float amax0(int32_t n, ...);
ZR_API float min_r(int32_t n, ...);
ZR_API double min_d(int32_t n, ...);
ZR_API int32_t min_i(int32_t n, ...);
ZR_API int8_t min_i1(int32_t n, ...);
ZR_API int16_t min_i2(int32_t n, ...);
ZR_API int32_t min1(int32_t n, ...);
ZR_API float amin0(int32_t n, ...);

ZR_API double dprod(const float* a, const float* b);

/* Complex division (Smith's method), operands by value in their own
 * precision: numerator kind, "div", denominator kind (c COMPLEX(4),
 * dc COMPLEX(8), r REAL(4), dp REAL(8)). */
ZR_API zr_complex_value cdivc(float a_re, float a_im, float b_re, float b_im);
ZR_API zr_dcomplex* cdivdc(zr_dcomplex* result, float a_re, float a_im, double b_re, double b_im);
ZR_API zr_dcomplex* dcdivc(zr_dcomplex* result, double a_re, double a_im, float b_re, float b_im);
ZR_API zr_dcomplex* dcdivdc(zr_dcomplex* result, double a_re, double a_im, double b_re,
                            double b_im);
ZR_API zr_complex_value rdivc(float a, float b_re, float b_im);
ZR_API zr_dcomplex* dpdivc(zr_dcomplex* result, double a, float b_re, float b_im);
ZR_API zr_dcomplex* dpdivdc(zr_dcomplex* result, double a, double b_re, double b_im);
ZR_API zr_complex* cdivc1(zr_complex* result, float a_re, float a_im, float b_re, float b_im);
ZR_API zr_dcomplex* cdivdc1(zr_dcomplex* result, float a_re, float a_im, double b_re, double b_im);
ZR_API zr_dcomplex* dcdivc1(zr_dcomplex* result, double a_re, double a_im, float b_re, float b_im);
ZR_API zr_dcomplex* dcdivdc1(zr_dcomplex* result, double a_re, double a_im, double b_re,
                             double b_im);
ZR_API zr_complex* rdivc1(zr_complex* result, float a, float b_re, float b_im);
ZR_API zr_dcomplex* dpdivc1(zr_dcomplex* result, double a, float b_re, float b_im);
ZR_API zr_dcomplex* dpdivdc1(zr_dcomplex* result, double a, double b_re, double b_im);
ZR_API zr_complex_value creciprocal(float re, float im);
ZR_API zr_dcomplex* dcreciprocal(zr_dcomplex* result, double re, double im);

/* Exponentiation, operands by value: base kind, "pow", exponent kind
 * (i INTEGER(4), f or r REAL(4), d REAL(8), c COMPLEX(4), dc COMPLEX(8)).
 * Zero to a negative integer power is a severe error (710, 696, 679). */
ZR_API int32_t ipowi(int32_t base, int32_t exponent);
ZR_API float ipowr(int32_t base, float exponent);
ZR_API double ipowd(int32_t base, double exponent);
ZR_API float fpowi(float base, int32_t exponent);
ZR_API float rpowr(float base, float exponent);
ZR_API double dpowi(double base, int32_t exponent);
ZR_API double dpowd(double base, double exponent);
ZR_API zr_complex_value cpowi(float re, float im, int32_t exponent);
ZR_API zr_complex_value cpowc(float re, float im, float e_re, float e_im);
ZR_API zr_dcomplex* dcpowi(zr_dcomplex* result, double re, double im, int32_t exponent);
ZR_API zr_dcomplex* dcpowd(zr_dcomplex* result, double re, double im, double exponent);
ZR_API zr_dcomplex* dcpowdc(zr_dcomplex* result, double re, double im, double e_re, double e_im);
ZR_API zr_dcomplex* dpowdc(zr_dcomplex* result, double base, double e_re, double e_im);
ZR_API zr_complex* cpowi1(zr_complex* result, float re, float im, int32_t exponent);
ZR_API zr_complex* cpowc1(zr_complex* result, float re, float im, float e_re, float e_im);
ZR_API zr_dcomplex* cpowd1(zr_dcomplex* result, float re, float im, double exponent);
ZR_API zr_complex* cpowf1(zr_complex* result, float re, float im, float exponent);
ZR_API zr_dcomplex* cpowdc1(zr_dcomplex* result, float re, float im, double e_re, double e_im);
ZR_API zr_dcomplex* dcpowi1(zr_dcomplex* result, double re, double im, int32_t exponent);
ZR_API zr_dcomplex* dcpowc1(zr_dcomplex* result, double re, double im, float e_re, float e_im);
ZR_API zr_dcomplex* dcpowdc1(zr_dcomplex* result, double re, double im, double e_re, double e_im);
ZR_API zr_dcomplex* dpowc1(zr_dcomplex* result, double base, float e_re, float e_im);
ZR_API zr_complex* fpowc1(zr_complex* result, float base, float e_re, float e_im);

/* Real model. nearest, scale and setexp take their arguments by value (S of
 * NEAREST as a double in both forms); the others take x by reference.
 * NEAREST of a zero x is the smallest normal magnitude with the sign of S; a
 * zero S is error 737. */
ZR_API int32_t exponent_r(const float* x);
ZR_API int32_t exponent_d(const double* x);
ZR_API float fraction_r(const float* x);
ZR_API double fraction_d(const double* x);
ZR_API float nearest_r(float x, double s);
ZR_API double nearest_d(double x, double s);
ZR_API float rrspacing_r(const float* x);
ZR_API double rrspacing_d(const double* x);
ZR_API float scale_r(float x, int32_t i);
ZR_API double scale_d(double x, int32_t i);
ZR_API float setexp_r(float x, int32_t i);
ZR_API double setexp_d(double x, int32_t i);
ZR_API float spacing_r(const float* x);
ZR_API double spacing_d(const double* x);

/* SUM, PRODUCT, MAXVAL and MINVAL with DIM over array descriptors (base,
 * element length, offset, flags word, rank, then extent, byte stride and
 * lower bound per dimension). The result descriptor receives an array
 * temporary of rank - 1 dimensions with contiguous strides. The masked
 * forms skip the elements whose LOGICAL(4) (m_l_), LOGICAL(1) (m_l1_) or
 * LOGICAL(2) (m_l2_) mask element is zero. */
#define ZR_MATH_REDUCTION(name) \
  ZR_API void name(zr_word* result, const int32_t* rank, const zr_word* source, const int32_t* dim)
#define ZR_MATH_MASKED_REDUCTION(name)                                          \
  ZR_API void name(zr_word* result, const int32_t* rank, const zr_word* source, \
                   const int32_t* dim, const zr_word* mask)
ZR_MATH_REDUCTION(dimsum_r);
ZR_MATH_REDUCTION(dimsum_d);
ZR_MATH_REDUCTION(dimsum_c);
ZR_MATH_REDUCTION(dimsum_dc);
ZR_MATH_REDUCTION(dimprod_r);
ZR_MATH_REDUCTION(dimprod_d);
ZR_MATH_REDUCTION(dimprod_c);
ZR_MATH_REDUCTION(dimprod_dc);
ZR_MATH_REDUCTION(maxv_dim_r);
ZR_MATH_REDUCTION(maxv_dim_d);
ZR_MATH_REDUCTION(minv_dim_r);
ZR_MATH_REDUCTION(minv_dim_d);
ZR_MATH_MASKED_REDUCTION(m_l_maxvd_r);
ZR_MATH_MASKED_REDUCTION(m_l_maxvd_d);
ZR_MATH_MASKED_REDUCTION(m_l1_maxvd_r);
ZR_MATH_MASKED_REDUCTION(m_l1_maxvd_d);
ZR_MATH_MASKED_REDUCTION(m_l2_maxvd_r);
ZR_MATH_MASKED_REDUCTION(m_l2_maxvd_d);
ZR_MATH_MASKED_REDUCTION(m_l_minvd_r);
ZR_MATH_MASKED_REDUCTION(m_l_minvd_d);
ZR_MATH_MASKED_REDUCTION(m_l1_minvd_r);
ZR_MATH_MASKED_REDUCTION(m_l1_minvd_d);
ZR_MATH_MASKED_REDUCTION(m_l2_minvd_r);
ZR_MATH_MASKED_REDUCTION(m_l2_minvd_d);
#undef ZR_MATH_REDUCTION
#undef ZR_MATH_MASKED_REDUCTION

#endif
