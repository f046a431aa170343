// Real input conversion: the scanner that reads a real number's text under
// the conversion options, and the assembler that turns the scanned digits and
// decimal scale into the correctly rounded IEEE value.
#ifndef ZR_CVT_REAL_INPUT_H
#define ZR_CVT_REAL_INPUT_H

#include <cstdint>

namespace zr {

// Internal status of one conversion. The values 3 and 6 and 8 are those of
// the shared conversion results; the exported routines return 0 for
// kRealOk and 1 for anything else.
enum RealInputStatus : int32_t {
  kRealOk = 0,
  kRealTrailing = 3,   // characters remain after the number
  kRealBadLength = 6,  // negative length
  kRealOverflow = 8,   // the value is a signed infinity
  kRealUnderflow = 9,  // the value is a signed zero, or subnormal
  kRealNanRead = 10,   // "NaN" read (reported only on request)
  kRealInfRead = 12,   // "Infinity" read (reported only on request)
};

// Option bits of the real input routines.
constexpr int32_t kRealSkipTab = 0x1;
constexpr int32_t kRealSkipBlank = 0x2;
constexpr int32_t kRealSkipComma = 0x4;
constexpr int32_t kRealSkipPeriod = 0x8;
constexpr int32_t kRealSkipUnderscore = 0x10;
constexpr int32_t kRealSkipLeadingSpace = 0x20;
constexpr int32_t kRealBlankIsZero = 0x40;
constexpr int32_t kRealAcceptWords = 0x80;  // "Infinity" and "NaN"
constexpr int32_t kRealScaleWithExponent = 0x400;
constexpr int32_t kRealSignEndsNumber = 0x800;
constexpr int32_t kRealOnlyLetterE = 0x1000;  // D, d, Q, q are no exponent letters
constexpr int32_t kRealReportOverflow = 0x2000;
constexpr int32_t kRealReportUnderflow = 0x4000;
constexpr int32_t kRealTrailingIsError = 0x8000;
constexpr int32_t kRealTruncate = 0x400000;     // toward zero
constexpr int32_t kRealRoundAway = 0x800000;    // to nearest, ties away from zero
constexpr int32_t kRealRoundUp = 0x2000000;     // toward +infinity
constexpr int32_t kRealRoundDown = 0x20000000;  // toward -infinity
constexpr int32_t kRealCommaIsPoint = 0x8000000;
constexpr int32_t kRealFlushSubnormal = 0x10000000;
constexpr int32_t kRealReportWords = 0x40000000;  // status 12 and 10 for Infinity, NaN

// The bits every exported routine adds to the caller's options.
constexpr int32_t kRealAlwaysOptions = 0x400A0E0;

// What the scanner found.
struct RealScan {
  enum Kind : uint8_t { kZero, kNumber, kInfinity, kNaN };
  Kind kind = kZero;
  bool negative = false;
  bool tail_nonzero = false;  // a nonzero digit follows the first 19
  uint64_t lead = 0;          // the first min(digits, 19) significant digits
  int64_t digits = 0;         // count of significant digits
  int64_t scale = 0;          // value = (all significant digits) x 10^scale
  // The text from the first significant digit to the end of the mantissa,
  // which the exact path reads again. Besides digits it may hold skipped
  // characters and the decimal point; a blank in it is the digit 0 when
  // blank_is_zero is set and skipped otherwise.
  const char* first = nullptr;
  const char* last = nullptr;
  bool blank_is_zero = false;
};

// Parameters of a binary target format.
struct RealFormat {
  int mant_bits;        // stored fraction bits: 52 or 23
  int emin;             // exponent of the smallest normal number
  int emax;             // exponent of the largest finite number (= bias)
  int64_t q_overflow;   // decimal magnitudes at or above this overflow
  int64_t q_underflow;  // decimal magnitudes at or below this underflow
  uint64_t sign_bit;
  uint64_t nan_bits;  // the pattern stored for "NaN"
};

constexpr RealFormat kRealDouble = {
    52, -1022, 1023, 310, -324, 0x8000000000000000ull, 0x7FF7FFFFFFFFFFFFull};
constexpr RealFormat kRealSingle = {23, -126, 127, 40, -46, 0x80000000ull, 0x7FBFFFFFull};

constexpr uint64_t real_inf_bits(const RealFormat& f) {
  return uint64_t(2 * f.emax + 1) << f.mant_bits;
}

// Reads the number; returns kRealOk or kRealTrailing.
int32_t real_input_scan(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                        RealScan& out);

// How the magnitude is rounded to the format (the sign-dependent modes are
// turned into these by the caller).
enum RealRounding : int {
  kRoundHalfEven = 0,  // to nearest, ties to even
  kRoundHalfAway = 1,  // to nearest, ties away from zero
  kRoundCut = 2,       // toward zero
  kRoundOut = 3,       // away from zero whenever inexact
};

// The magnitude of a scanned kNumber as a bit pattern of the format, rounded
// by `rounding`: 0 when it underflows to zero, the infinity pattern when it
// overflows.
uint64_t real_input_assemble(const RealScan& scan, const RealFormat& fmt, RealRounding rounding);

// The whole conversion; stores the bit pattern and returns the status.
int32_t real_input_convert(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                           const RealFormat& fmt, uint64_t& bits);

}  // namespace zr

#endif
