// INQUIRE specifier lists for the tests: each specifier gets a variable of
// the size and type the test chooses, and the answers are read back after
// the call.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/support.h"
#include "zetrun.h"

namespace zt {

// Specifier codes of INQUIRE.
enum : int {
  Q_ACCESS = 2, Q_BLANK = 6, Q_CARRIAGECONTROL = 8, Q_DEFAULTFILE = 10, Q_FILE = 13, Q_FORM = 15,
  Q_ORGANIZATION = 18, Q_RECL = 21, Q_RECORDTYPE = 23, Q_EXIST = 27, Q_NAMED = 29,
  Q_NEXTREC = 31, Q_NUMBER = 33, Q_OPENED = 35, Q_DIRECT = 37, Q_FORMATTED = 39, Q_KEYED = 41,
  Q_NAME = 43, Q_SEQUENTIAL = 45, Q_UNFORMATTED = 47, Q_BLOCKSIZE = 50, Q_CONVERT = 52,
  Q_ACTION = 58, Q_DELIM = 59, Q_PAD = 60, Q_POSITION = 61, Q_READ = 62, Q_READWRITE = 63,
  Q_WRITE = 64, Q_IOFOCUS = 66, Q_MODE = 67, Q_SHARE = 68, Q_BINARY = 70,
};

// Every character specifier, for tables that ask them all.
inline const std::vector<int> kTextSpecifiers = {
    Q_ACCESS, Q_BLANK, Q_CARRIAGECONTROL, Q_FORM, Q_ORGANIZATION, Q_RECORDTYPE, Q_DIRECT,
    Q_FORMATTED, Q_KEYED, Q_NAME, Q_SEQUENTIAL, Q_UNFORMATTED, Q_CONVERT, Q_ACTION, Q_DELIM,
    Q_PAD, Q_POSITION, Q_READ, Q_READWRITE, Q_WRITE, Q_MODE, Q_SHARE, Q_BINARY};

// One INQUIRE statement. Variables are filled with a marker byte first, so
// that a test sees exactly which bytes the answer wrote.
class Inquiry {
 public:
  static constexpr char kMarker = '#';

  // A CHARACTER variable of len bytes.
  Inquiry& text(int code, size_t len = 16) {
    Var& v = vars_.emplace_back(Var{code, std::string(len, kMarker), 0, 0});
    items_.key(code).chars(v.chars.data(), len);
    return *this;
  }
  // An INTEGER or LOGICAL variable of the given type code.
  Inquiry& number(int code, int type = T_INT4) {
    Var& v = vars_.emplace_back(Var{code, {}, type, 0});
    std::memset(v.bytes, 0x5A, sizeof v.bytes);
    items_.key(code).ref(type, v.bytes);
    return *this;
  }
  // FILE= or DEFAULTFILE= as CHARACTER text.
  Inquiry& given(int code, const std::string& value) {
    const std::string& s = texts_.emplace_back(value);
    items_.key(code).chars(s.data(), s.size());
    return *this;
  }
  // FILE= or DEFAULTFILE= as a NUL-terminated string (not a CHARACTER item).
  Inquiry& given_c(int code, const std::string& value) {
    const std::string& s = texts_.emplace_back(value);
    items_.key(code).ref(T_INT1, s.c_str());
    return *this;
  }
  // An item with a keyword code INQUIRE does not know.
  Inquiry& raw(int code) {
    Var& v = vars_.emplace_back(Var{code, {}, T_INT4, 0});
    items_.key(code).ref(T_INT4, v.bytes);
    return *this;
  }

  int32_t run(int32_t unit, uint32_t flags = 1) {
    items_.end();
    StmtBlock blk;
    return for_inquire(blk.get(), unit, flags, items_.desc(), items_.addr());
  }

  // The character variable's bytes.
  std::string str(int code) const { return find(code).chars; }
  // The answer without its trailing blanks.
  std::string trimmed(int code) const {
    std::string s = find(code).chars;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // An integer or logical answer at its variable's size, sign-extended.
  int64_t num(int code) const {
    const Var& v = find(code);
    switch (v.type) {
      case T_INT1: case T_UINT1: case T_LOG1: { int8_t x; std::memcpy(&x, v.bytes, 1); return x; }
      case T_INT2: case T_UINT2: case T_LOG2: { int16_t x; std::memcpy(&x, v.bytes, 2); return x; }
      case T_INT8: case T_UINT8: case T_LOG8: { int64_t x; std::memcpy(&x, v.bytes, 8); return x; }
      default: { int32_t x; std::memcpy(&x, v.bytes, 4); return x; }
    }
  }
  // The raw bytes of a number variable (to see what lies beyond its size).
  const unsigned char* bytes(int code) const { return find(code).bytes; }

 private:
  struct Var {
    int code;
    std::string chars;
    int type;
    int pad;
    unsigned char bytes[16] = {};
  };
  const Var& find(int code) const {
    for (const Var& v : vars_)
      if (v.code == code) return v;
    static const Var none{};
    ADD_FAILURE() << "no variable for specifier " << code;
    return none;
  }
  Items items_{Items::kKeywords};
  std::deque<Var> vars_;
  std::deque<std::string> texts_;
};

}  // namespace zt
