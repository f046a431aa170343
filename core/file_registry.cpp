#include "core/file_registry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include "core/thread_state.h"
#include "platform/platform.h"

namespace zr {

namespace {

struct Chain {
  RegistryEntry* head;
};

Chain g_chains[kRegistryChains];
// The chains and the reference counts. Entries are found and counted under
// it; an entry's line state has a lock of its own.
std::mutex g_chains_lock;

constexpr uint32_t kFileKindTerminal = 1;

// Up to four bytes as a little-endian number.
uint32_t le_bytes(const unsigned char* p, size_t n) {
  uint32_t h = 0;
  for (size_t i = 0; i < n; ++i) h |= static_cast<uint32_t>(p[i]) << (8 * i);
  return h;
}

// The console's input and output units share the entry of "CONOUT$".
const char* registry_key(const LUB* L) {
  const char* name = L->id.file_name;
  if (L->conn.file_kind == kFileKindTerminal && std::strcmp(name, "CON") == 0) return "CONOUT$";
  if (std::strcmp(name, "CONIN$") == 0 && plat::file_type(L->conn.handle) == plat::TYPE_CHAR)
    return "CONOUT$";
  return name;
}

}  // namespace

uint32_t registry_chain_index(const char* name, size_t len) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  // Long names differ mostly after a common directory prefix: up to eight
  // leading characters are left out of the hash.
  if (len > 16) {
    size_t skip = len - 16 < 8 ? len - 16 : 8;
    p += skip;
    len -= skip;
  }
  uint32_t h;
  if (len <= 4) {
    h = le_bytes(p, len);
  } else {
    h = le_bytes(p, 4) ^ le_bytes(p + len - 4, 4);
  }
  int32_t r = static_cast<int32_t>(h) % static_cast<int32_t>(kRegistryChains);
  return static_cast<uint32_t>(r < 0 ? -r : r);
}

namespace {

// Links L to the entry of its key under the chains' lock.
status_t link_entry(LUB* L) {
  if (L->id.file_name == nullptr) return kInvalidArgument;
  const char* key = registry_key(L);
  size_t len = std::strlen(key);
  uint32_t index = registry_chain_index(key, len);
  std::lock_guard<std::mutex> chains(g_chains_lock);
  Chain& chain = g_chains[index];

  RegistryEntry* prev = nullptr;
  RegistryEntry* e = chain.head;
  while (e != nullptr) {
    int c = std::strcmp(e->file_name, key);
    if (c == 0) {
      ++e->ref_count;
      L->id.registry = e;
      return kOk;
    }
    if (c > 0) break;
    prev = e;
    e = e->next;
  }

  auto* n = new (std::nothrow) RegistryEntry{};
  if (n == nullptr) return kNoMemory;
  n->file_name = static_cast<char*>(std::malloc(len + 1));
  if (n->file_name == nullptr) {
    delete n;
    return kNoMemory;
  }
  std::memcpy(n->file_name, key, len + 1);
  n->chain_index = index;
  n->ref_count = 1;
  n->previous = prev;
  n->next = e;
  if (e != nullptr) e->previous = n;
  if (prev != nullptr) prev->next = n;
  else chain.head = n;
  L->id.registry = n;
  return kOk;
}

}  // namespace

status_t register_unit(LUB* L) {
  status_t s = link_entry(L);
  if (s == kOk && L->id.holder == current_thread()) lock_entry_for(L);
  return s;
}

void lock_entry_for(LUB* L) {
  if (L->id.registry == nullptr || L->id.held_entry != nullptr) return;
  L->id.registry->lock.lock();
  L->id.held_entry = L->id.registry;
}

bool try_lock_entry_for(LUB* L) {
  if (L->id.registry == nullptr || L->id.held_entry != nullptr) return true;
  if (!L->id.registry->lock.try_lock()) return false;
  L->id.held_entry = L->id.registry;
  return true;
}

void unlock_entry_for(LUB* L) {
  if (L->id.held_entry == nullptr) return;
  L->id.held_entry->lock.unlock();
  L->id.held_entry = nullptr;
}

void unregister_unit(LUB* L) {
  RegistryEntry* e = L->id.registry;
  if (e == nullptr) return;
  L->id.registry = nullptr;
  // A unit leaving the entry no longer holds its record or writes its lines.
  if (e->owner == L) e->owner = nullptr;
  if (e->last_writer == L) e->last_writer = nullptr;
  if (L->id.held_entry == e) unlock_entry_for(L);
  std::lock_guard<std::mutex> chains(g_chains_lock);
  // The last unit's entry goes: no other unit can be waiting for its lock.
  if (--e->ref_count != 0) return;
  if (e->previous != nullptr) e->previous->next = e->next;
  else g_chains[e->chain_index].head = e->next;
  if (e->next != nullptr) e->next->previous = e->previous;
  std::free(e->file_name);
  delete e;
}

RegistryEntry* registry_chain_head(uint32_t i) {
  return i < kRegistryChains ? g_chains[i].head : nullptr;
}

}  // namespace zr
