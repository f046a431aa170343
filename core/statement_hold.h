// The part of a unit's block that belongs to the statement now holding the
// unit: set when a statement takes the unit, meaningless once it lets go
// (the kind stays until the next statement takes it, for messages).
#pragma once
#include <cstdint>
#include "core/statement_control.h"
#include "core/unit_modes.h"
#include "zetrun/types.h"

namespace zr {

struct FormatState;

struct StatementHold {
  zr_word* block;  // the caller's statement block
  uint8_t kind;    // SK_ code the unit is held under
  // Returns, conversion flags and the failure kept for the statement's end.
  StatementControl control;
  FormatState* format_state;  // transfer state in use (formatted, list, namelist)
  // The running unformatted statement's transfer bits (UF_ of
  // io/unformatted_records.h), and the straight read of an unformatted
  // FIXED record into the single item that receives it (the transfer sets
  // item_direct, item_address and item_size; the reader sets
  // item_direct_done when it did so).
  uint32_t unf_flags;
  void* item_address;
  uint32_t item_size;
  uint8_t item_direct;
  uint8_t item_direct_done;
  // The specifiers the statement gives (SM_ bits of io/statement_modes.h, 0
  // when none) and, while it has any, the connection's modes they replaced.
  // Releasing the unit puts them back (restore_connection_modes).
  uint8_t specifiers;
  UnitModes saved_modes;
};

}  // namespace zr
