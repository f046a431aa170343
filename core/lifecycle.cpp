// Start-up, the command line, STOP, PAUSE, EXIT and the exit handler.
#include "core/lifecycle.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/env_switch.h"
#include "core/exceptions.h"
#include "core/line_end.h"
#include "core/lub.h"
#include "core/statement.h"
#include "core/status.h"
#include "core/thread_state.h"
#include "core/unit_table.h"
#include "io/close.h"
#include "io/file_registry.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "transfer/unformatted_records.h"
#include "zetrun/lifecycle.h"

namespace zr {

namespace {

// Run-state flags.
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_exiting{false};                // the exit handler has started
thread_local bool g_stopping = false;              // this thread's STOP is in progress
thread_local bool g_exit_handler_running = false;  // this thread is in the exit handler
std::atomic<bool> g_exit_handler_ran{false};
std::atomic<bool> g_ending{false};  // end_program is under way

// One thread at a time runs the exit handler; the same thread may come
// back into it (a fatal report during the walk goes on with the walk).
std::recursive_mutex g_exit_handler_lock;
// How long the thread that ends the process waits for another thread's
// exit handler: that thread may have stopped for good in it (a fatal report
// of its own that came second), and then the end goes on without it.
constexpr std::chrono::seconds kExitHandlerPatience{2};

// Takes the exit handler's lock as the calling thread may: true when it
// has it.
bool lock_exit_handler() {
  if (!ending_thread()) {
    g_exit_handler_lock.lock();
    return true;
  }
  const auto until = std::chrono::steady_clock::now() + kExitHandlerPatience;
  while (!g_exit_handler_lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The command line recorded at start-up.
bool g_command_line_given = false;
int32_t g_argc = 0;
char** g_argv = nullptr;

// The system's error mode without its critical-error, fault and
// file-open-failure dialogs.
constexpr uint32_t kNoDialogsMode = 0x8003;

constexpr char kStopText[] = "Stop - Program terminated.";
constexpr char kReturnCode[] = "Return code ";
constexpr char kUnknownFile[] = "unknown";
constexpr int32_t kStopCompatUnit = 6;
constexpr int32_t kStopUnit = 0;
constexpr int32_t kCodeGiven = 1;

// PAUSE: the console units whose open line is ended first, the prompts and
// the size of the prompt and input areas.
constexpr int32_t kConsoleUnits[] = {6, -2, 0, -1};
constexpr char kPausePrompt[] = "Fortran Pause - Enter command<CR> or <CR> to continue.";
constexpr char kPauseNumbered[] = "Fortran Pause - ";
constexpr size_t kPauseArea = 1024;

constexpr char kLF = '\n';
constexpr char kCR = '\r';

void run_exit_handler() { exit_handler(); }

// A program whose main is not Fortran may end without for_rtl_finish_: by
// returning from main, by calling exit, or by unloading the library. Its
// units are closed then, as the exit handler closes them; after an end
// that ran the exit handler only units connected since are left to close.
// Registered when the library is loaded, this runs after whatever the
// program registers later (its own exit routines may still do I/O), at
// exit or when the library is unloaded, whichever comes first.
void close_units_at_process_end() {
  if (g_ending || g_exit_handler_running) return;  // an end under way does it
  if (g_exit_handler_ran) {
    std::lock_guard<std::recursive_mutex> one_at_a_time(g_exit_handler_lock);
    close_all_units();
  } else {
    exit_handler();
  }
  plat::flush_all_writes();
  plat::stderr_flush();
}

// The fatal path of diagnostics runs the exit handler from the start, even
// for a program that never called for_rtl_init_.
[[gnu::constructor]] void register_exit_handler() {
  set_exit_handler(run_exit_handler);
  std::atexit(close_units_at_process_end);
}

// ---- STOP.

// Appends n bytes at the current position of the record being built,
// growing the record where the unit allows it, else cutting the text.
void place(LUB* L, const char* p, size_t n) {
  size_t room = static_cast<size_t>(L->buf.end - L->buf.current);
  if (n > room && n - room <= UINT32_MAX &&
      grow_record_buffer(L, static_cast<uint32_t>(n - room)) == kOk) {
    room = static_cast<size_t>(L->buf.end - L->buf.current);
  }
  if (n > room) n = room;
  std::memcpy(L->buf.current, p, n);
  L->buf.current += n;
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
  L->unf_flags = 0;
  status_t s = put_record_bytes(L, prefix, static_cast<uint32_t>(np), nt == 0);
  if (s == kOk && nt > 0) s = put_record_bytes(L, text, static_cast<uint32_t>(nt), true);
  if (s == kOk) s = end_output_record(L);
  L->unf_flags = 0;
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

// ---- PAUSE.

bool all_digits(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return n > 0;
}

// A line left open on the console by a prompt gets its line feed before
// the pause prompt.
void end_console_line() {
  for (int32_t u : kConsoleUnits) {
    zr_word slot = u;
    if (acquire_lub_if_free(u, &slot, nullptr, SK_PAUSE) != kOk) continue;
    LUB* L = reinterpret_cast<LUB*>(slot);
    RegistryEntry* e = entry_of(L);
    const bool open_line = (L->conn.flags & CN_CONNECTED) && e && line_end_owed(e) &&
                           L->conn.handle == plat::std_handle(1);
    if (open_line) {
      file_write(L->conn.handle, &kLF, 1);
      e->cr_mark = 0;
      e->open_line_mark = 0;
    }
    release_lub(u);
    if (open_line) return;
  }
}

// Reads one line of standard input, its line feed included: at most cap
// bytes, one at a time so that nothing after the line is taken from the
// program's later reads. Returns the count read (0 at end of input).
size_t read_line(char* line, size_t cap) {
  size_t n = 0;
  while (n < cap) {
    uint32_t got = 0;
    if (!file_read(plat::std_handle(0), line + n, 1, &got) || got == 0) break;
    if (line[n++] == kLF) break;
  }
  return n;
}

int32_t pause(const char* text, size_t n) {
  end_console_line();

  char prompt[kPauseArea];
  size_t len = 0;
  auto add = [&](const char* p, size_t k) {
    if (k > sizeof prompt - len) k = sizeof prompt - len;
    std::memcpy(prompt + len, p, k);
    len += k;
  };
  // The prompt is a line of text: it ends as the run's records do.
  const std::string_view eol = text_line_end();
  if (n == 0) {
    add(kPausePrompt, sizeof kPausePrompt - 1);
  } else {
    if (all_digits(text, n)) add(kPauseNumbered, sizeof kPauseNumbered - 1);
    add(text, n < sizeof prompt - eol.size() ? n : sizeof prompt - eol.size());
    if (len > sizeof prompt - eol.size()) len = sizeof prompt - eol.size();
  }
  add(eol.data(), eol.size());

  for (;;) {
    file_write(plat::std_handle(1), prompt, static_cast<uint32_t>(len));
    char line[kPauseArea + 1];
    size_t got = read_line(line, kPauseArea);
    // At the end of the input no command can come: the pause is over.
    if (got == 0) return kLF;
    if (line[0] == kCR || line[0] == kLF) return static_cast<unsigned char>(line[0]);
    while (got > 0 && (line[got - 1] == kLF || line[got - 1] == kCR)) --got;
    line[got] = '\0';
    const char* argv[] = {"/bin/sh", "-c", line, nullptr};
    int status = 0;
    plat::run_program(argv, true, &status);
  }
}

}  // namespace

int32_t exit_handler() {
  const bool locked = lock_exit_handler();
  const bool nested = g_exit_handler_running;
  g_exit_handler_running = true;
  g_exit_handler_ran = true;
  report_trap_counts();
  g_exiting = true;
  close_all_units();
  finish_resource_locks();
  g_exit_handler_running = nested;
  if (locked) g_exit_handler_lock.unlock();
  return 0;
}

bool program_exiting() { return g_exiting; }

void end_program(int32_t code) {
  // A second end on another thread stops that thread (claim_process_end);
  // an end within the end, on this thread, ends the process at once.
  if (!claim_process_end() || g_exit_handler_running) plat::end_process_at_once(code);
  g_ending = true;
  exit_handler();
  plat::stderr_flush();
  plat::exit_process(code);
}

int32_t command_argument_count() { return g_command_line_given ? g_argc : plat::argument_count(); }

const char* command_argument(int32_t i) {
  char** v = g_command_line_given ? g_argv : plat::argument_vector();
  if (i < 0 || i >= command_argument_count() || !v) return nullptr;
  return v[i];
}

}  // namespace zr

ZR_API int32_t for_rtl_init_(const int32_t* argc, char** argv) {
  zr::init_resource_locks();
  if (zr::g_initialised.exchange(true)) return 1;
  zr::plat::set_last_error(0);
  zr::install_exception_handlers();
  if (zr::env_switch("FOR_NOERROR_DIALOGS")) zr::plat::set_error_mode(zr::kNoDialogsMode);
  zr::clear_fp_exception_flags();
  if (argc) {
    zr::g_command_line_given = true;
    zr::g_argc = *argc > 0 && argv ? *argc : 0;
    zr::g_argv = argv;
  }
  return static_cast<int32_t>(zr::apply_fpe_mode());
}

ZR_API int32_t for_rtl_finish_(void) { return zr::exit_handler(); }

ZR_API void for_stop(const char* text, zr_word length) {
  zr::stop(text, length > 0 ? static_cast<size_t>(length) : 0, 0, 0, 0);
  // Only a STOP with flags bit 0 returns.
  __builtin_unreachable();
}

ZR_API int32_t for_stop_core(const char* text, zr_word length, uint32_t flags, int32_t code,
                             int32_t kind) {
  return zr::stop(text, length > 0 ? static_cast<size_t>(length) : 0, flags, code, kind);
}

ZR_API int32_t for_pause(const char* text, zr_word length) {
  return zr::pause(text, length > 0 ? static_cast<size_t>(length) : 0);
}

ZR_API void for_exit(const int32_t* status) { zr::end_program(status ? *status : 0); }

ZR_API int32_t for_active_processes(void) { return 1; }
