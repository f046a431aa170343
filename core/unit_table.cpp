#include "core/unit_table.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include "core/diagnostics.h"
#include "core/format_state.h"
#include "io/file_registry.h"
#include "io/record_output.h"
#include "zetrun/core.h"

namespace zr {

namespace {

// One two-word entry: the busy word (direct slot) or lock word (bucket),
// and the LUB (direct slot) or chain head (bucket).
struct TableEntry {
  uint32_t word0;
  LUB* lub;
};

TableEntry g_table[kTableEntries];
LUB* g_anonymous;              // newest anonymous LUB first

// Resource-lock words. The library is single-threaded: these are where a
// threaded build would keep its locks, and only initialisation touches them.
uint32_t g_global_lock;
uint32_t g_locks_initialised;  // the words were set once
uint32_t g_lock_init_count;
uint32_t g_locks_finished;

int32_t g_reentrancy_mode;     // always 0: no threaded mode exists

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

// A new LUB: zero bytes and the unit number; the anonymous unit also gets
// its format state, whose first word points back to the LUB.
LUB* create_lub(int32_t u) {
  auto* L = static_cast<LUB*>(std::calloc(1, sizeof(LUB)));
  if (L == nullptr) return nullptr;
  L->unit = u;
  if (u == kAnonymousUnit) {
    auto* fs = static_cast<FormatState*>(std::calloc(1, sizeof(FormatState)));
    if (fs == nullptr) {
      std::free(L);
      return nullptr;
    }
    fs->lub = L;
    L->format_block = fs;
    L->format_state = fs;
  }
  return L;
}

void link_block(LUB* L, zr_word* block) {
  L->stmt_block = block;
  if (block != nullptr) block[1] = reinterpret_cast<zr_word>(L);
}

// Ends the statement-block link on both sides.
void unlink_block(LUB* L) {
  zr_word* block = L->stmt_block;
  L->stmt_block = nullptr;
  if (block != nullptr) block[1] = 0;
}

// First LUB of u's chain whose unit is >= u, and its predecessor.
LUB* chain_search(int32_t u, LUB** pred) {
  *pred = nullptr;
  LUB* L = g_table[bucket_of(u)].lub;
  while (L != nullptr && L->unit < u) {
    *pred = L;
    L = L->next;
  }
  return L;
}

// What flush_pending_record does for a statement kind.
enum class FlushRule : uint8_t { Flush, Skip, SkipOwn, Impossible };

struct FlushRules {
  FlushRule rule[39];
};

constexpr FlushRules make_flush_rules() {
  FlushRules r{};
  r.rule[0] = FlushRule::Impossible;
  for (int k : {4, 22, 23, 26, 27, 29, 36}) r.rule[k] = FlushRule::Skip;
  for (int k : {5, 11, 12, 13, 14, 15, 16, 17, 18}) r.rule[k] = FlushRule::Impossible;
  // A sequential WRITE continues its own held record.
  r.rule[38] = FlushRule::SkipOwn;
  return r;
}

constexpr FlushRules kFlushRules = make_flush_rules();

FlushRule flush_rule(int kind) {
  if (kind < 1 || kind > 38) return FlushRule::Impossible;
  return kFlushRules.rule[kind];
}

}  // namespace

void init_resource_locks() {
  if (!g_locks_initialised) {
    g_global_lock = 0;
    clear_registry_locks();
    for (int e = kDirectSlots; e < kTableEntries; ++e) g_table[e].word0 = 0;
    for (int e = 0; e < kDirectSlots; ++e) g_table[e].word0 = 0;
    g_locks_initialised = 1;
  }
  ++g_lock_init_count;
}

void finish_resource_locks() {
  if (g_locks_finished) return;
  g_locks_finished = 1;
}

status_t flush_pending_record(LUB* L, int kind) {
  if (!(L->flags1 & F1_FORMATTED) || L->registry == nullptr || !L->registry->pending_record)
    return kOk;
  RegistryEntry* e = L->registry;
  switch (flush_rule(kind)) {
    case FlushRule::Skip:
      return kOk;
    case FlushRule::SkipOwn:
      if (e->owner == L) return kOk;
      break;
    case FlushRule::Impossible:
      ZR_INTERNAL_ERROR();
    case FlushRule::Flush:
      break;
  }
  LUB* O = e->owner;
  if (O == nullptr) {
    // Nothing is held after all.
    e->pending_record = 0;
    return kOk;
  }
  if ((O->flags2 & F2_PENDING_PROMPT) && O->carriage_control == CC_FORTRAN) {
    // The record was a prompt: it now goes out as a line of its own, so its
    // carriage control changes to "no line end after" ($ for a blank,
    // NUL for +).
    if (O->buffer_start != nullptr && O->buffer_capacity > kFortranReserve) {
      char& cc = O->buffer_start[kFortranReserve];
      if (cc == ' ') cc = '$';
      else if (cc == '+') cc = '\0';
    }
    O->flags2 &= ~F2_PENDING_PROMPT;
  }
  status_t s = put_record(O);
  e->pending_record = 0;
  if (s != kOk) {
    if (already_reported(s)) return s;
    return reported(report_unit_failure(ACT_RELEASE, s, s, O));
  }
  O->flags2 &= ~F2_AS_OPENED;
  ++O->record_number;
  return kOk;
}

status_t acquire_lub(int32_t u, zr_word* slot, zr_word* block, int kind) {
  if (g_lock_init_count == 0) init_resource_locks();
  if (u < kMinUnit || u > kMaxUnit) {
    // A NEWUNIT number names a unit only while OPEN's NEWUNIT= has it.
    if (!is_new_unit(u) || find_lub(u) == nullptr) return kInvalidUnit;
  }

  if (u == kAnonymousUnit) {
    LUB* L = create_lub(u);
    if (L == nullptr) {
      *slot = 0;
      return kNoMemory;
    }
    L->next = g_anonymous;
    g_anonymous = L;
    L->stmt_kind = static_cast<uint8_t>(kind);
    link_block(L, block);
    *slot = reinterpret_cast<zr_word>(L);
    return kOk;
  }

  LUB* L;
  bool existed;
  if (is_direct(u)) {
    TableEntry& e = g_table[u + 5];
    if (e.word0 == 1) return kAcquireBusy;
    e.word0 = 1;
    existed = e.lub != nullptr;
    if (!existed) {
      e.lub = create_lub(u);
      if (e.lub == nullptr) {
        e.word0 = 0;
        *slot = 0;
        return kNoMemory;
      }
    }
    L = e.lub;
  } else {
    LUB* pred;
    L = chain_search(u, &pred);
    existed = L != nullptr && L->unit == u;
    if (!existed) {
      LUB* n = create_lub(u);
      if (n == nullptr) {
        *slot = 0;
        return kNoMemory;
      }
      n->next = L;
      if (pred != nullptr) pred->next = n;
      else g_table[bucket_of(u)].lub = n;
      L = n;
    }
    if (L->busy == 1) {
      *slot = 0;
      return kAcquireBusy;
    }
    L->busy = 1;
  }

  *slot = reinterpret_cast<zr_word>(L);
  link_block(L, block);
  L->stmt_kind = static_cast<uint8_t>(kind);

  if (existed) {
    status_t s = flush_pending_record(L, kind);
    if (s != kOk) {
      release_lub(u);
      *slot = 0;
      return s;
    }
  }
  return kOk;
}

void release_lub(int32_t u) {
  if (u < kMinUnit && !is_new_unit(u)) ZR_INTERNAL_ERROR();
  if (u > kMaxUnit) return;

  if (u == kAnonymousUnit) {
    LUB* L = g_anonymous;
    if (L == nullptr) return;
    g_anonymous = L->next;
    zr_word* block = L->stmt_block;
    L->stmt_block = nullptr;
    std::free(L->format_block);
    std::free(L);
    if (block != nullptr) block[1] = 0;
    return;
  }

  if (is_direct(u)) {
    TableEntry& e = g_table[u + 5];
    if (e.lub == nullptr) return;
    zr_word* block = e.lub->stmt_block;
    e.lub->stmt_block = nullptr;
    e.word0 = 0;
    if (block != nullptr) block[1] = 0;
    return;
  }

  LUB* pred;
  LUB* L = chain_search(u, &pred);
  if (L == nullptr || L->unit != u) return;
  unlink_block(L);
  L->busy = 0;
}

status_t remove_lub(int32_t u) {
  zr_word scratch = u;
  status_t s = acquire_lub(u, &scratch, nullptr, SK_REMOVE);
  if (s != kOk && s != kAcquireBusy) return s;
  if (u == kAnonymousUnit) {
    release_lub(u);
    return kOk;
  }

  if (is_direct(u)) {
    TableEntry& e = g_table[u + 5];
    LUB* L = e.lub;
    if (L == nullptr) return kOk;
    unlink_block(L);
    e.word0 = 0;
    e.lub = nullptr;
    std::free(L);
    return kOk;
  }

  LUB* pred;
  LUB* L = chain_search(u, &pred);
  if (L == nullptr || L->unit != u) return kOk;
  unlink_block(L);
  L->busy = 0;
  if (pred != nullptr) pred->next = L->next;
  else g_table[bucket_of(u)].lub = L->next;
  std::free(L);
  return kOk;
}

status_t next_lub(LUB** out, int32_t* cursor, int kind) {
  int32_t c = *cursor;
  LUB* L = nullptr;
  int start;

  if (cursor_unit(c) != INT32_MIN) {
    // The previous LUB was chained: continue after its unit in its chain
    // (after where it was, should it have been removed meanwhile).
    int32_t prev_unit = cursor_unit(c);
    int b = bucket_of(prev_unit);
    LUB* n = g_table[b].lub;
    while (n != nullptr && n->unit <= prev_unit) n = n->next;
    if (n != nullptr) {
      if (n->busy == 1) {
        // The cursor moves past the busy LUB so that the next call goes on.
        *cursor = chain_cursor(n->unit);
        return kAcquireBusy;
      }
      n->busy = 1;
      L = n;
    }
    start = b + 1;
  } else {
    start = c + 1;
  }

  for (int e = start; L == nullptr && e < kTableEntries; ++e) {
    TableEntry& t = g_table[e];
    if (e < kDirectSlots) {
      if (t.lub == nullptr) continue;
      if (t.word0 == 1) {
        *cursor = e;
        return kAcquireBusy;
      }
      t.word0 = 1;
      if (t.lub == nullptr) {
        t.word0 = 0;
        continue;
      }
      L = t.lub;
    } else {
      LUB* head = t.lub;
      if (head == nullptr) continue;
      if (head->busy == 1) {
        *cursor = chain_cursor(head->unit);
        return kAcquireBusy;
      }
      head->busy = 1;
      L = head;
    }
  }

  if (L == nullptr) {
    *cursor = kWalkStart;
    return kOk;
  }
  status_t s = flush_pending_record(L, kind);
  *out = L;
  *cursor = is_direct(L->unit) ? L->unit + 5 : chain_cursor(L->unit);
  return s;
}

LUB* find_lub(int32_t u) {
  if ((u <= kAnonymousUnit && !is_new_unit(u)) || u > kMaxUnit) return nullptr;
  if (is_direct(u)) return g_table[u + 5].lub;
  LUB* pred;
  LUB* L = chain_search(u, &pred);
  return L != nullptr && L->unit == u ? L : nullptr;
}

status_t acquire_new_unit(int32_t* u, zr_word* slot, zr_word* block, int kind) {
  if (g_lock_init_count == 0) init_resource_locks();
  // Numbers are handed out downwards and start again at the top when they
  // run out; a number still connected is passed over.
  for (int64_t tries = 0; tries < int64_t{kNewUnitFirst} - kNewUnitLast + 1; ++tries) {
    int32_t n = g_next_new_unit.fetch_sub(1);
    if (!is_new_unit(n)) {
      g_next_new_unit.store(kNewUnitFirst - 1);
      n = kNewUnitFirst;
    }
    LUB* pred;
    LUB* L = chain_search(n, &pred);
    if (L != nullptr && L->unit == n) continue;
    LUB* c = create_lub(n);
    if (c == nullptr) {
      *slot = 0;
      return kNoMemory;
    }
    c->next = L;
    if (pred != nullptr) pred->next = c;
    else g_table[bucket_of(n)].lub = c;
    c->busy = 1;
    *slot = reinterpret_cast<zr_word>(c);
    link_block(c, block);
    c->stmt_kind = static_cast<uint8_t>(kind);
    *u = n;
    return kOk;
  }
  return severe(604);  // too many units connected
}

}  // namespace zr

ZR_API int32_t for_set_reentrancy(const int32_t* mode) {
  int32_t previous = zr::g_reentrancy_mode;
  // 3 asks for the mode; any other request selects the one mode there is.
  if (*mode != 3) zr::g_reentrancy_mode = 0;
  return previous;
}
