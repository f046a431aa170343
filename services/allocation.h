// Heap storage for the library's own buffers and for ALLOCATE/DEALLOCATE.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/status.h"
#include "zetrun/types.h"

namespace zr {

// Both report nothing: they return 0xC0000029 (insufficient virtual memory)
// when the heap refuses, leaving *p unchanged.
status_t heap_alloc(void** p, size_t size);
status_t heap_grow(void** p, size_t size);

// Array temporary: fills the array descriptor (element length 0, flags 0,
// the byte 30, rank and extents) and allocates elem_size x product of extents
// bytes (4 when that is 0) as its base. A refusal is fatal (error 718).
void array_temporary(zr_word* descriptor, size_t elem_size, const zr_word* extents, int rank);

}  // namespace zr
