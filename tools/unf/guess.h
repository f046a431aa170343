// Guessing how an unformatted file was written: its record layout and the
// byte order of its length words, from the raw bytes of its first records.
#pragma once
#include <cstdint>
#include <string>

#include "tools/unf/records.h"

namespace unf {

struct Guess {
  FileSettings settings;
  bool found = false;  // false: nothing fits but STREAM
  std::string reason;  // one line saying what the guess rests on
};

// Walks the first records of the file open on fd (of file_size bytes) in
// each layout that has a structure and keeps the one whose records chain
// from the start: the blocked form (leading byte 75), VARIABLE with little-
// and then big-endian length words, SEGMENTED, then FIXED records of the
// length whose bytes repeat best (or of fixed_recl when given); STREAM
// when none fits.
Guess guess_layout(int fd, uint64_t file_size, uint32_t fixed_recl);

}  // namespace unf
