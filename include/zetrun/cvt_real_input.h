/* zetrun: reading real numbers from text fields. */
#ifndef ZETRUN_CVT_REAL_INPUT_H
#define ZETRUN_CVT_REAL_INPUT_H

#include "types.h"

/* Both routines read `length` bytes of `text` (no terminator needed) and store
 * an IEEE single (4 bytes) or double (8 bytes) at `result`.
 *   k        the scale factor (applies to a field without an exponent, or to
 *            every field under option 0x400)
 *   d        the implied number of digits after the point when the field has
 *            no decimal point
 *   options  the bit set of the conversion options; the routines always add
 *            0x400A0E0 (leading white space skipped, blank as zero, Infinity
 *            and NaN accepted, overflow reported, trailing characters an
 *            error); the value is rounded to nearest with ties to even, or
 *            0x400000 toward zero, 0x800000 to nearest with ties away from
 *            zero, 0x2000000 toward +infinity, 0x20000000 toward -infinity;
 *            0x8000000 makes the comma the decimal point (a period is then
 *            invalid)
 * They return 0 on success and 1 otherwise; a value is stored in every case:
 * the correctly rounded value, a signed infinity on overflow, a signed zero
 * on underflow, +0 for an invalid field. */
ZR_API int32_t cvt_text_to_ieee_s(const char* text, int32_t length, int32_t k, int32_t d,
                                  int32_t options, float* result);
ZR_API int32_t cvt_text_to_ieee_t(const char* text, int32_t length, int32_t k, int32_t d,
                                  int32_t options, double* result);

#endif
