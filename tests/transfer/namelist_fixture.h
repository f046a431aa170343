// Shared pieces of the namelist tests: group lists and one-call namelist
// statements on units of the test's directory.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "transfer/list_fixture.h"

namespace nt {

using zt::Items;

constexpr uint32_t kIostat = lt::kIostat;
constexpr uint32_t kStd = lt::kStd;
constexpr uint32_t kAsSpelled = ZR_CF_NAMES_AS_SPELLED;
constexpr uint32_t kNamesOnly = ZR_CF_NAMES_ONLY;

// A group's name item; members follow with member().
inline Items& group(Items& it, const char* name) { return it.chars(name, std::strlen(name)); }
inline Items& name(Items& it, const char* n) { return it.chars(n, std::strlen(n)); }

inline int32_t write_nml(int32_t unit, Items& it, uint32_t flags = 0) {
  zt::StmtBlock b;
  return for_write_seq_nml(b.get(), unit, flags, it.desc(), it.addr());
}
inline int32_t read_nml(int32_t unit, Items& it, uint32_t flags = 0) {
  zt::StmtBlock b;
  return for_read_seq_nml(b.get(), unit, flags, it.desc(), it.addr());
}

class NamelistTest : public lt::ListTest {
 protected:
  // WRITE (kUnit, NML=...) with the unit connected by the statement (so that
  // flags' connection options apply); the file's bytes.
  std::string written(Items& it, uint32_t flags = 0, int32_t* result = nullptr) {
    int32_t r = write_nml(kUnit, it, flags);
    if (result) *result = r;
    else EXPECT_EQ(r, 0);
    EXPECT_EQ(lt::close_unit(kUnit), 0);
    std::string bytes = zt::read_file(file("fort.31"));
    std::remove(file("fort.31").c_str());
    return bytes;
  }
  // READ (kUnit, NML=...) of text, the unit connected by the statement.
  int32_t read_text(const std::string& text, Items& it, uint32_t flags = kIostat) {
    zt::write_file(file("fort.31"), text);
    int32_t r = read_nml(kUnit, it, flags);
    lt::close_unit(kUnit);
    return r;
  }
};

}  // namespace nt
