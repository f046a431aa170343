// Where the probe's questions and setups are found in the unit block.
#include "support/unit_probe.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "core/format_state.h"
#include "core/lub.h"

namespace zt::probe {

namespace {

using zr::LUB;

// The flag words of the block's parts.
enum Word { W_CONN, W_OPTIONS, W_MODES, W_POS, W_ID };
// flags() walks this list when it looks for unnamed bits, so a Word added to the enum needs an
// entry here too, or stray bits in its word go unreported.
constexpr Word kWords[] = {W_CONN, W_OPTIONS, W_MODES, W_POS, W_ID};

// The result is a reference so that set() and clear() can write through it. W_ID leaves the switch
// and takes the final return, which also gives every path a value.
uint32_t& word_of(LUB* L, Word w) {
  switch (w) {
    case W_CONN: return L->conn.flags;
    case W_OPTIONS: return L->conn.options;
    case W_MODES: return L->modes.flags;
    case W_POS: return L->pos.flags;
    case W_ID: break;
  }
  return L->id.flags;
}
// Borrows the switch above by casting const away; returning a copy keeps callers from writing to
// the const unit.
uint32_t word_of(const LUB* L, Word w) { return word_of(const_cast<LUB*>(L), w); }

// Each flag's word and bit in the block.
struct FlagBit {
  Flag flag;
  Word word;
  // The mask inside the library's word, independent of the value the probe gives the flag.
  uint32_t bit;
};

// Reading, setting and clearing all run from this one table, so a row with the wrong word or mask
// is wrong in all three. Rows for different words are mixed: blank_null and pad sit among W_CONN
// rows but belong to W_MODES. No row uses W_ID.
constexpr FlagBit kFlagBits[] = {
    {connected, W_CONN, zr::CN_CONNECTED},
    {read_only, W_CONN, zr::CN_READ_ONLY},
    {write_only, W_CONN, zr::CN_WRITE_ONLY},
    {readonly_given, W_CONN, zr::CN_READONLY_GIVEN},
    {shared, W_CONN, zr::CN_SHARED},
    {status_old, W_CONN, zr::CN_STATUS_OLD},
    {append, W_CONN, zr::CN_APPEND},
    {formatted, W_CONN, zr::CN_FORMATTED},
    {unformatted, W_CONN, zr::CN_UNFORMATTED},
    {binary, W_CONN, zr::CN_BINARY},
    {blocked_form, W_CONN, zr::CN_COMPAT_FORM},
    {direct, W_CONN, zr::CN_DIRECT},
    {keyed, W_CONN, zr::CN_KEYED},
    {blank_null, W_MODES, zr::MD_BLANK_NULL},
    {recl_defaulted, W_CONN, zr::CN_RECL_DEFAULTED},
    {recl_in_words, W_CONN, zr::CN_RECL_WORDS},
    {pad, W_MODES, zr::MD_PAD},
    {defined, W_CONN, zr::CN_DEFINED},
    {convert, W_CONN, zr::CN_CONVERT},
    {big_endian, W_CONN, zr::CN_BIG_ENDIAN},
    {dispose_delete, W_CONN, zr::CN_DISP_DELETE},
    {dispose_print, W_CONN, zr::CN_DISP_PRINT},
    {dispose_submit, W_CONN, zr::CN_DISP_SUBMIT},
    {share_denynone, W_CONN, zr::CN_SHARE_COMPAT},
    {share_denyrw, W_CONN, zr::CN_SHARE_DENYRW},
    {classic, W_OPTIONS, zr::OPT_CLASSIC},
    {std_semantics, W_OPTIONS, zr::OPT_STD_SEMANTICS},
    {compat, W_OPTIONS, zr::OPT_COMPAT_RECORDS},
    {compat_status, W_OPTIONS, zr::OPT_COMPAT_STATUS},
    {compat_connect, W_OPTIONS, zr::OPT_COMPAT},
    {name_prompt, W_OPTIONS, zr::OPT_NAME_PROMPT},
    {compat_unformatted, W_OPTIONS, zr::OPT_COMPAT_UNFORMATTED},
    {blocked, W_OPTIONS, zr::OPT_BLOCKED},
    {true_is_one, W_OPTIONS, zr::OPT_TRUE_IS_ONE},
    {no_blank_before_char, W_OPTIONS, zr::OPT_NO_BLANK_BEFORE_CHAR},
    {disk_file, W_CONN, zr::CN_DISK_FILE},
    {truncate_after_write, W_POS, zr::PS_TRUNCATE_AFTER_WRITE},
    {as_opened, W_POS, zr::PS_AS_OPENED},
    {eof_condition, W_POS, zr::PS_EOF_CONDITION},
    {eof_by_endfile, W_POS, zr::PS_AFTER_ENDFILE},
    {record_held, W_POS, zr::PS_RECORD_HELD},
    {pending_prompt, W_POS, zr::PS_PENDING_PROMPT},
    {blocked_start, W_POS, zr::PS_BLOCKED_START},
    {blocked_record, W_POS, zr::PS_BLOCKED_RECORD},
};

// The running statement's control, whose switches the probe names as flags.
struct ControlSwitch {
  Flag flag;
  // A pointer to member, applied to the control of whichever unit is being asked.
  bool zr::StatementControl::*field;
};

// These switches are separate bools and not bits of a word, so they take no part in the search for
// unnamed bits.
constexpr ControlSwitch kControlSwitches[] = {
    {err_return, &zr::StatementControl::err_return},
    {end_return, &zr::StatementControl::end_return},
    {eor_return, &zr::StatementControl::eor_return},
    {quiet_conversion, &zr::StatementControl::quiet_conversion},
    {reinterpret, &zr::StatementControl::reinterpret},
    {stmt_bit22, &zr::StatementControl::bit22},
    {stmt_bit23, &zr::StatementControl::bit23},
};

// Collects the masks the table knows for one word. For W_ID the result is 0, so any bit set in
// that word counts as unnamed.
uint32_t named_bits(Word word) {
  uint32_t m = 0;
  for (const FlagBit& b : kFlagBits)
    if (b.word == word) m |= b.bit;
  return m;
}

// Positions are exchanged with tests as byte offsets from buf.start, so the buffer has to be in
// place before any position is set or read.
char* at_offset(const LUB* L, long offset) { return L->buf.start + offset; }
long offset_of(const LUB* L, const char* p) { return static_cast<long>(p - L->buf.start); }

}  // namespace

// Translates the unit's state into the probe's own flags.
Flags flags(const zr::LUB* L) {
  Flags f = 0;
  for (const FlagBit& b : kFlagBits)
    if (word_of(L, b.word) & b.bit) f |= b.flag;
  for (const ControlSwitch& c : kControlSwitches)
    if (L->stmt.control.*c.field) f |= c.flag;
  // A bit without a table row is reported as other, so a test comparing the whole set notices it.
  // With named bits 0011 and a word of 0101, the mask leaves 0100 and other is added.
  for (Word w : kWords)
    if (word_of(L, w) & ~named_bits(w)) f |= other;
  return f;
}

// True only when all the flags in f are present; further flags on the unit don't matter, and an
// empty f gives true.
bool has(const zr::LUB* L, Flags f) { return (flags(L) & f) == f; }

// Only adds flags: those absent from f keep their state. No row stands for other, so passing it
// changes nothing.
void set(zr::LUB* L, Flags f) {
  for (const FlagBit& b : kFlagBits)
    if (f & b.flag) word_of(L, b.word) |= b.bit;
  for (const ControlSwitch& c : kControlSwitches)
    if (f & c.flag) L->stmt.control.*c.field = true;
}

// Touches only the bits named in f; unnamed bits in the same word survive.
void clear(zr::LUB* L, Flags f) {
  for (const FlagBit& b : kFlagBits)
    if (f & b.flag) word_of(L, b.word) &= ~b.bit;
  for (const ControlSwitch& c : kControlSwitches)
    if (f & c.flag) L->stmt.control.*c.field = false;
}

// The braces value-initialize the block, so pointers without an initializer of their own start
// null.
LooseUnit::LooseUnit() : L_(new LUB{}) {}
LooseUnit::~LooseUnit() {
  // The record buffer must be null or come from malloc here; a lent one has to be detached with
  // drop_record_buffer() first.
  std::free(L_->buf.start);
  delete L_;
}

int32_t unit_number(const zr::LUB* L) { return L->id.unit; }
void set_unit_number(zr::LUB* L, int32_t unit) { L->id.unit = unit; }
zr::LUB* chain_next(const zr::LUB* L) { return L->id.next; }
const char* file_name(const zr::LUB* L) { return L->id.file_name; }
int name_length(const zr::LUB* L) { return L->id.name_length; }
// Keeps the pointer itself and takes the length from the caller without measuring the name, so the
// characters must outlive their use by the unit.
void set_file_name(zr::LUB* L, char* name, int16_t heap_length) {
  L->id.file_name = name;
  L->id.name_length = heap_length;
}
uint32_t handle(const zr::LUB* L) { return L->conn.handle; }
void set_handle(zr::LUB* L, uint32_t handle) { L->conn.handle = handle; }
int32_t device(const zr::LUB* L) { return L->conn.device; }
void set_device(zr::LUB* L, int32_t device) { L->conn.device = device; }
uint32_t file_kind(const zr::LUB* L) { return L->conn.file_kind; }
void set_file_kind(zr::LUB* L, uint32_t kind) { L->conn.file_kind = kind; }
void set_registry(zr::LUB* L, zr::RegistryEntry* entry) { L->id.registry = entry; }
const zr_word* statement_block(const zr::LUB* L) { return L->stmt.block; }
uint8_t statement_kind(const zr::LUB* L) { return L->stmt.kind; }
zr::FormatState* format_block(const zr::LUB* L) { return L->format_block; }
zr::FormatState* format_state(const zr::LUB* L) { return L->stmt.format_state; }
// Points both the unit's block and the running statement's state at one zero-filled allocation.
// Meant for a unit that has no format block yet, since the earlier pointer is overwritten.
void give_format_state(zr::LUB* L) {
  L->format_block = static_cast<zr::FormatState*>(std::calloc(1, sizeof(zr::FormatState)));
  L->stmt.format_state = L->format_block;
}

uint8_t record_type(const zr::LUB* L) { return L->conn.record_type; }
void set_record_type(zr::LUB* L, uint8_t type) { L->conn.record_type = type; }
uint8_t carriage_control(const zr::LUB* L) { return L->conn.carriage_control; }
void set_carriage_control(zr::LUB* L, uint8_t cc) { L->conn.carriage_control = cc; }
uint8_t organization(const zr::LUB* L) { return L->conn.organization; }
void set_organization(zr::LUB* L, uint8_t org) { L->conn.organization = org; }
uint8_t delimiter(const zr::LUB* L) { return L->modes.delimiter; }
void set_delimiter(zr::LUB* L, uint8_t delim) { L->modes.delimiter = delim; }
uint32_t record_length(const zr::LUB* L) { return L->conn.record_length; }
// Independent of recl: setting either one leaves the other unchanged.
void set_record_length(zr::LUB* L, uint32_t bytes) { L->conn.record_length = bytes; }
uint32_t recl(const zr::LUB* L) { return L->conn.recl; }
void set_recl(zr::LUB* L, uint32_t recl) { L->conn.recl = recl; }
uint32_t max_record(const zr::LUB* L) { return L->conn.max_record; }
uint32_t block_size(const zr::LUB* L) { return L->conn.block_size; }
uint32_t line_width(const zr::LUB* L) { return L->conn.ld_width; }
void* assoc_variable(const zr::LUB* L) { return L->conn.assoc_var; }
uint8_t assoc_type(const zr::LUB* L) { return L->conn.assoc_type; }
uint8_t convert_kind(const zr::LUB* L) { return L->conn.convert_kind; }

int32_t record_number(const zr::LUB* L) { return L->pos.record_number; }
void set_record_number(zr::LUB* L, int32_t n) { L->pos.record_number = n; }
uint32_t last_sys_error(const zr::LUB* L) { return L->conn.last_sys_error; }
void set_last_sys_error(zr::LUB* L, uint32_t e) { L->conn.last_sys_error = e; }

const char* buffer(const zr::LUB* L) { return L->buf.start; }
const char* cursor(const zr::LUB* L) { return L->buf.current; }
uint32_t buffer_capacity(const zr::LUB* L) { return L->buf.capacity; }
long at(const zr::LUB* L) { return offset_of(L, L->buf.current); }
long end(const zr::LUB* L) { return offset_of(L, L->buf.end); }
long record_start(const zr::LUB* L) { return offset_of(L, L->buf.record_start); }
// A null mark gives -1, which keeps it apart from a mark at offset 0.
long high_water(const zr::LUB* L) {
  return L->buf.high_water ? offset_of(L, L->buf.high_water) : -1;
}
void set_at(zr::LUB* L, long offset) { L->buf.current = at_offset(L, offset); }
void set_end(zr::LUB* L, long offset) { L->buf.end = at_offset(L, offset); }
void set_record_start(zr::LUB* L, long offset) { L->buf.record_start = at_offset(L, offset); }
// Any negative offset removes the mark, so a value from high_water() can be put back unchanged.
void set_high_water(zr::LUB* L, long offset) {
  L->buf.high_water = offset < 0 ? nullptr : at_offset(L, offset);
}

// Allocates with malloc to match the free() in LooseUnit's destructor. The cursor and end both
// start at offset 0, so nothing is unread until set_end() moves the end, for example to 80 for a
// full buffer of 80 bytes. The record start and high-water mark are left as they were.
void give_record_buffer(zr::LUB* L, uint32_t capacity, char fill) {
  L->buf.start = static_cast<char*>(std::malloc(capacity));
  std::memset(L->buf.start, fill, capacity);
  L->buf.capacity = capacity;
  L->buf.current = L->buf.end = L->buf.start;
}

// The bytes stay the caller's and keep their contents. Call drop_record_buffer() before a
// LooseUnit holding them is destroyed.
void lend_record_buffer(zr::LUB* L, char* bytes, uint32_t capacity) {
  L->buf.start = bytes;
  L->buf.capacity = capacity;
  L->buf.current = L->buf.end = L->buf.start;
}

// Releases nothing and leaves the other buffer pointers alone, so offsets have no meaning until a
// new buffer is given or lent.
void drop_record_buffer(zr::LUB* L) { L->buf.start = nullptr; }

// Writes at the cursor and moves it past the text: from offset 3, "abc" leaves it at 6. The end
// doesn't move, and the caller must ensure that the text fits.
void place(zr::LUB* L, std::string_view text) {
  std::memcpy(L->buf.current, text.data(), text.size());
  L->buf.current += text.size();
}

// Copies by range, so zero bytes are kept. The cursor must not be past the end.
std::string unread(const zr::LUB* L) { return std::string(L->buf.current, L->buf.end); }

// Stops at the end: with the cursor at 4 and the end at 10, taking 20 moves it by 6. The cast
// needs a cursor at or before the end, as a negative distance would become a huge count.
void take(zr::LUB* L, size_t n) {
  L->buf.current += std::min(n, static_cast<size_t>(L->buf.end - L->buf.current));
}

void take_all(zr::LUB* L) { L->buf.current = L->buf.end; }

uint32_t read_ahead_count(const zr::LUB* L) { return L->pos.read_ahead_count; }
void set_read_ahead(zr::LUB* L, long at, uint32_t count) {
  L->pos.read_ahead = at_offset(L, at);
  L->pos.read_ahead_count = count;
}
uint32_t record_excess(const zr::LUB* L) { return L->pos.record_excess; }

// Sets up a direct-transfer request as the statement's current item. Clearing the done mark means
// that a later direct_item_done() can't report a result left from an earlier item.
void ask_direct_item(zr::LUB* L, void* address, uint32_t size) {
  L->stmt.item_direct = 1;
  L->stmt.item_address = address;
  L->stmt.item_size = size;
  L->stmt.item_direct_done = 0;
}
int direct_item_done(const zr::LUB* L) { return L->stmt.item_direct_done; }

}  // namespace zt::probe
