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
  Q_ACCESS = ZR_KEY_ACCESS,
  Q_BLANK = ZR_KEY_BLANK,
  Q_CARRIAGECONTROL = ZR_KEY_CARRIAGECONTROL,
  Q_DEFAULTFILE = ZR_KEY_DEFAULTFILE,
  Q_FILE = ZR_KEY_FILE,
  Q_FORM = ZR_KEY_FORM,
  Q_ORGANIZATION = ZR_KEY_ORGANIZATION,
  Q_RECL = ZR_KEY_RECL,
  Q_RECORDTYPE = ZR_KEY_RECORDTYPE,
  Q_EXIST = ZR_KEY_EXIST,
  Q_NAMED = ZR_KEY_NAMED,
  Q_NEXTREC = ZR_KEY_NEXTREC,
  Q_NUMBER = ZR_KEY_NUMBER,
  Q_OPENED = ZR_KEY_OPENED,
  Q_DIRECT = ZR_KEY_DIRECT,
  Q_FORMATTED = ZR_KEY_FORMATTED,
  Q_KEYED = ZR_KEY_KEYED,
  Q_NAME = ZR_KEY_NAME,
  Q_SEQUENTIAL = ZR_KEY_SEQUENTIAL,
  Q_UNFORMATTED = ZR_KEY_UNFORMATTED,
  Q_BLOCKSIZE = ZR_KEY_BLOCKSIZE,
  Q_CONVERT = ZR_KEY_CONVERT,
  Q_ACTION = ZR_KEY_ACTION,
  Q_DELIM = ZR_KEY_DELIM,
  Q_PAD = ZR_KEY_PAD,
  Q_POSITION = ZR_KEY_POSITION,
  Q_READ = ZR_KEY_READ,
  Q_READWRITE = ZR_KEY_READWRITE,
  Q_WRITE = ZR_KEY_WRITE,
  Q_IOFOCUS = ZR_KEY_IOFOCUS,
  Q_MODE = ZR_KEY_MODE,
  Q_SHARE = ZR_KEY_SHARE,
  Q_BINARY = ZR_KEY_BINARY,
};

// Every character specifier, for tables that ask them all.
inline const std::vector<int> kTextSpecifiers = {
    Q_ACCESS,       Q_BLANK,      Q_CARRIAGECONTROL, Q_FORM,
    Q_ORGANIZATION, Q_RECORDTYPE, Q_DIRECT,          Q_FORMATTED,
    Q_KEYED,        Q_NAME,       Q_SEQUENTIAL,      Q_UNFORMATTED,
    Q_CONVERT,      Q_ACTION,     Q_DELIM,           Q_PAD,
    Q_POSITION,     Q_READ,       Q_READWRITE,       Q_WRITE,
    Q_MODE,         Q_SHARE,      Q_BINARY};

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
      case T_INT1:
      case T_UINT1:
      case T_LOG1: {
        int8_t x;
        std::memcpy(&x, v.bytes, 1);
        return x;
      }
      case T_INT2:
      case T_UINT2:
      case T_LOG2: {
        int16_t x;
        std::memcpy(&x, v.bytes, 2);
        return x;
      }
      case T_INT8:
      case T_UINT8:
      case T_LOG8: {
        int64_t x;
        std::memcpy(&x, v.bytes, 8);
        return x;
      }
      default: {
        int32_t x;
        std::memcpy(&x, v.bytes, 4);
        return x;
      }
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
