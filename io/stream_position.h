// Byte positions of a unit: where a stream unit stands (INQUIRE POS=),
// POS= of a READ or WRITE on it, and the size of a unit's file (INQUIRE
// SIZE=).
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// The 0-based byte offset of the unit's next byte in its file: the file
// position less what was read ahead, plus the unit's own record that is
// held open (a non-advancing WRITE's). Fails with 0xC0000078 (error 120)
// when the file cannot tell its position.
status_t unit_byte_offset(LUB* L, int64_t* offset);

// POS= of a READ or WRITE (control flag CF_POS): the first item is the
// position, an integer, 1 the first byte of the file. The unit must be
// connected for stream access (error 31 otherwise) and the position one of
// its file, 1 to its size + 1 (error 25 otherwise). A record the unit holds
// open is written out where it was, the input read ahead is dropped and
// the unit moves there; the lists are advanced past the item. A formatted
// WRITE there makes its record the last of the file, as a sequential
// WRITE does.
status_t take_stream_pos(LUB* L, bool output, const char** desc, zr_word** addr);

// The size in bytes of the unit's file, or -1 when it has none that can be
// told (a terminal, a pipe, an unconnected unit).
int64_t unit_file_size(LUB* L);

// The size in bytes of the file of that name, or -1 when there is none.
int64_t file_size_by_name(const char* name);

}  // namespace zr
