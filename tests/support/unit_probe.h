// The one place where tests of the hidden modules see inside a unit's block:
// named questions about its state and named setups, for what the entry
// points cannot show or arrange (a record buffer positioned by hand, a flag
// a statement would have left, a setting outside its range). Tests hold
// only zr::LUB pointers; where a field or flag lives, and what it is
// called, is known to unit_probe.cpp alone, so a change of the block's
// layout is made there and nowhere else.
//
//   namespace probe = zt::probe;
//   EXPECT_EQ(probe::record_type(L), zr::RT_STREAM_LF);
//   EXPECT_TRUE(probe::has(L, probe::recl_defaulted));
//   probe::set(L, probe::pending_prompt);
//
// Linked into the internal test programs only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "zetrun/types.h"

namespace zr {
struct LUB;
struct FormatState;
struct RegistryEntry;
}  // namespace zr

namespace zt::probe {

// ---- Flags: the unit's yes/no state, one bit each in the probe's own
// numbering (not the block's), so that tables of cases can combine them.
using Flags = uint64_t;
enum Flag : uint64_t {
  // Settled by OPEN (or DEFINE FILE, or the implicit open).
  connected = 1ull << 0,
  read_only = 1ull << 1,       // ACTION='READ', READONLY, or the read-only retry
  write_only = 1ull << 2,      // ACTION='WRITE'
  readonly_given = 1ull << 3,  // the READONLY keyword
  shared = 1ull << 4,
  status_old = 1ull << 5,  // the file had to exist
  append = 1ull << 6,      // ACCESS='APPEND'
  formatted = 1ull << 7,
  unformatted = 1ull << 8,    // FORM='UNFORMATTED', plain form
  binary = 1ull << 9,         // FORM='BINARY'
  blocked_form = 1ull << 10,  // FORM='UNFORMATTED' in the compatible (blocked) form
  direct = 1ull << 11,
  keyed = 1ull << 12,
  blank_null = 1ull << 13,      // blanks in numeric input are ignored
  recl_defaulted = 1ull << 14,  // no RECL given: records may grow
  recl_in_words = 1ull << 15,   // RECL counts 4-byte units
  pad = 1ull << 16,             // short input records are padded
  defined = 1ull << 17,         // prepared by DEFINE FILE
  convert = 1ull << 18,         // unformatted numbers are converted
  big_endian = 1ull << 19,      // big-endian numbers and length words
  dispose_delete = 1ull << 20,
  dispose_print = 1ull << 21,
  dispose_submit = 1ull << 22,
  share_denynone = 1ull << 23,  // SHARE='DENYNONE' (or COMPAT, the default)
  share_denyrw = 1ull << 24,
  // Options of the compiled code that the connection keeps.
  classic = 1ull << 25,             // classic defaults
  std_semantics = 1ull << 26,       // standard semantics
  compat = 1ull << 27,              // the compatibility option, as record handling sees it
  compat_status = 1ull << 28,       // failures report the second status of a pair
  compat_connect = 1ull << 29,      // the compatibility option, as connection and INQUIRE see it
  name_prompt = 1ull << 30,         // a missing file name is asked for
  compat_unformatted = 1ull << 31,  // the compatible-unformatted option
  blocked = 1ull << 32,             // unformatted files take the blocked form
  true_is_one = 1ull << 33,
  no_blank_before_char = 1ull << 34,  // list-directed output option
  // Connection state.
  disk_file = 1ull << 35,             // the handle is a disk file: seekable
  truncate_after_write = 1ull << 36,  // the next write cuts the file after its record
  as_opened = 1ull << 37,             // no record read or written since the connection
  eof_condition = 1ull << 38,         // the unit stands after its end of file
  // ENDFILE or EOF left the condition: a taken END sets it even under
  // classic defaults.
  eof_by_endfile = 1ull << 39,
  record_held = 1ull << 40,     // a delivered input record is in the buffer
  pending_prompt = 1ull << 41,  // the record in the buffer goes out without a line end
  blocked_start = 1ull << 42,   // blocked form: nothing written or read yet
  blocked_record = 1ull << 43,  // blocked form: written records await the end byte
  // The running statement.
  err_return = 1ull << 44,  // IOSTAT= or ERR=
  end_return = 1ull << 45,  // END=
  eor_return = 1ull << 46,  // EOR=
  quiet_conversion = 1ull << 47,
  reinterpret = 1ull << 48,  // mismatched items used as another type
  stmt_bit22 = 1ull << 49,   // control-flag bit 22, kept for the statement
  stmt_bit23 = 1ull << 50,   // control-flag bit 23, kept for the statement
  // Any bit of the block that has no name above.
  other = 1ull << 63,
};

// Every flag that is on; `other` when a bit without a name is.
Flags flags(const zr::LUB* L);
// All of f are on.
bool has(const zr::LUB* L, Flags f);
void set(zr::LUB* L, Flags f);
void clear(zr::LUB* L, Flags f);

// ---- A unit block of the test's own, outside the unit table: all zero, as
// the table makes a new one; its record buffer, if any, goes with it.
class LooseUnit {
 public:
  LooseUnit();
  ~LooseUnit();
  LooseUnit(const LooseUnit&) = delete;
  LooseUnit& operator=(const LooseUnit&) = delete;
  zr::LUB* get() const { return L_; }

 private:
  zr::LUB* L_;
};

// ---- Identity, file and handle.
int32_t unit_number(const zr::LUB* L);
void set_unit_number(zr::LUB* L, int32_t unit);
zr::LUB* chain_next(const zr::LUB* L);  // hash chain or anonymous stack
const char* file_name(const zr::LUB* L);
int name_length(const zr::LUB* L);  // nonzero when the name is the unit's heap copy
// heap_length 0: the name stays the caller's; else the unit owns (and frees)
// a malloc'd name of that length.
void set_file_name(zr::LUB* L, char* name, int16_t heap_length);
uint32_t handle(const zr::LUB* L);
void set_handle(zr::LUB* L, uint32_t handle);
int32_t device(const zr::LUB* L);  // device table code, -1 for an ordinary file
void set_device(zr::LUB* L, int32_t device);
uint32_t file_kind(const zr::LUB* L);  // 1..11 from FORM and ACCESS
void set_file_kind(zr::LUB* L, uint32_t kind);
void set_registry(zr::LUB* L, zr::RegistryEntry* entry);
const zr_word* statement_block(const zr::LUB* L);  // the holding statement's block
uint8_t statement_kind(const zr::LUB* L);
zr::FormatState* format_block(const zr::LUB* L);  // owned per-unit format state
zr::FormatState* format_state(const zr::LUB* L);  // transfer state in use
// A zeroed format state of the unit's own (the unit frees it at reset).
void give_format_state(zr::LUB* L);

// ---- Settings of the connection.
uint8_t record_type(const zr::LUB* L);  // zr::RT_ codes
void set_record_type(zr::LUB* L, uint8_t type);
uint8_t carriage_control(const zr::LUB* L);  // zr::CC_ codes
void set_carriage_control(zr::LUB* L, uint8_t cc);
uint8_t organization(const zr::LUB* L);
void set_organization(zr::LUB* L, uint8_t org);
uint8_t delimiter(const zr::LUB* L);  // '"', '\'' or 0
void set_delimiter(zr::LUB* L, uint8_t delim);
uint32_t record_length(const zr::LUB* L);  // bytes per record including overhead
void set_record_length(zr::LUB* L, uint32_t bytes);
uint32_t recl(const zr::LUB* L);  // RECL in the user's units
void set_recl(zr::LUB* L, uint32_t recl);
uint32_t max_record(const zr::LUB* L);
uint32_t block_size(const zr::LUB* L);
uint32_t line_width(const zr::LUB* L);  // of list-directed output
void* assoc_variable(const zr::LUB* L);
uint8_t assoc_type(const zr::LUB* L);
uint8_t convert_kind(const zr::LUB* L);  // zr::CK_ codes

// ---- Position and failures.
int32_t record_number(const zr::LUB* L);  // 1 at the initial point
void set_record_number(zr::LUB* L, int32_t n);
uint32_t last_sys_error(const zr::LUB* L);
void set_last_sys_error(zr::LUB* L, uint32_t e);

// ---- The record buffer. Places in it are byte offsets from its first byte.
const char* buffer(const zr::LUB* L);  // null when the unit has none
const char* cursor(const zr::LUB* L);  // the next byte to transfer, null without a buffer
uint32_t buffer_capacity(const zr::LUB* L);
long at(const zr::LUB* L);            // of the cursor
long end(const zr::LUB* L);           // of the end of usable record space
long record_start(const zr::LUB* L);  // of the current record's first data byte
long high_water(const zr::LUB* L);    // furthest byte written in the record, -1 when none
void set_at(zr::LUB* L, long offset);
void set_end(zr::LUB* L, long offset);
void set_record_start(zr::LUB* L, long offset);
void set_high_water(zr::LUB* L, long offset);
// A buffer of capacity bytes, all fill, of the unit's own (malloc'd: the unit
// frees it at reset, a LooseUnit when it goes); the cursor and end at its
// first byte.
void give_record_buffer(zr::LUB* L, uint32_t capacity, char fill);
// The caller's buffer, for a fixture that keeps it.
void lend_record_buffer(zr::LUB* L, char* bytes, uint32_t capacity);
// Nothing of the unit's buffer is the unit's any more (before a lent buffer
// goes).
void drop_record_buffer(zr::LUB* L);

// Output as item editing leaves it: text placed at the cursor, which moves
// past it.
void place(zr::LUB* L, std::string_view text);
// Input as a transfer takes it: the delivered record's bytes from the
// cursor to the end, and the cursor moved on by n of them (all when n is
// larger).
std::string unread(const zr::LUB* L);
void take(zr::LUB* L, size_t n);
void take_all(zr::LUB* L);

// Bytes read from the file beyond the delivered record, from offset `at`.
uint32_t read_ahead_count(const zr::LUB* L);
void set_read_ahead(zr::LUB* L, long at, uint32_t count);
// Positions past a short input record's data held as padding.
uint32_t record_excess(const zr::LUB* L);
// An unformatted FIXED record read straight into the item at address:
// asked for, and whether the reader did so.
void ask_direct_item(zr::LUB* L, void* address, uint32_t size);
int direct_item_done(const zr::LUB* L);  // 1 when it did

}  // namespace zt::probe
