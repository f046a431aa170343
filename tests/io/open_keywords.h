// OPEN and CLOSE keyword lists for the tests of tests/io/open_*_test.cpp:
// a list is written as {keyword code, value} pairs, the value a character
// text or an integer, and turned into the descriptor and value lists that
// compiled code passes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/support.h"
#include "zetrun.h"

namespace zt {

// Keyword codes of OPEN.
enum : int {
  K_ACCESS = 2, K_ASSOCVAR_ADDR = 4, K_ASSOCVAR = 5, K_BLANK = 6, K_CARRIAGECONTROL = 8,
  K_DEFAULTFILE = 10, K_DISPOSE = 12, K_FILE = 13, K_FILE2 = 43, K_FORM = 15,
  K_ORGANIZATION = 18, K_READONLY = 20, K_RECL = 21, K_RECORDTYPE = 23, K_SHARED = 25,
  K_STATUS = 26, K_MAXREC = 49, K_BLOCKSIZE = 50, K_BUFFERCOUNT = 51, K_CONVERT = 52,
  K_USEROPEN = 57, K_ACTION = 58, K_DELIM = 59, K_PAD = 60, K_POSITION = 61,
  K_RECL_BYTES = 65, K_IOFOCUS = 66, K_MODE = 67, K_SHARE = 68, K_TITLE = 69,
};

// Control-flag bits the tests set.
constexpr uint32_t CF_IOSTAT = 1u << 0;
constexpr uint32_t CF_CLASSIC = 1u << 7;
constexpr uint32_t CF_COMPAT = 1u << 27;
constexpr uint32_t CF_COMPAT_UNF = 1u << 29;

struct Kw {
  int code;
  std::string text;   // character value, used when is_text
  int32_t value;      // integer value otherwise
  bool is_text;
};
inline Kw S(int code, std::string text) { return Kw{code, std::move(text), 0, true}; }
inline Kw I(int code, int32_t v) { return Kw{code, {}, v, false}; }

// A keyword list that owns its texts.
class KeywordList {
 public:
  KeywordList(std::initializer_list<Kw> kws) : kws_(kws) { build(); }
  explicit KeywordList(std::vector<Kw> kws) : kws_(std::move(kws)) { build(); }
  KeywordList(const KeywordList& o) : kws_(o.kws_) { build(); }
  KeywordList& operator=(const KeywordList&) = delete;
  const char* desc() const { return items_.desc(); }
  zr_word* addr() { return items_.addr(); }

 private:
  void build() {
    for (const Kw& k : kws_) {
      items_.key(k.code);
      if (k.is_text) items_.chars(k.text.data(), k.text.size());
      else items_.value(T_INT4, k.value);
    }
    items_.end();
  }
  std::vector<Kw> kws_;
  Items items_{Items::kKeywords};
};

inline int32_t open_unit(int32_t unit, uint32_t flags, KeywordList kw) {
  StmtBlock b;
  return for_open(b.get(), unit, flags, kw.desc(), kw.addr());
}

inline int32_t close_unit(int32_t unit, uint32_t flags, KeywordList kw = {}) {
  StmtBlock b;
  return for_close(b.get(), unit, flags, kw.desc(), kw.addr());
}

// The names in a directory, sorted, so that a test can see that nothing was
// created or removed.
inline std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zt
