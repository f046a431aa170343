// Internal files: the records of an internal READ or WRITE (and DECODE,
// ENCODE) live in a work copy of the file taken at the statement's start;
// the transfer moves through its records and the statement's end copies it
// back.
#pragma once
#include "core/lub.h"
#include "core/status.h"

namespace zr::fmt {

// Moves to the next record of the internal file: end of file (error 24) on
// input and too many records (error 27) on output when there is none.
status_t next_internal_record(LUB* L);

// Copies the work copy back into the internal file after output and frees
// it. Does nothing when no work copy is held.
void finish_internal_file(LUB* L);

}  // namespace zr::fmt
