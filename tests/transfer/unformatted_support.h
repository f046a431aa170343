// Helpers of the unformatted transfer tests: statements written the way
// compiled code issues them (one call, or a first call and continuation
// calls), byte strings written as lists of numbers, and the expected file
// image of a blocked-form file.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/open_keywords.h"
#include "support/support.h"
#include "zetrun.h"

namespace ut {

using namespace zt;

// Bytes from a list of numbers 0..255.
inline std::string B(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s.push_back(static_cast<char>(c));
  return s;
}

// Equal byte strings; otherwise the first offset where they differ, so that
// large files do not flood the failure message.
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  auto at = [i](const std::string& s) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
  };
  return ::testing::AssertionFailure()
         << "sizes " << got.size() << " and " << want.size() << ", first difference at byte " << i
         << ": " << at(got) << " instead of " << at(want);
}

// A VARIABLE record as it lies in the file.
inline std::string var_record(const std::string& data, bool big_endian = false) {
  std::string w(4, '\0');
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i)
    w[i] = static_cast<char>((n >> (big_endian ? 8 * (3 - i) : 8 * i)) & 0xFF);
  return w + data + w;
}

// The file image of a blocked-form file holding these records, end byte
// included.
inline std::string blocked_image(const std::vector<std::string>& records) {
  std::string out(1, static_cast<char>(75));
  for (const std::string& r : records) {
    size_t at = 0;
    do {
      const size_t k = std::min<size_t>(128, r.size() - at);
      const bool last = at + k == r.size();
      const char b = static_cast<char>(last ? k : 129);
      out += b;
      out.append(r, at, k);
      out += b;
      at += k;
    } while (at < r.size());
  }
  out += static_cast<char>(130);
  return out;
}

// Test data: n bytes of a pattern that differs from record to record.
inline std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 2166136261u ^ static_cast<uint32_t>(seed);
  for (size_t i = 0; i < n; ++i) {
    x = x * 16777619u + 0x9E37u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// One WRITE whose items all come in the first call.
inline int32_t write_items(int32_t unit, Items& it, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_write_seq(b.get(), unit, flags, it.desc(), it.addr());
}
inline int32_t read_items(int32_t unit, Items& it, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_read_seq(b.get(), unit, flags, it.desc(), it.addr());
}

// A record of one CHARACTER item (none when data is empty).
inline int32_t write_bytes(int32_t unit, const std::string& data, uint32_t flags = CF_IOSTAT) {
  Items it;
  if (!data.empty()) it.chars(data.data(), data.size());
  it.end();
  return write_items(unit, it, flags);
}

// Reads n bytes of the next record into *out as one CHARACTER item.
inline int32_t read_bytes(int32_t unit, size_t n, std::string* out, uint32_t flags = CF_IOSTAT) {
  out->assign(n, '\0');
  Items it;
  if (n > 0) it.chars(out->data(), n);
  it.end();
  return read_items(unit, it, flags);
}

// A statement split over calls: the first call's items and then one
// continuation call per further list (each ending with end_call() but the
// last, which ends with end()). Returns the first nonzero result.
inline int32_t write_split(int32_t unit, std::vector<Items*> calls, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  int32_t r = for_write_seq(b.get(), unit, flags, calls[0]->desc(), calls[0]->addr());
  for (size_t i = 1; i < calls.size() && r == 0; ++i)
    r = for_write_seq_xmit(b.get(), calls[i]->desc(), calls[i]->addr());
  return r;
}
inline int32_t read_split(int32_t unit, std::vector<Items*> calls, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  int32_t r = for_read_seq(b.get(), unit, flags, calls[0]->desc(), calls[0]->addr());
  for (size_t i = 1; i < calls.size() && r == 0; ++i)
    r = for_read_seq_xmit(b.get(), calls[i]->desc(), calls[i]->addr());
  return r;
}

}  // namespace ut
