// The control of the running statement: what its control-flag word asks of
// that statement alone (whether it has IOSTAT= or ERR=, END=, EOR=; how its
// conversions behave) and the failure it keeps for its end. The statement
// start sets it; it is cleared when the statement lets go of its unit, so
// that nothing of one statement reaches the next, whichever way it ended.
#pragma once
#include <cstdint>
#include "core/control_flags.h"
#include "core/status.h"

namespace zr {

struct StatementControl {
  bool err_return = false;        // IOSTAT= or ERR=: failures are returned, not reported
  bool end_return = false;        // END=
  bool eor_return = false;        // EOR=
  bool quiet_conversion = false;  // an output conversion error is returned without a message
  // Formatted statements only: mismatched items are edited as another type;
  // control-flag bits 22 and 23, held for the statement.
  bool reinterpret = false;
  bool bit22 = false;
  bool bit23 = false;
  // The first failure that does not stop the statement (an output
  // conversion error, a list-directed line that could not be written),
  // reported when the statement ends; 0 when there is none.
  status_t deferred = kOk;
};

// The returns a statement's control-flag word asks for.
constexpr StatementControl statement_returns(uint32_t control) {
  StatementControl c{};
  c.err_return = (control & CF_ERR_RETURN) != 0;
  c.end_return = (control & CF_END_RETURN) != 0;
  c.eor_return = (control & CF_EOR_RETURN) != 0;
  c.quiet_conversion = (control & CF_QUIET_CONVERSION) != 0;
  return c;
}

// Keeps s for the statement's end unless an earlier failure is kept.
inline void defer_failure(StatementControl& c, status_t s) {
  if (c.deferred == kOk) c.deferred = s;
}

}  // namespace zr
