// Unformatted records in files: the buffer set-up of a record by record type,
// the unformatted record writer (VARIABLE length words, SEGMENTED segments,
// FIXED padding, STREAM and its line-end variants), records written through
// to the file when the buffer cannot grow, the blocked form, and moving the
// bytes of a record being read into items.
//
// The layouts themselves, byte by byte: io/unformatted_layout.h.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"
#include "io/unformatted_layout.h"

namespace zr {

// Transfer bits of StatementHold::unf_flags, cleared at the start of each statement.
constexpr uint32_t UF_SPANNED = 1u << 0;         // the record is written through to the file
constexpr uint32_t UF_HEADER_WRITTEN = 1u << 1;  // its leading length word is final already
constexpr uint32_t UF_DIRECT = 1u << 2;          // FIXED record written from the item's storage
constexpr uint32_t UF_FIRST_ITEM_PENDING = 1u << 3;
constexpr uint32_t UF_LAST_ITEM_EMPTY = 1u << 4;  // the last item was an array with no elements
constexpr uint32_t UF_RECORD_DONE = 1u << 5;      // blocked READ: the record's last block is read
constexpr uint32_t UF_READ_STRAIGHT = 1u << 6;    // READ: the record went straight into the item
constexpr uint32_t UF_OPEN_IN_BUFFER = 1u << 7;   // blocked WRITE: the last block's opening
                                                  // byte is still in the buffer
constexpr uint32_t UF_BYTES_PLACED = 1u << 8;     // WRITE: the record has data bytes
constexpr uint32_t UF_GATHER = 1u << 9;           // VARIABLE record written from the item's
                                                  // storage between its length words

// The blocked form's reader and writer state: no block open (LUB::block_byte)
// and a new block to start (LUB::block_left).
constexpr uint8_t kNoBlockOpen = 131;
constexpr int32_t kNewBlock = -1;

// ---- Writing.

// Sets L's buffer positions for a new output record by record type: FIXED
// and STREAM from the buffer start, VARIABLE and SEGMENTED after 4 header
// bytes (a SEGMENTED record's control word set to 1), STREAM_LF and
// STREAM_CR keeping one byte of the record length for the terminator.
void start_unformatted_record(LUB* L);

// The unformatted record writer: writes the bytes from the buffer start to
// the current position as one complete record of the unit's record type,
// then cuts the file after it when truncate after write is set. Returns 0,
// kRecordOverflow or kWriteError.
status_t put_unformatted_record(LUB* L);

// Sets up the blocked form's state for a WRITE: the leading byte 75 when
// nothing has been written to the file yet, and no block open.
void start_blocked_record(LUB* L);

// Room for n bytes at the current position of the record being written,
// growing the buffer where the unit allows it: the address to store them at
// (the current position has moved past them), or null when the bytes must
// go piece by piece through put_record_bytes (the blocked form, SEGMENTED
// records, a record being written through, or a buffer that cannot grow).
char* reserve_record_bytes(LUB* L, uint32_t n);

// Moves n bytes into the record being written: into the buffer, growing it
// where allowed; SEGMENTED records write full segments; the blocked form
// builds its blocks and writes full buffer loads; a record that cannot grow
// is written through to the file (a spanned record) unless RECL was given
// or it is FIXED, which fails with kRecordOverflow. last says that no byte
// of the statement follows these.
status_t put_record_bytes(LUB* L, const char* p, uint32_t n, bool last);

// Completes and writes the record being written: the blocked form's last
// block, the SEGMENTED last-segment mark, a spanned record's end, a direct
// FIXED record from L->stmt.item_address, a gathered VARIABLE record of the
// L->stmt.item_size bytes at L->stmt.item_address, or the buffer's record.
status_t end_output_record(LUB* L);

// ---- Reading.

// Checks and steps over the control word of a segment just read: a record
// starts with 1 or 3 and continues with 0, 2 or 26; otherwise, or when the
// segment is too short to hold a control word, kSegmentFormat.
status_t take_segment_control(LUB* L, bool first);

// A VARIABLE record just read: its trailing length word must repeat the
// leading one (kReadError otherwise).
status_t check_length_words(const LUB* L);

// Moves n bytes of the current record into dest, reading the following
// segments of a SEGMENTED record, the following bytes of a STREAM file and
// the following parts of a VARIABLE record too long to hold whole as
// needed; kTooMuchData when the record holds fewer. *got receives the bytes
// moved, also on failure.
status_t get_record_bytes(LUB* L, char* dest, uint32_t n, uint32_t* got);

// The block reader of the blocked form: moves n bytes of the current record
// into dest (*got as above); kTooManyBytes when the record holds fewer.
status_t blocked_get(LUB* L, char* dest, uint32_t n, uint32_t* got);

// Discards what is left of the current record: blocks of the blocked form
// up to the record's last, segments up to the last segment.
status_t blocked_skip_rest(LUB* L);
status_t skip_segments(LUB* L);

// Writes the end byte of a blocked-form file when a record is in progress
// there (PS_BLOCKED_RECORD) and clears that state; 0 when nothing was
// pending. The record reader, the positioning statements and CLOSE call it
// before they read, move or leave such a file.
status_t finish_blocked_output(LUB* L);

}  // namespace zr
