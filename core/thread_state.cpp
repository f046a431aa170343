#include "core/thread_state.h"

#include <atomic>
#include "platform/process.h"

namespace zr {

namespace {

// The thread that ends the process, or null while it runs.
std::atomic<const void*> g_ending_thread{nullptr};

}  // namespace

bool claim_process_end() {
  const void* me = current_thread();
  const void* expected = nullptr;
  if (g_ending_thread.compare_exchange_strong(expected, me, std::memory_order_acq_rel)) return true;
  if (expected == me) return false;
  plat::park_thread();
}

bool ending_thread() { return g_ending_thread.load(std::memory_order_relaxed) == current_thread(); }

void stop_if_other_thread_ending() {
  const void* t = g_ending_thread.load(std::memory_order_relaxed);
  if (t != nullptr && t != current_thread()) plat::park_thread();
}

}  // namespace zr
