// Real output conversion: option bits and results of cvt_ieee_s_to_text and
// cvt_ieee_t_to_text.
#pragma once
#include <cstdint>

namespace zr {

// Option bits.
constexpr int32_t RO_E_FORM = 0x1;                 // exponent form
constexpr int32_t RO_F_FORM = 0x2;                 // fixed-point form; neither bit: G rules
constexpr int32_t RO_D_LETTER = 0x4;               // exponent letter D instead of E
constexpr int32_t RO_PLUS = 0x10;                  // plus sign before non-negative values
constexpr int32_t RO_FIXED_EXP = 0x40;             // the exponent digit count is fixed
constexpr int32_t RO_MINIMAL = 0x100;              // the field shrinks to the text
constexpr int32_t RO_EN = 0x200;                   // engineering form
constexpr int32_t RO_ES = 0x400;                   // scientific form
constexpr int32_t RO_G_MAGNITUDE = 0x800;          // G: F for 1 <= |x| < 10^7, else E
constexpr int32_t RO_G_ZERO_F = 0x100000;          // G: zero takes the F form
constexpr int32_t RO_TRUNCATE = 0x400000;          // cut digits instead of rounding (toward zero)
constexpr int32_t RO_SUBNORMAL_ZERO = 0x10000000;  // subnormal values count as zero
constexpr int32_t RO_EXP_AS_NEEDED = 0x20000;      // the exponent takes the digits it needs
constexpr int32_t RO_ROUND_ZERO = 0x40000;         // toward zero (RZ; see layout_g)
constexpr int32_t RO_ROUND_EVEN = 0x1000000;       // ties to an even last digit
constexpr int32_t RO_ROUND_UP = 0x2000000;         // toward +infinity
constexpr int32_t RO_ROUND_DOWN = 0x20000000;      // toward -infinity
constexpr int32_t RO_DECIMAL_COMMA = 0x8000000;    // the decimal point is a comma

// Results. The values are the shared conversion results of the text
// conversions (0 success, 2 overflow, 4 invalid options, 6 invalid width),
// plus the two of real output.
enum RealOutputResult : int32_t {
  RO_OK = 0,
  RO_OVERFLOW = 2,     // the field holds asterisks
  RO_BAD_OPTIONS = 4,  // negative options
  RO_BAD_WIDTH = 6,    // negative width
  RO_NAN = 10,         // the field holds "NaN", or asterisks if it did not fit
  RO_INFINITY = 12,    // the field holds "Infinity", or asterisks
};

}  // namespace zr
