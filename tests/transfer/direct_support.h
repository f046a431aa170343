// Helpers of the direct-access tests: direct statements issued the way
// compiled code issues them, and units opened for direct access.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace dt {

using namespace ut;

inline std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

inline int32_t write_rec(int32_t unit, int32_t rec, Items& it, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_write_dir(b.get(), unit, flags, it.desc(), it.addr(), rec);
}
inline int32_t read_rec(int32_t unit, int32_t rec, Items& it, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_read_dir(b.get(), unit, flags, it.desc(), it.addr(), rec);
}

// One CHARACTER item as the record's data.
inline int32_t write_text(int32_t unit, int32_t rec, const std::string& data,
                          uint32_t flags = CF_IOSTAT) {
  Items it;
  if (!data.empty()) it.chars(data.data(), data.size());
  it.end();
  return write_rec(unit, rec, it, flags);
}
inline int32_t read_text(int32_t unit, int32_t rec, size_t n, std::string* out,
                         uint32_t flags = CF_IOSTAT) {
  out->assign(n, '\0');
  Items it;
  if (n > 0) it.chars(out->data(), n);
  it.end();
  return read_rec(unit, rec, it, flags);
}

// Formatted direct statements with a run-time format.
inline int32_t write_fmt(int32_t unit, int32_t rec, const char* format, Items& it,
                         uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  FormatText f(format);
  return for_write_dir_fmt(b.get(), unit, flags | ctl::RUNTIME_FORMAT, it.desc(), it.addr(), rec,
                           f.arg(), nullptr);
}
inline int32_t read_fmt(int32_t unit, int32_t rec, const char* format, Items& it,
                        uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  FormatText f(format);
  return for_read_dir_fmt(b.get(), unit, flags | ctl::RUNTIME_FORMAT, it.desc(), it.addr(), rec,
                          f.arg(), nullptr);
}

// OPEN with an associated variable (an INTEGER(4) item) besides the keywords.
inline int32_t open_with_variable(int32_t unit, uint32_t flags, const std::vector<Kw>& kws,
                                  int32_t* var) {
  Items it(Items::kKeywords);
  for (const Kw& k : kws) {
    it.key(k.code);
    if (k.is_text) it.chars(k.text.data(), k.text.size());
    else it.value(T_INT4, k.value);
  }
  it.key(K_ASSOCVAR).ref(T_INT4, var);
  it.end();
  StmtBlock b;
  return for_open(b.get(), unit, flags, it.desc(), it.addr());
}

}  // namespace dt
