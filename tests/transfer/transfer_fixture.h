// Shared pieces of the formatted-statement tests: units opened on files of
// the test's directory, and one-call statements with run-time formats.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"
#include "zetrun.h"

namespace ft {

using zt::Items;
namespace ctl = zt::ctl;

// OPEN keyword codes used here.
enum : int {
  K_BLANK = ZR_KEY_BLANK,
  K_CARRIAGECONTROL = ZR_KEY_CARRIAGECONTROL,
  K_FILE = ZR_KEY_FILE,
  K_FORM = ZR_KEY_FORM,
  K_READONLY = ZR_KEY_READONLY,
  K_RECL = ZR_KEY_RECL,
  K_RECORDTYPE = ZR_KEY_RECORDTYPE,
  K_STATUS = ZR_KEY_STATUS,
  K_ACCESS = ZR_KEY_ACCESS,
  K_ACTION = ZR_KEY_ACTION,
  K_PAD = ZR_KEY_PAD,
};

// An OPEN keyword with a character or an integer value.
struct Keyword {
  Keyword(int c, std::string t) : code(c), text(std::move(t)) {}
  Keyword(int c, int32_t v) : code(c), value(v), is_int(true) {}
  int code;
  std::string text;
  int32_t value = 0;
  bool is_int = false;
};

// OPEN (unit, FILE=path, keywords...) with IOSTAT=.
inline int32_t open_file(int32_t unit, const std::string& path, std::vector<Keyword> keywords = {},
                         uint32_t flags = ctl::IOSTAT) {
  keywords.insert(keywords.begin(), Keyword{K_FILE, path});
  Items kw(Items::kKeywords);
  for (const Keyword& k : keywords) {
    kw.key(k.code);
    if (k.is_int) kw.value(zt::T_INT4, k.value);
    else kw.chars(k.text.data(), k.text.size());
  }
  kw.end();
  zt::StmtBlock b;
  return for_open(b.get(), unit, flags, kw.desc(), kw.addr());
}

inline int32_t close_unit(int32_t unit) {
  Items kw(Items::kKeywords);
  kw.end();
  zt::StmtBlock b;
  return for_close(b.get(), unit, ctl::IOSTAT, kw.desc(), kw.addr());
}

// One-call statements with a run-time format.
inline int32_t write_fmt(int32_t unit, const std::string& format, Items& items,
                         uint32_t flags = 0) {
  zt::FormatText f(format);
  zt::StmtBlock b;
  return for_write_seq_fmt(b.get(), unit, flags | ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                           items.desc(), items.addr());
}
inline int32_t read_fmt(int32_t unit, const std::string& format, Items& items, uint32_t flags = 0) {
  zt::FormatText f(format);
  zt::StmtBlock b;
  return for_read_seq_fmt(b.get(), unit, flags | ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                          items.desc(), items.addr());
}

// Internal statements: the first item of items is the internal file.
inline int32_t write_int(const std::string& format, Items& items, uint32_t flags = 0) {
  zt::FormatText f(format);
  zt::StmtBlock b;
  return for_write_int_fmt(b.get(), flags | ctl::RUNTIME_FORMAT, f.arg(), nullptr, items.desc(),
                           items.addr());
}
inline int32_t read_int(const std::string& format, Items& items, uint32_t flags = 0) {
  zt::FormatText f(format);
  zt::StmtBlock b;
  return for_read_int_fmt(b.get(), flags | ctl::RUNTIME_FORMAT, f.arg(), nullptr, items.desc(),
                          items.addr());
}

// The text of a one-record internal WRITE of the items under format into a
// CHARACTER*n variable (the result code goes to *result when given).
template <class Build>
std::string encode(size_t n, const std::string& format, Build build, int32_t* result = nullptr) {
  std::string buf(n, '?');
  Items it;
  it.chars(buf.data(), buf.size());
  build(it);
  it.end();
  int32_t r = write_int(format, it, ctl::IOSTAT);
  if (result) *result = r;
  return buf;
}

// Test fixture: a fresh directory per test, units closed afterwards.
class FormattedTest : public zt::TempDirTest {
 protected:
  static constexpr int32_t kUnit = 21;
  void TearDown() override {
    close_unit(kUnit);
    close_unit(kUnit + 1);
    zt::TempDirTest::TearDown();
  }
  // Opens kUnit on name in the test directory (a fresh file unless keywords
  // say otherwise).
  // flags adds program options (such as ctl::STD) that the unit keeps.
  void open(const std::string& name, std::vector<Keyword> keywords = {}, uint32_t flags = 0) {
    ASSERT_EQ(open_file(kUnit, file(name), std::move(keywords), flags | ctl::IOSTAT), 0);
  }
  // Writes the given text into name, opens it and keeps the path.
  void open_with(const std::string& name, const std::string& text,
                 std::vector<Keyword> keywords = {}, uint32_t flags = 0) {
    zt::write_file(file(name), text);
    open(name, std::move(keywords), flags);
  }
  std::string closed_contents(const std::string& name) {
    EXPECT_EQ(close_unit(kUnit), 0);
    return zt::read_file(file(name));
  }
};

}  // namespace ft
