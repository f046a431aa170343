// The file name registry: one entry per file name to which at least one
// formatted unit is connected. The entry counts those units and carries the
// line state they share (a record held open by one of them, a line end still
// owed, a read that moved the shared file).
//
// Threads: the chains are kept under one lock; an entry's line state under
// the entry's own lock, which a statement takes with its unit when the unit
// is registered (or when it registers it) and gives up with the unit, so
// that statements on different units of one file (the console's, above
// all) take turns with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

constexpr uint32_t kRegistryChains = 521;

struct RegistryEntry {
  RegistryEntry* next;  // neighbours in the chain, ascending by name
  RegistryEntry* previous;
  char* file_name;   // heap copy of the key, NUL-terminated
  LUB* owner;        // the unit whose output record is held open, if any
  LUB* last_writer;  // last unit that wrote a FORTRAN carriage-control record
  uint32_t chain_index;
  uint32_t ref_count;  // formatted units connected to the name
  uint8_t cr_mark;     // last FORTRAN record ended with a carriage return; its line feed is owed
  uint8_t open_line_mark;  // last record was written without a line end; a line feed is owed
  uint8_t pending_record;  // the owner's record is held open in its buffer
  uint8_t reposition;      // a READ moved the shared file; the next WRITE synchronises first
  uint8_t line_start;      // the console cursor is known to be at the start of a line
  // Held by the statements of the entry's units; one thread may hold it
  // through several of its units at once (I/O on another unit of the same
  // file from within a statement).
  std::recursive_mutex lock;
};

// A line end is owed when either line-end mark is set.
inline bool line_end_owed(const RegistryEntry* e) { return e->cr_mark || e->open_line_mark; }

// The chain of a name of len bytes (0..520).
uint32_t registry_chain_index(const char* name, size_t len);

// Links L to the entry of its key, creating the entry when needed, and sets
// L->id.registry; when the calling thread holds L, its statement takes the
// entry's lock. The key is L's file name (NUL-terminated), except that a
// terminal unit named "CON", and a unit named "CONIN$" on a character
// device, use "CONOUT$" so that console input and output share one entry.
// Writes nothing: a held record of the entry is the caller's to write out.
// Returns 0, 0xC0000029 without memory, or 0xC0000030 when L has no name.
status_t register_unit(LUB* L);

// Drops L's reference (and the lock L's statement took); the entry is freed
// with its last unit. Clears L->id.registry. Nothing happens when L is not
// registered.
void unregister_unit(LUB* L);

// The statement that holds L takes the lock of L's entry, waiting for
// statements of other threads on units of the same file (nothing when L is
// not registered or the lock is taken already). try_lock_entry_for does not
// wait: false when another thread has the lock.
void lock_entry_for(LUB* L);
bool try_lock_entry_for(LUB* L);
// Gives up the lock that L's statement took, if any.
void unlock_entry_for(LUB* L);

// L's entry, or null.
inline RegistryEntry* entry_of(const LUB* L) { return L->id.registry; }

// Output bytes of the record L holds open (a non-advancing WRITE's), not yet
// in the file: 0 unless L owns its entry's pending record.
inline int64_t held_output(const LUB* L) {
  const RegistryEntry* e = entry_of(L);
  if (!e || !e->pending_record || e->owner != L || !L->buf.record_start) return 0;
  const char* end = L->buf.high_water ? L->buf.high_water : L->buf.current;
  return end > L->buf.record_start ? end - L->buf.record_start : 0;
}

// First entry of chain i (ascending by name), or null.
RegistryEntry* registry_chain_head(uint32_t i);

}  // namespace zr
