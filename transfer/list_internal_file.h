// The internal file of a list-directed statement: the CHARACTER scalar or
// array named by the statement's first item, whose elements are its records.
// The statement works on a heap copy of the records laid end to end, so that
// items that share storage with the internal file (READ (s, *) s) and array
// sections with strides behave like any other file; output copies the
// records back when the statement ends.
#pragma once
#include <cstdint>
#include "core/item_descriptor.h"
#include "core/status.h"

namespace zr::list {

struct InternalFile {
  Item item;        // the internal-file item as decoded
  ArrayRecord arr;  // its array record (forms 7 and 8 walk through it)
  zr_word records;  // number of records (elements; 1 for a scalar)
  zr_word length;   // bytes per record (the element length)
  char* data;       // records * length bytes, the records in order
};

// Decodes the internal-file item at *desc / *addr (advancing both cursors)
// and copies its records into a new InternalFile. Returns 0, the decoding
// failure, kInvalidArgument when the item is not of type CHARACTER, or
// kNoMemory.
status_t open_internal_file(const char** desc, zr_word** addr, InternalFile** out);

// Frees f (nothing for null); with copy_back the records are first stored
// back into the caller's internal file.
void close_internal_file(InternalFile* f, bool copy_back);

}  // namespace zr::list
