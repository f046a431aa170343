// Real input conversion, the common case: a plain decimal field of at most 19
// digits whose value is a normal number, read and rounded to nearest in one
// pass. Anything else is left to the general scanner and assembler.
#ifndef ZR_CVT_REAL_INPUT_FAST_H
#define ZR_CVT_REAL_INPUT_FAST_H

#include <cstdint>

#include "cvt/real_input.h"

namespace zr {

// Converts the field when it is the common case and the result is certain;
// stores the bit pattern and returns true (the status is then kRealOk).
// Returns false, storing nothing, for every other field: one with characters
// besides leading blanks, a sign, digits, one point and an E or D exponent;
// more than 19 digits, leading zeros included; a value outside the normal
// range; one that lies too near a rounding boundary to be decided from a
// 128-bit product; and every option set that changes rounding or what a point
// means.
bool real_input_fast(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                     const RealFormat& fmt, uint64_t& bits);

}  // namespace zr

#endif
