// The editing modes a connection gives its formatted statements, which a
// statement may override for itself (BLANK=, PAD=, DELIM=, DECIMAL=, ROUND=,
// SIGN= and the edit descriptors): OPEN sets them, each statement starts
// from them.
#pragma once
#include <cstdint>

namespace zr {

// Mode flags (UnitModes::flags).
constexpr uint32_t MD_BLANK_NULL = 1u << 14;  // blanks in numeric input are ignored
constexpr uint32_t MD_PAD = 1u << 17;         // short input records are padded

struct UnitModes {
  uint32_t flags;     // MD_ bits
  uint8_t delimiter;  // 0 none, 39 apostrophe, 34 quotation mark
  // The codes OPEN gave (ZR_OPEN_ codes of zetrun/abi.h, 0 when absent:
  // decimal point, the conversions' own rounding, the processor's sign rule).
  uint8_t decimal_mode;
  uint8_t round_mode;
  uint8_t sign_mode;
  // The same decimal, rounding and sign modes as FS_EDIT_MODES flags of
  // core/format_state.h, which formatted and list-directed statements start
  // with; 0 is DECIMAL='POINT' with the processor's rounding and sign.
  uint32_t edit_modes;
};

}  // namespace zr
