// Formatted direct-access READ and WRITE (for_read_dir_fmt, for_write_dir_fmt
// and their continuation calls) and the formatted REWRITE. The items go
// through the formatted transfer loop; a direct statement only supplies its
// records: record r first, and each "/" or format reversion moves to the
// record after the one in progress.
#include "core/diagnostics.h"
#include "core/statement.h"
#include "io/statement_start.h"
#include "io/direct_records.h"
#include "io/record_output.h"
#include "io/statement_modes.h"
#include "transfer/formatted_transfer.h"
#include "zetrun/transfer.h"

namespace zr::fmt {
namespace {

// Counting comes after the transfer, so between records the number names the next one: once record
// 5 is done it reads 6.
void count_record(LUB* L) { ++L->pos.record_number; }

// The finished record goes out before the number moves, so a failed write leaves the number on the
// record that failed. The buffer is started afresh last, ready for the next record's items.
status_t next_output_record(LUB* L) {
  if (status_t s = put_direct_record(L)) return s;
  count_record(L);
  start_direct_output(L);
  return kOk;
}

// Reads the record the number names, then steps past it. With the number at 5, the first call
// reads record 5 and leaves 6, which the next move reads.
status_t next_input_record(LUB* L) {
  if (status_t s = read_direct_record(L, nullptr)) return s;
  count_record(L);
  return kOk;
}

// A position back at the record's start does not prove the record empty, so the high-water mark
// must be unset as well.
bool nothing_placed(const LUB* L) {
  return L->buf.high_water == nullptr && L->buf.current == L->buf.record_start;
}

// Runs once the transfer loop reports the end of the list; the record still in the buffer has not
// been written yet.
int32_t end_write(LUB* L) {
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  // "$" has no meaning for a record of fixed length.
  L->pos.flags &= ~PS_PENDING_PROMPT;
  // The last record is held back only when all three conditions hold; otherwise even an empty one
  // is written. A WRITE of three records from 7 arrives here with the number at 9, writes record 9
  // and leaves 10.
  if (!(st.last_item_empty && (st.strict || st.record_from_slash) && nothing_placed(L))) {
    if (status_t s = put_direct_record(L)) return fail_statement(L, s);
    count_record(L);
  }
  L->pos.flags &= ~PS_AS_OPENED;
  release_format(L);
  if (status_t s = update_associated_variable(L, L->pos.record_number)) return fail_statement(L, s);
  // A deferred error is reported only now, after the last record and the associated variable have
  // been dealt with, so it does not keep the record from being written.
  if (L->stmt.control.deferred != kOk) return fail_statement(L, L->stmt.control.deferred);
  end_statement(L);
  return 0;
}

// When the list has not ended, 0 is returned with the statement still open, and a continuation
// call brings further items.
int32_t run_write(LUB* L, const char* desc, zr_word* addr) {
  bool ended;
  if (status_t s = transfer_items(L, desc, addr, &ended)) return fail_statement(L, s);
  return ended ? end_write(L) : 0;
}

// No record is moved here: next_input_record counted each one as it was read, so the number is
// already one past the last.
int32_t end_read(LUB* L) {
  L->pos.flags &= ~PS_AS_OPENED;
  release_format(L);
  store_size(L);
  if (status_t s = update_associated_variable(L, L->pos.record_number)) return fail_statement(L, s);
  end_statement(L);
  return 0;
}

int32_t run_read(LUB* L, const char* desc, zr_word* addr) {
  bool ended;
  if (status_t s = transfer_items(L, desc, addr, &ended)) return fail_statement(L, s);
  return ended ? end_read(L) : 0;
}

// The start shared by READ and WRITE: the unit connected for formatted
// direct transfers, checked, at the record.
LUB* begin_direct(zr_word* block, zr_word unit, uint32_t flags, const char** desc, zr_word** addr,
                  int32_t rec, bool output, int32_t* result) {
  // desc and addr are passed by address, so the caller goes on from wherever the start leaves
  // them.
  LUB* L = start_statement(output ? Stmt::WriteDirFmt : Stmt::ReadDirFmt,
                           {block, unit, flags, desc, addr, rec}, result);
  if (L != nullptr) L->pos.partial_input = 0;
  return L;
}

// The formatted state of a WRITE or REWRITE, its first record and its
// first items.
int32_t start_write(LUB* L, uint32_t flags, const void* format, const zr_word* vars,
                    const char* desc, zr_word* addr) {
  if (status_t s = begin_formatted(L, format, flags & CF_RUNTIME_FORMAT, vars, false))
    return fail_statement(L, s);
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  st.strict = L->conn.options & OPT_STD_SEMANTICS;
  // Must be set before run_write, because the transfer loop changes records through this pointer.
  st.record_move = next_output_record;
  start_direct_output(L);
  if (status_t s = take_statement_items(L, flags, &desc, &addr)) return fail_statement(L, s);
  return run_write(L, desc, addr);
}

}  // namespace
}  // namespace zr::fmt

using namespace zr;
using namespace zr::fmt;

ZR_API int32_t for_write_dir_fmt(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                 zr_word* addr, int32_t rec, const void* format,
                                 const zr_word* vars) {
  int32_t result = 0;
  LUB* L = begin_direct(block, unit, flags, &desc, &addr, rec, true, &result);
  if (L == nullptr) return result;
  return start_write(L, flags, format, vars, desc, addr);
}

// Repeats no setup: the format state, the record callback and the partly built record stay with
// the unit between calls.
ZR_API int32_t for_write_dir_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return int32_t(error_number(kInvalidArgument));
  return run_write(L, desc, addr);
}

ZR_API int32_t for_read_dir_fmt(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                zr_word* addr, int32_t rec, const void* format,
                                const zr_word* vars) {
  int32_t result = 0;
  LUB* L = begin_direct(block, unit, flags, &desc, &addr, rec, false, &result);
  if (L == nullptr) return result;
  if (status_t s = begin_formatted(L, format, flags & CF_RUNTIME_FORMAT, vars, true))
    return fail_statement(L, s);
  FormatState* fs = L->stmt.format_state;
  FormattedStatement& st = formatted_statement(fs);
  st.strict = L->conn.options & OPT_STD_SEMANTICS;
  st.pad = L->modes.flags & MD_PAD;
  st.record_move = next_input_record;
  fs->excess_mode = true;
  // Adds exactly one of the two blank modes, taken from the unit's modes, before any item is read.
  fs->flags |= (L->modes.flags & MD_BLANK_NULL) ? FS_BN : FS_BZ;
  if (status_t s = take_statement_items(L, flags, &desc, &addr)) return fail_statement(L, s);
  // The first record is read before the items are looked at, so a READ with an empty list still
  // reads one record and advances the number.
  if (status_t s = next_input_record(L)) return fail_statement(L, s);
  return run_read(L, desc, addr);
}

ZR_API int32_t for_read_dir_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return int32_t(error_number(kInvalidArgument));
  return run_read(L, desc, addr);
}

ZR_API int32_t for_rewrite_fmt(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                               zr_word* addr, const void* format, const zr_word* vars) {
  int32_t result = 0;
  // No record number is passed, since REWRITE works from the unit's current one.
  LUB* L = start_statement(Stmt::RewriteFmt, {block, unit, flags}, &result);
  if (L == nullptr) return result;
  // The record rewritten is the one the last statement transferred.
  if (L->pos.record_number > 1) --L->pos.record_number;
  else if (L->pos.record_number < 1)
    return report_unit_failure(ACT_RELEASE, kRecordOutOfRange, kRecordOutOfRange, L);
  L->pos.partial_input = 0;
  if (status_t s = take_statement_modes(L, flags, SU_WRITE | SU_FORMATTED, &desc, &addr))
    return report_unit_failure(ACT_RELEASE, s, s, L);
  // The number was stepped back above, so writing restores it: after record 4 it stood at 5, goes
  // back to 4, and is 5 again once the record is written.
  return start_write(L, flags, format, vars, desc, addr);
}

// start_write leaves a REWRITE in the same state as a direct WRITE, so both continue the same way.
ZR_API int32_t for_rewrite_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  return for_write_dir_fmt_xmit(block, desc, addr);
}
