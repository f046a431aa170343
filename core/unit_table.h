// The table of logical units: direct slots for units -5..99, 521 ordered
// hash chains above, and the stack of anonymous LUBs of internal files.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// Finds or creates the LUB of unit u, holds it, and stores its address in
// *slot. Links it with the statement block (word 1) when one is given.
status_t acquire_lub(int32_t u, zr_word* slot, zr_word* block, int kind);
void release_lub(int32_t u);
status_t remove_lub(int32_t u);
// Walk in table order; cursor starts at -1 and is -1 again when done.
status_t next_lub(LUB** out, int32_t* cursor, int kind);
// The LUB of unit u if one exists, without holding it (no anonymous units).
LUB* find_lub(int32_t u);

void init_resource_locks();
void finish_resource_locks();

}  // namespace zr
