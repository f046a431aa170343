// Conversion results: the small integer every text conversion routine of
// cvt/ returns to its caller. Item editing maps them onto status codes; the
// routines themselves never report anything.
//
// The real-number text conversions use the same values and add codes of
// their own after these.
#ifndef ZR_CVT_CVT_RESULT_H
#define ZR_CVT_CVT_RESULT_H

#include <cstdint>

namespace zr {

enum CvtResult : int32_t {
  CVT_OK = 0,            // success
  CVT_BAD_LOGICAL = 1,   // the text is not a valid logical value
  CVT_OVERFLOW = 2,      // output field overflow: the field holds asterisks;
                         // also an unsupported radix for raw storage output
                         // (field untouched)
  CVT_BAD_CHAR = 3,      // invalid character in the input text, or a digit
                         // not valid in the radix
  CVT_BAD_OPTIONS = 4,   // invalid options argument
  CVT_BAD_RADIX = 5,     // invalid radix
  CVT_BAD_WIDTH = 6,     // invalid width, length, size or digit count
  CVT_OUT_OF_RANGE = 8,  // input value out of range for the target
};

}  // namespace zr

#endif
