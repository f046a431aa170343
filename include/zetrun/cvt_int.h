/* zetrun: integer, logical and raw-storage text conversion.
 *
 * Output routines fill a caller's field of `width` bytes completely, right-
 * justified, and never terminate it; on overflow the field is all asterisks
 * and the result is 2. Input routines read exactly `length` bytes, store
 * zero first and leave zero behind on every failure.
 *
 * Results: 0 success, 1 invalid logical text, 2 output overflow, 3 invalid
 * character, 4 invalid options, 5 invalid radix, 6 invalid width, length,
 * size or digit count, 8 value out of range for the target.
 *
 * Option bits: 1 skip tabs, 2 skip blanks, 16 plus sign (integer output) or
 * skip underscores (input), 64 blanks are zeros, 2048 any nonzero logical is
 * true (letter form), 8192 accepted by integer input, 0x2000000 logical word
 * form, 0x4000000 logical letter form. */
#ifndef ZETRUN_CVT_INT_H
#define ZETRUN_CVT_INT_H

#include "types.h"

ZR_API int32_t cvt_integer_to_text(int32_t value, int32_t width, int32_t min_digits,
                                   int32_t options, char* field);
ZR_API int32_t cvt_integer64_to_text(int64_t value, int32_t width, int32_t min_digits,
                                     int32_t options, char* field);
ZR_API int32_t cvt_unsigned_to_text(uint32_t value, int32_t width, int32_t radix,
                                    int32_t min_digits, char* field);
ZR_API int32_t cvt_unsigned64_to_text(uint64_t value, int32_t width, int32_t radix,
                                      int32_t min_digits, char* field);
ZR_API int32_t cvt_boolean_to_text(int32_t value, int32_t width, int32_t options, char* field);
ZR_API int32_t cvt_boolean64_to_text(int64_t value, int32_t width, int32_t options, char* field);
/* Storage is an unsigned little-endian number of `size` bytes; radix 2, 8 or 16. */
ZR_API int32_t cvt_data_to_text(const void* storage, int32_t width, int32_t size, int32_t radix,
                                int32_t min_digits, char* field);
ZR_API int32_t cvt_data64_to_text(const void* storage, int32_t width, int32_t size, int32_t radix,
                                  int32_t min_digits, char* field);

ZR_API int32_t cvt_text_to_integer(const char* text, int32_t length, int32_t options,
                                   int32_t* result);
ZR_API int32_t cvt_text_to_integer64(const char* text, int32_t length, int32_t options,
                                     int64_t* result);
ZR_API int32_t cvt_text_to_unsigned(const char* text, int32_t length, int32_t radix,
                                    int32_t options, uint32_t* result);
ZR_API int32_t cvt_text_to_unsigned64(const char* text, int32_t length, int32_t radix,
                                      int32_t options, uint64_t* result);
ZR_API int32_t cvt_text_to_boolean(const char* text, int32_t length, int32_t options,
                                   int32_t* result);
ZR_API int32_t cvt_text_to_boolean64(const char* text, int32_t length, int32_t options,
                                     int64_t* result);
ZR_API int32_t cvt_text_to_data(const char* text, int32_t length, int32_t size, int32_t radix,
                                int32_t options, void* storage);
ZR_API int32_t cvt_text_to_data64(const char* text, int32_t length, int32_t size, int32_t radix,
                                  int32_t options, void* storage);

#endif
