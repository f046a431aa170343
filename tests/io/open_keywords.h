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
  K_ACCESS = ZR_KEY_ACCESS,
  K_ASSOCVAR_ADDR = ZR_KEY_ASSOCIATEVARIABLE_ADDR,
  K_ASSOCVAR = ZR_KEY_ASSOCIATEVARIABLE,
  K_BLANK = ZR_KEY_BLANK,
  K_CARRIAGECONTROL = ZR_KEY_CARRIAGECONTROL,
  K_DEFAULTFILE = ZR_KEY_DEFAULTFILE,
  K_DISPOSE = ZR_KEY_DISPOSE,
  K_FILE = ZR_KEY_FILE,
  K_FILE2 = ZR_KEY_NAME,
  K_FORM = ZR_KEY_FORM,
  K_ORGANIZATION = ZR_KEY_ORGANIZATION,
  K_READONLY = ZR_KEY_READONLY,
  K_RECL = ZR_KEY_RECL,
  K_RECORDTYPE = ZR_KEY_RECORDTYPE,
  K_SHARED = ZR_KEY_SHARED,
  K_STATUS = ZR_KEY_STATUS,
  K_MAXREC = ZR_KEY_MAXREC,
  K_BLOCKSIZE = ZR_KEY_BLOCKSIZE,
  K_BUFFERCOUNT = ZR_KEY_BUFFERCOUNT,
  K_CONVERT = ZR_KEY_CONVERT,
  K_USEROPEN = ZR_KEY_USEROPEN,
  K_ACTION = ZR_KEY_ACTION,
  K_DELIM = ZR_KEY_DELIM,
  K_PAD = ZR_KEY_PAD,
  K_POSITION = ZR_KEY_POSITION,
  K_RECL_BYTES = ZR_KEY_RECL_BYTES,
  K_IOFOCUS = ZR_KEY_IOFOCUS,
  K_MODE = ZR_KEY_MODE,
  K_SHARE = ZR_KEY_SHARE,
  K_TITLE = ZR_KEY_TITLE,
};

// Control-flag bits the tests set.
constexpr uint32_t CF_IOSTAT = ZR_CF_ERR_RETURN;
constexpr uint32_t CF_CLASSIC = ZR_CF_CLASSIC;
constexpr uint32_t CF_COMPAT = ZR_CF_COMPAT;
constexpr uint32_t CF_COMPAT_UNF = ZR_CF_COMPAT_UNFORMATTED;

struct Kw {
  int code;
  std::string text;  // character value, used when is_text
  int32_t value;     // integer value otherwise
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
