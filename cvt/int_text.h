// The INTEGER(4) conversions of cvt/int_text.cpp for callers inside the
// library: the same routines as cvt_integer_to_text and cvt_text_to_integer,
// reached without going through the exported names.
#pragma once
#include <cstdint>

namespace zr {

// Option bits of the integer, logical and raw-storage conversions.
constexpr int32_t OPT_SKIP_TAB = 1;
constexpr int32_t OPT_SKIP_BLANK = 2;
constexpr int32_t OPT_PLUS = 16;             // integer output
constexpr int32_t OPT_SKIP_UNDERSCORE = 16;  // integer and radix input
constexpr int32_t OPT_BLANK_ZERO = 64;
constexpr int32_t OPT_NONZERO_TRUE = 2048;  // logical output: any nonzero value is true
constexpr int32_t OPT_INT_ACCEPTED = 8192;
constexpr int32_t OPT_WORD_FORM = 0x2000000;    // logicals as .TRUE. / .FALSE.
constexpr int32_t OPT_LETTER_FORM = 0x4000000;  // logicals as T / F

int32_t integer_to_text(int32_t value, int32_t width, int32_t min_digits, int32_t options,
                        char* field);
int32_t text_to_integer(const char* text, int32_t length, int32_t options, int32_t* result);

}  // namespace zr
