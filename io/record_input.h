// Sequential record input: the record reader splits the file's bytes into
// records by the unit's record type, keeps the bytes read beyond a record
// for the next call, grows the buffer where the record type allows it, and
// recognises end of file and the end-of-file marks. Every sequential READ,
// BACKSPACE and the file name prompt read through it; the direct record read
// shares file_read.
//
// Read-ahead: L->pos.read_ahead points at the first byte in the buffer that was
// read from the file but not yet delivered, L->pos.read_ahead_count says how many
// there are; the system's file position is that far ahead of the unit's
// logical position (sync_position of io/record_output.h gives them back).
// A delivered record lies from L->current (its first byte) to L->buf.end,
// and PS_RECORD_HELD is set.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// End of file, a zero-byte read or an end-of-file mark: kEndOfFile.
// A system read error, or a record shorter than its header says: kReadError.
// A record that does not fit and may not grow, or a failed growth:
// kRecordTooLong.

// The end-of-file mark byte (Ctrl+Z).
constexpr uint8_t kEofMarkByte = 26;

// Delivers the next record of L. Returns 0 with the record's data between
// L->buf.current and L->buf.end; kEndOfFile at end of file or at an
// end-of-file mark (the mark also advances L->pos.record_number and clears
// as-opened); kReadError, kRecordTooLong, or kWriteError when the line feed
// owed by a FORTRAN carriage-control record could not be written first.
// An unformatted FIXED record goes straight into the item's storage when
// L->stmt.item_direct asks for it and the sizes match; L->stmt.item_direct_done then
// says so.
//
// A VARIABLE record whose length word passes the end of a disk file is
// damaged (kReadError) before any memory is taken for it. An unformatted
// VARIABLE record too long to hold whole (more than kWholeRecordLimit, or
// one whose first item, L->stmt.item_direct with L->stmt.item_size, takes enough of
// it to receive those bytes straight from the file) is delivered in parts:
// the held part is the data read so far, L->pos.record_rest counts the bytes
// still in the file, and next_record_part and finish_record_parts move on.
status_t read_record(LUB* L);

// The largest VARIABLE record, length words included, that the reader
// holds whole, growing the buffer for it.
constexpr uint64_t kWholeRecordLimit = uint64_t{1} << 20;

// With the held part of a record delivered in parts used up (and data of
// it still in the file): when n bytes are wanted and that many are worth a
// read of their own, reads up to n of them straight into dest (*moved says
// how many); otherwise reads the record's next part into the buffer
// (*moved 0). kReadError when the file ends inside the record.
status_t next_record_part(LUB* L, char* dest, uint32_t n, uint32_t* moved);

// Ends a record delivered in parts: passes over its data still in the file
// (a disk file moves, other files are read), reads its trailing length word
// and compares it with the leading one (kReadError when they differ or the
// file ends). The unit then stands at the next record, as after a record
// delivered whole. Nothing happens for a record delivered whole.
status_t finish_record_parts(LUB* L);

// One system read of up to count bytes into dest; *got receives the count
// read. Returns true on success (a zero count is end of file). On failure
// plat::last_error() holds the reason (38 at end of file).
bool file_read(uint32_t handle, void* dest, uint32_t count, uint32_t* got);

}  // namespace zr
