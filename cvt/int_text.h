// The INTEGER(4) conversions of cvt/int_text.cpp for callers inside the
// library: the same routines as cvt_integer_to_text and cvt_text_to_integer,
// reached without going through the exported names.
#pragma once
#include <cstdint>

namespace zr {

int32_t integer_to_text(int32_t value, int32_t width, int32_t min_digits, int32_t options,
                        char* field);
int32_t text_to_integer(const char* text, int32_t length, int32_t options, int32_t* result);

}  // namespace zr
