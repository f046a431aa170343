// Format text to compiled format. One pass over the text; a descriptor that
// takes numbers after its letter stays pending until a terminator arrives.
#include "transfer/format_compiler.h"

#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "services/allocation.h"
#include "transfer/compiled_format.h"

namespace zr::fmt {
namespace {

constexpr uint32_t kBlock = 512;
constexpr int kMaxDepth = 8;
// Internal result of one step: the final parenthesis was reached.
constexpr status_t kDone = 1;
// Internal result: the count of numbers does not fit the descriptor (no message).
constexpr status_t kMismatch = 2;

struct Output {
  uint8_t* data = nullptr;
  uint32_t used = 0;
  uint32_t capacity = 0;

  status_t reserve(uint32_t n) {
    if (used + n <= capacity) return kOk;
    uint32_t want = capacity;
    while (used + n > want) want += kBlock;
    void* grown = data;
    status_t s = heap_grow(&grown, want);
    if (s != kOk) return s;
    data = static_cast<uint8_t*>(grown);
    capacity = want;
    return kOk;
  }
  status_t long_entry(uint8_t code, int32_t repeat, int32_t w, uint8_t d, uint8_t e) {
    if (status_t s = reserve(kLongEntrySize)) return s;
    uint8_t* p = data + used;
    p[ZR_FMT_AT_OPCODE] = code;
    p[ZR_FMT_AT_VAR_FLAGS] = 0;
    p[ZR_FMT_AT_E] = e;
    p[ZR_FMT_AT_D] = d;
    std::memcpy(p + ZR_FMT_AT_REPEAT, &repeat, 4);
    std::memcpy(p + ZR_FMT_AT_W, &w, 4);
    used += kLongEntrySize;
    return kOk;
  }
  status_t literal(const char* text, uint32_t n) {
    uint32_t size = ZR_FMT_AT_LITERAL_TEXT + ((n + 3u) & ~3u);
    if (status_t s = reserve(size)) return s;
    uint8_t* p = data + used;
    std::memset(p, 0, size);
    p[ZR_FMT_AT_OPCODE] = EC_LITERAL;
    p[ZR_FMT_AT_LITERAL_LENGTH] = uint8_t(n);
    p[ZR_FMT_AT_LITERAL_LENGTH + 1] = uint8_t(n >> 8);
    std::memcpy(p + ZR_FMT_AT_LITERAL_TEXT, text, n);
    used += size;
    return kOk;
  }
};

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline bool blank(char c) { return c == ' ' || c == '\t'; }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

class Compiler {
 public:
  Compiler(const char* text, uint32_t length) : text_(text), end_(length) {}

  status_t run(uint8_t** result) {
    status_t s = scan();
    if (s != kOk) {
      std::free(out_.data);
      return s;
    }
    *result = out_.data;
    return kOk;
  }

 private:
  const char* text_;
  uint32_t end_;
  uint32_t pos_ = 0;
  Output out_;
  int depth_ = 0;
  // The pending descriptor.
  uint8_t code_ = 0;
  int numbers_ = 0;  // 1 repeat settled, 2 after w, 3 after d, 4 after e
  int field_ = 0;    // 0 reading w, 1 reading d, 2 reading e
  int32_t repeat_ = 1, w_ = 0, d_ = 0, e_ = 0;
  // The number being read.
  int64_t num_ = 0;
  bool have_num_ = false;
  int sign_ = 0;
  // "*(": the depth of the open unlimited group, and whether it has closed
  // (only the final parenthesis may follow it).
  int unlimited_depth_ = 0;
  bool unlimited_closed_ = false;
  bool unlimited_data_ = false;  // it holds a data edit descriptor

  status_t syntax_error(uint32_t at) {
    uint32_t n = at < end_ ? end_ - at : 0;
    if (n > 80) n = 80;
    report_status(kFormatSyntaxAt, 2, int(n), text_ + (at < end_ ? at : end_));
    return kFormatSyntax;
  }

  // Next non-blank character after position p, or 0.
  char peek_after(uint32_t p) const {
    for (uint32_t i = p + 1; i < end_; ++i)
      if (!blank(text_[i])) return upper(text_[i]);
    return 0;
  }
  uint32_t skip_to_next(uint32_t p) const {
    for (uint32_t i = p + 1; i < end_; ++i)
      if (!blank(text_[i])) return i;
    return end_;
  }

  int32_t take_number(int32_t absent) {
    int32_t v = have_num_ ? int32_t(num_) : absent;
    num_ = 0;
    have_num_ = false;
    return v;
  }

  // Stores the number being read into the pending descriptor's field.
  void store_field() {
    if (!have_num_) return;
    int32_t v = take_number(0);
    if (field_ == 0) {
      w_ = v;
      numbers_ = 2;
    } else if (field_ == 1) {
      d_ = v;
      numbers_ = 3;
    } else {
      e_ = v;
      numbers_ = 4;
    }
  }

  // Writes the pending descriptor; a count of numbers that does not fit it
  // fails without a message.
  status_t complete() {
    if (!code_) return kOk;
    store_field();
    uint8_t code = code_;
    int n = numbers_;
    code_ = 0;
    auto clamp8 = [](int32_t v) { return uint8_t(v); };
    switch (code) {
      case EC_A:
        return n == 1 ? emit(EC_A) : n == 2 ? out_.long_entry(EC_AW, repeat_, w_, 0, 0) : kMismatch;
      case EC_L:
        return n == 1 ? emit(EC_L) : n == 2 ? out_.long_entry(EC_LW, repeat_, w_, 0, 0) : kMismatch;
      case EC_D:
      case EC_F: {
        uint8_t with = code == EC_D ? EC_DWD : EC_FWD;
        return n == 1   ? emit(code)
               : n == 3 ? out_.long_entry(with, repeat_, w_, clamp8(d_), 0)
                        : kMismatch;
      }
      case EC_E:
      case EC_G:
      case EC_EN:
      case EC_ES: {
        uint8_t with = code == EC_E    ? EC_EWD
                       : code == EC_G  ? EC_GWD
                       : code == EC_EN ? EC_ENWD
                                       : EC_ESWD;
        // G0 alone: the value chooses its width and digits.
        if (code == EC_G && n == 2 && w_ == 0) return out_.long_entry(EC_G0, repeat_, 0, 0, 0);
        return n == 1   ? emit(code)
               : n == 3 ? out_.long_entry(with, repeat_, w_, clamp8(d_), 0)
                        : kMismatch;
      }
      case EC_EWDE:
      case EC_GWDE:
      case EC_ENWDE:
      case EC_ESWDE:
        // A width of zero leaves the exponent digits to the value as well.
        if (code == EC_GWDE && w_ == 0) return kMismatch;
        return n == 4 ? out_.long_entry(code, repeat_, w_, clamp8(d_), clamp8(e_)) : kMismatch;
      case EC_I:
      case EC_O:
      case EC_Z:
      case EC_B: {
        uint8_t with = code == EC_I   ? EC_IWM
                       : code == EC_O ? EC_OWM
                       : code == EC_Z ? EC_ZWM
                                      : EC_BWM;
        if (n == 1) return emit(code);
        if (n == 2) return out_.long_entry(with, repeat_, w_, 1, 0);
        if (n == 3) return out_.long_entry(with, repeat_, w_, clamp8(d_), 0);
        return kMismatch;
      }
      case EC_T:
      case EC_TL:
      case EC_TR: return n == 2 ? out_.long_entry(code, 1, w_, 0, 0) : kMismatch;
    }
    return kMismatch;
  }
  status_t emit(uint8_t code) { return out_.long_entry(code, repeat_, 0, 0, 0); }

  status_t begin_descriptor(uint8_t code, bool repeatable) {
    if (!repeatable && have_num_) return kFormatSyntax;
    repeat_ = take_number(1);
    if (code != EC_T && code != EC_TL && code != EC_TR) unlimited_data_ = true;
    code_ = code;
    numbers_ = 1;
    field_ = 0;
    w_ = d_ = e_ = 0;
    return kOk;
  }

  status_t scan() {
    // Leading blanks, then the opening parenthesis.
    while (pos_ < end_ && blank(text_[pos_])) ++pos_;
    if (pos_ >= end_ || text_[pos_] != '(') return syntax_error(pos_);
    if (status_t s = out_.long_entry(EC_FORMAT_START, 1, 0, 0, 0)) return s;
    depth_ = 1;
    ++pos_;
    for (; pos_ < end_; ++pos_) {
      char c = upper(text_[pos_]);
      if (blank(c)) continue;
      uint32_t at = pos_;
      status_t s = step(c);
      if (s == kDone) return kOk;
      if (s == kFormatSyntax) return syntax_error(at);
      if (s == kMismatch) return kFormatSyntax;
      if (s != kOk) return s;
    }
    return syntax_error(end_);
  }

  // One construct, at the caller's position. Returns kFormatSyntax for an
  // error at that position, kDone when the format is complete.
  status_t step(char c) {
    if (unlimited_closed_ && c != ')' && c != ',') return kFormatSyntax;
    // 1. A digit of a number; the "." and "E" between a descriptor's numbers.
    if (digit(c)) return add_digit(c);
    if (code_ && (c == '.' || (c == 'E' && exponent_follows()))) return next_field(c);
    // 2. A sign, which only P takes.
    if (c == '+' || c == '-') {
      if (code_ || have_num_ || sign_) return kFormatSyntax;
      sign_ = c == '-' ? -1 : 1;
      return kOk;
    }
    if (sign_ && (c != 'P' || !have_num_)) return kFormatSyntax;
    // 3. Separators, groups and literals.
    if (punctuation(c)) return separator(c);
    // 4. A descriptor's letters.
    if (code_) return kFormatSyntax;  // a letter while a descriptor is pending
    return letters(c);
  }

  status_t add_digit(char c) {
    if (num_ > (INT32_MAX - (c - '0')) / 10) return kFormatSyntax;
    num_ = num_ * 10 + (c - '0');
    have_num_ = true;
    return kOk;
  }

  // Ew.dEe and its kin: the E of the exponent digits.
  bool exponent_follows() const {
    return field_ == 1 && have_num_ &&
           (code_ == EC_E || code_ == EC_G || code_ == EC_EN || code_ == EC_ES);
  }

  // "." before d, or "E" before e.
  status_t next_field(char c) {
    if (c == '.') {
      if (field_ != 0 || !have_num_) return kFormatSyntax;
      store_field();
      field_ = 1;
      return kOk;
    }
    store_field();
    code_ = code_ == EC_E    ? EC_EWDE
            : code_ == EC_G  ? EC_GWDE
            : code_ == EC_EN ? EC_ENWDE
                             : EC_ESWDE;
    field_ = 2;
    return kOk;
  }

  static bool punctuation(char c) {
    switch (c) {
      case ',':
      case '/':
      case '$':
      case '\\':
      case ':':
      case '(':
      case ')':
      case '\'':
      case '"':
      case '*': return true;
      default: return false;
    }
  }

  status_t separator(char c) {
    switch (c) {
      case ',':
        if (code_) return complete();
        return have_num_ ? kFormatSyntax : kOk;
      case '/': {
        if (code_) {
          if (status_t s = complete()) return s;
        }
        return out_.long_entry(EC_SLASH, take_number(0), 0, 0, 0);
      }
      case '$':
      case '\\':
      case ':': {
        if (status_t s = complete()) return s;
        if (have_num_) return kFormatSyntax;
        return out_.long_entry(c == ':' ? EC_COLON : EC_DOLLAR, 1, 0, 0, 0);
      }
      case '(': {
        if (code_) return kFormatSyntax;
        int32_t r = take_number(1);
        if (r < 2) r = 1;
        if (depth_ + 1 > kMaxDepth) return kFormatSyntax;
        ++depth_;
        return out_.long_entry(EC_GROUP_START, r, 0, 0, 0);
      }
      case ')': return close_group();
      case '\'':
      case '"': return quoted(c);
      default: return unlimited_group();
    }
  }

  status_t close_group() {
    if (status_t s = complete()) return s;
    if (have_num_) return kFormatSyntax;
    if (depth_ == unlimited_depth_) {
      // Without a data descriptor it would repeat for ever.
      if (!unlimited_data_) return kFormatSyntax;
      unlimited_depth_ = 0;
      unlimited_closed_ = true;
    }
    if (depth_ == 1) {
      if (status_t s = out_.long_entry(EC_FORMAT_END, 1, 0, 0, 0)) return s;
      return kDone;
    }
    --depth_;
    return out_.long_entry(EC_GROUP_END, 1, 0, 0, 0);
  }

  // "*(": an unlimited group, directly inside the outer parentheses, with
  // no count before it, and the last item of the format.
  status_t unlimited_group() {
    if (code_ || have_num_ || depth_ != 1 || peek_after(pos_) != '(') return kFormatSyntax;
    pos_ = skip_to_next(pos_);
    if (depth_ + 1 > kMaxDepth) return kFormatSyntax;
    ++depth_;
    unlimited_depth_ = depth_;
    unlimited_data_ = false;
    return out_.long_entry(EC_UNLIMITED, 1, 0, 0, 0);
  }

  // The descriptors and modes that begin with a letter.
  status_t letters(char c) {
    switch (c) {
      case 'A': return begin_descriptor(EC_A, true);
      case 'D': {
        char n = peek_after(pos_);
        if (n == 'C' || n == 'P') {
          if (have_num_) return kFormatSyntax;
          pos_ = skip_to_next(pos_);
          return out_.long_entry(n == 'C' ? EC_DC : EC_DP, 1, 0, 0, 0);
        }
        return begin_descriptor(EC_D, true);
      }
      case 'R': {
        // RU, RD, RZ, RN, RC, RP.
        static constexpr char kLetters[] = "UDZNCP";
        static constexpr uint8_t kCodes[] = {EC_RU, EC_RD, EC_RZ, EC_RN, EC_RC, EC_RP};
        char n = peek_after(pos_);
        const char* hit = n ? std::strchr(kLetters, n) : nullptr;
        if (have_num_ || hit == nullptr) return kFormatSyntax;
        pos_ = skip_to_next(pos_);
        return out_.long_entry(kCodes[hit - kLetters], 1, 0, 0, 0);
      }
      case 'F': return begin_descriptor(EC_F, true);
      case 'G': return begin_descriptor(EC_G, true);
      case 'I': return begin_descriptor(EC_I, true);
      case 'L': return begin_descriptor(EC_L, true);
      case 'O': return begin_descriptor(EC_O, true);
      case 'Z': return begin_descriptor(EC_Z, true);
      case 'E': {
        char n = peek_after(pos_);
        if (n == 'N' || n == 'S') {
          pos_ = skip_to_next(pos_);
          return begin_descriptor(n == 'N' ? EC_EN : EC_ES, true);
        }
        return begin_descriptor(EC_E, true);
      }
      case 'B': {
        char n = peek_after(pos_);
        if (n == 'N' || n == 'Z') {
          if (have_num_) return kFormatSyntax;
          pos_ = skip_to_next(pos_);
          return out_.long_entry(n == 'N' ? EC_BN : EC_BZ, 1, 0, 0, 0);
        }
        return begin_descriptor(EC_B, true);
      }
      case 'S': {
        if (have_num_) return kFormatSyntax;
        char n = peek_after(pos_);
        uint8_t code = EC_S;
        if (n == 'P' || n == 'S') {
          pos_ = skip_to_next(pos_);
          code = n == 'P' ? EC_SP : EC_SS;
        }
        return out_.long_entry(code, 1, 0, 0, 0);
      }
      case 'Q':
        if (have_num_) return kFormatSyntax;
        return out_.long_entry(EC_Q, 1, 0, 0, 0);
      case 'T': {
        if (have_num_) return kFormatSyntax;
        char n = peek_after(pos_);
        uint8_t code = EC_T;
        if (n == 'L' || n == 'R') {
          pos_ = skip_to_next(pos_);
          code = n == 'L' ? EC_TL : EC_TR;
        }
        return begin_descriptor(code, false);
      }
      case 'X': return out_.long_entry(EC_X, take_number(1), 0, 0, 0);
      case 'P': {
        int32_t scale = take_number(0);
        if (sign_ < 0) scale = -scale;
        sign_ = 0;
        return out_.long_entry(EC_P, 1, scale, 0, 0);
      }
      case 'H': return hollerith();
    }
    return kFormatSyntax;
  }

  status_t hollerith() {
    int32_t n = take_number(1);
    if (n <= 0 || uint32_t(n) > end_ - pos_ - 1) {
      pos_ = end_;  // the text ends inside the literal
      return kFormatSyntax;
    }
    if (status_t s = out_.literal(text_ + pos_ + 1, uint32_t(n))) return s;
    pos_ += uint32_t(n);
    return kOk;
  }

  // A quoted literal. A doubled quote ends one literal entry (holding that
  // quote) and a new entry continues after the pair.
  status_t quoted(char q) {
    if (status_t s = complete()) return s;
    if (have_num_) return kFormatSyntax;  // no repeat count for a literal
    uint32_t start = pos_ + 1;
    bool wrote = false;
    for (uint32_t i = start; i < end_; ++i) {
      if (text_[i] != q) continue;
      if (i + 1 < end_ && text_[i + 1] == q) {
        if (status_t s = out_.literal(text_ + start, i + 1 - start)) return s;
        wrote = true;
        start = i + 2;
        ++i;
        continue;
      }
      if (i > start) {
        if (status_t s = out_.literal(text_ + start, i - start)) return s;
        wrote = true;
      }
      if (!wrote) return kFormatSyntax;  // empty literal
      pos_ = i;
      return kOk;
    }
    pos_ = end_;
    return kFormatSyntax;
  }
};

}  // namespace

status_t compile_format_text(const char* text, uint32_t length, uint8_t** out) {
  Compiler c(text, length);
  return c.run(out);
}

status_t compile_format(const zr_word* desc, zr_word* slot) {
  uint32_t length = uint32_t(desc[ZR_RTFMT_LENGTH]);
  const char* text = reinterpret_cast<const char*>(desc[ZR_RTFMT_TEXT]);
  uint8_t* compiled = nullptr;
  status_t s = compile_format_text(text, length, &compiled);
  if (s == kOk) *slot = reinterpret_cast<zr_word>(compiled);
  return s;
}

void free_compiled_format(void* compiled) { std::free(compiled); }

}  // namespace zr::fmt
