// Formats as compiled code hands them to the formatted statements, and the
// control-flag bits those statements read.
//
//   zt::FormatText f("(I5,F8.2)");          // run-time format text
//   for_write_seq_fmt(blk.get(), 6, zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr, ...);
//
//   zt::CompiledFormat c;                   // what the compiler supplies
//   c.entry(zt::EC_IWM, 1, 5, 1).end();
//   for_write_seq_fmt(blk.get(), 6, 0, c.arg(), nullptr, ...);
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "zetrun/types.h"

namespace zt {

// Control-flag bits the formatted statements read.
namespace ctl {
constexpr uint32_t IOSTAT = 1u << 0;           // IOSTAT= or ERR=
constexpr uint32_t END = 1u << 1;              // END=
constexpr uint32_t RUNTIME_FORMAT = 1u << 3;   // the format argument is text
constexpr uint32_t BLANK_ZERO = 1u << 7;       // internal READ: blanks are zeros
constexpr uint32_t STD = 1u << 18;             // standard-semantics option
constexpr uint32_t ADVANCE = 1u << 19;         // an ADVANCE= value is the first item
constexpr uint32_t SIZE = 1u << 20;            // a SIZE= variable follows it
constexpr uint32_t EOR = 1u << 21;             // EOR=
constexpr uint32_t REINTERPRET = 1u << 24;     // mismatched numeric items reinterpreted
constexpr uint32_t QUIET_CONVERSION = 1u << 25;
constexpr uint32_t TRUE_IS_ONE = 1u << 30;
}  // namespace ctl

// Edit codes of compiled-format entries (long opcodes equal them).
enum EditCode : uint8_t {
  EC_START = 1, EC_END = 2, EC_GROUP = 3, EC_GROUP_END = 4, EC_BN = 5, EC_BZ = 6, EC_SP = 7,
  EC_SS = 8, EC_S = 9, EC_P = 10, EC_X = 11, EC_T = 12, EC_TL = 13, EC_TR = 14, EC_Q = 15,
  EC_DOLLAR = 16, EC_COLON = 17, EC_SLASH = 18, EC_A = 19, EC_D = 20, EC_E = 21, EC_F = 22,
  EC_G = 23, EC_I = 24, EC_L = 25, EC_O = 26, EC_Z = 27, EC_LITERAL = 28, EC_AW = 29,
  EC_DWD = 30, EC_EWD = 31, EC_EWDE = 32, EC_FWD = 33, EC_GWD = 34, EC_GWDE = 35, EC_IW = 36,
  EC_IWM = 37, EC_LW = 38, EC_OW = 39, EC_OWM = 40, EC_ZW = 41, EC_ZWM = 42, EC_B = 43,
  EC_BW = 44, EC_BWM = 45, EC_EN = 46, EC_ENWD = 47, EC_ENWDE = 48, EC_ES = 49, EC_ESWD = 50,
  EC_ESWDE = 51,
};

// A run-time format: the descriptor words (text length, unused, address).
class FormatText {
 public:
  explicit FormatText(std::string text) : text_(std::move(text)) {
    words_[0] = static_cast<zr_word>(text_.size());
    words_[1] = 0;
    words_[2] = reinterpret_cast<zr_word>(text_.data());
  }
  FormatText(const FormatText&) = delete;
  FormatText& operator=(const FormatText&) = delete;
  const void* arg() const { return words_; }

 private:
  std::string text_;
  zr_word words_[3];
};

// A compiled format built entry by entry. The format start is written on
// construction; end() writes the format end.
class CompiledFormat {
 public:
  // Room reserved up front: GCC 12 mistakes the first insert into an empty
  // vector for an overflow (-Wstringop-overflow).
  CompiledFormat() {
    bytes_.reserve(64);
    entry(EC_START, 1);
  }

  // A 12-byte long entry.
  CompiledFormat& entry(uint8_t code, int32_t repeat = 1, int32_t w = 0, uint8_t d = 0,
                        uint8_t e = 0) {
    uint8_t b[12] = {code, 0, e, d};
    std::memcpy(b + 4, &repeat, 4);
    std::memcpy(b + 8, &w, 4);
    bytes_.insert(bytes_.end(), b, b + 12);
    return *this;
  }
  // A 28-byte entry with variable expressions: flags (1 repeat, 2 w, 4 d,
  // 8 e) and the table index of each flagged value, read as form 3 (the
  // slot holds the address of an INTEGER(4)) unless form says 10.
  CompiledFormat& var_entry(uint8_t code, uint8_t flags, const uint16_t index[4],
                            int32_t repeat = 1, int32_t w = 0, uint8_t d = 0, uint8_t e = 0,
                            uint8_t form = 3) {
    entry(code, repeat, w, d, e);
    bytes_[bytes_.size() - 11] = flags;
    for (int i = 0; i < 4; ++i) {
      uint8_t r[4] = {uint8_t(index[i] & 0xFF), uint8_t(index[i] >> 8), form, 9};
      bytes_.insert(bytes_.end(), r, r + 4);
    }
    return *this;
  }
  // A 4-byte short entry (opcodes 53..99) with its three operand bytes.
  CompiledFormat& short_entry(uint8_t op, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    uint8_t b[4] = {op, b1, b2, b3};
    bytes_.insert(bytes_.end(), b, b + 4);
    return *this;
  }
  CompiledFormat& literal(const std::string& text) {
    uint8_t h[4] = {EC_LITERAL, 0, uint8_t(text.size() & 0xFF), uint8_t(text.size() >> 8)};
    bytes_.insert(bytes_.end(), h, h + 4);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
    return *this;
  }
  CompiledFormat& end() { return entry(EC_END, 1); }

  const void* arg() const { return bytes_.data(); }
  // The format's bytes (a literal read by an input statement changes them).
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace zt
