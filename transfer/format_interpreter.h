// Walks the compiled format of the running statement: carries out the
// control entries (groups, blank and sign modes, scale factor, tabbing) and
// stops at the next entry the transfer must handle (a data edit descriptor,
// a literal, "/", ":", "$", Q or the format end).
#pragma once
#include <cstdint>
#include "core/format_state.h"
#include "core/lub.h"
#include "core/status.h"
#include "transfer/compiled_format.h"

namespace zr::fmt {

// Clears L's format state and points it at the compiled format.
void begin_format(LUB* L, const uint8_t* compiled);

// Advances to the next descriptor the transfer handles and returns it in
// *ed: edit code, repeat, w, d, e, the scale factor and modes in force and,
// for a literal, its text. During a terminal scan it may return 0 with code
// 0 (EC_INVALID) when it stopped in front of an entry with variable
// expressions; the transfer resumes there in its next call.
status_t next_descriptor(LUB* L, EditDescriptor* ed);

// Push back: ed was fetched but not used (the call ended in front of its
// item, or a ":" or format end waits for the next call to see whether items
// follow); it is what the statement's next call starts from, with the
// repetitions and the prepared width it has. A transfer that works on the
// slot itself (see in_hand) pushes back without a copy.
inline void push_back(FormatState* fs, const EditDescriptor& ed) {
  if (&ed != &fs->held_descriptor) fs->held_descriptor = ed;
  fs->held = true;
}

// Peek: the descriptor pushed back, left in place, or null.
inline const EditDescriptor* peek_descriptor(const FormatState* fs) {
  return fs->held ? &fs->held_descriptor : nullptr;
}

// The descriptor in hand for a call: the slot that push_back fills, taken
// out of the held state. *held tells whether it holds a descriptor pushed
// back; otherwise it holds none (no repetitions left) and the caller
// fetches the next one into it.
inline EditDescriptor& in_hand(FormatState* fs, bool* held) {
  *held = fs->held;
  fs->held = false;
  if (!*held) fs->held_descriptor.repeat = 0;
  return fs->held_descriptor;
}

// One repetition of the descriptor pushed back has been used where it
// stands: true while repetitions remain (it stays pushed back with one
// fewer), false when it is used up and dropped.
inline bool repeat_held(FormatState* fs) {
  if (fs->held_descriptor.repeat > 1) {
    --fs->held_descriptor.repeat;
    return true;
  }
  fs->held = false;
  return false;
}

// The reversion of a format that holds one data descriptor and nothing
// else, such as (5ES24.16), whose end stands pushed back while items
// remain: when entry is that descriptor's, leaves the interpreter as
// carrying out the format end and fetching the next descriptor would (the
// next record is the caller's to begin) and returns true with the
// descriptor's repeat count in *repeat. False, with nothing changed, for any
// other format, entry or position.
bool revert_to_only_descriptor(FormatState* fs, const uint8_t* entry, int32_t* repeat);

// Record positioning shared with the transfers: moves the record position
// forward by n columns (X, TR), to column n (T) or back by n (TL). On output
// the record grows when the move passes the end of the buffer.
status_t move_forward(LUB* L, int64_t n);
status_t move_to_column(LUB* L, int64_t column);
void move_back(LUB* L, int64_t n);

// Lengthens the output record by at least max(k, 512) bytes, keeping what
// was written; kRecordOverflow when the record may not grow.
status_t grow_output_record(LUB* L, int64_t k);

// True for the data edit descriptors (19..51 without the literal, and G0).
constexpr bool is_data_code(uint8_t c) { return (c >= 19 && c <= 51 && c != 28) || c == EC_G0; }

}  // namespace zr::fmt
