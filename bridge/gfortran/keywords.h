// Keyword lists for zetrun's OPEN, CLOSE and INQUIRE: 4-byte entries
// (item descriptor, keyword code, unused byte) and their value words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/gfortran/codes.h"
#include "zetrun/types.h"

namespace zg {

struct KeywordList {
  char desc[4 * 48];
  zr_word addr[2 * 48];
  int nd = 0;
  int na = 0;

  void text(char code, std::string_view t) {
    entry(TC_CHAR, AF_LEN_ADDR, code);
    addr[na++] = static_cast<zr_word>(t.size());
    addr[na++] = reinterpret_cast<zr_word>(t.data());
  }
  // An answer variable of CHARACTER length n.
  void answer(char code, char* p, size_t n) {
    entry(TC_CHAR, AF_LEN_ADDR, code);
    addr[na++] = static_cast<zr_word>(n);
    addr[na++] = reinterpret_cast<zr_word>(p);
  }
  // An integer or logical value or answer variable of type code type.
  void scalar(char code, char type, const void* p) {
    entry(type, AF_ADDR, code);
    addr[na++] = reinterpret_cast<zr_word>(p);
  }
  const char* end() {
    entry(TC_END, 0, 0);
    return desc;
  }

 private:
  void entry(char type, char form, char code) {
    desc[nd++] = type;
    desc[nd++] = form;
    desc[nd++] = code;
    desc[nd++] = 0;
  }
};

}  // namespace zg
