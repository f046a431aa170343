// The logical unit block: everything the library knows about one unit.
// A new LUB is all zero bytes except the unit number (unconnected, no buffer,
// handle 0, record type and carriage control undecided).
#pragma once
#include <cstdint>
#include "core/statement_control.h"
#include "zetrun/abi.h"
#include "zetrun/types.h"

namespace zr {

struct FormatState;
struct RegistryEntry;

// First flag word.
constexpr uint32_t F1_CONNECTED = 1u << 0;
// Connection settings made by the open request (io/open_request).
constexpr uint32_t F1_READ_ONLY = 1u << 1;
constexpr uint32_t F1_WRITE_ONLY = 1u << 2;
constexpr uint32_t F1_READONLY_GIVEN = 1u << 3;
constexpr uint32_t F1_SHARED = 1u << 4;
constexpr uint32_t F1_SCRATCH = 1u << 5;
constexpr uint32_t F1_STATUS_OLD = 1u << 6;
constexpr uint32_t F1_APPEND = 1u << 7;  // sequential access with append
constexpr uint32_t F1_FORMATTED = 1u << 8;
constexpr uint32_t F1_BINARY = 1u << 9;        // FORM='BINARY'
constexpr uint32_t F1_UNFORMATTED = 1u << 10;  // FORM='UNFORMATTED', plain form
constexpr uint32_t F1_COMPAT_FORM = 1u << 11;  // FORM='UNFORMATTED', compatible (blocked) form
constexpr uint32_t F1_DIRECT = 1u << 12;
constexpr uint32_t F1_KEYED = 1u << 13;
constexpr uint32_t F1_BLANK_NULL = 1u << 14;      // blanks in numeric input are ignored
constexpr uint32_t F1_RECL_DEFAULTED = 1u << 15;  // no RECL given: records may grow
constexpr uint32_t F1_PAD = 1u << 17;             // short input records are padded
constexpr uint32_t F1_DEFINED = 1u << 18;         // prepared by DEFINE FILE
constexpr uint32_t F1_CONVERT = 1u << 27;         // unformatted numbers are converted
constexpr uint32_t F1_CLASSIC = 1u << 22;         // classic-defaults option
constexpr uint32_t F1_EOF_CONDITION = 1u << 25;
constexpr uint32_t F1_BIT26 = 1u << 26;
constexpr uint32_t F1_RECORD_HELD =
    1u << 29;  // a delivered input record is in the buffer (io/record_input)
// Connection state (io/connect).
constexpr uint32_t F1_DISK_FILE = 1u << 23;  // the handle is a disk file: seekable
constexpr uint32_t F1_TRUNCATE_AFTER_WRITE =
    1u << 31;  // the next write cuts the file after the record

// Second flag word.
constexpr uint32_t F2_BIG_ENDIAN = 1u << 1;      // big-endian numbers and length words
constexpr uint32_t F2_PENDING_PROMPT = 1u << 2;  // record in the buffer goes out without a line end
// Connection state (io/connect, io/close).
constexpr uint32_t F2_BLOCKED_START = 1u << 5;    // blocked-form file: nothing written or read yet
constexpr uint32_t F2_USEROPEN_ACTIVE = 1u << 6;  // the OPEN is calling its USEROPEN function
constexpr uint32_t F2_TO_BE_FREED = 1u << 7;      // the closer's caller removes the LUB afterwards
constexpr uint32_t F2_BLOCKED_RECORD = 1u << 9;  // blocked form: written records await the end byte
constexpr uint32_t F2_STD_SEMANTICS = 1u << 8;
constexpr uint32_t F2_NO_BLANK_BEFORE_CHAR = 1u << 21;  // list-directed output option
constexpr uint32_t F2_AS_OPENED = 1u << 19;             // cleared when a record is written
constexpr uint32_t F2_COMPAT = 1u << 27;                // compatibility option
constexpr uint32_t F2_COMPAT_STATUS = 1u << 28;  // failures report the second status of a pair

// Third flag word.
// Dispositions and share mode set by the open request (io/open_request).
constexpr uint32_t F3_DISP_DELETE = 1u << 0;
constexpr uint32_t F3_DISP_PRINT = 1u << 1;
constexpr uint32_t F3_DISP_SUBMIT = 1u << 2;
constexpr uint32_t F3_SHARE_COMPAT = 1u << 3;  // COMPAT or DENYNONE
constexpr uint32_t F3_SHARE_DENYRD = 1u << 4;
constexpr uint32_t F3_SHARE_DENYRW = 1u << 5;
constexpr uint32_t F3_SHARE_DENYWR = 1u << 6;
constexpr uint32_t F3_SHARE_MASK = 0x78u;
constexpr uint32_t F3_RECL_WORDS = 1u << 7;      // RECL counts 4-byte units
constexpr uint32_t F3_REOPEN_CLOSING = 1u << 8;  // closed by an OPEN of another file
constexpr uint32_t F3_NAME_PROMPT = 1u << 9;
constexpr uint32_t F3_COMPAT = 1u << 10;
constexpr uint32_t F3_COMPAT_UNFORMATTED = 1u << 11;
constexpr uint32_t F3_BLOCKED = 1u << 13;
constexpr uint32_t F3_TRUE_IS_ONE = 1u << 14;

// Record types.
enum : uint8_t {
  RT_UNDECIDED = 0,
  RT_FIXED = ZR_OPEN_RECORDTYPE_FIXED,
  RT_VARIABLE = ZR_OPEN_RECORDTYPE_VARIABLE,
  RT_SEGMENTED = ZR_OPEN_RECORDTYPE_SEGMENTED,
  RT_VARIABLE4 = 4,
  RT_STREAM = ZR_OPEN_RECORDTYPE_STREAM,
  RT_STREAM_LF = ZR_OPEN_RECORDTYPE_STREAM_LF,
  RT_STREAM_CR = ZR_OPEN_RECORDTYPE_STREAM_CR,
};
// Carriage control.
enum : uint8_t {
  CC_UNDECIDED = 0,
  CC_FORTRAN = ZR_OPEN_CARRIAGECONTROL_FORTRAN,
  CC_LIST = ZR_OPEN_CARRIAGECONTROL_LIST,
  CC_NONE = ZR_OPEN_CARRIAGECONTROL_NONE,
};

struct LUB {
  // The hold of core/unit_table: the thread whose statement holds the unit
  // (null when free), and the file name registry entry whose line state
  // that statement has locked (io/file_registry). Both stay when the LUB is
  // reset.
  const void* holder;
  RegistryEntry* held_entry;
  LUB* next;                  // hash chain or anonymous stack
  char* buffer_start;         // record buffer
  char* current;              // next byte of the record to transfer
  char* buffer_end;           // end of usable record space
  char* record_start;         // first byte of the current record's data
  char* high_water;           // furthest byte written in the record, or null
  void* assoc_var;            // ASSOCIATEVARIABLE
  FormatState* format_block;  // owned per-unit format state
  FormatState* format_state;  // transfer state in use
  char* file_name;            // heap copy, or an internal-file statement name
  zr_word* stmt_block;        // caller's statement block while held
  RegistryEntry* registry;    // file name registry entry
  int32_t record_number;      // 1 at the initial point, INT32_MIN at end of file
  uint32_t max_record;
  uint32_t handle;  // OS handle; 0 or 0xFFFFFFFF when none
  uint32_t last_sys_error;
  uint32_t buffer_capacity;
  uint32_t record_length;  // bytes per record including overhead
  uint32_t recl;           // RECL in the user's units
  int32_t unit;
  uint32_t file_kind;  // 1..11 from FORM and ACCESS
  uint32_t block_size;
  int32_t device;       // device table code, -1 for an ordinary file
  uint16_t ld_width;    // list-directed line width
  int16_t name_length;  // nonzero when file_name is a heap copy
  uint8_t record_type;
  uint8_t organization;
  uint8_t carriage_control;
  uint8_t assoc_type;
  uint8_t delimiter;
  uint8_t stmt_kind;
  uint32_t flags1, flags2, flags3;
  // The running statement's returns and deferred failure (core/statement).
  StatementControl control;

  // ---- Per-connection state of the connection, record and transfer modules.
  // Each module adds its fields below, under a comment naming the module.

  // io/open_request: conversion kind of unformatted numbers (0 IEEE,
  // 1 MOR G, 2 MOR D, 3 IBM, 4 CRAY, 5 FDX, 6 FGX) with F1_CONVERT and
  // F2_BIG_ENDIAN.
  uint8_t convert_kind;

  // io/open_request: stream access (ACCESS='STREAM': the file is a sequence
  // of bytes that POS= addresses, 1 the first), and the modes OPEN gave a
  // formatted unit, as the ZR_OPEN_ codes of zetrun/abi.h (0 when absent:
  // decimal point, the conversions' own rounding, the processor's sign
  // rule), where each formatted statement's editing takes its initial
  // modes from; the ENCODING= and ASYNCHRONOUS= codes (bytes pass through
  // either way, transfers always run synchronously).
  uint8_t stream_access;
  uint8_t decimal_mode;
  uint8_t round_mode;
  uint8_t sign_mode;
  uint8_t encoding;
  uint8_t asynchronous;

  // io/record_input, io/record_output: bytes read from the file beyond the
  // delivered record (the file position is read_ahead_count bytes ahead of
  // the unit), the positions past a short input record's data that the
  // format interpreter holds as padding, and the straight read of an
  // unformatted FIXED record into the single item that receives it (the
  // transfer sets item_direct, item_address and item_size; the reader sets
  // item_direct_done when it did so).
  char* read_ahead;
  uint32_t read_ahead_count;
  uint32_t record_excess;
  void* item_address;
  uint32_t item_size;
  uint8_t item_direct;
  uint8_t item_direct_done;
  // The read-ahead ends with a line that a short read left unterminated,
  // which counts as complete under the compatibility option.
  uint8_t read_ahead_line_complete;
  // A VARIABLE record delivered in parts, too long to hold whole: its bytes
  // still in the file, the trailing length word included (0 when the
  // record was delivered whole), and its leading length word.
  uint64_t record_rest;
  uint32_t record_word;

  // transfer/format_interpreter: the decimal, rounding and sign modes of
  // the connection (FS_EDIT_MODES flags of core/format_state.h), which
  // formatted and list-directed statements on the unit start with; OPEN's
  // DECIMAL=, ROUND= and SIGN= set them, 0 is DECIMAL='POINT' with the
  // processor's rounding and sign.
  uint32_t edit_modes;

  // transfer/formatted_transfer: a non-advancing formatted READ left the
  // record in the buffer partly read; the next formatted READ continues it.
  uint8_t partial_input;

  // transfer/unformatted: the running unformatted statement's transfer
  // bits (UF_ of transfer/unformatted_records.h); a record written through
  // to the file (its data bytes so far, the file position of its leading
  // length word); the blocked form's open block (bytes left, -1 when a new
  // block must be opened; its length byte, 131 when none is open; where its
  // opening byte is: a buffer offset under UF_OPEN_IN_BUFFER, else a file
  // position); the control word of the segment being read.
  uint32_t unf_flags;
  int32_t block_left;
  uint64_t span_length;
  int64_t span_start;
  int64_t block_open_pos;
  uint8_t block_byte;
  uint16_t segment_control;
};

constexpr int32_t kEndOfFileRecord = INT32_MIN;

}  // namespace zr
