// Diagnostics: the message writer, the I/O failure reporter with its
// IOSTAT/END/EOR rules, system error texts, ERRSNS, and the end of the
// program after a severe error.
#include "core/diagnostics.h"

#include "zetrun/io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/env_switch.h"
#include "core/file_registry.h"
#include "core/io_hooks.h"
#include "core/line_end.h"
#include "core/message_catalog.h"
#include "core/thread_state.h"
#include "core/unit_table.h"
#include "platform/platform.h"
#include "zetrun/core.h"

namespace zr {
namespace {

// Line prefixes by line severity; 4 is fatal.
constexpr const char* kSeverityPrefix[] = {
    "forrtl", "forrtl: info", "forrtl: warning", "forrtl: error", "forrtl: severe",
};
constexpr int kFatal = 4;

// Statement and context names of the run-time-error style, by context code;
// codes 0 to 10 are the statement kinds, 18 and above use entry 16. After a
// name from 11 on the line ends and the message follows on the next one.
constexpr const char* kContextName[] = {
    ": (",        ": CLOSE(",     ": WRITE(",      ": ENDFILE(",   ": INQUIRE(", ": LOCKING(",
    ": OPEN(",    ": READ(",      ": REWIND(",     ": BACKSPACE(", ": EOF(",     ": $DEBUG",
    ": ALLOCATE", ": DEALLOCATE", ": BEGINTHREAD", ": MATH",       "",           ": VEIL",
};
constexpr int kContextMath = 15;
constexpr int kContextOther = 16;
constexpr int kFirstNonStatementContext = 11;

constexpr char kMessageNotFound[] = "Message not found\n";
constexpr char kUnknownFile[] = "\"Unknown\"";

// A message is at most this long with its terminating NUL; a catalog text
// keeps room for its line end.
constexpr size_t kMessageLimit = 396;

// The units whose console line a message must not continue, in this order.
constexpr int32_t kConsoleUnits[] = {6, -2, 0, -1};

constexpr status_t kEofStatuses[] = {kEndOfFile, kBlockedEndOfFile};
constexpr status_t kEorStatuses[] = {kEndOfRecord, kEndOfRecordAlt};
constexpr status_t kEndTakenStatuses[] = {kEndOfFile, kTooManyRecords, kBlockedEndOfFile};

ExitHandler g_exit_handler = nullptr;
std::once_flag g_stderr_settled;
// Lines of messages from several threads come out whole, one after another.
std::mutex g_message_lines;
// ERRSNS: the IOSTAT status, the unit's system error, 0, the unit, 0; each
// thread has the record of its own failures.
thread_local int32_t g_errsns[5] = {};

template <size_t N>
bool one_of(status_t s, const status_t (&set)[N]) {
  for (status_t x : set) {
    if (x == s) return true;
  }
  return false;
}

// Appends text to a fixed buffer, cutting what does not fit.
struct Line {
  char buf[1024];
  size_t n = 0;
  void add(const char* s, size_t len) {
    size_t room = sizeof buf - 1 - n;
    if (len > room) len = room;
    std::memcpy(buf + n, s, len);
    n += len;
    buf[n] = '\0';
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  void add(std::string_view s) { add(s.data(), s.size()); }
  void add_number(int32_t v) {
    char t[16];
    int k = std::snprintf(t, sizeof t, "%d", static_cast<int>(v));
    add(t, static_cast<size_t>(k));
  }
};

// The insert formats of the catalog take 32-bit values for %ld and %lx, so
// the "l" is dropped before the text goes to vsnprintf (on LP64 it would
// read 64 bits). "%n" would store through an insert: it is written as text.
void convert_format(const char* in, char* out, size_t cap) {
  size_t o = 0;
  auto put = [&](char c) {
    if (o + 1 < cap) out[o++] = c;
  };
  while (*in && o + 8 < cap) {
    if (*in != '%') {
      put(*in++);
      continue;
    }
    put(*in++);
    if (*in == '%') {
      put(*in++);
      continue;
    }
    while (*in && std::strchr("-+ #0", *in)) put(*in++);
    while (*in && (std::strchr("0123456789", *in) || *in == '*')) put(*in++);
    if (*in == '.') {
      put(*in++);
      while (*in && (std::strchr("0123456789", *in) || *in == '*')) put(*in++);
    }
    if (in[0] == 'l' && in[1] != 'l') ++in;
    if (*in == 'n') {
      put('%');
      put(*in++);
    }
  }
  out[o] = '\0';
}

void format_inserts(char* out, size_t cap, const char* text, va_list ap) {
  char fmt[2048];
  convert_format(text, fmt, sizeof fmt);
  va_list copy;
  va_copy(copy, ap);
  std::vsnprintf(out, cap, fmt, copy);
  va_end(copy);
}

// Sends the standard error stream to the file FORT0 names, once per run.
void settle_stderr() {
  std::call_once(g_stderr_settled, [] {
    if (const char* name = plat::get_env("FORT0")) plat::redirect_stderr(name);
  });
}

void write_line(const char* text, size_t n) {
  std::lock_guard<std::mutex> whole(g_message_lines);
  plat::stderr_write(text, n);
  plat::stderr_flush();
}

[[noreturn]] void end_after_fatal(status_t status, int32_t exit_code) {
  plat::stderr_flush();
  if (g_exit_handler) g_exit_handler();
  plat::stderr_flush();
  if (env_switch("FOR_GENERATE_DEBUG_EXCEPTION") && status != kStatusNoncontinuable) {
    plat::raise_debug_trap();
  }
  const char* dump = plat::get_env("f77_dump_flag");
  if (!dump) dump = plat::get_env("zetfort_dump_flag");
  if (dump && (dump[0] == 'Y' || dump[0] == 'y')) plat::abort_process();
  plat::exit_process(exit_code);
}

// What write_message is asked to write.
struct Message {
  bool catalog;     // the text is the catalog's for status
  uint32_t status;  // a status with catalog, else a severity 0..3
  bool override_number;
  int32_t number;    // shown instead of the status's error number
  const char* text;  // without catalog: the format text; with it, a
                     // replacement for the catalog's (or null)
  int context;       // context code of the run-time-error style
  bool runtime_style;
  const char* statement;  // statement text of the run-time-error style
  int insert_count;       // 0: the text is the message as it stands
};

// The general message writer. Returns 0 when the message is not fatal; a
// fatal message ends the program.
int32_t write_message(const Message& m, va_list inserts) {
  uint32_t sev = m.catalog ? m.status >> 30 : m.status & 3;
  int line_sev = sev >= 2 ? static_cast<int>(sev) + 1 : static_cast<int>(sev);
  int32_t number = m.override_number ? m.number : static_cast<int16_t>(m.status & 0xFFFFu);

  // The process ends once: a thread that comes to a fatal message after
  // another thread began to end it stops here, so that only the first
  // thread's message and exit status come out.
  if (line_sev == kFatal) claim_process_end();

  const char* text = m.catalog && !m.text ? catalog_text(m.status) : m.text;
  const std::string_view eol = text_line_end();
  const std::string_view line_end = text && m.catalog ? eol : std::string_view("");
  if (!text) text = kMessageNotFound;

  char message[kMessageLimit];
  size_t cap = sizeof message - line_end.size();
  if (m.insert_count >= 1) {
    format_inserts(message, cap, text, inserts);
  } else {
    std::snprintf(message, cap, "%s", text);
  }
  std::strncat(message, line_end.data(), line_end.size());

  settle_stderr();
  Line line;
  if (!m.runtime_style) {
    line.add(kSeverityPrefix[line_sev]);
    line.add(" (");
    line.add_number(number);
    line.add("): ");
    line.add(message);
    write_line(line.buf, line.n);
  } else {
    int ctx = m.context >= 0 && m.context <= 17 ? m.context : kContextOther;
    line.add(eol);
    line.add("run-time error ");
    line.add(m.context == kContextMath ? "M" : "F");
    line.add_number(number);
    line.add(kContextName[ctx]);
    if (ctx < kFirstNonStatementContext) {
      if (m.statement) line.add(m.statement);
      line.add(")");
      line.add(eol);
      if (message[0]) line.add("- ");
    } else {
      line.add(eol);
      line.add("- ");
    }
    line.add(message);
    line.add(eol);
    write_line(line.buf, line.n);
  }

  if (line_sev == kFatal) end_after_fatal(m.status, failure_exit_status(m.status));
  return 0;
}

// write_message with inserts given here rather than by a caller's list.
int32_t call_write_message(const Message* m, ...) {
  va_list ap;
  va_start(ap, m);
  int32_t r = write_message(*m, ap);
  va_end(ap);
  return r;
}

int32_t write_catalog_message(status_t s, int n, va_list inserts) {
  Message m = {true, s, false, 0, nullptr, 0, false, nullptr, n};
  return write_message(m, inserts);
}

// The end-of-file condition that a taken END or EOR leaves for BACKSPACE:
// set, except under classic defaults without first-word bit 26.
void set_eof_condition(LUB* L) {
  if ((L->conn.options & OPT_CLASSIC) && !(L->pos.flags & PS_AFTER_ENDFILE)) {
    L->pos.flags &= ~PS_EOF_CONDITION;
  } else {
    L->pos.flags |= PS_EOF_CONDITION;
  }
}

bool is_standard_handle(uint32_t h) {
  for (int i = 0; i < 3; ++i) {
    if (h == plat::std_handle(i)) return true;
  }
  return false;
}

// Before a message, a line that a prompt left open on the console gets its
// line feed, so that the message starts a line of its own.
void end_console_line(LUB* L) {
  for (int32_t u : kConsoleUnits) {
    LUB* c = L;
    bool acquired = false;
    if (u != L->id.unit) {
      zr_word slot = u;
      if (acquire_lub_if_free(u, &slot, nullptr, 4) != 0) continue;
      c = reinterpret_cast<LUB*>(slot);
      acquired = true;
    }
    RegistryEntry* e = entry_of(c);
    bool open_line = (c->conn.flags & CN_CONNECTED) && e && line_end_owed(e) &&
                     c->conn.handle == plat::std_handle(1);
    if (open_line) {
      uint32_t put;
      if (!plat::write_file(c->conn.handle, "\n", 1, &put)) {
        report_system_error("forrtl", plat::last_error());
      }
      e->cr_mark = 0;
      e->open_line_mark = 0;
    }
    if (acquired) release_lub(u);
    if (open_line) return;
  }
}

// Failure action 2: the unit goes back to its unconnected state and is
// released. What the unit owned is freed; the fields that tie it into the
// unit table (next, unit number, statement-block link) are kept.
void reset_and_release(LUB* L) {
  // A unit that got as far as the registry leaves it, or its entry would
  // count it for ever.
  if (entry_of(L)) unregister_unit(L);
  std::free(L->format_block);
  std::free(L->buf.start);
  if (L->id.name_length != 0) std::free(L->id.file_name);
  // A standard handle stays open: the process still needs it.
  if (L->conn.handle != plat::kNoHandle && L->conn.handle != plat::kInvalidHandle &&
      !is_standard_handle(L->conn.handle)) {
    plat::close_file(L->conn.handle);
  }
  zr_word* block = L->stmt.block;
  clear_held_lub(L);
  L->stmt.block = block;
  release_lub(L->id.unit);
}

// The base name of a source file, for internal consistency messages.
const char* base_name(const char* path) {
  if (!path) return "unknown";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

void set_exit_handler(ExitHandler h) { g_exit_handler = h; }

int32_t report_status_v(status_t s, int n, va_list inserts) {
  return write_catalog_message(s, n, inserts);
}

int32_t report_status(status_t s, int n, ...) {
  va_list ap;
  va_start(ap, n);
  int32_t r = write_catalog_message(s, n, ap);
  va_end(ap);
  return r;
}

int32_t report_unit_word_status(status_t s, zr_word unit, const char* file) {
  const char* text = catalog_text(s);
  const char* at = text ? std::strstr(text, "%d") : nullptr;
  if (!at) return report_status(s, 2, static_cast<int32_t>(unit), file);
  // The unit's %d becomes %s, filled with the word's decimal digits.
  char edited[kMessageLimit];
  std::snprintf(edited, sizeof edited, "%.*s%%s%s", static_cast<int>(at - text), text, at + 2);
  char number[24];
  std::snprintf(number, sizeof number, "%lld", static_cast<long long>(unit));
  Message m = {true, s, false, 0, edited, 0, false, nullptr, 2};
  return call_write_message(&m, number, file);
}

void report_system_error(const char* prefix, uint32_t code) {
  char text[1024];
  const char* sys = plat::error_text(code);
  if (sys && *sys) {
    // The system's texts come without a line end; the line gets the one
    // every catalog line has.
    const std::string_view eol = text_line_end();
    std::snprintf(text, sizeof text, "%s%.*s", sys, static_cast<int>(eol.size()), eol.data());
  } else {
    std::snprintf(text, sizeof text, "FormatMessage failed for sysmem message number %i",
                  static_cast<int>(code));
  }
  settle_stderr();
  Line line;
  line.add(prefix ? prefix : "");
  line.add(": ");
  line.add(text);
  write_line(line.buf, line.n);
}

namespace {

// The message of the last failed statement of this thread, for IOMSG=:
// the catalog text with its inserts, without severity, number or line end.
thread_local char t_io_message[kMessageLimit];

void record_io_message_v(status_t s, int n, ...) {
  const char* text = catalog_text(s);
  if (!text) text = kMessageNotFound;
  va_list ap;
  va_start(ap, n);
  format_inserts(t_io_message, sizeof t_io_message, text, ap);
  va_end(ap);
}

}  // namespace

void record_io_message(status_t s, int32_t unit, const char* file) {
  record_io_message_v(s, 2, unit, file ? file : kUnknownFile);
}

void copy_io_message(char* dest, size_t len) {
  if (!dest) return;
  size_t n = std::strlen(t_io_message);
  if (n > len) n = len;
  std::memcpy(dest, t_io_message, n);
  std::memset(dest + n, ' ', len - n);
}

void set_errsns_record(int32_t first, uint32_t second) {
  g_errsns[0] = first;
  g_errsns[1] = static_cast<int32_t>(second);
  g_errsns[2] = 0;
  g_errsns[3] = 0;
  g_errsns[4] = 0;
}

int32_t report_unit_failure(int action, status_t m, status_t r, LUB* L) {
  // The name and unit are copied first: the action may free both.
  char name[512];
  std::snprintf(name, sizeof name, "%s", L->id.file_name ? L->id.file_name : kUnknownFile);
  int32_t unit = L->id.unit;
  record_io_message(m, unit, name);

  if ((L->conn.flags & CN_FORMATTED) && entry_of(L)) {
    entry_of(L)->pending_record = 0;
    entry_of(L)->reposition = 0;
  }

  g_errsns[0] = static_cast<int32_t>(r);
  g_errsns[1] = static_cast<int32_t>(L->conn.last_sys_error);
  g_errsns[2] = 0;
  g_errsns[3] = unit;
  g_errsns[4] = 0;

  uint32_t result;
  bool message = false;
  if (L->stmt.control.err_return || (L->stmt.control.quiet_conversion && m == kOutputConversion)) {
    L->conn.last_sys_error = 0;
    if (one_of(m, kEofStatuses)) {
      result = static_cast<uint32_t>(ZR_IOSTAT_END);
      set_eof_condition(L);
    } else if (one_of(m, kEorStatuses)) {
      result = static_cast<uint32_t>(ZR_IOSTAT_EOR);
      set_eof_condition(L);
    } else {
      result = r;
    }
  } else if (L->stmt.control.end_return && one_of(m, kEndTakenStatuses)) {
    L->conn.last_sys_error = 0;
    set_eof_condition(L);
    result = static_cast<uint32_t>(ZR_IOSTAT_END);
  } else if (L->stmt.control.eor_return && one_of(m, kEorStatuses)) {
    L->conn.last_sys_error = 0;
    set_eof_condition(L);
    result = static_cast<uint32_t>(ZR_IOSTAT_EOR);
  } else {
    end_console_line(L);
    if (L->conn.last_sys_error != 0) {
      report_system_error("forrtl", L->conn.last_sys_error);
      L->conn.last_sys_error = 0;
    }
    message = true;
    result = m;
  }

  switch (action) {
    case ACT_NONE: break;
    case ACT_RELEASE: release_lub(unit); break;
    case ACT_RESET: reset_and_release(L); break;
    case ACT_CLOSE: close_connected_unit(L, 1); break;
    default: ZR_INTERNAL_ERROR();
  }

  if (message) report_status(m, 2, unit, name);
  return static_cast<int16_t>(result & 0xFFFFu);
}

void internal_error(const char* file, int line) {
  report_status(kInternalError, 2, base_name(file), static_cast<int32_t>(line));
  plat::exit_process(failure_exit_status(kInternalError));
}

}  // namespace zr

using zr::Message;

ZR_API void __FF_error(int32_t n, int32_t context, ...) {
  zr::status_t s;
  if (n >= 0 && n <= 219) {
    s = zr::kSubscriptRange + static_cast<uint32_t>(n);
  } else if (n == -2) {
    s = zr::kDirectRecordOverflow;
  } else {
    // The inserts belong to the message the caller meant, not to this one.
    ZR_INTERNAL_ERROR();
  }
  va_list ap;
  va_start(ap, context);
  zr::write_catalog_message(s, 1, ap);
  va_end(ap);
  zr::plat::exit_process(zr::failure_exit_status(s));
}

ZR_API void __FF_puterr(int32_t number, const char* text, int32_t context, ...) {
  Message m = {false, 3, true, number, text, context, context == 15, nullptr, 1};
  va_list ap;
  va_start(ap, context);
  zr::write_message(m, ap);
  va_end(ap);
  zr::plat::exit_process(3);
}

ZR_API void for_errsns(int32_t* error_number, int32_t* system_error, int32_t* status, int32_t* unit,
                       int32_t* condition) {
  int32_t* out[5] = {error_number, system_error, status, unit, condition};
  int32_t values[5] = {zr::g_errsns[0] & 0xFFFF, zr::g_errsns[1], 0, zr::g_errsns[3], 0};
  for (int i = 0; i < 5; ++i) {
    if (out[i]) *out[i] = values[i];
  }
  zr::set_errsns_record(0, 0);
}

ZR_API void for_errsns_w(int16_t* error_number, int16_t* system_error, int16_t* status,
                         int16_t* unit, int16_t* condition) {
  int16_t* out[5] = {error_number, system_error, status, unit, condition};
  int32_t values[5] = {zr::g_errsns[0] & 0xFFFF, zr::g_errsns[1], 0, zr::g_errsns[3], 0};
  for (int i = 0; i < 5; ++i) {
    if (out[i]) *out[i] = static_cast<int16_t>(values[i] & 0xFFFF);
  }
  zr::set_errsns_record(0, 0);
}

// IOMSG= of a READ, WRITE or positioning statement: compiled code calls this
// after the statement returned a nonzero result.
ZR_API void for_iomsg(char* message, zr_word length) {
  zr::copy_io_message(message, static_cast<size_t>(length));
}
