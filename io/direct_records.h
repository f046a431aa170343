// Records of direct-access units: record r of a unit with record length L
// is the L bytes at offset L * (r - 1) of the file, with no length words.
// Under the classic-defaults option a RELATIVE direct unit begins every
// record with a blank byte (counted in L); a record of such a unit whose
// first byte is 0 (never written) or 64 (deleted) does not exist.
//
// The record reads and writes of the direct transfers and of DELETE, FIND
// and REWRITE, the checks they share, and the associated variable.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// The byte a record of a unit with leading blanks begins with, and the
// first byte DELETE leaves in a record it removes.
constexpr char kRecordPresent = ' ';
constexpr char kRecordDeleted = 64;

bool has_leading_blank(const LUB* L);

// A record number given by a statement: 1 up to the unit's maximum record
// number when it has one; kRecordOutOfRange otherwise.
status_t check_record_number(const LUB* L, int64_t r);

// The file offset of record n.
inline int64_t record_offset(const LUB* L, int64_t n) {
  return (n - 1) * int64_t(L->conn.record_length);
}

// The connection checks of a direct READ or WRITE on a connected unit:
// keyed access (message 258), a unit not connected for direct access (554),
// the other form (message 256 for an unformatted statement on a formatted
// unit, 257 the other way round; both with IOSTAT 31). *iostat receives
// the IOSTAT status. Returns 0 when the unit may be used.
status_t check_direct_connection(const LUB* L, bool formatted, status_t* iostat);

// The direct record read of record L->pos.record_number. With item non-null
// (an unformatted unit without leading blanks and an item of exactly L
// bytes) the record goes straight into the item's storage; otherwise into
// the buffer, whose positions are then set for reading the record's data:
// after the blank byte, up to its end (before the CR LF of a formatted
// record under the compatibility option). A record that the end of the file
// cuts short reads as padded with zero bytes (blanks when formatted).
// Failures: kNonexistentRecord, kReadError (error 39), kRecordLocked.
status_t read_direct_record(LUB* L, void* item);

// Prepares the buffer for building a direct output record: blanks (a
// formatted unit) or zero bytes, the blank byte of a unit with leading
// blanks, and the positions from there up to the record length.
void start_direct_output(LUB* L);

// Writes the record built in the buffer as record L->pos.record_number,
// padded to the record length. Failures: kWriteError, kRecordLocked.
status_t put_direct_record(LUB* L);

// Writes the L bytes at data as record L->pos.record_number. Failures as for
// put_direct_record.
status_t put_record_image(LUB* L, const void* data);

// Stores v into the unit's associated variable, when it has one, by the
// variable's integer type (types 5 to 17); another type gives status
// kInvalidArgument.
status_t update_associated_variable(LUB* L, int64_t v);

}  // namespace zr
