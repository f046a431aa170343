// The logical unit block: everything the library knows about one unit, as
// parts of different lifetimes: its identity in the unit table, what OPEN
// settled about the connection, the editing modes statements start from,
// its position in the file and its record buffer, and the state of the
// statement now holding it.
// A new LUB is all zero bytes except the unit number (unconnected, no buffer,
// handle 0, record type and carriage control undecided).
#pragma once
#include <cstdint>
#include "core/connection.h"
#include "core/record_buffer.h"
#include "core/statement_control.h"
#include "core/unit_identity.h"
#include "core/unit_modes.h"
#include "core/unit_position.h"
#include "zetrun/abi.h"
#include "zetrun/types.h"

namespace zr {

struct FormatState;

struct LUB {
  UnitIdentity id;
  Connection conn;
  UnitModes modes;
  UnitPosition pos;
  RecordBuffer buf;

  // The statement now holding the unit: the caller's statement block and
  // the statement's kind (which stays after release until the next
  // acquisition), its control (returns, conversion flags, the failure kept
  // for its end), and its transfer state.
  zr_word* stmt_block;
  uint8_t stmt_kind;
  StatementControl control;
  FormatState* format_block;  // owned per-unit format state
  FormatState* format_state;  // transfer state in use
  // The running unformatted statement's transfer bits (UF_ of
  // transfer/unformatted_records.h), and the straight read of an unformatted
  // FIXED record into the single item that receives it (the transfer sets
  // item_direct, item_address and item_size; the reader sets
  // item_direct_done when it did so).
  uint32_t unf_flags;
  void* item_address;
  uint32_t item_size;
  uint8_t item_direct;
  uint8_t item_direct_done;
  // The specifiers the running statement gives (SM_ bits of
  // io/statement_modes.h, 0 when none) and, while it has any, the
  // connection's modes they replaced. Releasing the unit puts them back
  // (restore_connection_modes).
  uint8_t stmt_specifiers;
  UnitModes saved_modes;
};

// Ends the modes a statement's own specifiers set: the connection's come
// back. The unit table does it whenever a hold ends, so that no way out of
// a statement (its end, a failure, a fatal report) leaves them behind.
inline void restore_connection_modes(LUB* L) {
  if (L->stmt_specifiers == 0) return;
  L->modes = L->saved_modes;
  L->stmt_specifiers = 0;
}

}  // namespace zr
