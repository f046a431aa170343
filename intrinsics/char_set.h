// A set of characters as 256 bits, each byte taken as an unsigned value.
#pragma once
#include <cstdint>

#include "zetrun/types.h"

namespace zr {

struct CharSet {
  uint32_t bits[8] = {};

  explicit CharSet(const char* set, zr_word n) {
    for (zr_word i = 0; i < n; ++i) add(uint8_t(set[i]));
  }
  void add(uint8_t c) { bits[c >> 5] |= 1u << (c & 31); }
  bool has(uint8_t c) const { return (bits[c >> 5] >> (c & 31)) & 1u; }
};

// The 0-based position of the first (or with from_end the last) byte of s
// that is in the set (member true) or not in it (member false); -1 if none.
inline zr_word find_in_set(const char* s, zr_word n, const CharSet& set, bool member,
                           bool from_end) {
  if (from_end) {
    for (zr_word i = n; i-- > 0;)
      if (set.has(uint8_t(s[i])) == member) return i;
  } else {
    for (zr_word i = 0; i < n; ++i)
      if (set.has(uint8_t(s[i])) == member) return i;
  }
  return -1;
}

}  // namespace zr
