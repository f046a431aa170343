// Character-level access to Fortran units: the handle and name of a unit,
// its byte position, moving it, reading and writing single bytes, and
// COMMITQQ. Each entry point holds the unit for the call only.
//
// Bytes go through the unit's buffer as its statements would use it. On a
// formatted sequential unit the input is its records, each followed by a
// line feed (the record reader takes care of the line ends of the record
// type, so a CR LF line gives its line feed alone), and output collects in
// the unit's current record, held open between calls until a line feed ends
// it; a READ or WRITE statement on the unit afterwards continues the same
// record. STREAM records and unformatted or direct-access units give and
// take their bytes as they are.
#include "portlib/unit_access.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "io/unformatted_records.h"
#include "platform/platform.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

constexpr int32_t kFailed = -1;
constexpr int32_t kEnd = -2;
constexpr char kLF = 10;

// The record number of a sequential unit whose position was moved to an
// arbitrary byte: no record count applies.
constexpr int32_t kRecordUnknown = INT32_MIN + 1;

bool connected(const LUB* L) { return (L->conn.flags & CN_CONNECTED) != 0; }
bool formatted(const LUB* L) { return (L->conn.flags & CN_FORMATTED) != 0; }
bool sequential(const LUB* L) { return (L->conn.flags & CN_DIRECT) == 0; }

// A failure of a character routine, for ERRSNS.
int32_t failed(int32_t first = kFailed, uint32_t system_errno = 0) {
  set_errsns_record(first, system_errno);
  return first == kEnd ? kEnd : kFailed;
}

// Holds unit u for a routine of the given statement kind; null (recorded
// for ERRSNS) when it cannot be had.
LUB* hold_unit(int32_t u, int kind) {
  zr_word slot = u;
  status_t s = acquire_lub(u, &slot, nullptr, kind);
  if (s != kOk) {
    failed(static_cast<int32_t>(s));
    return nullptr;
  }
  return reinterpret_cast<LUB*>(slot);
}

// Units 0, 5 and 6 are connected by the character routines when they are
// not; for input as the READ statements connect them, for output as the
// WRITE statements do.
bool connects_itself(int32_t u) { return u == 0 || u == 5 || u == 6; }

// Makes sure the held unit L is connected. False when it is not and cannot
// be: the unit has then been released and the failure recorded.
bool ready(LUB* L, bool output) {
  if (connected(L)) return true;
  int32_t u = L->id.unit;
  if (!connects_itself(u)) {
    release_lub(u);
    failed();
    return false;
  }
  record_connection_options(L, 0, false);
  status_t s = implicit_open(L, ACC_SEQUENTIAL, output ? STAT_UNKNOWN : STAT_OLD, FORM_FORMATTED);
  if (s == kOk) return true;
  // The unit goes back to its unconnected state; these routines report
  // through their result, so the failure is returned, not shown.
  L->stmt.control.err_return = true;
  report_unit_failure(ACT_RESET, s, s, L);
  failed(static_cast<int32_t>(s));
  return false;
}

// A formatted sequential unit whose records are lines of text.
bool text_records(const LUB* L) {
  return formatted(L) && sequential(L) && L->conn.record_type != RT_STREAM &&
         L->conn.record_type != RT_UNDECIDED;
}

// Input bytes the unit has taken from the file but not yet given out: the
// read-ahead and, of a record in the buffer, the part not yet consumed.
int64_t unread_input(const LUB* L) {
  int64_t n = L->pos.read_ahead ? int64_t(L->pos.read_ahead_count) : 0;
  if (L->pos.flags & PS_RECORD_HELD) {
    if (L->conn.record_type == RT_STREAM) n += L->buf.room();
    // A record partly given out still owes its rest and its line end,
    // which lie before the read-ahead.
    else if (L->pos.partial_input && L->pos.read_ahead) n += L->pos.read_ahead - L->buf.current;
  }
  return n;
}

// Writes the record open in L's buffer as far as it goes, without a line
// end (as a prompt goes out); the next byte starts a new record.
status_t write_open_record(LUB* L) {
  L->pos.flags |= PS_PENDING_PROMPT;
  if (L->conn.carriage_control == CC_FORTRAN && L->buf.start && L->buf.capacity > kFortranReserve) {
    // The control character changes to its "no line end after" form, as
    // for any prompt written out: a blank becomes "$", "+" the zero byte.
    char& cc = L->buf.start[kFortranReserve];
    if (cc == ' ') cc = '$';
    else if (cc == '+') cc = '\0';
  }
  status_t s = put_record(L);
  L->pos.flags &= ~PS_PENDING_PROMPT;
  RegistryEntry* e = entry_of(L);
  if (e && e->owner == L) e->pending_record = 0;
  if (s != kOk) return s;
  ++L->pos.record_number;
  L->pos.flags &= ~PS_AS_OPENED;
  return kOk;
}

// The registry entry that the console's units share, if any unit uses it.
RegistryEntry* console_entry() {
  static constexpr char kConsole[] = "CONOUT$";
  RegistryEntry* e = registry_chain_head(registry_chain_index(kConsole, sizeof kConsole - 1));
  for (; e; e = e->next) {
    if (std::strcmp(e->file_name, kConsole) == 0) return e;
  }
  return nullptr;
}

// The next byte of a unit of text records.
int32_t next_text_byte(LUB* L) {
  if (L->pos.partial_input && (L->pos.flags & PS_RECORD_HELD)) {
    if (L->buf.current < L->buf.end) return static_cast<uint8_t>(L->buf.get());
    L->pos.partial_input = 0;
    return kLF;
  }
  L->pos.partial_input = 0;
  status_t s = read_record(L);
  if (s == kEndOfFile) return failed(kEnd);
  if (s != kOk) return failed(static_cast<int32_t>(s), static_cast<uint32_t>(plat::last_errno()));
  ++L->pos.record_number;
  if (L->buf.current == L->buf.end) return kLF;
  // The rest of the record stays for the next call, or for a READ.
  L->pos.partial_input = 1;
  return static_cast<uint8_t>(L->buf.get());
}

// The next byte of a STREAM unit: the records are the file's bytes as they
// arrive.
int32_t next_stream_byte(LUB* L) {
  status_t s = read_record(L);
  if (s == kEndOfFile) return failed(kEnd);
  if (s != kOk) return failed(static_cast<int32_t>(s), static_cast<uint32_t>(plat::last_errno()));
  return static_cast<uint8_t>(L->buf.get());
}

// The next byte of an unformatted or direct-access unit, from the file's
// bytes as they are, through the read-ahead.
int32_t next_raw_byte(LUB* L) {
  if (L->pos.flags & PS_BLOCKED_RECORD) {
    if (finish_blocked_output(L) != kOk) return failed(static_cast<int32_t>(kWriteError));
  }
  if (!L->pos.read_ahead || L->pos.read_ahead_count == 0) {
    if (!L->buf.start || L->buf.capacity == 0) return failed();
    uint32_t got = 0;
    if (!file_read(L->conn.handle, L->buf.start, L->buf.capacity, &got)) {
      if (plat::last_error() == plat::ERR_HANDLE_EOF) return failed(kEnd);
      return failed(static_cast<int32_t>(kReadError), static_cast<uint32_t>(plat::last_errno()));
    }
    if (got == 0) return failed(kEnd);
    L->pos.read_ahead = L->buf.start;
    L->pos.read_ahead_count = got;
  }
  --L->pos.read_ahead_count;
  return static_cast<uint8_t>(*L->pos.read_ahead++);
}

// Gives back what the unit read ahead, so that the file is where the unit
// is; the buffer holds no input afterwards.
status_t drop_input(LUB* L) {
  int64_t back = unread_input(L);
  if (back > 0 && (L->conn.flags & CN_DISK_FILE) && plat::seek_file(L->conn.handle, -back, 1) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kWriteError;
  }
  L->pos.read_ahead = nullptr;
  L->pos.read_ahead_count = 0;
  L->pos.read_ahead_line_complete = 0;
  L->pos.partial_input = 0;
  L->pos.flags &= ~PS_RECORD_HELD;
  L->buf.discard();
  return kOk;
}

// One byte into the open record of a unit of text records.
status_t put_text_byte(LUB* L, char c) {
  if (!entry_of(L)) {
    // Without a registry entry no record can be held open: the byte goes
    // out at once.
    if (drop_input(L) != kOk || !file_write(L->conn.handle, &c, 1)) return kWriteError;
    return kOk;
  }
  if (status_t s = start_output_record(L)) return s;
  L->pos.flags &= ~PS_PENDING_PROMPT;
  if (c == kLF) {
    if (status_t s = put_record(L)) return s;
    ++L->pos.record_number;
    L->pos.flags &= ~PS_AS_OPENED;
    return kOk;
  }
  if (L->buf.current >= L->buf.end) {
    if (status_t s = write_open_record(L)) return s;
    if (status_t s = start_output_record(L)) return s;
    if (L->buf.current >= L->buf.end) return kRecordOverflow;
  }
  L->buf.put(c);
  // Held like the record of a non-advancing WRITE: whatever writes it out
  // first gives it no line end.
  L->pos.flags |= PS_PENDING_PROMPT;
  hold_record(L);
  return kOk;
}

}  // namespace

void end_open_console_line() {
  constexpr int32_t kConsoleInput = 5;
  LUB* L = hold_unit(kConsoleInput, SK_REMOVE);
  if (!L) return;
  // The console's state is taken before unit 5 is connected: connecting it
  // would write out a held prompt and leave no sign of the open line.
  RegistryEntry* e = console_entry();
  const bool open_line = e && (e->pending_record || line_end_owed(e));
  if (open_line && e->pending_record && e->owner) {
    if (write_open_record(e->owner) != kOk)
      failed(static_cast<int32_t>(kWriteError), static_cast<uint32_t>(plat::last_errno()));
  }
  if (ready(L, false)) release_lub(kConsoleInput);
  if (open_line) {
    uint32_t put;
    if (!plat::write_file(plat::std_handle(1), &kLF, 1, &put))
      failed(static_cast<int32_t>(kWriteError), static_cast<uint32_t>(plat::last_errno()));
    e->cr_mark = 0;
    e->open_line_mark = 0;
  }
}

}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API int32_t __msportlib_d_gethandle(int32_t unit, char* name, int32_t* length) {
  LUB* L = hold_unit(unit, SK_HANDLE_QUERY);
  if (!L) return kFailed;
  if (!connected(L)) {
    release_lub(unit);
    return failed();
  }
  int32_t handle = static_cast<int32_t>(L->conn.handle);
  if (L->id.file_name && name && length) {
    size_t n = std::strlen(L->id.file_name);
    if (n < static_cast<size_t>(*length > 0 ? *length : 0)) {
      std::memcpy(name, L->id.file_name, n + 1);
      *length = static_cast<int32_t>(n);
    }
  }
  release_lub(unit);
  return handle;
}

ZR_API long __msportlib_d_curpos(int32_t unit) {
  LUB* L = hold_unit(unit, SK_POSITION_QUERY);
  if (!L) return kFailed;
  if (!connected(L)) {
    release_lub(unit);
    return failed();
  }
  int64_t pos = plat::seek_file(L->conn.handle, 0, 1);
  if (pos >= 0) pos = pos - unread_input(L) + held_output(L);
  release_lub(unit);
  if (pos < 0 || pos > LONG_MAX) return failed(kFailed, static_cast<uint32_t>(plat::last_errno()));
  return static_cast<long>(pos);
}

ZR_API int32_t __msportlib_d_fseek(int32_t unit, long offset, int32_t origin) {
  if (origin < 0 || origin > 2) return failed(kFailed, EINVAL);
  // Holding the unit for a seek writes out a record held open on its file.
  LUB* L = hold_unit(unit, SK_SEEK);
  if (!L) return kFailed;
  if (!connected(L)) {
    release_lub(unit);
    return failed();
  }
  status_t s = kOk;
  if (L->pos.flags & PS_BLOCKED_RECORD) s = finish_blocked_output(L);
  // From the current position means from where the unit is, which the
  // read-ahead has passed.
  int64_t base = 0;
  if (s == kOk && origin == 1) {
    int64_t at = plat::seek_file(L->conn.handle, 0, 1);
    if (at < 0) s = kWriteError;
    else base = at - unread_input(L);
  }
  int64_t pos = -1;
  if (s == kOk) {
    drop_input(L);
    pos = origin == 1 ? plat::seek_file(L->conn.handle, base + offset, 0)
                      : plat::seek_file(L->conn.handle, offset, origin);
  }
  if (pos >= 0) {
    L->pos.flags &= ~PS_EOF_CONDITION;
    L->pos.flags &= ~PS_AS_OPENED;
    // The record number of a direct-access unit is the next record's.
    if (!sequential(L) && L->conn.record_length > 0)
      L->pos.record_number = static_cast<int32_t>(pos / L->conn.record_length + 1);
    else L->pos.record_number = kRecordUnknown;
  }
  release_lub(unit);
  if (pos < 0) return failed(kFailed, static_cast<uint32_t>(plat::last_errno()));
  return 0;
}

ZR_API int32_t __msportlib_d_readchar(int32_t unit) {
  LUB* L = hold_unit(unit, SK_CHAR_READ);
  if (!L || !ready(L, false)) return kFailed;
  int32_t c;
  if (L->conn.flags & CN_WRITE_ONLY) c = failed();
  else if (text_records(L)) c = next_text_byte(L);
  else if (formatted(L) && sequential(L)) c = next_stream_byte(L);
  else c = next_raw_byte(L);
  release_lub(unit);
  return c;
}

ZR_API int32_t __msportlib_d_writechar(int32_t unit, int32_t character) {
  LUB* L = hold_unit(unit, SK_WRITE_SEQ);
  if (!L || !ready(L, true)) return kFailed;
  char c = static_cast<char>(character);
  status_t s;
  if (L->conn.flags & CN_READ_ONLY) {
    s = kWriteError;
  } else if (formatted(L) && sequential(L) && L->conn.record_type != RT_STREAM) {
    s = put_text_byte(L, c);
  } else {
    s = drop_input(L);
    if (s == kOk && !file_write(L->conn.handle, &c, 1)) s = kWriteError;
  }
  release_lub(unit);
  if (s != kOk) return failed(static_cast<int32_t>(s), static_cast<uint32_t>(plat::last_errno()));
  return static_cast<uint8_t>(c);
}

ZR_API int32_t COMMITQQ(const int32_t* unit) {
  LUB* L = hold_unit(*unit, SK_REMOVE);
  if (!L) return kFalse;
  bool ok = connected(L);
  if (ok && !(L->conn.flags & CN_READ_ONLY)) {
    // A record held open by this unit is its buffered output.
    const RegistryEntry* e = entry_of(L);
    if (e && e->pending_record && e->owner == L) ok = write_open_record(L) == kOk;
    ok = plat::flush_file(L->conn.handle) && ok;
  }
  release_lub(*unit);
  return logical(ok);
}
