// The _FX<NAME> members and their _FXI<NAME> twins: arguments by reference,
// the real members computed by the extended-precision members and rounded
// once to their kind, COMPLEX results stored through the hidden first
// argument.
#include "intrinsics/math_kernels.h"

using namespace zr;
using namespace zr::math;

// Defines _FX<name> and makes _FXI<name> a second name of the same code.
#define ZR_FX(ret, name, params, ...)                                   \
  ZR_API ret _FX##name params{__VA_ARGS__} ZR_API ret _FXI##name params \
      __attribute__((alias("_FX" #name)));

// A real function in its REAL(4) and REAL(8) forms.
#define ZR_FX_REAL(name, dname, kernel)                                     \
  ZR_FX(float, name, (const float* x), return round_to<float>(kernel(*x));) \
  ZR_FX(double, dname, (const double* x), return round_to<double>(kernel(*x));)
// The two-operand counterpart of ZR_FX_REAL. Each use defines four symbols: AMOD and DMOD, for
// instance, give _FXAMOD, _FXIAMOD, _FXDMOD and _FXIDMOD. The operands are passed to the kernel in
// argument order, which matters for SIGN, DIM, MOD and ATAN2. The kernel's result is rounded by
// round_to as the last step, so any overflow of the target kind arises there. Each body handed to
// ZR_FX brings its own semicolon, because ZR_FX places the text between braces without adding one.
#define ZR_FX_REAL2(name, dname, kernel)                                                        \
  ZR_FX(float, name, (const float* a, const float* b), return round_to<float>(kernel(*a, *b));) \
  ZR_FX(double, dname, (const double* a, const double* b), return round_to<double>(kernel(*a, *b));)
// A complex function in its COMPLEX(4) and COMPLEX(8) forms.
#define ZR_FX_COMPLEX(name, dname, kernel)                                 \
  ZR_FX(zr_complex*, name, (zr_complex * result, const zr_complex* z),     \
        return store(result, kernel(z->re, z->im));)                       \
  ZR_FX(zr_dcomplex*, dname, (zr_dcomplex * result, const zr_dcomplex* z), \
        return store(result, kernel(z->re, z->im));)
// An integer function of INTEGER(2) and INTEGER(4) arguments.
#define ZR_FX_INT1(name, expr)                                                    \
  ZR_FX(int16_t, name##2, (const int16_t* i), return static_cast<int16_t>(expr);) \
  ZR_FX(int32_t, name##4, (const int32_t* i), return static_cast<int32_t>(expr);)
// The p2 argument is the name given to the second parameter, so that expr can refer to it; the
// first is called i in both forms. The expression is expanded twice, once over int16_t and once
// over int32_t pointers, so its operand types select the width. That matters for a rotation, where
// 16 and 32 bits give different results. The cast is needed because int16_t operands of operators
// such as & are promoted to int. BTEST does not use this macro, as it returns int32_t for both
// kinds, nor does IBITS, which has three operands.
#define ZR_FX_INT2(name, p2, expr)                               \
  ZR_FX(int16_t, name##2, (const int16_t* i, const int16_t* p2), \
        return static_cast<int16_t>(expr);)                      \
  ZR_FX(int32_t, name##4, (const int32_t* i, const int32_t* p2), return static_cast<int32_t>(expr);)

namespace {

// CABS and CDABS take the root of the sum of squares directly; in extended
// precision the squares of REAL(4) and REAL(8) parts cannot overflow.
xreal direct_abs(xreal re, xreal im) {
  // The largest REAL(8) is about 1.8e308 and its square about 3.2e616, far below the extended
  // limit of about 1.2e4932. The smallest nonzero REAL(8), about 4.9e-324, squares to about
  // 2.4e-647, which does not vanish either. Hence no scaling is needed here, unlike in scaled_abs
  // as used by abs_c and abs_dc. Parts 3 and 4 give 9 + 16 = 25 and then 5. The callers round the
  // root to their own kind, so a modulus too large for REAL(4) or REAL(8) overflows in their
  // round_to and not in this sum.
  return with_code(kMathCabs, [&] { return std::sqrt(re * re + im * im); });
}

template <class I>
I checked_mod(I a, I p) {
  // The test must come first, since an integer remainder by zero is undefined in C++. The real
  // forms AMOD and DMOD have no such test in this layer and pass a zero divisor straight to
  // fi_amod.
  if (p == 0) argument_error(kErrModIntegerZero);
  return integer_mod(a, p);
}

}  // namespace

// ---- ABS, conversions, parts of complex values -------------------------------

ZR_FX(float, ABS, (const float* a), return std::fabs(*a);)
ZR_FX(double, DABS, (const double* a), return std::fabs(*a);)
ZR_FX_INT1(IABS, integer_abs(*i))
ZR_FX(float, CABS, (const zr_complex* z), return round_to<float>(direct_abs(z->re, z->im));)
ZR_FX(double, CDABS, (const zr_dcomplex* z), return round_to<double>(direct_abs(z->re, z->im));)

ZR_FX_REAL(AINT, DINT, fi_aint)
ZR_FX_REAL(ANINT, DNINT, fi_anint)
ZR_FX(int16_t, NINT2, (const float* a), return to_integer<int16_t>(fi_anint(*a));)
ZR_FX(int32_t, NINT4, (const float* a), return to_integer<int32_t>(fi_anint(*a));)
ZR_FX(int16_t, IDNINT2, (const double* a), return to_integer<int16_t>(fi_anint(*a));)
ZR_FX(int32_t, IDNINT4, (const double* a), return to_integer<int32_t>(fi_anint(*a));)
ZR_FX(int16_t, IFIX2, (const float* a), return to_integer<int16_t>(std::trunc(*a));)
ZR_FX(int32_t, IFIX4, (const float* a), return to_integer<int32_t>(std::trunc(*a));)
ZR_FX(int16_t, IDFIX2, (const double* a), return to_integer<int16_t>(std::trunc(*a));)
ZR_FX(int32_t, IDFIX4, (const double* a), return to_integer<int32_t>(std::trunc(*a));)

ZR_FX(float, FLOATI, (const int16_t* a), return static_cast<float>(*a);)
ZR_FX(float, FLOATJ, (const int32_t* a), return static_cast<float>(*a);)
ZR_FX(double, DFLOATI, (const int16_t* a), return static_cast<double>(*a);)
ZR_FX(double, DFLOATJ, (const int32_t* a), return static_cast<double>(*a);)
ZR_FX(float, SNGL, (const double* a), return round_to<float>(*a);)
ZR_FX(double, DBLE, (const float* a), return static_cast<double>(*a);)
ZR_FX(float, AREAL, (const zr_complex* z), return z->re;)
ZR_FX(double, DREAL, (const zr_dcomplex* z), return z->re;)
ZR_FX(float, AIMAG, (const zr_complex* z), return z->im;)
ZR_FX(double, DIMAG, (const zr_dcomplex* z), return z->im;)
ZR_FX(zr_complex*, CONJG, (zr_complex * result, const zr_complex* z), *result = {z->re, -z->im};
      return result;)
ZR_FX(zr_dcomplex*, DCONJG, (zr_dcomplex * result, const zr_dcomplex* z), *result = {z->re, -z->im};
      return result;)

// ---- SIGN, DIM, DPROD, MOD ----------------------------------------------------

ZR_FX_REAL2(SIGN, DSIGN, fi_sign)
ZR_FX_INT2(ISIGN, b, integer_sign(*i, *b))
ZR_FX_REAL2(DIM, DDIM, fi_dim)
ZR_FX_INT2(IDIM, b, integer_dim(*i, *b))
ZR_FX(double, DPROD, (const float* a, const float* b), return static_cast<double>(xreal(*a) * *b);)
ZR_FX_INT2(MOD, p, checked_mod(*i, *p))
ZR_FX_REAL2(AMOD, DMOD, fi_amod)

// ---- elementary functions -----------------------------------------------------

ZR_FX_REAL(SQRT, DSQRT, fi_sqrt)
ZR_FX_COMPLEX(CSQRT, CDSQRT, fi_csqrt)
ZR_FX_REAL(EXP, DEXP, fi_exp)
ZR_FX_COMPLEX(CEXP, CDEXP, fi_cexp)
ZR_FX_REAL(ALOG, DLOG, fi_log)
ZR_FX_COMPLEX(CLOG, CDLOG, fi_clog)
ZR_FX_REAL(ALOG10, DLOG10, fi_log10)
ZR_FX_REAL(SIN, DSIN, fi_sin)
ZR_FX_COMPLEX(CSIN, CDSIN, fi_csin)
ZR_FX_REAL(COS, DCOS, fi_cos)
ZR_FX_COMPLEX(CCOS, CDCOS, fi_ccos)
ZR_FX_REAL(TAN, DTAN, fi_tan)
ZR_FX_REAL(COTAN, DCOTAN, fi_cotan)
ZR_FX_REAL(ASIN, DASIN, fi_asin)
ZR_FX_REAL(ACOS, DACOS, fi_acos)
ZR_FX_REAL(ATAN, DATAN, fi_atan)
ZR_FX_REAL2(ATAN2, DATAN2, fi_atan2)
ZR_FX_REAL(SINH, DSINH, fi_sinh)
ZR_FX_REAL(COSH, DCOSH, fi_cosh)
ZR_FX_REAL(TANH, DTANH, fi_tanh)

ZR_FX_REAL(SIND4, DSIND4, fi_sind)
ZR_FX_REAL(COSD4, DCOSD4, fi_cosd)
ZR_FX_REAL(TAND4, DTAND4, fi_tand)
ZR_FX_REAL(ASIND4, DASIND4, fi_asind)
ZR_FX_REAL(ACOSD4, DACOSD4, fi_acosd)
ZR_FX_REAL(ATAND4, DATAND4, fi_atand)
ZR_FX_REAL2(ATAN2D4, DATAN2D4, fi_atan2d)

// ---- bit operations -------------------------------------------------------------

ZR_FX_INT2(IAND, j, *i&* j)
ZR_FX_INT2(IOR, j, *i | *j)
ZR_FX_INT2(IEOR, j, *i ^ *j)
ZR_FX_INT1(NOT, ~*i)
ZR_FX(int32_t, BTEST2, (const int16_t* i, const int16_t* pos), return bit_test(*i, *pos);)
ZR_FX(int32_t, BTEST4, (const int32_t* i, const int32_t* pos), return bit_test(*i, *pos);)
ZR_FX_INT2(IBSET, pos, bit_set(*i, *pos))
ZR_FX_INT2(IBCLR, pos, bit_clear(*i, *pos))
ZR_FX_INT2(IBCHNG, pos, bit_change(*i, *pos))
ZR_FX(int16_t, IBITS2, (const int16_t* i, const int16_t* pos, const int16_t* len),
      return bit_field(*i, *pos, *len);)
ZR_FX(int32_t, IBITS4, (const int32_t* i, const int32_t* pos, const int32_t* len),
      return bit_field(*i, *pos, *len);)
ZR_FX_INT2(ISHFT, shift, bit_shift(*i, *shift))
ZR_FX_INT2(ISHL, shift, bit_shift(*i, *shift))
ZR_FX_INT2(ISHA, shift, bit_shift_arithmetic(*i, *shift))
ZR_FX_INT2(ISHC, shift, bit_rotate(*i, *shift))
