// The bytes of the unformatted record layouts, for every module that reads,
// writes or steps back over them: the record reader and writer, BACKSPACE,
// ENDFILE's mark and the unformatted transfers.
//
// Layouts (all counts in bytes; length words in the unit's length byte
// order: big-endian when CN_BIG_ENDIAN is set, whatever the conversion):
//   VARIABLE    length word n, n data bytes, length word n
//   SEGMENTED   segments: 2-byte little-endian length m, 2-byte little-endian
//               control word (3 whole record; 1 first, 0 middle, 2 last),
//               m - 2 data bytes, a zero pad byte when m is odd
//   FIXED       exactly L bytes, zero-padded
//   STREAM      the data bytes only
//   STREAM_LF   the data, 13, 10;  STREAM_CR: the data, 13
//   blocked     75 at the start of the file; each record a chain of blocks
//               (length byte b, the data, b again; b = 129 for a block of
//               128 that more blocks follow, the last block 0..128); the
//               file ends with 130 once the unit stops writing
#pragma once
#include <cstdint>
#include "core/lub.h"

namespace zr {

// Bytes of the blocked form.
constexpr uint8_t kBlockedLead = 75;
constexpr uint8_t kBlockContinued = 129;
constexpr uint8_t kBlockedEnd = 130;
constexpr int32_t kBlockData = 128;  // data bytes of a full block

// Segment control words. The end-of-file mark's byte 26 stands where a
// control word would.
enum : uint16_t { SEG_MIDDLE = 0, SEG_FIRST = 1, SEG_LAST = 2, SEG_WHOLE = 3, SEG_EOF_MARK = 26 };
inline bool last_segment(uint16_t control) {
  return control == SEG_LAST || control == SEG_WHOLE || control == SEG_EOF_MARK;
}

// The unit's file is of the blocked form (file kind 7).
inline bool is_blocked_form(const LUB* L) { return L->conn.file_kind == 7; }

inline bool is_variable(uint8_t rt) { return rt == RT_VARIABLE || rt == RT_VARIABLE4; }

// A VARIABLE record's length word at p, in the given byte order.
inline uint32_t load_length_word(const void* p, bool big_endian) {
  const auto* b = static_cast<const unsigned char*>(p);
  if (big_endian) return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

inline void store_length_word(char* p, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = big_endian ? 8 * (3 - i) : 8 * i;
    p[i] = static_cast<char>((v >> shift) & 0xFF);
  }
}

// A segment's length or control word at p.
inline uint16_t load_le16(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline void store_le16(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace zr
