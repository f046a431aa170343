// The compiled format: entries laid end to end, each starting with an opcode
// byte, shared by compiled code, the format compiler and the interpreter.
// All multi-byte fields are little-endian.
#pragma once
#include <cstdint>
#include <cstring>
#include <iterator>
#include "zetrun/abi.h"

namespace zr::fmt {

// Edit codes; a long entry's opcode equals its edit code. The values are
// those of the public header.
enum EditCode : uint8_t {
  EC_INVALID = ZR_FMT_INVALID,
  EC_FORMAT_START = ZR_FMT_FORMAT_START,
  EC_FORMAT_END = ZR_FMT_FORMAT_END,
  EC_GROUP_START = ZR_FMT_GROUP_START,
  EC_GROUP_END = ZR_FMT_GROUP_END,
  EC_BN = ZR_FMT_BN,
  EC_BZ = ZR_FMT_BZ,
  EC_SP = ZR_FMT_SP,
  EC_SS = ZR_FMT_SS,
  EC_S = ZR_FMT_S,
  EC_P = ZR_FMT_P,
  EC_X = ZR_FMT_X,
  EC_T = ZR_FMT_T,
  EC_TL = ZR_FMT_TL,
  EC_TR = ZR_FMT_TR,
  EC_Q = ZR_FMT_Q,
  EC_DOLLAR = ZR_FMT_DOLLAR,
  EC_COLON = ZR_FMT_COLON,
  EC_SLASH = ZR_FMT_SLASH,
  EC_A = ZR_FMT_A,
  EC_D = ZR_FMT_D,
  EC_E = ZR_FMT_E,
  EC_F = ZR_FMT_F,
  EC_G = ZR_FMT_G,
  EC_I = ZR_FMT_I,
  EC_L = ZR_FMT_L,
  EC_O = ZR_FMT_O,
  EC_Z = ZR_FMT_Z,
  EC_LITERAL = ZR_FMT_LITERAL,
  EC_AW = ZR_FMT_AW,
  EC_DWD = ZR_FMT_DWD,
  EC_EWD = ZR_FMT_EWD,
  EC_EWDE = ZR_FMT_EWDE,
  EC_FWD = ZR_FMT_FWD,
  EC_GWD = ZR_FMT_GWD,
  EC_GWDE = ZR_FMT_GWDE,
  EC_IW = ZR_FMT_IW,
  EC_IWM = ZR_FMT_IWM,
  EC_LW = ZR_FMT_LW,
  EC_OW = ZR_FMT_OW,
  EC_OWM = ZR_FMT_OWM,
  EC_ZW = ZR_FMT_ZW,
  EC_ZWM = ZR_FMT_ZWM,
  EC_B = ZR_FMT_B,
  EC_BW = ZR_FMT_BW,
  EC_BWM = ZR_FMT_BWM,
  EC_EN = ZR_FMT_EN,
  EC_ENWD = ZR_FMT_ENWD,
  EC_ENWDE = ZR_FMT_ENWDE,
  EC_ES = ZR_FMT_ES,
  EC_ESWD = ZR_FMT_ESWD,
  EC_ESWDE = ZR_FMT_ESWDE,
  EC_COUNT = ZR_FMT_CODE_COUNT,
};

// Edit codes of the later descriptors. Their long entries (12 bytes, the
// layout of the others) have opcodes from 100 on, clear of the long opcodes
// 0..51 and the short ones 53..99; none has a short form.
enum LaterEditCode : uint8_t {
  EC_G0 = ZR_FMT_G0,  // the width and digits chosen by the value (G0.d is Gw.d with w = 0)
  EC_UNLIMITED = ZR_FMT_UNLIMITED,  // "*(": a group repeated for as long as items remain
  EC_DC = ZR_FMT_DC,
  EC_DP = ZR_FMT_DP,
  EC_RU = ZR_FMT_RU,
  EC_RD = ZR_FMT_RD,
  EC_RZ = ZR_FMT_RZ,
  EC_RN = ZR_FMT_RN,
  EC_RC = ZR_FMT_RC,
  EC_RP = ZR_FMT_RP,  // the processor's rounding: the conversions' own
  EC_LATER_END = ZR_FMT_LATER_END,
};
constexpr uint8_t kFirstLaterOpcode = EC_G0;

constexpr bool is_later_code(uint8_t c) { return c >= kFirstLaterOpcode && c < EC_LATER_END; }

// Variable-expression flags of a long entry (byte 1).
enum : uint8_t {
  VX_REPEAT = ZR_FMT_VAR_REPEAT,
  VX_W = ZR_FMT_VAR_W,
  VX_D = ZR_FMT_VAR_D,
  VX_E = ZR_FMT_VAR_E,
};

constexpr int kLongEntrySize = ZR_FMT_LONG_SIZE;
constexpr int kVarEntrySize = ZR_FMT_VAR_SIZE;
constexpr int kShortEntrySize = ZR_FMT_SHORT_SIZE;
constexpr uint8_t kFirstShortOpcode = ZR_FMT_SHORT_INVALID;
constexpr uint8_t kLastShortOpcode = ZR_FMT_SHORT_ESWD;

// Operand layouts of short entries.
enum ShortLayout : uint8_t { SL_NONE, SL_COUNT16, SL_VALUE16, SL_COUNT8_VALUE16, SL_COUNT8_W8_D8 };

struct ShortOpcode {
  uint8_t code;
  ShortLayout layout;
};

namespace detail {
struct ShortRow {
  uint8_t opcode;
  uint8_t code;
  ShortLayout layout;
};
constexpr ShortRow kShortRows[] = {
    {ZR_FMT_SHORT_INVALID, EC_INVALID, SL_NONE},
    {ZR_FMT_SHORT_FORMAT_START, EC_FORMAT_START, SL_NONE},
    {ZR_FMT_SHORT_FORMAT_END, EC_FORMAT_END, SL_NONE},
    {ZR_FMT_SHORT_GROUP_START, EC_GROUP_START, SL_COUNT16},
    {ZR_FMT_SHORT_GROUP_END, EC_GROUP_END, SL_NONE},
    {ZR_FMT_SHORT_BN, EC_BN, SL_NONE},
    {ZR_FMT_SHORT_BZ, EC_BZ, SL_NONE},
    {ZR_FMT_SHORT_SP, EC_SP, SL_NONE},
    {ZR_FMT_SHORT_SS, EC_SS, SL_NONE},
    {ZR_FMT_SHORT_S, EC_S, SL_NONE},
    {ZR_FMT_SHORT_P, EC_P, SL_VALUE16},
    {ZR_FMT_SHORT_X, EC_X, SL_COUNT16},
    {ZR_FMT_SHORT_T, EC_T, SL_VALUE16},
    {ZR_FMT_SHORT_TL, EC_TL, SL_VALUE16},
    {ZR_FMT_SHORT_TR, EC_TR, SL_VALUE16},
    {ZR_FMT_SHORT_Q, EC_Q, SL_NONE},
    {ZR_FMT_SHORT_DOLLAR, EC_DOLLAR, SL_NONE},
    {ZR_FMT_SHORT_COLON, EC_COLON, SL_NONE},
    {ZR_FMT_SHORT_SLASH, EC_SLASH, SL_COUNT16},
    {ZR_FMT_SHORT_A, EC_A, SL_COUNT16},
    {ZR_FMT_SHORT_D, EC_D, SL_COUNT16},
    {ZR_FMT_SHORT_E, EC_E, SL_COUNT16},
    {ZR_FMT_SHORT_F, EC_F, SL_COUNT16},
    {ZR_FMT_SHORT_G, EC_G, SL_COUNT16},
    {ZR_FMT_SHORT_I, EC_I, SL_COUNT16},
    {ZR_FMT_SHORT_L, EC_L, SL_COUNT16},
    {ZR_FMT_SHORT_O, EC_O, SL_COUNT16},
    {ZR_FMT_SHORT_Z, EC_Z, SL_COUNT16},
    {ZR_FMT_SHORT_AW, EC_AW, SL_COUNT8_VALUE16},
    {ZR_FMT_SHORT_DWD, EC_DWD, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_EWD, EC_EWD, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_FWD, EC_FWD, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_GWD, EC_GWD, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_IW, EC_IW, SL_COUNT8_VALUE16},
    {ZR_FMT_SHORT_IWM, EC_IWM, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_LW, EC_LW, SL_COUNT8_VALUE16},
    {ZR_FMT_SHORT_OW, EC_OW, SL_COUNT8_VALUE16},
    {ZR_FMT_SHORT_OWM, EC_OWM, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_ZW, EC_ZW, SL_COUNT8_VALUE16},
    {ZR_FMT_SHORT_ZWM, EC_ZWM, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_B, EC_B, SL_COUNT16},
    {ZR_FMT_SHORT_BW, EC_BW, SL_COUNT8_VALUE16},
    {ZR_FMT_SHORT_BWM, EC_BWM, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_EN, EC_EN, SL_COUNT16},
    {ZR_FMT_SHORT_ENWD, EC_ENWD, SL_COUNT8_W8_D8},
    {ZR_FMT_SHORT_ES, EC_ES, SL_COUNT16},
    {ZR_FMT_SHORT_ESWD, EC_ESWD, SL_COUNT8_W8_D8},
};
struct ShortTable {
  ShortOpcode row[kLastShortOpcode - kFirstShortOpcode + 1];
};
constexpr ShortTable make_short_table() {
  ShortTable t{};
  for (const ShortRow& r : kShortRows) t.row[r.opcode - kFirstShortOpcode] = {r.code, r.layout};
  return t;
}
}  // namespace detail

// Short opcodes indexed from ZR_FMT_SHORT_INVALID; the rows above name each
// one, in order, so no opcode is left out.
inline constexpr detail::ShortTable kShortTable = detail::make_short_table();
static_assert([] {
  size_t i = 0;
  for (const detail::ShortRow& r : detail::kShortRows)
    if (r.opcode != kFirstShortOpcode + i++) return false;
  return i == std::size(kShortTable.row);
}());
inline constexpr const ShortOpcode (&kShortOpcodes)[std::size(kShortTable.row)] = kShortTable.row;

// A variable-expression reference: which table slot, and how to read it.
struct VarRef {
  uint16_t index;
  uint8_t form;  // ZR_FMT_VARREF_ADDR or ZR_FMT_VARREF_ROUTINE
  uint8_t type;  // always ZR_TYPE_INT4
};

// One entry, decoded. For literals, text/length describe the characters.
struct Entry {
  uint8_t code;
  uint8_t var_flags;
  uint8_t e;
  uint8_t d;
  int32_t repeat;
  int32_t w;
  VarRef var[4];     // repeat, w, d, e (valid where var_flags says)
  const char* text;  // literal
  uint16_t length;   // literal
  uint32_t size;     // bytes the entry occupies
};

inline int32_t load_i32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian host
}
inline uint16_t load_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Decodes the entry at p. Returns false for an opcode no entry has.
inline bool decode_entry(const uint8_t* p, Entry& out) {
  out = Entry{};
  uint8_t op = p[0];
  if (op == EC_LITERAL) {
    out.code = EC_LITERAL;
    out.length = load_u16(p + ZR_FMT_AT_LITERAL_LENGTH);
    out.text = reinterpret_cast<const char*>(p + ZR_FMT_AT_LITERAL_TEXT);
    out.size = ZR_FMT_AT_LITERAL_TEXT + ((out.length + 3u) & ~3u);
    return true;
  }
  if (op < EC_COUNT || is_later_code(op)) {
    out.code = op;
    out.var_flags = p[ZR_FMT_AT_VAR_FLAGS];
    out.e = p[ZR_FMT_AT_E];
    out.d = p[ZR_FMT_AT_D];
    out.repeat = load_i32(p + ZR_FMT_AT_REPEAT);
    out.w = load_i32(p + ZR_FMT_AT_W);
    out.size = kLongEntrySize;
    if (out.var_flags & (VX_REPEAT | VX_W | VX_D | VX_E)) {
      for (int i = 0; i < 4; ++i) {
        const uint8_t* r = p + ZR_FMT_AT_VAR_REFS + 4 * i;
        out.var[i] = VarRef{load_u16(r), r[2], r[3]};
      }
      out.size = kVarEntrySize;
    }
    return true;
  }
  if (op >= kFirstShortOpcode && op <= kLastShortOpcode) {
    const ShortOpcode& s = kShortOpcodes[op - kFirstShortOpcode];
    out.code = s.code;
    out.size = kShortEntrySize;
    out.repeat = 1;
    switch (s.layout) {
      case SL_NONE: break;
      case SL_COUNT16: out.repeat = load_u16(p + 2); break;
      case SL_VALUE16: out.w = load_u16(p + 2); break;
      case SL_COUNT8_VALUE16:
        out.repeat = p[1];
        out.w = load_u16(p + 2);
        break;
      case SL_COUNT8_W8_D8:
        out.repeat = p[1];
        out.w = p[2];
        out.d = p[3];
        break;
    }
    // Iw, Ow, Zw and Bw read as minimum one digit.
    if (out.code == EC_IW || out.code == EC_OW || out.code == EC_ZW || out.code == EC_BW) out.d = 1;
    return true;
  }
  return false;
}

}  // namespace zr::fmt
