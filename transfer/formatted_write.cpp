// Formatted sequential WRITE and PRINT.
#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/statement.h"
#include "core/file_registry.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_output.h"
#include "io/statement_modes.h"
#include "io/statement_start.h"
#include "io/stream_position.h"
#include "transfer/formatted_transfer.h"
#include "zetrun/transfer.h"

namespace zr::fmt {
namespace {

// A record held open stays in the unit's buffer until the next statement
// continues it or another unit of the same file writes it out. The console
// holds its prompts that way, so that the answer typed follows them on the
// line; a file gets the record at once, without its line end, so that
// nothing is lost when it is closed.
bool holds_records(const LUB* L) { return L->id.registry != nullptr && writes_to_console(L); }

bool nothing_placed(const LUB* L) {
  return L->buf.high_water == nullptr && L->buf.current == L->buf.record_start;
}

int32_t end_write(LUB* L) {
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  status_t s = kOk;
  if (st.nonadvancing || st.dollar) {
    L->pos.flags |= PS_PENDING_PROMPT;
    if (holds_records(L)) hold_record(L);
    else s = write_output_record(L);
  } else if (!(st.last_item_empty && (st.strict || st.record_from_slash) && nothing_placed(L))) {
    // A record is written even when empty, except where the statement's
    // last item was an empty array on a record nothing else filled.
    s = write_output_record(L);
  }
  if (s != kOk) return fail_statement(L, s);
  release_format(L);
  if (L->stmt.control.deferred != kOk) return fail_statement(L, L->stmt.control.deferred);
  end_statement(L);
  return 0;
}

int32_t run_write(LUB* L, const char* desc, zr_word* addr) {
  bool ended;
  if (status_t s = transfer_items(L, desc, addr, &ended)) return fail_statement(L, s);
  return ended ? end_write(L) : 0;
}

}  // namespace
}  // namespace zr::fmt

using namespace zr;
using namespace zr::fmt;

ZR_API int32_t for_write_seq_fmt(zr_word* block, zr_word unit, uint32_t flags, const void* format,
                                 const zr_word* vars, const char* desc, zr_word* addr) {
  int32_t result;
  LUB* L = start_statement(Stmt::WriteSeqFmt, {block, unit, flags, &desc, &addr}, &result);
  if (L == nullptr) return result;
  if (status_t s = begin_formatted(L, format, flags & CF_RUNTIME_FORMAT, vars, false))
    return fail_statement(L, s);
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  st.strict = L->conn.options & OPT_STD_SEMANTICS;
  L->pos.partial_input = 0;
  // A record held open by this unit's last statement continues; otherwise
  // a blank record is prepared.
  if (status_t s = start_output_record(L)) return fail_statement(L, s);
  L->pos.flags &= ~PS_PENDING_PROMPT;
  if (status_t s = take_statement_items(L, flags, &desc, &addr)) return fail_statement(L, s);
  return run_write(L, desc, addr);
}

ZR_API int32_t for_write_seq_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return int32_t(error_number(kInvalidArgument));
  return run_write(L, desc, addr);
}
