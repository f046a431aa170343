// Which thread is which, and the one end of the process.
//
// Statements may come from any number of threads at once. A unit is held by
// one thread at a time (core/unit_table), identified by current_thread().
// The process ends once: the first thread to end it (a severe error, STOP,
// EXIT) claims the end; any other thread that then starts a statement or
// tries to end the process too stops where it is for good, so that the exit
// handler closes the units undisturbed and only one set of final messages
// and one exit status come out.
#pragma once
#include <atomic>

namespace zr {

// The thread that ends the process, or null while it runs: looked at by
// every statement, inline.
extern std::atomic<const void*> g_ending_thread;

// A token that differs between the threads alive at any one time.
inline const void* current_thread() {
  static thread_local const char token = 0;
  return &token;
}

// Claims the end of the process for this thread: true when this thread is
// the first to end it, false when it has already claimed it (an end within
// the end). A thread that finds another thread's claim never returns.
bool claim_process_end();

// True when this thread has claimed the end of the process.
inline bool ending_thread() {
  const void* t = g_ending_thread.load(std::memory_order_relaxed);
  return t != nullptr && t == current_thread();
}

// Parks the calling thread for good.
[[noreturn]] void stop_for_good();

// A thread that comes to a statement after another thread has claimed the
// end stops here for good; otherwise returns at once.
inline void stop_if_other_thread_ending() {
  const void* t = g_ending_thread.load(std::memory_order_relaxed);
  if (t != nullptr && t != current_thread()) stop_for_good();
}

}  // namespace zr
