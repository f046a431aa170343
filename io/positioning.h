// What the statements that move a sequential unit share: BACKSPACE, REWIND,
// ENDFILE and the EOF function.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

inline bool unit_compat(const LUB* L) { return (L->conn.options & OPT_COMPAT) != 0; }

// The bytes the file position is ahead of the unit: the read-ahead, or for
// a held STREAM record the part of it not yet consumed (as sync_position
// counts them).
int64_t unread_bytes(const LUB* L);

// The unit's logical position: the file position less the unread bytes.
// False when the file cannot tell its position (a pipe, a terminal); the
// system error is then in L->conn.last_sys_error.
bool logical_position(LUB* L, int64_t* pos);

// Forgets what the buffer holds: no read-ahead, no record held, current and
// buffer_end at buffer_start. The file position is left alone.
void empty_buffer(LUB* L);

// Reads count bytes that start at file offset from into the start of L's
// buffer (count is at most the buffer capacity). *got receives the bytes
// read, fewer only at the end of the file. False on a failed seek or read,
// with the system error in L->conn.last_sys_error.
bool load_buffer(LUB* L, int64_t from, uint32_t count, uint32_t* got);

// Ends a positioning statement: the end-of-file condition that the previous
// statement left for this one ends with it, then the statement's bits are
// cleared and the unit released.
void end_positioning(LUB* L);

}  // namespace zr
