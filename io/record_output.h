// Formatted records into files and devices: preparing a record in the unit's
// buffer, completing it for its record type (blank padding, line ends, length
// words), carriage control (FORTRAN, LIST, NONE), records held open between
// statements (prompts), line ends owed through the file name registry, and
// the primitives the other I/O modules share: the file write, synchronising
// the file position with the buffer, the direct record write and growing the
// record buffer.
//
// Buffer layout of an output record (LUB fields):
//   buffer_start  first byte of the buffer (a malloc block of
//                 buffer_capacity bytes; it may be moved by realloc)
//   record_start  first data byte of the record (tab positions count from it)
//   current       next byte to transfer
//   buffer_end    limit of the record's data
//   high_water    furthest byte written, or null (then current is the end)
// The record's length n is (high_water or current) - buffer_start; it counts
// the leading length word of a VARIABLE record and, under FORTRAN carriage
// control, the kFortranReserve bytes kept free at the buffer start, after
// which comes the carriage-control character and then the text.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// Bytes kept free in front of a FORTRAN carriage-control record, where the
// control sequence that the character stands for is assembled.
constexpr uint32_t kFortranReserve = 5;

// Status of a failed system write, seek or end-of-file setting: kWriteError,
// with the system error in L->conn.last_sys_error. The record cannot grow to take
// its terminator and length words: kRecordOverflow. Formatted output
// prepared on a SEGMENTED unit: kInconsistentRecordType.

// Prepares the buffer for a new formatted output record: blanks, position
// and limit by record type and carriage control. When L's record is held
// open (hold_record) the held record continues at its position instead.
status_t start_output_record(LUB* L);

// Completes the record in L's buffer for its record type and carriage
// control and writes it. Does not count the record (the caller adds 1 to
// L->pos.record_number). Returns 0, kWriteError, or, when the buffer cannot
// take the terminator, the error reporter's result for kRecordOverflow
// (the unit is then released). flush_pending_record calls this for the
// owner of a held record.
status_t put_record(LUB* L);

// Pads the record in L's buffer to the record length (blanks when
// formatted, zero bytes otherwise), adds the line end of a formatted direct
// record, and writes it as record L->pos.record_number of the file.
status_t write_direct_record(LUB* L);

// Moves the file to the unit's logical position plus delta (the file is
// ahead of it by the read-ahead bytes, or for a held STREAM record by its
// unconsumed part) and empties the buffer: no read-ahead, no record held,
// current and buffer_end at buffer_start. Nothing happens when no record is
// held and delta is 0. Only disk files are moved.
status_t sync_position(LUB* L, int64_t delta);

// One system write of count bytes; true on success (the count actually
// written is not checked). On failure the caller stores plat::last_error()
// in the LUB and uses kWriteError.
bool file_write(uint32_t handle, const void* data, uint32_t count);

// Lengthens the record space of L by k bytes. Refused (kNoMemory) unless the
// unit had no RECL given (CN_RECL_DEFAULTED) and its record type is neither
// FIXED nor SEGMENTED; then the buffer is reallocated when needed (all
// record pointers follow it), the record length and RECL grow, and on a
// formatted unit the new space is blank.
status_t grow_record_buffer(LUB* L, uint32_t k);

// Reallocates L's buffer to capacity bytes (it may move); every pointer into
// it (current, buffer_end, record_start, high_water, read_ahead) follows.
// Does not change the record length. False when the memory cannot be had.
bool resize_record_buffer(LUB* L, uint32_t capacity);

// Marks L's record as held open: it becomes the registry entry's owner and
// the entry's pending-record byte is set. L's next start_output_record
// continues the record; another unit's statement on the same file first
// writes it out.
void hold_record(LUB* L);

// Writes out the record that unit O holds open for its file (registry
// entry e): a held prompt now goes out as a line of its own. The entry
// holds no record afterwards; O's record count moves on when the write
// succeeded. Returns the write's status, unreported.
status_t put_held_record(RegistryEntry* e, LUB* O);

// Writes out the record that another unit sharing L's file holds open, when
// L is formatted and kind is one whose statement writes or reads the file:
// the unit table calls it (through core/io_hooks.h) for every statement
// that takes a unit. Returns 0 or the error reporter's result for the
// failed write.
status_t flush_pending_record(LUB* L, int kind);

// True when L's handle is the one the system gives for standard output.
bool writes_to_console(const LUB* L);

// Writes the single line feed that pays an owed line end, through the
// handle of the registry entry's last writer (L's own when there is none).
// On failure stores the system error in L->conn.last_sys_error and returns
// false. The caller clears the line-end marks it has paid.
bool write_owed_line_feed(LUB* L);

}  // namespace zr
