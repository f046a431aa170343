// Compiles run-time format text into the compiled format the interpreter walks.
#pragma once
#include <cstdint>
#include "core/status.h"
#include "zetrun/types.h"

namespace zr::fmt {

// desc: the run-time format argument (word 0 the text length, word 2 the
// text's address). On success *slot receives the compiled format, which the
// statement releases with free_compiled_format when it ends.
status_t compile_format(const zr_word* desc, zr_word* slot);
// The same from a text and length.
status_t compile_format_text(const char* text, uint32_t length, uint8_t** out);
void free_compiled_format(void* compiled);

}  // namespace zr::fmt
