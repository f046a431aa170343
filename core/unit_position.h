// Where a unit stands in its file, beyond the record buffer: the record
// number, the state of the record in hand, the bytes read ahead of the
// unit, and the bookkeeping of records that span the buffer (VARIABLE
// records delivered in parts, records written through to the file, the
// blocked form's open block). Every transfer and positioning statement
// moves it.
#pragma once
#include <cstdint>

namespace zr {

// Position flags (UnitPosition::flags).
constexpr uint32_t PS_EOF_CONDITION = 1u << 0;
// ENDFILE left the unit after its end of file; the next write clears it.
constexpr uint32_t PS_AFTER_ENDFILE = 1u << 1;
constexpr uint32_t PS_RECORD_HELD = 1u << 2;           // a delivered input record is in the buffer
constexpr uint32_t PS_TRUNCATE_AFTER_WRITE = 1u << 3;  // the next write cuts the file after it
constexpr uint32_t PS_PENDING_PROMPT = 1u << 4;        // the record goes out without a line end
constexpr uint32_t PS_BLOCKED_START = 1u << 5;   // blocked-form file: nothing written or read yet
constexpr uint32_t PS_BLOCKED_RECORD = 1u << 6;  // blocked form: written records await the end byte
constexpr uint32_t PS_AS_OPENED = 1u << 7;       // cleared when a record is written

constexpr int32_t kEndOfFileRecord = INT32_MIN;

struct UnitPosition {
  uint32_t flags;         // PS_ bits
  int32_t record_number;  // 1 at the initial point, kEndOfFileRecord at end of file
  // Bytes read from the file beyond the delivered record (the file position
  // is read_ahead_count bytes ahead of the unit); the read-ahead ends with a
  // line that a short read left unterminated, which counts as complete under
  // the compatibility option.
  char* read_ahead;
  uint32_t read_ahead_count;
  uint8_t read_ahead_line_complete;
  // The positions past a short input record's data that the format
  // interpreter holds as padding.
  uint32_t record_excess;
  // A non-advancing formatted READ left the record in the buffer partly
  // read; the next formatted READ continues it.
  uint8_t partial_input;
  // A VARIABLE record delivered in parts, too long to hold whole: its bytes
  // still in the file, the trailing length word included (0 when the record
  // was delivered whole), and its leading length word.
  uint64_t record_rest;
  uint32_t record_word;
  // A record written through to the file: its data bytes so far, the file
  // position of its leading length word.
  uint64_t span_length;
  int64_t span_start;
  // The blocked form's open block: bytes left (-1 when a new block must be
  // opened), its length byte (131 when none is open), where its opening byte
  // is (a buffer offset under UF_OPEN_IN_BUFFER, else a file position); the
  // control word of the segment being read.
  int32_t block_left;
  uint8_t block_byte;
  int64_t block_open_pos;
  uint16_t segment_control;
};

}  // namespace zr
