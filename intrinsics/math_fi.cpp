// The extended-precision members _FI<name> and _FII<name>: operands and
// results are x87 extended values, a complex operand two of them.
#include "intrinsics/math_kernels.h"

using namespace zr::math;

// ---- _FI ---------------------------------------------------------------------

#define ZR_FI1(name, kernel) \
  ZR_API long double _FI##name(long double x) { return kernel(x); }
// The operands reach the kernel in the order given, which matters for atan2, fexp, amod, sign and
// dim.
#define ZR_FI2(name, kernel) \
  ZR_API long double _FI##name(long double a, long double b) { return kernel(a, b); }
// The kernel's complex result is converted by xcomplex into the exported zr_xcomplex type.
#define ZR_FI_COMPLEX(name, kernel) \
  ZR_API zr_xcomplex _FI##name(long double re, long double im) { return xcomplex(kernel(re, im)); }

// Exported name and kernel name differ in places: alog10 uses fi_log10 and fexp uses fi_pow. CABS
// belongs to the two-operand group because it takes the two parts of one number and returns a
// real.
ZR_FI1(sin, fi_sin)
ZR_FI1(cos, fi_cos)
ZR_FI1(tan, fi_tan)
ZR_FI1(cotan, fi_cotan)
ZR_FI1(asin, fi_asin)
ZR_FI1(acos, fi_acos)
ZR_FI1(atan, fi_atan)
ZR_FI1(sinh, fi_sinh)
ZR_FI1(cosh, fi_cosh)
ZR_FI1(tanh, fi_tanh)
ZR_FI1(exp, fi_exp)
ZR_FI1(log, fi_log)
ZR_FI1(alog10, fi_log10)
ZR_FI1(sqrt, fi_sqrt)
ZR_FI1(aint, fi_aint)
ZR_FI1(anint, fi_anint)
ZR_FI2(atan2, fi_atan2)
ZR_FI2(fexp, fi_pow)
ZR_FI2(amod, fi_amod)
ZR_FI2(sign, fi_sign)
ZR_FI2(dim, fi_dim)
ZR_FI2(cabs, fi_cabs)
ZR_FI_COMPLEX(ccos, fi_ccos)
ZR_FI_COMPLEX(csin, fi_csin)
ZR_FI_COMPLEX(cexp, fi_cexp)
ZR_FI_COMPLEX(clog, fi_clog)
ZR_FI_COMPLEX(csqrt, fi_csqrt)

ZR_API long double _FIdprod(long double a, long double b) { return a * b; }

ZR_API zr_xcomplex _FIcpow(long double z_re, long double z_im, long double w_re, long double w_im) {
  // The first pair of values is the base, the second the exponent.
  return xcomplex(fi_cpow({z_re, z_im}, {w_re, w_im}));
}

ZR_API zr_xcomplex _FIcdiv(long double a_re, long double a_im, long double b_re, long double b_im) {
  // The working type is deduced from the operands here, so all four must stay long double.
  return xcomplex(smith_divide(a_re, a_im, b_re, b_im));
}

// Width 1 clears everything above the low byte, so -1 becomes 255, which an int16_t still holds as
// a positive value. Other widths keep the low 16 bits, so -1 stays -1.
ZR_API int16_t _FIizext(int32_t value, int32_t width) {
  if (width == 1) return static_cast<int16_t>(value & 0xFF);
  return static_cast<int16_t>(value);
}

ZR_API int32_t _FIjzext(int32_t value, int32_t width) {
  // For the value -1, width 1 gives 255, width 2 gives 65535, and other widths return it
  // unchanged.
  if (width == 1) return value & 0xFF;
  if (width == 2) return value & 0xFFFF;
  return value;
}

// The type of i selects the width in bit_field, hence one entry for each kind. As an INTEGER(4)
// example, 180 is binary 10110100, and three bits from position 2 are 101, or 5.
ZR_API int8_t _FIibits1(int8_t i, int32_t pos, int32_t len) { return bit_field(i, pos, len); }
ZR_API int16_t _FIibits2(int16_t i, int32_t pos, int32_t len) { return bit_field(i, pos, len); }
ZR_API int32_t _FIibits4(int32_t i, int32_t pos, int32_t len) { return bit_field(i, pos, len); }

// Degree functions: REAL(4) and REAL(8) arguments by value.
#define ZR_FI_DEGREES(name, kernel)                           \
  ZR_API long double _FI##name(float x) { return kernel(x); } \
  ZR_API long double _FId##name(double x) { return kernel(x); }
// Neither wrapper calls round_to, since the result is returned as an extended value whatever the
// argument kind.
ZR_FI_DEGREES(sind, fi_sind)
ZR_FI_DEGREES(cosd, fi_cosd)
ZR_FI_DEGREES(tand, fi_tand)
ZR_FI_DEGREES(asind, fi_asind)
ZR_FI_DEGREES(acosd, fi_acosd)
ZR_FI_DEGREES(atand, fi_atand)
ZR_API long double _FIatan2d(float y, float x) { return fi_atan2d(y, x); }
// The order is y, then x: (1, -1) gives 135 degrees.
ZR_API long double _FIdatan2d(double y, double x) { return fi_atan2d(y, x); }

// ---- _FII ----------------------------------------------------------------------

#define ZR_FII1(name, kernel) \
  ZR_API long double _FII##name(long double x) { return kernel(x); }
#define ZR_FII2(name, kernel) \
  ZR_API long double _FII##name(long double a, long double b) { return kernel(a, b); }
#define ZR_FII_COMPLEX(name, kernel) \
  ZR_API zr_xcomplex _FII##name(long double re, long double im) { return xcomplex(kernel(re, im)); }

// These share their kernels with the _FI members, so a kernel change reaches both families. The
// two logarithms are missing from the list because they are defined separately below.
ZR_FII1(tan, fi_tan)
ZR_FII1(acos, fi_acos)
ZR_FII1(cosh, fi_cosh)
ZR_FII1(asin, fi_asin)
ZR_FII1(sinh, fi_sinh)
ZR_FII1(atan, fi_atan)
ZR_FII1(tanh, fi_tanh)
ZR_FII1(cotan, fi_cotan)
ZR_FII1(exp, fi_exp)
ZR_FII2(fexp, fi_pow)
ZR_FII2(atan2, fi_atan2)
ZR_FII2(amod, fi_amod)
ZR_FII2(sign, fi_sign)
ZR_FII2(dim, fi_dim)
ZR_FII2(cabs, fi_cabs)
ZR_FII_COMPLEX(ccos, fi_ccos)
ZR_FII_COMPLEX(csin, fi_csin)
ZR_FII_COMPLEX(cexp, fi_cexp)
ZR_FII_COMPLEX(clog, fi_clog)
ZR_FII_COMPLEX(csqrt, fi_csqrt)

ZR_API zr_xcomplex _FIIcpow(long double z_re, long double z_im, long double w_re,
                            long double w_im) {
  // Same kernel and operand order as _FIcpow.
  return xcomplex(fi_cpow({z_re, z_im}, {w_re, w_im}));
}

// The logarithms straight from the processor's log2 instruction: no domain
// check, so a negative argument gives the instruction's NaN.
ZR_API long double _FIIlog(long double x) { return zr::x87::ln(x); }
ZR_API long double _FIIalog10(long double x) { return zr::x87::log10(x); }
