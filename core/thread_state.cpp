/*
 * One compare-and-swap settles which thread ends the process; later claimants park.
 */
#include "core/thread_state.h"

#include <atomic>
#include "platform/process.h"

namespace zr {

std::atomic<const void*> g_ending_thread{nullptr};

// A failed exchange loads the winner's token into expected, so a repeated claim returns false
// instead of parking.
bool claim_process_end() {
  const void* me = current_thread();
  const void* expected = nullptr;
  if (g_ending_thread.compare_exchange_strong(expected, me, std::memory_order_acq_rel)) return true;
  if (expected == me) return false;
  plat::park_thread();
}

void stop_for_good() { plat::park_thread(); }

}  // namespace zr
