// A lock of one word for the locks that every statement or record takes: a
// unit table entry, a descriptor's write-behind buffer, a file's shared
// line state. Taking it when nobody holds it is one compare-and-swap and
// giving it back one exchange, both inline; a thread that finds it taken
// spins a moment (the holders keep it for a few instructions, as a rule)
// and then sleeps until the holder gives it back.
//
// State: 0 free, 1 taken, 2 taken and somebody may be asleep on it.
#pragma once
#include <atomic>
#include <cstdint>

namespace zr::plat {

class ThinLock {
 public:
  void lock() {
    uint32_t c = 0;
    if (!state_.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed))
      wait_to_lock(c);
  }
  bool try_lock() {
    uint32_t c = 0;
    return state_.compare_exchange_strong(c, 1, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }
  void unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
  }

 private:
  void wait_to_lock(uint32_t c) {
    for (int spin = 0; spin < 64; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      c = 0;
      if (state_.load(std::memory_order_relaxed) == 0 &&
          state_.compare_exchange_weak(c, 1, std::memory_order_acquire, std::memory_order_relaxed))
        return;
    }
    // From here the lock is taken as 2: whoever gives it back wakes a
    // sleeper, and a sleeper that wakes takes it as 2 again, for there may
    // be others.
    c = state_.exchange(2, std::memory_order_acquire);
    while (c != 0) {
      state_.wait(2, std::memory_order_relaxed);
      c = state_.exchange(2, std::memory_order_acquire);
    }
  }

  std::atomic<uint32_t> state_{0};
};

}  // namespace zr::plat
