// Shared pieces of the list-directed statement tests: units on files of the
// test's directory and one-call list-directed statements.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"
#include "zetrun.h"

namespace lt {

using zt::Items;

// Control-flag bits.
constexpr uint32_t kIostat = ZR_CF_ERR_RETURN;
constexpr uint32_t kEnd = ZR_CF_END_RETURN;
constexpr uint32_t kStd = ZR_CF_STD_SEMANTICS;
constexpr uint32_t kQuiet = ZR_CF_QUIET_CONVERSION;
constexpr uint32_t kNoBlankBeforeChar = ZR_CF_NO_BLANK_BEFORE_CHAR;
constexpr uint32_t kSecondTable = ZR_CF_COMPAT_UNFORMATTED;

// OPEN keyword codes.
enum : int {
  K_ACCESS = ZR_KEY_ACCESS,
  K_CARRIAGECONTROL = ZR_KEY_CARRIAGECONTROL,
  K_FILE = ZR_KEY_FILE,
  K_FORM = ZR_KEY_FORM,
  K_RECL = ZR_KEY_RECL,
  K_ACTION = ZR_KEY_ACTION,
  K_DELIM = ZR_KEY_DELIM,
};

using Keyword = std::pair<int, std::string>;

// OPEN (unit, FILE=path, keywords...) with IOSTAT=; RECL= is given as text
// and passed as an integer.
inline int32_t open_file(int32_t unit, const std::string& path, std::vector<Keyword> keywords = {},
                         uint32_t flags = kIostat) {
  keywords.insert(keywords.begin(), Keyword{K_FILE, path});
  Items kw(Items::kKeywords);
  for (const Keyword& k : keywords) {
    kw.key(k.first);
    if (k.first == K_RECL) kw.value(zt::T_INT4, static_cast<int32_t>(std::stoi(k.second)));
    else kw.chars(k.second.data(), k.second.size());
  }
  kw.end();
  zt::StmtBlock b;
  return for_open(b.get(), unit, flags, kw.desc(), kw.addr());
}

inline int32_t close_unit(int32_t unit) {
  Items kw(Items::kKeywords);
  kw.end();
  zt::StmtBlock b;
  return for_close(b.get(), unit, kIostat, kw.desc(), kw.addr());
}

inline int32_t write_list(int32_t unit, Items& it, uint32_t flags = 0) {
  zt::StmtBlock b;
  return for_write_seq_lis(b.get(), unit, flags, it.desc(), it.addr());
}
inline int32_t read_list(int32_t unit, Items& it, uint32_t flags = 0) {
  zt::StmtBlock b;
  return for_read_seq_lis(b.get(), unit, flags, it.desc(), it.addr());
}
// Internal statements: the first item of it is the internal file.
inline int32_t write_internal(Items& it, uint32_t flags = 0) {
  zt::StmtBlock b;
  return for_write_int_lis(b.get(), flags, it.desc(), it.addr());
}
inline int32_t read_internal(Items& it, uint32_t flags = 0) {
  zt::StmtBlock b;
  return for_read_int_lis(b.get(), flags, it.desc(), it.addr());
}

// A fresh directory per test; kUnit is closed afterwards.
class ListTest : public zt::TempDirTest {
 protected:
  static constexpr int32_t kUnit = 31;
  void TearDown() override {
    close_unit(kUnit);
    zt::TempDirTest::TearDown();
  }
  void open(const std::string& name, std::vector<Keyword> keywords = {}, uint32_t flags = kIostat) {
    ASSERT_EQ(open_file(kUnit, file(name), std::move(keywords), flags), 0);
  }
  // Writes text into name and opens it.
  void open_with(const std::string& name, const std::string& text,
                 std::vector<Keyword> keywords = {}, uint32_t flags = kIostat) {
    zt::write_file(file(name), text);
    open(name, std::move(keywords), flags);
  }
  std::string closed_contents(const std::string& name) {
    EXPECT_EQ(close_unit(kUnit), 0);
    return zt::read_file(file(name));
  }
};

}  // namespace lt
