// Records printed through a Fortran FORMAT: each record's values are the
// items of one formatted WRITE to unit 6 (standard output) under a
// run-time format, so that every edit descriptor means what it means in a
// Fortran program.
#pragma once
#include <string>
#include <vector>

#include "tools/unf/items.h"
#include "zetrun/types.h"

namespace unf {

struct FormattedOutput {
  std::string text;             // the format, "(...)"
  zr_word descriptor[3] = {};   // run-time format: length, unused, address
  std::vector<double> scratch;  // aligned copies of the values (2 words each)
  std::vector<uint8_t> desc;
  std::vector<zr_word> addr;
};

// False with *error set when the text is not a parenthesised format.
bool start_formatted(FormattedOutput* f, const std::string& text, std::string* error);

// One WRITE of the values; false with *error set to the run-time's message
// when it fails (a descriptor that does not suit an item, for one).
bool write_formatted(FormattedOutput* f, const std::vector<Value>& values, std::string* error);

}  // namespace unf
