// Start-up, the command line, EXIT and the exit handler. STOP and PAUSE,
// which write to units, are io/stop.cpp and io/pause.cpp.
#include "core/lifecycle.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/diagnostics.h"
#include "core/env_switch.h"
#include "core/exceptions.h"
#include "core/io_hooks.h"
#include "core/status.h"
#include "core/thread_state.h"
#include "core/unit_table.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "zetrun/lifecycle.h"

namespace zr {

namespace {

// Run-state flags.
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_exiting{false};                // the exit handler has started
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
    close_every_unit();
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

}  // namespace

int32_t exit_handler() {
  const bool locked = lock_exit_handler();
  const bool nested = g_exit_handler_running;
  g_exit_handler_running = true;
  g_exit_handler_ran = true;
  report_trap_counts();
  g_exiting = true;
  close_every_unit();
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

ZR_API void for_exit(const int32_t* status) { zr::end_program(status ? *status : 0); }

ZR_API int32_t for_active_processes(void) { return 1; }
