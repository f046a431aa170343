/* zetrun: writing real numbers into text fields.
 *
 * Both routines convert the IEEE single (4 bytes) or double (8 bytes) value
 * at `value` into the `width` bytes at `field`, filled completely from the
 * right and never terminated; a field too narrow for the text is filled with
 * asterisks. The digits shown are those of the value's exact decimal
 * expansion, rounded half away from zero at the last digit shown unless a
 * rounding option says otherwise.
 *   scale      the scale factor k
 *   digits     digits after the point (E, D, F), fraction digits (EN, ES),
 *              significant digits (G)
 *   int_limit  the most integer digits the F form may show (0: no limit)
 *   exp_digits the exponent digit count (0: not given)
 *   options    0x1 E form, 0x2 F form (neither: G rules), 0x4 letter D,
 *              0x10 plus sign, 0x40 exponent digit count fixed, 0x100 the
 *              field shrinks to the text, 0x200 EN, 0x400 ES, 0x800 G by
 *              magnitude, 0x20000 the exponent takes exactly the digits it
 *              needs (always with its letter), 0x100000 G of zero in F form,
 *              0x8000000 decimal comma, 0x10000000 subnormal values count as
 *              zero; rounding (at most one): 0x400000 truncate (digits
 *              cut, the G choice as when rounding), 0x40000 toward zero,
 *              0x1000000 to nearest with ties to even, 0x2000000 toward
 *              +infinity, 0x20000000 toward -infinity
 * Results: 0 success, 2 field overflow (asterisks), 4 negative options,
 * 6 negative width, 10 NaN, 12 Infinity (the field holds the text, or
 * asterisks when it did not fit). A width of 0 writes nothing and gives 0. */
#ifndef ZETRUN_CVT_REAL_OUTPUT_H
#define ZETRUN_CVT_REAL_OUTPUT_H

#include "types.h"

ZR_API int32_t cvt_ieee_s_to_text(const float* value, int32_t width, int32_t scale, int32_t digits,
                                  int32_t int_limit, int32_t exp_digits, int32_t options,
                                  char* field);
ZR_API int32_t cvt_ieee_t_to_text(const double* value, int32_t width, int32_t scale, int32_t digits,
                                  int32_t int_limit, int32_t exp_digits, int32_t options,
                                  char* field);

#endif
