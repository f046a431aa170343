// The FLUSH statement: what the unit has written is handed to the system,
// so that other processes reading the file see it.
#include "core/diagnostics.h"
#include "io/record_output.h"
#include "core/statement.h"
#include "platform/platform.h"
#include "zetrun/io.h"

using namespace zr;

ZR_API int32_t for_flush(zr_word* block, zr_word unit, uint32_t flags) {
  int32_t result = 0;
  // Holding the unit for FLUSH writes out a record held open on its file
  // (a non-advancing WRITE's) as far as it goes, as a prompt goes out; the
  // next WRITE starts a new record.
  LUB* L = begin_statement(block, unit, flags, SK_FLUSH, &result);
  if (!L) return result;
  // FLUSH of a unit that is not connected does nothing.
  if ((L->conn.flags & CN_CONNECTED) && !plat::flush_writes(L->conn.handle)) {
    L->conn.last_sys_error = plat::last_error();
    return report_unit_failure(ACT_RELEASE, kWriteError, kWriteError, L);
  }
  end_statement(L);
  return 0;
}
