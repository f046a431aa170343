// Formatted sequential WRITE and PRINT.
#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/statement.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_output.h"
#include "io/statement_modes.h"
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
  FormattedStatement& st = L->format_state->fmt;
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
  if (st.deferred != kOk) return fail_statement(L, st.deferred);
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
  LUB* L = begin_statement(block, unit, flags, SK_WRITE_SEQ, &result);
  if (L == nullptr) return result;
  record_formatted_sequential_bits(L, flags);
  if (!(L->conn.flags & CN_CONNECTED)) {
    record_connection_options(L, flags, false);
    if (status_t s = implicit_open(L, ACC_SEQUENTIAL, STAT_UNKNOWN, FORM_FORMATTED))
      return report_unit_failure(ACT_RESET, s, s, L);
  }
  if (L->conn.flags & CN_READ_ONLY)
    return report_unit_failure(ACT_RELEASE, kReadOnlyUnit, kReadOnlyUnit, L);
  if (L->conn.flags & CN_DIRECT)
    return report_unit_failure(ACT_RELEASE, kSequentialToDirect, kMixedAccess, L);
  if (!(L->conn.flags & CN_FORMATTED))
    return report_unit_failure(ACT_RELEASE, kFormattedToUnformatted, kMixedAccess, L);
  if (status_t s = take_statement_modes(L, flags, SU_WRITE | SU_FORMATTED, &desc, &addr))
    return report_unit_failure(ACT_RELEASE, s, s, L);
  if (flags & CF_POS) {
    if (status_t s = take_stream_pos(L, true, &desc, &addr))
      return report_unit_failure(ACT_RELEASE, s, s, L);
  }

  if (status_t s = begin_formatted(L, format, flags & CF_RUNTIME_FORMAT, vars, false))
    return fail_statement(L, s);
  FormattedStatement& st = L->format_state->fmt;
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
