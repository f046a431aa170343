/* zetrun: conversions between IEEE single/double and foreign floating-point
 * formats (MOR F, D, G, H; IBM short and long; CRAY).
 *
 * Each conversion reads the value at `in` and writes the converted value at
 * `out`. The plain form takes the options by value; the form with a trailing
 * underscore reads them from an address, for callers that pass everything by
 * reference.
 *
 * Options: one rounding rule of 1 (nearest, ties to even), 2 (toward zero),
 * 4 (toward +infinity), 8 (toward -infinity), 16 (half away from zero; the
 * default into MOR formats, nearest being the default otherwise); 32 the IEEE
 * side is big-endian; 64 report a result flushed to zero as underflow.
 *
 * Results: 1 normal, 3 invalid options (nothing stored), 6 invalid input
 * (the target's invalid value stored), 7 -infinity and 10 +infinity into a
 * format without infinities, 9 overflow, 11 underflow (under option 64). */
#ifndef ZETRUN_CVT_NONNATIVE_H
#define ZETRUN_CVT_NONNATIVE_H

#include "types.h"

ZR_API int32_t cvt_ieee_single_to_mor_f(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_single_to_mor_f_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_double_to_mor_d(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_double_to_mor_d_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_double_to_mor_g(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_double_to_mor_g_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_double_to_mor_h(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_double_to_mor_h_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_mor_f_to_ieee_single(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_mor_f_to_ieee_single_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_mor_d_to_ieee_double(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_mor_d_to_ieee_double_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_mor_g_to_ieee_double(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_mor_g_to_ieee_double_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_mor_h_to_ieee_double(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_mor_h_to_ieee_double_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_single_to_ibm_short(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_single_to_ibm_short_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_double_to_ibm_long(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_double_to_ibm_long_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ibm_short_to_ieee_single(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ibm_short_to_ieee_single_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ibm_long_to_ieee_double(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ibm_long_to_ieee_double_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_single_to_cray(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_single_to_cray_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_ieee_double_to_cray(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_ieee_double_to_cray_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_cray_to_ieee_single(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_cray_to_ieee_single_(const void* in, const int32_t* options, void* out);
ZR_API int32_t cvt_cray_to_ieee_double(const void* in, int32_t options, void* out);
ZR_API int32_t cvt_cray_to_ieee_double_(const void* in, const int32_t* options, void* out);

#endif
