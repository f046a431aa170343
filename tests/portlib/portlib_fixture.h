// Shared pieces of the portability-routine tests: CHARACTER arguments and
// results, units opened on files, one-call formatted statements, and the
// error code the routines leave.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"
#include "zetrun.h"

namespace pt {

using zt::Items;
namespace ctl = zt::ctl;

// A CHARACTER(n) variable, filled with fill so that what a routine leaves
// untouched shows.
struct Chars {
  explicit Chars(size_t n, char fill = '?') : text(n, fill) {}
  char* p() { return text.data(); }
  zr_word n() const { return static_cast<zr_word>(text.size()); }
  std::string text;
};

// s blank-padded (or cut) to n characters.
inline std::string padded(const std::string& s, size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

inline zr_word len(const std::string& s) { return static_cast<zr_word>(s.size()); }

// OPEN keyword codes used here.
enum : int {
  K_ACCESS = ZR_KEY_ACCESS,
  K_FILE = ZR_KEY_FILE,
  K_FORM = ZR_KEY_FORM,
  K_RECL = ZR_KEY_RECL,
  K_RECORDTYPE = ZR_KEY_RECORDTYPE,
  K_STATUS = ZR_KEY_STATUS,
};

struct Keyword {
  Keyword(int c, std::string t) : code(c), text(std::move(t)) {}
  Keyword(int c, int32_t v) : code(c), value(v), is_int(true) {}
  int code;
  std::string text;
  int32_t value = 0;
  bool is_int = false;
};

// OPEN (unit, FILE=path, keywords..., IOSTAT=).
inline int32_t open_file(int32_t unit, const std::string& path,
                         std::vector<Keyword> keywords = {}) {
  keywords.insert(keywords.begin(), Keyword{K_FILE, path});
  Items kw(Items::kKeywords);
  for (const Keyword& k : keywords) {
    kw.key(k.code);
    if (k.is_int) kw.value(zt::T_INT4, k.value);
    else kw.chars(k.text.data(), k.text.size());
  }
  kw.end();
  zt::StmtBlock b;
  return for_open(b.get(), unit, ctl::IOSTAT, kw.desc(), kw.addr());
}

inline int32_t close_unit(int32_t unit) {
  Items kw(Items::kKeywords);
  kw.end();
  zt::StmtBlock b;
  return for_close(b.get(), unit, ctl::IOSTAT, kw.desc(), kw.addr());
}

// WRITE (unit, '(A)') text, advancing or not.
inline int32_t write_text(int32_t unit, const std::string& text, bool advance = true) {
  zt::FormatText f("(A)");
  Items it;
  static const char kNo[] = "NO";
  if (!advance) it.chars(kNo, 2);
  it.chars(text.data(), text.size()).end();
  zt::StmtBlock b;
  uint32_t flags = ctl::IOSTAT | ctl::RUNTIME_FORMAT | (advance ? 0 : ctl::ADVANCE);
  return for_write_seq_fmt(b.get(), unit, flags, f.arg(), nullptr, it.desc(), it.addr());
}

// READ (unit, '(A)') into a CHARACTER(n) variable; returns the IOSTAT value.
inline int32_t read_text(int32_t unit, Chars& into) {
  zt::FormatText f("(A)");
  Items it;
  it.chars(into.p(), into.text.size()).end();
  zt::StmtBlock b;
  return for_read_seq_fmt(b.get(), unit, ctl::IOSTAT | ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                          it.desc(), it.addr());
}

// The first two words of the ERRSNS record (error number, system error),
// which reading clears.
inline std::pair<int32_t, int32_t> errsns() {
  int32_t number = 0, system = 0;
  for_errsns(&number, &system, nullptr, nullptr, nullptr);
  return {number, system};
}

// The current directory.
inline std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

}  // namespace pt
