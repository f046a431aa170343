// The per-unit transfer state of formatted, list-directed and namelist
// statements, owned by the LUB. Its first word points back to the LUB. The
// format interpreter keeps its place in the compiled format here across the
// calls of one statement; the statement clears it at its start.
#pragma once
#include <cstdint>
#include <new>
#include <variant>
#include "core/item_descriptor.h"
#include "core/status.h"
#include "zetrun/types.h"

namespace zr {

struct LUB;
namespace list {
struct InternalFile;
struct ListInput;
}  // namespace list

// Flags of the format state.
constexpr uint32_t FS_BN = 0x1;              // blanks in numeric input are ignored
constexpr uint32_t FS_BZ = 0x2;              // blanks are zeros
constexpr uint32_t FS_SP = 0x4;              // plus signs are written
constexpr uint32_t FS_SS = 0x8;              // plus signs are suppressed
constexpr uint32_t FS_S = 0x10;              // default sign mode
constexpr uint32_t FS_DECIMAL_COMMA = 0x20;  // DC: the decimal point is a comma
constexpr uint32_t FS_MINIMAL = 0x40;        // minimal-width F and G output
// The rounding mode of real editing, a field of three bits; 0 is the
// conversions' own rounding (RP, or no mode given).
constexpr uint32_t FS_ROUND_MASK = 0x700;
constexpr int FS_ROUND_SHIFT = 8;
enum RoundMode : uint32_t {
  ROUND_PROCESSOR = 0,
  ROUND_UP = 1,
  ROUND_DOWN = 2,
  ROUND_ZERO = 3,
  ROUND_NEAREST = 4,
  ROUND_COMPATIBLE = 5,
};
// The modes a statement starts with from its connection (LUB edit_modes):
// decimal, rounding and sign.
constexpr uint32_t FS_EDIT_MODES = FS_DECIMAL_COMMA | FS_ROUND_MASK | FS_SP | FS_SS | FS_S;
constexpr RoundMode round_mode(uint32_t flags) {
  return RoundMode((flags & FS_ROUND_MASK) >> FS_ROUND_SHIFT);
}
constexpr uint32_t FS_NO_DQ_EXPONENT = 0x4000;  // real input: D and Q are no exponent letters
constexpr uint32_t FS_SIGN_ENDS = 0x8000;       // real input: a sign does not start an exponent
constexpr uint32_t FS_OVERFLOW_ERROR = 0x10000;
constexpr uint32_t FS_SCALE_WITH_EXPONENT = 0x40000;
constexpr uint32_t FS_UNDERFLOW_ERROR = 0x80000;
constexpr uint32_t FS_DATA_REACHED = 0x200000;  // a data edit descriptor since start or reversion
constexpr uint32_t FS_RUNTIME_FORMAT =
    0x2000000;                                    // compiled at run time; released at statement end
constexpr uint32_t FS_LIST_DIRECTED = 0x4000000;  // list-directed and namelist input
constexpr uint32_t FS_NO_G_ZERO_RULE = 0x8000000;
constexpr uint32_t FS_VARIABLE_SEEN = 0x10000000;  // an entry with variable expressions reached
constexpr uint32_t FS_TERMINAL_SCAN = 0x20000000;  // the call has no further item
constexpr uint32_t FS_NO_RANGE_ERRORS = 0x40000000;
constexpr uint32_t FS_EMPTY_FORMAT = 0x80000000u;  // format start directly followed by format end

constexpr int kMaxGroupDepth = 8;

// The modes of the format state that editing reads: blank, sign, decimal
// and rounding modes and the statement's conversion options.
constexpr uint32_t FS_EDITING_MODES = FS_BN | FS_BZ | FS_EDIT_MODES | FS_MINIMAL |
                                      FS_NO_DQ_EXPONENT | FS_SIGN_ENDS | FS_OVERFLOW_ERROR |
                                      FS_SCALE_WITH_EXPONENT | FS_UNDERFLOW_ERROR |
                                      FS_LIST_DIRECTED | FS_NO_G_ZERO_RULE;

// One edit descriptor as the format interpreter hands it to the transfer
// and the transfer to the editors: everything a field's editing needs, so
// that no editor reads the format state.
struct EditDescriptor {
  uint8_t code;         // edit code (EC_*)
  int32_t repeat;       // repetitions still due, this one included
  int32_t w;            // field width; literal length; "/" count
  int16_t d;            // digits after the point, or minimum digits
  int16_t e;            // exponent digits
  int8_t scale;         // the kP in force
  uint32_t modes;       // FS_EDITING_MODES bits in force
  const char* literal;  // text of a literal (inside the format)
  // The data entry it comes from, when its values are fixed (no variable
  // expressions): the same entry gives the same descriptor again.
  const uint8_t* entry;
};

// The state of a formatted READ or WRITE between the calls of one statement
// (transfer/formatted_transfer). Cleared with the rest of the format state at
// the statement's start.
struct FormattedStatement {
  // The item being transferred: its decoded descriptor, the walk over its
  // elements, and the element (or complex part) whose field is next.
  Item item;
  ArrayRecord arr;
  ElementWalk walk;
  char* second_part;  // imaginary part still due, or null
  bool split_parts;   // each element of the walk holds two complex parts
  // prepare_descriptor has run for the descriptor in hand and the item
  // being walked; prepared_type is the type it settled on. Further elements
  // of the item under the same descriptor skip it.
  bool prepared;
  int prepared_type;
  // The last descriptor prepare_descriptor completed, for an item of
  // kept_type and kept_length taken as kept_prepared_type: reversion to the
  // same entry for an item alike uses it without preparing again.
  EditDescriptor kept;
  int kept_type;
  int32_t kept_length;
  int kept_prepared_type;
  bool input;
  bool internal;
  bool nonadvancing;
  bool pad;                // short input records are completed with blanks
  bool strict;             // standard-semantics option of the statement
  bool dollar;             // "$" or "\\" met: the record ends without a line end
  bool end_of_record;      // a non-advancing READ reached the end of its record
  bool last_item_empty;    // the last item taken was an array of no elements
  bool record_from_slash;  // the record was begun by "/" or reversion
  uint8_t* compiled;       // a run-time format compiled for this statement
  // SIZE= of a non-advancing READ.
  void* size_var;
  int size_type;
  int64_t size_count;
  // Internal files: the work copy of the file and the record walk over it.
  Item file_item;
  ArrayRecord file_arr;
  char* work;
  zr_word record_length;
  zr_word records;
  zr_word record_index;  // index of the record in progress
  // transfer/direct_formatted: moves a direct-access statement to its next
  // record at "/" and reversion (null for sequential and internal files).
  status_t (*record_move)(LUB* L);
};

// The state of a list-directed WRITE between the calls of one statement
// (transfer/list_output), made when the statement starts.
struct ListOutputStatement {
  uint32_t flags;
  int32_t columns;    // remaining columns of the line
  int32_t width;      // line width
  int previous_type;  // type of the value last placed on the line, 0 at a line start
  bool empty_array;   // the last item was an array of no elements
  bool fortran;       // FORTRAN carriage control: the first blank is the control character
  bool second_table;
  bool delimit;                  // character values are delimited
  uint32_t modes;                // the connection's decimal and rounding modes (FS_EDIT_MODES)
  list::InternalFile* internal;  // the internal file, or null
  zr_word record;                // internal file: index of the current record
  char* quoted;                  // scratch of delimited values, record_length bytes, or null
};

// A list-directed READ (transfer/list_input): its scanner, which owns its
// token buffer.
struct ListInputStatement {
  list::ListInput* in;
};

// The own state of the statement that holds the unit, one of the kinds
// that keep state between their calls. Namelist statements run in one call
// and keep theirs in that call.
using StatementState =
    std::variant<std::monostate, FormattedStatement, ListOutputStatement, ListInputStatement>;

// A variable format expression routine (slot form ZR_FMT_VARREF_ROUTINE):
// called with the context word that follows it in the table, it returns the
// value.
using VarExprRoutine = zr_vfe_routine;

struct FormatState {
  LUB* lub;                             // owner
  const uint8_t* format_start;          // the format start entry
  const uint8_t* current;               // next entry to interpret
  int32_t group_count[kMaxGroupDepth];  // remaining repetitions per depth
  int32_t group_loop[kMaxGroupDepth];   // offset of the first entry inside each group
  int8_t scale;                         // current kP
  int8_t depth;                         // group nesting depth
  int32_t reversion;                    // offset of the group start where reversion resumes
  uint8_t last_code;                    // edit code of the descriptor last returned
  // A descriptor fetched but not used, kept for the next fetch: a call
  // ended in front of its item, or a ":" or format end waits for the next
  // call to see whether items follow.
  bool held;
  EditDescriptor held_descriptor;
  uint32_t flags;
  // Statement-provided: the table of variable-expression arguments (form 3
  // slot: address of an INTEGER(4); form 10: routine, then its context).
  const zr_word* var_table;
  // Input: while excess_mode is on, positions past the record's data are
  // held as a count (the LUB's record_excess) instead of moving the position
  // past the data end.
  bool excess_mode;
  // The running statement's own state; made by its start (formatted
  // statements: begin_formatted of transfer/formatted_transfer).
  StatementState statement;
};

// The state of the running formatted statement, which the statement made.
inline FormattedStatement& formatted_statement(FormatState* fs) {
  return *std::get_if<FormattedStatement>(&fs->statement);
}

// A format state for L, as a connection or an internal unit gets it.
inline FormatState* new_format_state(void* memory, LUB* L) {
  if (memory == nullptr) return nullptr;
  auto* fs = new (memory) FormatState{};
  fs->lub = L;
  return fs;
}

}  // namespace zr
