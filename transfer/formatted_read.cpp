// Formatted sequential READ.
#include "core/diagnostics.h"
#include "core/statement.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/statement_modes.h"
#include "io/statement_start.h"
#include "io/stream_position.h"
#include "transfer/formatted_transfer.h"
#include "zetrun/transfer.h"

namespace zr::fmt {
namespace {

int32_t end_read(LUB* L) {
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  release_format(L);
  // Runs before the end-of-record exit, so the size variable gets its count on either way out.
  store_size(L);
  // A non-advancing READ keeps the rest of its record for the next one,
  // unless it reached the record's end.
  L->pos.partial_input = st.nonadvancing && !st.end_of_record;
  // Without padding or strict, a non-advancing I5 field with three characters left and no comma is
  // edited three wide and only sets end_of_record; the condition is reported here, once the items
  // are done.
  if (st.end_of_record) return report_unit_failure(ACT_RELEASE, kEndOfRecord, kEndOfRecord, L);
  end_statement(L);
  return 0;
}

// While ended stays false the statement remains open, and the format position and any pushed-back
// descriptor wait in the format state for the next call.
int32_t run_read(LUB* L, const char* desc, zr_word* addr) {
  bool ended;
  if (status_t s = transfer_items(L, desc, addr, &ended)) return fail_statement(L, s);
  return ended ? end_read(L) : 0;
}

}  // namespace
}  // namespace zr::fmt

using namespace zr;
using namespace zr::fmt;

ZR_API int32_t for_read_seq_fmt(zr_word* block, zr_word unit, uint32_t flags, const void* format,
                                const zr_word* vars, const char* desc, zr_word* addr) {
  int32_t result;
  LUB* L = start_statement(Stmt::ReadSeqFmt, {block, unit, flags, &desc, &addr}, &result);
  if (L == nullptr) return result;
  // Sampled before the flag is cleared below.
  const bool partial = L->pos.partial_input && (L->pos.flags & PS_RECORD_HELD);
  L->pos.partial_input = 0;
  // Replaces the whole format state, so the strict, pad and excess settings must follow it.
  if (status_t s = begin_formatted(L, format, flags & CF_RUNTIME_FORMAT, vars, true))
    return fail_statement(L, s);
  FormatState* fs = L->stmt.format_state;
  FormattedStatement& st = formatted_statement(fs);
  st.strict = L->conn.options & OPT_STD_SEMANTICS;
  st.pad = L->modes.flags & MD_PAD;
  fs->excess_mode = true;
  fs->flags |= (L->modes.flags & MD_BLANK_NULL) ? FS_BN : FS_BZ;
  // Advances both lists past the control items, so run_read starts at the first data item.
  if (status_t s = take_statement_items(L, flags, &desc, &addr)) return fail_statement(L, s);
  // A record a non-advancing READ left partly read continues.
  if (!partial) {
    if (status_t s = read_input_record(L)) return fail_statement(L, s);
  }
  return run_read(L, desc, addr);
}

ZR_API int32_t for_read_seq_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  // With no unit there is no statement to fail, so the error number is returned directly.
  if (L == nullptr) return int32_t(error_number(kInvalidArgument));
  return run_read(L, desc, addr);
}
