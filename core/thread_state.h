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

namespace zr {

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
bool ending_thread();

// A thread that comes to a statement after another thread has claimed the
// end stops here for good; otherwise returns at once.
void stop_if_other_thread_ending();

}  // namespace zr
