// STOP: its message written as a record of unit 0 (unit 6 under the
// compatibility option), then the end of the program.
#include <cstring>

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/lifecycle.h"
#include "core/lub.h"
#include "core/statement.h"
#include "core/status.h"
#include "core/unit_table.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_output.h"
#include "io/unformatted_records.h"
#include "platform/signals.h"
#include "zetrun/lifecycle.h"

namespace zr {

namespace {

thread_local bool g_stopping = false;  // this thread's STOP is in progress

constexpr char kStopText[] = "Stop - Program terminated.";
constexpr char kReturnCode[] = "Return code ";
constexpr char kUnknownFile[] = "unknown";
constexpr int32_t kStopCompatUnit = 6;
constexpr int32_t kStopUnit = 0;
constexpr int32_t kCodeGiven = 1;

// Appends n bytes at the current position of the record being built,
// growing the record where the unit allows it, else cutting the text.
void place(LUB* L, const char* p, size_t n) {
  size_t room = static_cast<size_t>(L->buf.room());
  if (n > room && n - room <= UINT32_MAX &&
      grow_record_buffer(L, static_cast<uint32_t>(n - room)) == kOk) {
    room = static_cast<size_t>(L->buf.room());
  }
  if (n > room) n = room;
  L->buf.put(p, n);
}

// Writes the message as one record of L: a formatted record with its
// carriage control, or an unformatted one of the unit's record type.
status_t write_stop_record(LUB* L, const char* prefix, size_t np, const char* text, size_t nt) {
  if (L->conn.flags & CN_FORMATTED) {
    status_t s = start_output_record(L);
    if (s != kOk) return s;
    if (L->conn.carriage_control == CC_FORTRAN) place(L, " ", 1);
    place(L, prefix, np);
    place(L, text, nt);
    s = put_record(L);
    if (s == kOk) ++L->pos.record_number;
    return s;
  }
  // An unformatted record is built as a WRITE builds it, so that every
  // layout (segments, the blocked form) comes out complete.
  if (sync_position(L, 0) != kOk) return kWriteError;
  start_unformatted_record(L);
  if (is_blocked_form(L)) start_blocked_record(L);
  L->stmt.unf_flags = 0;
  status_t s = put_record_bytes(L, prefix, static_cast<uint32_t>(np), nt == 0);
  if (s == kOk && nt > 0) s = put_record_bytes(L, text, static_cast<uint32_t>(nt), true);
  if (s == kOk) s = end_output_record(L);
  L->stmt.unf_flags = 0;
  if (s != kOk) return s;
  ++L->pos.record_number;
  L->pos.flags &= ~PS_BLOCKED_START;
  return kOk;
}

int32_t stop(const char* text, size_t n, uint32_t flags, int32_t code, int32_t kind) {
  if (g_stopping) plat::end_process_at_once(0);
  g_stopping = true;
  const int32_t exit_code = kind == kCodeGiven ? code : 0;
  const bool compat = (flags & CF_COMPAT) != 0;
  if (n == 0 && !compat) end_program(0);

  const char* prefix = "";
  if (compat && kind != 0) {
    prefix = kReturnCode;
  } else if (n == 0) {
    text = kStopText;
    n = sizeof kStopText - 1;
  }
  const int32_t unit = compat ? kStopCompatUnit : kStopUnit;

  zr_word slot = unit;
  status_t s = acquire_lub(unit, &slot, nullptr, SK_STOP);
  if (s != kOk) {
    const bool reported = already_reported(s);
    if (flags & CF_ERR_RETURN) {
      // The program goes on: this STOP did not happen.
      g_stopping = false;
      return reported ? reported_result(s) : static_cast<int32_t>(error_number(s));
    }
    if (!reported) report_status(s, 2, unit, kUnknownFile);
    end_program(exit_code);
  }
  LUB* L = reinterpret_cast<LUB*>(slot);
  if (!(L->conn.flags & CN_CONNECTED)) {
    record_connection_options(L, flags, false);
    s = implicit_open(L, ACC_SEQUENTIAL, STAT_UNKNOWN, FORM_FORMATTED);
    if (s != kOk) {
      report_unit_failure(ACT_RESET, s, s, L);
      end_program(exit_code);
    }
  }
  s = write_stop_record(L, prefix, std::strlen(prefix), text, n);
  if (s == kOk) {
    release_lub(unit);
  } else if (s & kSevSevere) {
    report_unit_failure(ACT_RELEASE, s, s, L);
  }  // otherwise the failure has been reported and the unit released
  end_program(exit_code);
}

}  // namespace

}  // namespace zr

ZR_API void for_stop(const char* text, zr_word length) {
  zr::stop(text, length > 0 ? static_cast<size_t>(length) : 0, 0, 0, 0);
  // Only a STOP with flags bit 0 returns.
  __builtin_unreachable();
}

ZR_API int32_t for_stop_core(const char* text, zr_word length, uint32_t flags, int32_t code,
                             int32_t kind) {
  return zr::stop(text, length > 0 ? static_cast<size_t>(length) : 0, flags, code, kind);
}
