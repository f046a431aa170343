// REWIND, ENDFILE and the EOF function, and the position helpers that they
// share with BACKSPACE.
#include "io/positioning.h"

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "io/unformatted_records.h"
#include "platform/platform.h"
#include "zetrun/io.h"

namespace zr {

namespace {

bool is_direct(const LUB* L) { return (L->conn.flags & CN_DIRECT) != 0; }
bool is_sequential(const LUB* L) { return (L->conn.flags & (CN_DIRECT | CN_KEYED)) == 0; }

// The end-of-file mark of an unformatted unit: a record of the one data byte
// 26 in the layout of the unit's record type. In a SEGMENTED record the 26
// takes the place of the control word, so that the mark is 1, 0, 26, 0.
status_t write_unformatted_mark(LUB* L) {
  start_unformatted_record(L);
  if (L->conn.record_type == RT_SEGMENTED) L->buf.current = L->buf.start + 2;
  *L->buf.current++ = static_cast<char>(kEofMarkByte);
  return put_unformatted_record(L);
}

// The end-of-file mark of a formatted unit: a record whose data is the byte
// 26, completed for the unit's record type and carriage control.
status_t write_formatted_mark(LUB* L) {
  status_t s = start_output_record(L);
  if (s != kOk) return s;
  // Under FORTRAN carriage control the first byte of a record is consumed
  // as its control character; a blank one goes first so that the 26 stays
  // data and a later READ still meets the mark.
  if (L->conn.carriage_control == CC_FORTRAN && L->buf.end - L->buf.current >= 2)
    *L->buf.current++ = ' ';
  *L->buf.current++ = static_cast<char>(kEofMarkByte);
  return put_record(L);
}

}  // namespace

int64_t unread_bytes(const LUB* L) {
  if ((L->pos.flags & PS_RECORD_HELD) && L->conn.record_type == RT_STREAM)
    return L->buf.end - L->buf.current;
  return L->pos.read_ahead_count;
}

bool logical_position(LUB* L, int64_t* pos) {
  const int64_t at = plat::seek_file(L->conn.handle, 0, 1);
  if (at < 0) {
    L->conn.last_sys_error = plat::last_error();
    return false;
  }
  *pos = at - unread_bytes(L);
  return true;
}

void empty_buffer(LUB* L) {
  L->pos.read_ahead = nullptr;
  L->pos.read_ahead_count = 0;
  L->pos.read_ahead_line_complete = 0;
  L->pos.flags &= ~PS_RECORD_HELD;
  L->buf.current = L->buf.start;
  L->buf.end = L->buf.start;
}

bool load_buffer(LUB* L, int64_t from, uint32_t count, uint32_t* got) {
  *got = 0;
  if (plat::seek_file(L->conn.handle, from, 0) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return false;
  }
  while (*got < count) {
    uint32_t n = 0;
    if (!file_read(L->conn.handle, L->buf.start + *got, count - *got, &n)) {
      L->conn.last_sys_error = plat::last_error();
      return false;
    }
    if (n == 0) break;
    *got += n;
  }
  return true;
}

void end_positioning(LUB* L) {
  L->pos.flags &= ~PS_EOF_CONDITION;
  end_statement(L);
}

}  // namespace zr

using namespace zr;

ZR_API int32_t for_rewind(zr_word* block, zr_word unit, uint32_t flags) {
  int32_t result = 0;
  LUB* L = begin_statement(block, unit, flags, SK_REWIND, &result);
  if (!L) return result;
  if (!(L->conn.flags & CN_CONNECTED)) {
    end_positioning(L);
    return 0;
  }
  const bool compat_direct = unit_compat(L) && is_direct(L);
  if (!is_sequential(L) && !compat_direct)
    return report_unit_failure(ACT_RELEASE, kRewindError, kRewindError, L);

  if (sync_position(L, 0) != kOk)
    return report_unit_failure(ACT_RELEASE, kRewindError, kRewindError, L);
  if (L->pos.flags & PS_BLOCKED_RECORD) {
    status_t s = finish_blocked_output(L);
    if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  }
  if (plat::seek_file(L->conn.handle, 0, 0) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return report_unit_failure(ACT_RELEASE, kRewindError, kRewindError, L);
  }
  empty_buffer(L);
  L->pos.record_number = 1;
  L->pos.flags &= ~PS_AS_OPENED;
  if (L->conn.file_kind == FK_COMPAT_SEQ) L->pos.flags |= PS_BLOCKED_START;
  if (!compat_direct) L->pos.flags |= PS_TRUNCATE_AFTER_WRITE;
  end_positioning(L);
  return 0;
}

ZR_API int32_t for_endfile(zr_word* block, zr_word unit, uint32_t flags) {
  int32_t result = 0;
  LUB* L = begin_statement(block, unit, flags, SK_ENDFILE, &result);
  if (!L) return result;
  if (!(L->conn.flags & CN_CONNECTED)) {
    record_connection_options(L, flags, true);
    status_t s = implicit_open(L, ACC_SEQUENTIAL, STAT_UNKNOWN, FORM_UNFORMATTED);
    if (s != kOk) return report_unit_failure(ACT_RESET, s, s, L);
  }

  const bool formatted = (L->conn.flags & CN_FORMATTED) != 0;
  const uint8_t rt = L->conn.record_type;
  const bool counted = rt == RT_SEGMENTED || rt == RT_VARIABLE || rt == RT_VARIABLE4;
  // A stream file of any form ends where the unit stands.
  const bool allowed = is_sequential(L) ? (formatted || counted || L->conn.stream_access)
                                        : (unit_compat(L) && is_direct(L));
  if (!allowed) return report_unit_failure(ACT_RELEASE, kEndfileError, kEndfileError, L);

  const bool classic = (L->conn.options & OPT_CLASSIC) != 0;
  if (!classic || L->conn.organization == ORG_RELATIVE || L->conn.stream_access) {
    // The file ends where the unit stands; no record is written.
    if (sync_position(L, 0) != kOk)
      return report_unit_failure(ACT_RELEASE, kEndfileError, kEndfileError, L);
    if (!plat::truncate_file(L->conn.handle)) {
      L->conn.last_sys_error = plat::last_error();
      return report_unit_failure(ACT_RELEASE, kEndfileError, kEndfileError, L);
    }
    L->pos.flags &= ~PS_TRUNCATE_AFTER_WRITE;
  } else {
    if (sync_position(L, 0) != kOk)
      return report_unit_failure(ACT_RELEASE, kWriteError, kWriteError, L);
    status_t s = formatted ? write_formatted_mark(L) : write_unformatted_mark(L);
    if (already_reported(s)) return reported_result(s);
    if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
    if (!formatted) empty_buffer(L);
    L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
    L->pos.flags &= ~PS_AS_OPENED;
  }

  // The unit now stands after its end of file, until the next statement on
  // it has seen that (classic defaults keep no such condition).
  if (classic) L->pos.flags &= ~(PS_EOF_CONDITION | PS_AFTER_ENDFILE);
  else L->pos.flags |= PS_EOF_CONDITION | PS_AFTER_ENDFILE;
  end_statement(L);
  return 0;
}

ZR_API int32_t for_eof(zr_word* block, zr_word unit, uint32_t flags) {
  int32_t result = 0;
  LUB* L = begin_statement(block, unit, flags, SK_EOF, &result);
  if (!L) return result;
  if (!(L->conn.flags & CN_CONNECTED))
    return report_unit_failure(ACT_RELEASE, kUnknownUnit, kUnknownUnit, L);
  if (L->conn.file_kind == FK_TERMINAL)
    return report_unit_failure(ACT_RELEASE, kEofOnTerminal, kEofOnTerminal, L);

  bool at_end = (L->pos.flags & PS_EOF_CONDITION) != 0;
  if (!at_end) {
    // The size is found by moving to the end; the file then goes back to
    // where it was. A file that cannot move (a pipe) has no known end and
    // is not at it.
    const int64_t here = plat::seek_file(L->conn.handle, 0, 1);
    if (here >= 0) {
      const int64_t size = plat::seek_file(L->conn.handle, 0, 2);
      plat::seek_file(L->conn.handle, here, 0);
      at_end = size >= 0 && here - unread_bytes(L) >= size;
    }
  }
  const int32_t truth = (L->conn.options & OPT_TRUE_IS_ONE) ? 1 : -1;
  end_positioning(L);
  return at_end ? truth : 0;
}
