// The compiled format: entries laid end to end, each starting with an opcode
// byte, shared by compiled code, the format compiler and the interpreter.
// All multi-byte fields are little-endian.
#pragma once
#include <cstdint>
#include <cstring>

namespace zr::fmt {

// Edit codes; a long entry's opcode equals its edit code.
enum EditCode : uint8_t {
  EC_INVALID = 0, EC_FORMAT_START = 1, EC_FORMAT_END = 2, EC_GROUP_START = 3, EC_GROUP_END = 4,
  EC_BN = 5, EC_BZ = 6, EC_SP = 7, EC_SS = 8, EC_S = 9, EC_P = 10, EC_X = 11, EC_T = 12,
  EC_TL = 13, EC_TR = 14, EC_Q = 15, EC_DOLLAR = 16, EC_COLON = 17, EC_SLASH = 18,
  EC_A = 19, EC_D = 20, EC_E = 21, EC_F = 22, EC_G = 23, EC_I = 24, EC_L = 25, EC_O = 26, EC_Z = 27,
  EC_LITERAL = 28, EC_AW = 29, EC_DWD = 30, EC_EWD = 31, EC_EWDE = 32, EC_FWD = 33, EC_GWD = 34,
  EC_GWDE = 35, EC_IW = 36, EC_IWM = 37, EC_LW = 38, EC_OW = 39, EC_OWM = 40, EC_ZW = 41,
  EC_ZWM = 42, EC_B = 43, EC_BW = 44, EC_BWM = 45, EC_EN = 46, EC_ENWD = 47, EC_ENWDE = 48,
  EC_ES = 49, EC_ESWD = 50, EC_ESWDE = 51,
  EC_COUNT = 52,
};

// Edit codes of the later descriptors. Their long entries (12 bytes, the
// layout of the others) have opcodes from 100 on, clear of the long opcodes
// 0..51 and the short ones 53..99; none has a short form.
enum LaterEditCode : uint8_t {
  EC_G0 = 100,         // G0: the width and digits chosen by the value (G0.d is Gw.d with w = 0)
  EC_UNLIMITED = 101,  // "*(": a group repeated for as long as items remain
  EC_DC = 102,         // decimal comma
  EC_DP = 103,         // decimal point
  EC_RU = 104,         // round toward +infinity
  EC_RD = 105,         // round toward -infinity
  EC_RZ = 106,         // round toward zero
  EC_RN = 107,         // round to nearest, ties to even
  EC_RC = 108,         // round to nearest, ties away from zero
  EC_RP = 109,         // the processor's rounding: the conversions' own
  EC_LATER_END = 110,
};
constexpr uint8_t kFirstLaterOpcode = EC_G0;

constexpr bool is_later_code(uint8_t c) { return c >= kFirstLaterOpcode && c < EC_LATER_END; }

// Variable-expression flags of a long entry (byte 1).
enum : uint8_t { VX_REPEAT = 1, VX_W = 2, VX_D = 4, VX_E = 8 };

constexpr int kLongEntrySize = 12;
constexpr int kVarEntrySize = 28;
constexpr int kShortEntrySize = 4;
constexpr uint8_t kFirstShortOpcode = 53;
constexpr uint8_t kLastShortOpcode = 99;

// Operand layouts of short entries.
enum ShortLayout : uint8_t { SL_NONE, SL_COUNT16, SL_VALUE16, SL_COUNT8_VALUE16, SL_COUNT8_W8_D8 };

struct ShortOpcode {
  uint8_t code;
  ShortLayout layout;
};

// Short opcodes 53..99 in order.
constexpr ShortOpcode kShortOpcodes[kLastShortOpcode - kFirstShortOpcode + 1] = {
    {EC_INVALID, SL_NONE},    {EC_FORMAT_START, SL_NONE}, {EC_FORMAT_END, SL_NONE},
    {EC_GROUP_START, SL_COUNT16}, {EC_GROUP_END, SL_NONE}, {EC_BN, SL_NONE},
    {EC_BZ, SL_NONE},         {EC_SP, SL_NONE},         {EC_SS, SL_NONE},
    {EC_S, SL_NONE},          {EC_P, SL_VALUE16},       {EC_X, SL_COUNT16},
    {EC_T, SL_VALUE16},       {EC_TL, SL_VALUE16},      {EC_TR, SL_VALUE16},
    {EC_Q, SL_NONE},          {EC_DOLLAR, SL_NONE},     {EC_COLON, SL_NONE},
    {EC_SLASH, SL_COUNT16},   {EC_A, SL_COUNT16},       {EC_D, SL_COUNT16},
    {EC_E, SL_COUNT16},       {EC_F, SL_COUNT16},       {EC_G, SL_COUNT16},
    {EC_I, SL_COUNT16},       {EC_L, SL_COUNT16},       {EC_O, SL_COUNT16},
    {EC_Z, SL_COUNT16},       {EC_AW, SL_COUNT8_VALUE16}, {EC_DWD, SL_COUNT8_W8_D8},
    {EC_EWD, SL_COUNT8_W8_D8}, {EC_FWD, SL_COUNT8_W8_D8}, {EC_GWD, SL_COUNT8_W8_D8},
    {EC_IW, SL_COUNT8_VALUE16}, {EC_IWM, SL_COUNT8_W8_D8}, {EC_LW, SL_COUNT8_VALUE16},
    {EC_OW, SL_COUNT8_VALUE16}, {EC_OWM, SL_COUNT8_W8_D8}, {EC_ZW, SL_COUNT8_VALUE16},
    {EC_ZWM, SL_COUNT8_W8_D8}, {EC_B, SL_COUNT16},      {EC_BW, SL_COUNT8_VALUE16},
    {EC_BWM, SL_COUNT8_W8_D8}, {EC_EN, SL_COUNT16},     {EC_ENWD, SL_COUNT8_W8_D8},
    {EC_ES, SL_COUNT16},      {EC_ESWD, SL_COUNT8_W8_D8},
};
static_assert(kShortOpcodes[99 - kFirstShortOpcode].code == EC_ESWD);
static_assert(kShortOpcodes[81 - kFirstShortOpcode].code == EC_AW);

// A variable-expression reference: which table slot, and how to read it.
struct VarRef {
  uint16_t index;
  uint8_t form;  // 3: slot holds the address of an INTEGER(4); 10: slot holds a routine and its context
  uint8_t type;  // always 9
};

// One entry, decoded. For literals, text/length describe the characters.
struct Entry {
  uint8_t code;
  uint8_t var_flags;
  uint8_t e;
  uint8_t d;
  int32_t repeat;
  int32_t w;
  VarRef var[4];        // repeat, w, d, e (valid where var_flags says)
  const char* text;     // literal
  uint16_t length;      // literal
  uint32_t size;        // bytes the entry occupies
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
    out.length = load_u16(p + 2);
    out.text = reinterpret_cast<const char*>(p + 4);
    out.size = 4 + ((out.length + 3u) & ~3u);
    return true;
  }
  if (op < EC_COUNT || is_later_code(op)) {
    out.code = op;
    out.var_flags = p[1];
    out.e = p[2];
    out.d = p[3];
    out.repeat = load_i32(p + 4);
    out.w = load_i32(p + 8);
    out.size = kLongEntrySize;
    if (out.var_flags & 0x0F) {
      for (int i = 0; i < 4; ++i) {
        const uint8_t* r = p + 12 + 4 * i;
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
      case SL_COUNT8_VALUE16: out.repeat = p[1]; out.w = load_u16(p + 2); break;
      case SL_COUNT8_W8_D8: out.repeat = p[1]; out.w = p[2]; out.d = p[3]; break;
    }
    // Iw, Ow, Zw and Bw read as minimum one digit.
    if (out.code == EC_IW || out.code == EC_OW || out.code == EC_ZW || out.code == EC_BW) out.d = 1;
    return true;
  }
  return false;
}

}  // namespace zr::fmt
