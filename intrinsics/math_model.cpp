// The real-model inquiry functions: EXPONENT, FRACTION, NEAREST, RRSPACING,
// SCALE, SET_EXPONENT and SPACING. nearest, scale and setexp take their
// arguments by value, the others x by reference.
#include "intrinsics/math_kernels.h"

using namespace zr::math;

ZR_API int32_t exponent_r(const float* x) { return model_exponent(*x); }
ZR_API int32_t exponent_d(const double* x) { return model_exponent(*x); }
ZR_API float fraction_r(const float* x) { return model_fraction(*x); }
ZR_API double fraction_d(const double* x) { return model_fraction(*x); }
ZR_API float nearest_r(float x, double s) { return model_nearest(x, s); }
ZR_API double nearest_d(double x, double s) { return model_nearest(x, s); }
ZR_API float rrspacing_r(const float* x) { return model_rrspacing(*x); }
ZR_API double rrspacing_d(const double* x) { return model_rrspacing(*x); }
ZR_API float scale_r(float x, int32_t i) { return std::ldexp(x, i); }
ZR_API double scale_d(double x, int32_t i) { return std::ldexp(x, i); }
ZR_API float setexp_r(float x, int32_t i) { return model_set_exponent(x, i); }
ZR_API double setexp_d(double x, int32_t i) { return model_set_exponent(x, i); }
ZR_API float spacing_r(const float* x) { return model_spacing(*x); }
ZR_API double spacing_d(const double* x) { return model_spacing(*x); }
