// Formats as compiled code hands them to the formatted statements, and the
// control-flag bits those statements read.
//
//   zt::FormatText f("(I5,F8.2)");          // run-time format text
//   for_write_seq_fmt(blk.get(), 6, ZR_CF_RUNTIME_FORMAT, f.arg(), nullptr, ...);
//
//   zt::CompiledFormat c;                   // what the compiler supplies
//   c.entry(ZR_FMT_IWM, 1, 5, 1).end();
//   for_write_seq_fmt(blk.get(), 6, 0, c.arg(), nullptr, ...);
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "zetrun/abi.h"
#include "zetrun/types.h"

namespace zt {

// Short names for the control-flag bits the formatted statements read.
namespace ctl {
constexpr uint32_t IOSTAT = ZR_CF_ERR_RETURN;              // IOSTAT= or ERR=
constexpr uint32_t END = ZR_CF_END_RETURN;                 // END=
constexpr uint32_t RUNTIME_FORMAT = ZR_CF_RUNTIME_FORMAT;  // the format argument is text
constexpr uint32_t BLANK_ZERO = ZR_CF_CLASSIC;             // internal READ: blanks are zeros
constexpr uint32_t STD = ZR_CF_STD_SEMANTICS;              // standard-semantics option
constexpr uint32_t ADVANCE = ZR_CF_ADVANCE;                // an ADVANCE= value is the first item
constexpr uint32_t SIZE = ZR_CF_SIZE;                      // a SIZE= variable follows it
constexpr uint32_t EOR = ZR_CF_EOR_RETURN;                 // EOR=
constexpr uint32_t REINTERPRET = ZR_CF_REINTERPRET;        // mismatched numeric items reinterpreted
constexpr uint32_t QUIET_CONVERSION = ZR_CF_QUIET_CONVERSION;
constexpr uint32_t TRUE_IS_ONE = ZR_CF_TRUE_IS_ONE;
}  // namespace ctl

// Short names for the edit codes of zetrun/abi.h (long opcodes equal them).
enum EditCode : uint8_t {
  EC_START = ZR_FMT_FORMAT_START,
  EC_END = ZR_FMT_FORMAT_END,
  EC_GROUP = ZR_FMT_GROUP_START,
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
};

// A run-time format: the descriptor words (text length, unused, address).
class FormatText {
 public:
  explicit FormatText(std::string text) : text_(std::move(text)) {
    words_[ZR_RTFMT_LENGTH] = static_cast<zr_word>(text_.size());
    words_[ZR_RTFMT_TEXT] = reinterpret_cast<zr_word>(text_.data());
  }
  FormatText(const FormatText&) = delete;
  FormatText& operator=(const FormatText&) = delete;
  const void* arg() const { return words_; }

 private:
  std::string text_;
  zr_word words_[ZR_RTFMT_WORDS] = {};
};

// A compiled format built entry by entry. The format start is written on
// construction; end() writes the format end.
class CompiledFormat {
 public:
  // Room reserved up front: GCC 12 mistakes the first insert into an empty
  // vector for an overflow (-Wstringop-overflow).
  CompiledFormat() {
    bytes_.reserve(64);
    entry(ZR_FMT_FORMAT_START, 1);
  }

  // A long entry.
  CompiledFormat& entry(uint8_t code, int32_t repeat = 1, int32_t w = 0, uint8_t d = 0,
                        uint8_t e = 0) {
    uint8_t b[ZR_FMT_LONG_SIZE] = {};
    b[ZR_FMT_AT_OPCODE] = code;
    b[ZR_FMT_AT_E] = e;
    b[ZR_FMT_AT_D] = d;
    std::memcpy(b + ZR_FMT_AT_REPEAT, &repeat, 4);
    std::memcpy(b + ZR_FMT_AT_W, &w, 4);
    bytes_.insert(bytes_.end(), b, b + ZR_FMT_LONG_SIZE);
    return *this;
  }
  // An entry with variable expressions: flags (ZR_FMT_VAR_REPEAT, _W, _D,
  // _E) and the table index of each flagged value, read as
  // ZR_FMT_VARREF_ADDR (the slot holds the address of an INTEGER(4)) unless
  // form says ZR_FMT_VARREF_ROUTINE.
  CompiledFormat& var_entry(uint8_t code, uint8_t flags, const uint16_t index[4],
                            int32_t repeat = 1, int32_t w = 0, uint8_t d = 0, uint8_t e = 0,
                            uint8_t form = ZR_FMT_VARREF_ADDR) {
    const size_t at = bytes_.size();
    entry(code, repeat, w, d, e);
    bytes_[at + ZR_FMT_AT_VAR_FLAGS] = flags;
    for (int i = 0; i < 4; ++i) {
      uint8_t r[4] = {uint8_t(index[i] & 0xFF), uint8_t(index[i] >> 8), form, ZR_TYPE_INT4};
      bytes_.insert(bytes_.end(), r, r + 4);
    }
    return *this;
  }
  // A short entry (ZR_FMT_SHORT_ opcodes) with its three operand bytes.
  CompiledFormat& short_entry(uint8_t op, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    uint8_t b[ZR_FMT_SHORT_SIZE] = {op, b1, b2, b3};
    bytes_.insert(bytes_.end(), b, b + 4);
    return *this;
  }
  CompiledFormat& literal(const std::string& text) {
    uint8_t h[ZR_FMT_AT_LITERAL_TEXT] = {ZR_FMT_LITERAL, 0, uint8_t(text.size() & 0xFF),
                                         uint8_t(text.size() >> 8)};
    bytes_.insert(bytes_.end(), h, h + 4);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
    return *this;
  }
  CompiledFormat& end() { return entry(ZR_FMT_FORMAT_END, 1); }

  const void* arg() const { return bytes_.data(); }
  // The format's bytes (a literal read by an input statement changes them).
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace zt
