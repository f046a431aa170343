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
#include "core/statement_hold.h"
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

  StatementHold stmt;
  FormatState* format_block;  // owned per-unit format state, which statements use
};

// Ends the modes a statement's own specifiers set: the connection's come
// back. The unit table does it whenever a hold ends, so that no way out of
// a statement (its end, a failure, a fatal report) leaves them behind.
inline void restore_connection_modes(LUB* L) {
  if (L->stmt.specifiers == 0) return;
  L->modes = L->stmt.saved_modes;
  L->stmt.specifiers = 0;
}

}  // namespace zr
