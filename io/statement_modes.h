// The modes one READ or WRITE sets for itself: BLANK=, PAD=, DELIM=,
// SIGN=, DECIMAL= and ROUND= given in the statement (control flag
// CF_SPECIFIERS) replace the connection's for that statement only.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// What the statement taking its specifiers is: one direction bit and one
// form bit.
enum StatementUse : uint32_t {
  SU_READ = 1u << 0,
  SU_WRITE = 1u << 1,
  SU_FORMATTED = 1u << 2,
  SU_LIST = 1u << 3,
  SU_NAMELIST = 1u << 4,
  SU_UNFORMATTED = 1u << 5,
};

// The specifiers a statement gave (StatementHold::specifiers).
constexpr uint8_t SM_BLANK = 1u << 0;
constexpr uint8_t SM_PAD = 1u << 1;
constexpr uint8_t SM_DELIM = 1u << 2;
constexpr uint8_t SM_SIGN = 1u << 3;
constexpr uint8_t SM_DECIMAL = 1u << 4;
constexpr uint8_t SM_ROUND = 1u << 5;

// Under CF_SPECIFIERS: takes the statement's first item, an integer of
// packed ZR_OPEN_ codes (ZR_SPECIFIER_ fields, 0 for a specifier not given),
// and sets the unit's modes from it until the unit is released; the lists
// are advanced past the item. Without the flag nothing happens. L is the
// connected unit (or the anonymous unit of an internal file, its defaults
// set). Fails, changing nothing, with 0xC0000030 (error 48) for an item
// that is not an integer or a specifier the statement may not have (BLANK=
// and PAD= belong to input, DELIM= to list-directed and namelist output,
// SIGN= to output; none to unformatted transfers, where DELIM= and PAD=
// give errors 750 and 752), and for a value outside its table (BLANK=:
// error 573, DELIM=: 751, PAD=: 753, the others 48).
status_t take_statement_modes(LUB* L, uint32_t control, uint32_t use, const char** desc,
                              zr_word** addr);

}  // namespace zr
