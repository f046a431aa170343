#include "core/unit_table.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/format_state.h"
#include "core/io_hooks.h"
#include "core/thread_state.h"
#include "platform/thin_lock.h"
#include "zetrun/core.h"

namespace zr {

namespace {

// One entry: a direct slot's LUB or a bucket's chain head, with the lock
// under which the entry's LUBs are found, created, held and removed. A
// thread that finds a LUB held by another thread waits on `releases`,
// which a release bumps while anybody waits; a waiter looks the unit up
// again when it wakes, for the LUB may have been removed meanwhile. Each
// entry has a cache line of its own, so that threads on different units do
// not share one.
struct alignas(64) TableEntry {
  plat::ThinLock lock;
  std::atomic<uint32_t> releases;
  uint32_t waiters;
  LUB* lub;
};

TableEntry g_table[kTableEntries];
// Each thread's internal-file statements use its own stack of anonymous
// LUBs (newest first): they never meet another thread's.
thread_local LUB* g_anonymous;
// Units of the table this thread holds now (a statement within a statement
// holds two).
thread_local uint32_t g_units_held;

std::atomic<uint32_t> g_lock_init_count;
std::atomic<bool> g_locks_finished;

std::atomic<int32_t> g_reentrancy_mode;  // always 0: every statement locks its unit

constexpr status_t kAcquireBusy = kRecursiveIo;

bool is_direct(int32_t u) { return u > kAnonymousUnit && u + 5 < kDirectSlots; }

int bucket_of(int32_t u) {
  // Units of NEWUNIT= are negative: the remainder is taken as a non-negative one.
  const int64_t r = (static_cast<int64_t>(u) + 5) % kBuckets;
  return kDirectSlots + static_cast<int>(r < 0 ? r + kBuckets : r);
}

// The walk's cursor after a chained LUB: its unit + 5 for a positive unit,
// the unit itself for a NEWUNIT one (which can't be kWalkStart or a direct
// slot's index), so that the two never meet.
int32_t chain_cursor(int32_t u) { return u >= 0 ? u + 5 : u; }

// The unit a chain cursor stands after, or INT32_MIN when it stands at a
// direct slot or the start.
int32_t cursor_unit(int32_t c) {
  if (c >= kDirectSlots) return c - 5;
  if (c <= kNewUnitFirst) return c;
  return INT32_MIN;
}

std::atomic<int32_t> g_next_new_unit{kNewUnitFirst};

TableEntry& entry_of_unit(int32_t u) { return g_table[is_direct(u) ? u + 5 : bucket_of(u)]; }

// A new LUB: zero bytes and the unit number; the anonymous unit also gets
// its format state, whose first word points back to the LUB.
LUB* create_lub(int32_t u) {
  auto* L = static_cast<LUB*>(std::calloc(1, sizeof(LUB)));
  if (L == nullptr) return nullptr;
  L->id.unit = u;
  if (u == kAnonymousUnit) {
    FormatState* fs = new_format_state(std::malloc(sizeof(FormatState)), L);
    if (fs == nullptr) {
      std::free(L);
      return nullptr;
    }
    L->format_block = fs;
    L->stmt.format_state = fs;
  }
  return L;
}

void link_block(LUB* L, zr_word* block) {
  L->stmt.block = block;
  if (block != nullptr) block[1] = reinterpret_cast<zr_word>(L);
}

// Ends the statement-block link on both sides.
void unlink_block(LUB* L) {
  zr_word* block = L->stmt.block;
  L->stmt.block = nullptr;
  if (block != nullptr) block[1] = 0;
}

// First LUB of u's chain whose unit is >= u, and its predecessor (the
// bucket's lock is held).
LUB* chain_search(int32_t u, LUB** pred) {
  *pred = nullptr;
  LUB* L = g_table[bucket_of(u)].lub;
  while (L != nullptr && L->id.unit < u) {
    *pred = L;
    L = L->id.next;
  }
  return L;
}

// u's LUB, or null (the entry's lock is held).
LUB* lookup(int32_t u) {
  if (is_direct(u)) return g_table[u + 5].lub;
  LUB* pred;
  LUB* L = chain_search(u, &pred);
  return L != nullptr && L->id.unit == u ? L : nullptr;
}

// Waits until a LUB of entry t is released (or removed); returns with the
// lock held again. A thread that another thread's end of the process finds
// waiting stops here.
void wait_for_release(TableEntry& t, std::unique_lock<plat::ThinLock>& held) {
  const uint32_t seen = t.releases.load(std::memory_order_relaxed);
  ++t.waiters;
  held.unlock();
  t.releases.wait(seen, std::memory_order_relaxed);
  stop_if_other_thread_ending();
  held.lock();
  --t.waiters;
}

void wake_waiters(TableEntry& t) {
  if (t.waiters == 0) return;
  t.releases.fetch_add(1, std::memory_order_relaxed);
  t.releases.notify_all();
}

// Whether a thread that finds its unit held by another thread waits for
// it. The thread that ends the process does not: the holder may never come
// back (the end stops the other threads), and the unit counts as busy.
bool may_wait(bool waiting) { return waiting && !ending_thread(); }

// The statement now holding L takes its registry entry's lock too: it waits
// for other threads' statements on the same file, except where it may not
// wait. False when it would have to wait and may not.
bool take_entry_lock(LUB* L, bool waiting) {
  if (L->id.registry == nullptr) return true;
  if (may_wait(waiting)) {
    lock_entry_for(L);
    return true;
  }
  return try_lock_entry_for(L);
}

// The walk's cursor after L.
int32_t cursor_of(const LUB* L) {
  return is_direct(L->id.unit) ? L->id.unit + 5 : chain_cursor(L->id.unit);
}

// Ends this thread's hold on L (the entry's lock is held). The statement
// that held it is over, however it ended: its control goes with it.
void drop_hold(TableEntry& t, LUB* L) {
  unlock_entry_for(L);
  unlink_block(L);
  L->stmt.control = StatementControl{};
  if (L->id.holder != nullptr) --g_units_held;
  L->id.holder = nullptr;
  wake_waiters(t);
}

}  // namespace

void init_resource_locks() {
  // The locks are ready from the moment the library is loaded; what is left
  // of the start-up of resource locks is the count.
  g_lock_init_count.fetch_add(1, std::memory_order_relaxed);
}

void finish_resource_locks() { g_locks_finished.store(true, std::memory_order_relaxed); }

namespace {

status_t acquire(int32_t u, zr_word* slot, zr_word* block, int kind, bool waiting) {
  if (g_lock_init_count.load(std::memory_order_relaxed) == 0) init_resource_locks();
  // A NEWUNIT number names a unit only while OPEN's NEWUNIT= has it (its LUB
  // is looked for below).
  const bool new_unit = is_new_unit(u);
  if ((u < kMinUnit && !new_unit) || u > kMaxUnit) return kInvalidUnit;
  stop_if_other_thread_ending();

  if (u == kAnonymousUnit) {
    LUB* L = create_lub(u);
    if (L == nullptr) {
      *slot = 0;
      return kNoMemory;
    }
    L->id.holder = current_thread();
    L->id.next = g_anonymous;
    g_anonymous = L;
    L->stmt.kind = static_cast<uint8_t>(kind);
    link_block(L, block);
    *slot = reinterpret_cast<zr_word>(L);
    return kOk;
  }

  const void* const me = current_thread();
  TableEntry& t = entry_of_unit(u);
  std::unique_lock<plat::ThinLock> held(t.lock);
  LUB* L;
  bool existed;
  for (;;) {
    if (is_direct(u)) {
      L = t.lub;
      // A held direct slot keeps the unit number in the caller's slot.
      if (L != nullptr && L->id.holder == me) return kAcquireBusy;
      if (L != nullptr && L->id.holder != nullptr) {
        if (!may_wait(waiting)) return kAcquireBusy;
        wait_for_release(t, held);
        continue;
      }
      existed = L != nullptr;
      if (!existed) {
        L = create_lub(u);
        if (L == nullptr) {
          *slot = 0;
          return kNoMemory;
        }
        t.lub = L;
      }
    } else {
      LUB* pred;
      L = chain_search(u, &pred);
      existed = L != nullptr && L->id.unit == u;
      if (!existed && new_unit) return kInvalidUnit;
      if (!existed) {
        LUB* n = create_lub(u);
        if (n == nullptr) {
          *slot = 0;
          return kNoMemory;
        }
        n->id.next = L;
        if (pred != nullptr) pred->id.next = n;
        else t.lub = n;
        L = n;
      }
      if (L->id.holder != nullptr) {
        if (L->id.holder == me || !may_wait(waiting)) {
          *slot = 0;
          return kAcquireBusy;
        }
        wait_for_release(t, held);
        continue;
      }
    }
    break;
  }
  L->id.holder = me;
  ++g_units_held;
  held.unlock();

  *slot = reinterpret_cast<zr_word>(L);
  link_block(L, block);
  L->stmt.kind = static_cast<uint8_t>(kind);
  if (!take_entry_lock(L, waiting)) {
    release_lub(u);
    *slot = 0;
    return kAcquireBusy;
  }

  if (existed) {
    status_t s = flush_held_record(L, kind);
    if (s != kOk) {
      release_lub(u);
      *slot = 0;
      return s;
    }
  }
  return kOk;
}

}  // namespace

status_t acquire_lub(int32_t u, zr_word* slot, zr_word* block, int kind) {
  return acquire(u, slot, block, kind, true);
}

status_t acquire_lub_if_free(int32_t u, zr_word* slot, zr_word* block, int kind) {
  return acquire(u, slot, block, kind, false);
}

void release_lub(int32_t u) {
  if (u < kMinUnit && !is_new_unit(u)) ZR_INTERNAL_ERROR();
  if (u > kMaxUnit) return;

  if (u == kAnonymousUnit) {
    LUB* L = g_anonymous;
    if (L == nullptr) return;
    g_anonymous = L->id.next;
    zr_word* block = L->stmt.block;
    L->stmt.block = nullptr;
    std::free(L->format_block);
    std::free(L);
    if (block != nullptr) block[1] = 0;
    return;
  }

  TableEntry& t = entry_of_unit(u);
  std::lock_guard<plat::ThinLock> held(t.lock);
  LUB* L = lookup(u);
  if (L == nullptr) return;
  // Another thread's hold is not this thread's to end.
  if (L->id.holder != nullptr && L->id.holder != current_thread()) return;
  restore_connection_modes(L);
  drop_hold(t, L);
}

status_t remove_lub(int32_t u) {
  if ((u < kMinUnit && !is_new_unit(u)) || u > kMaxUnit) return kInvalidUnit;
  // An anonymous LUB would be pushed and popped again: nothing changes.
  if (u == kAnonymousUnit) return kOk;

  TableEntry& t = entry_of_unit(u);
  std::unique_lock<plat::ThinLock> held(t.lock);
  LUB* L;
  for (;;) {
    L = lookup(u);
    if (L == nullptr) return kOk;
    if (L->id.holder == nullptr || L->id.holder == current_thread()) break;
    if (!may_wait(true)) return kAcquireBusy;
    wait_for_release(t, held);
  }
  if (is_direct(u)) {
    t.lub = nullptr;
  } else {
    LUB* pred;
    chain_search(u, &pred);
    if (pred != nullptr) pred->id.next = L->id.next;
    else t.lub = L->id.next;
  }
  drop_hold(t, L);
  std::free(L);
  return kOk;
}

status_t next_lub(LUB** out, int32_t* cursor, int kind) {
  // The exit handler passes over units that other threads hold; other walks
  // wait for them, so that they see every unit, unless this thread holds a
  // unit itself (a walk from within a statement), which another thread's
  // walk could be waiting for in turn.
  const bool waiting = kind != SK_CLOSE && g_units_held == 0;
  const void* const me = current_thread();
  int32_t c = *cursor;
  int e;
  int32_t after = INT32_MIN;  // in a bucket: LUBs with a greater unit number
  if (cursor_unit(c) != INT32_MIN) {
    // The previous LUB was chained: continue after its unit in its chain
    // (after where it was, should it have been removed meanwhile).
    after = cursor_unit(c);
    e = bucket_of(after);
  } else {
    e = c + 1;
  }

  for (; e < kTableEntries; ++e, after = INT32_MIN) {
    TableEntry& t = g_table[e];
    std::unique_lock<plat::ThinLock> held(t.lock);
    for (;;) {
      LUB* L = t.lub;
      while (L != nullptr && L->id.unit <= after) L = L->id.next;
      if (L == nullptr) break;
      if (L->id.holder != nullptr) {
        if (L->id.holder == me || !may_wait(waiting)) {
          // The cursor moves past the busy LUB so that the next call goes on.
          *cursor = cursor_of(L);
          return kAcquireBusy;
        }
        wait_for_release(t, held);
        continue;
      }
      L->id.holder = me;
      ++g_units_held;
      held.unlock();
      if (!take_entry_lock(L, waiting)) {
        release_lub(L->id.unit);
        *cursor = cursor_of(L);
        return kAcquireBusy;
      }
      status_t s = flush_held_record(L, kind);
      *out = L;
      *cursor = cursor_of(L);
      return s;
    }
  }
  *cursor = kWalkStart;
  return kOk;
}

void clear_held_lub(LUB* L) {
  // The fields the table reads lead the identity, which leads the LUB:
  // everything after them is cleared in one range.
  constexpr size_t from = offsetof(LUB, id) + offsetof(UnitIdentity, flags);
  static_assert(offsetof(LUB, id) == 0 && offsetof(UnitIdentity, holder) < from &&
                    offsetof(UnitIdentity, held_entry) < from &&
                    offsetof(UnitIdentity, next) < from && offsetof(UnitIdentity, unit) < from,
                "the fields the table reads lie outside the cleared range");
  std::memset(reinterpret_cast<char*>(L) + from, 0, sizeof(LUB) - from);
}

LUB* find_lub(int32_t u) {
  if ((u <= kAnonymousUnit && !is_new_unit(u)) || u > kMaxUnit) return nullptr;
  std::lock_guard<plat::ThinLock> held(entry_of_unit(u).lock);
  return lookup(u);
}

status_t acquire_new_unit(int32_t* u, zr_word* slot, zr_word* block, int kind) {
  if (g_lock_init_count.load(std::memory_order_relaxed) == 0) init_resource_locks();
  stop_if_other_thread_ending();
  // Numbers are handed out downwards and start again at the top when they
  // run out; a number still connected is passed over. Threads draw numbers
  // at once; each looks its number up under its bucket's lock.
  for (int64_t tries = 0; tries < int64_t{kNewUnitFirst} - kNewUnitLast + 1; ++tries) {
    int32_t n = g_next_new_unit.fetch_sub(1);
    if (!is_new_unit(n)) {
      g_next_new_unit.store(kNewUnitFirst - 1);
      n = kNewUnitFirst;
    }
    TableEntry& t = g_table[bucket_of(n)];
    std::unique_lock<plat::ThinLock> held(t.lock);
    LUB* pred;
    LUB* L = chain_search(n, &pred);
    if (L != nullptr && L->id.unit == n) continue;
    LUB* c = create_lub(n);
    if (c == nullptr) {
      *slot = 0;
      return kNoMemory;
    }
    c->id.next = L;
    if (pred != nullptr) pred->id.next = c;
    else t.lub = c;
    c->id.holder = current_thread();
    ++g_units_held;
    held.unlock();
    *slot = reinterpret_cast<zr_word>(c);
    link_block(c, block);
    c->stmt.kind = static_cast<uint8_t>(kind);
    *u = n;
    return kOk;
  }
  return severe(604);  // too many units connected
}

}  // namespace zr

// The library has one mode, 0, in which statements from any number of
// threads are safe: each statement holds its unit (an uncontended lock when
// one thread does I/O), so there is nothing left for a mode to switch on or
// off. 3 asks for the mode; any other request selects the one mode there is.
ZR_API int32_t for_set_reentrancy(const int32_t* mode) {
  int32_t previous = zr::g_reentrancy_mode.load(std::memory_order_relaxed);
  if (*mode != 3) zr::g_reentrancy_mode.store(0, std::memory_order_relaxed);
  return previous;
}
