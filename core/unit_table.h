// The table of logical units: direct slots for units -5..99, 521 ordered
// hash chains above, and the stack of anonymous LUBs of internal files.
//
// The table has 626 two-word entries. Entries 0..104 are the direct slots
// (unit u at u + 5; word 0 the slot's busy word, word 1 the LUB); entries
// 105..625 are the buckets (unit u >= 100 at 105 + (u + 5) mod 521; word 0
// a lock word, word 1 the head of a chain kept in ascending unit order,
// whose LUBs keep their busy word in their own first field). Unit -5 is
// the anonymous unit of internal files: every acquisition pushes a new LUB
// with its own format state, and every release pops and frees the newest.
//
// A held LUB is linked with the statement block that holds it: word 1 of
// the block points to the LUB and the LUB's stmt.block to the block.
//
// Threads: a LUB is held by one thread at a time, from the start of a
// statement to its end (across its continuation calls), and the holder's
// registry entry is locked with it. A thread that finds its unit held by
// another thread waits for the release; one that finds it held by itself
// (recursive I/O) is refused at once with error 40. Each table entry has
// its own lock, so statements on different units do not wait for each
// other; internal-file statements use a stack of the calling thread's own.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// Statement kinds: the code of the statement that holds a unit, which also
// selects the statement name in messages.
enum StatementKind : int {
  SK_CLOSE = 1,
  SK_WRITE = 2,
  SK_ENDFILE = 3,
  SK_INQUIRE = 4,
  SK_LOCKING = 5,
  SK_OPEN = 6,
  SK_READ = 7,
  SK_REWIND = 8,
  SK_BACKSPACE = 9,
  SK_EOF = 10,
  // 11..17 name message contexts, not statements.
  SK_DELETE = 19,
  SK_DEFINE_FILE = 20,
  SK_FIND = 21,
  SK_REMOVE = 22,  // unit removal; also the portability commit and character input
  SK_CHAR_READ = 25,
  SK_PAUSE = 28,
  SK_REWRITE = 31,
  SK_SEEK = 32,
  SK_HANDLE_QUERY = 33,
  SK_FLUSH = 30,
  SK_STOP = 34,
  SK_POSITION_QUERY = 35,
  SK_UNLOCK = 37,
  SK_WRITE_SEQ = 38,  // sequential formatted or list-directed WRITE; character write
};

constexpr int32_t kAnonymousUnit = ZR_UNIT_INTERNAL;
constexpr int32_t kMinUnit = -5;
// OPEN's NEWUNIT= hands out numbers from kNewUnitFirst down to
// kNewUnitLast. Such a number names a unit only while it is connected: any
// other use is an invalid unit like -7, so that no program names one by
// accident.
constexpr int32_t kNewUnitFirst = -10;
constexpr int32_t kNewUnitLast = -2147483647;
constexpr bool is_new_unit(int32_t u) { return u <= kNewUnitFirst && u >= kNewUnitLast; }
// Larger numbers would overflow u + 5; they are refused as invalid units.
constexpr int32_t kMaxUnit = 2147483642;
// Compiled code passes a unit number in a machine word. On a 64-bit target
// a word outside the 32-bit range names no unit at all: its low half must
// not be taken for one (2^32 + 6 is not unit 6).
inline bool is_unit_word(zr_word w) { return static_cast<int64_t>(w) == static_cast<int32_t>(w); }
constexpr int kDirectSlots = 105;
constexpr int kBuckets = 521;
constexpr int kTableEntries = kDirectSlots + kBuckets;
// next_lub's cursor before the first entry and after the last.
constexpr int32_t kWalkStart = -1;

// Finds or creates the LUB of unit u, holds it, and stores its address in
// *slot; links it with the statement block (when one is given) and sets its
// statement kind. When an existing LUB's file has a record of another unit
// held open, that record is written first (flush_held_record of
// core/io_hooks.h).
// Failures: 0xC0000020 for u < -5 or u > kMaxUnit (*slot keeps u);
// 0xC0000028 when the unit is held already (*slot keeps u for a direct
// slot, null for a chained unit); 0xC0000029 without memory (*slot null);
// or the error reporter's result for a pending record that could not be
// written (*slot null, the unit released again).
status_t acquire_lub(int32_t u, zr_word* slot, zr_word* block, int kind);

// As acquire_lub, but a unit held by another thread is refused as busy
// instead of waited for (0xC0000028): for the console units that a message
// or a pause looks at, which must not wait for another thread.
status_t acquire_lub_if_free(int32_t u, zr_word* slot, zr_word* block, int kind);

// OPEN with NEWUNIT=: creates and holds the LUB of a free NEWUNIT number,
// stored in *u; otherwise as acquire_lub. Fails with 0xC0000029 without
// memory, or 0xC000025C (error 604) when every number is in use.
status_t acquire_new_unit(int32_t* u, zr_word* slot, zr_word* block, int kind);
// Ends the hold on unit u; the LUB stays in the table (unit -5: the newest
// anonymous LUB is popped and freed). Clears word 1 of the linked block.
void release_lub(int32_t u);

// Takes unit u's LUB out of the table and frees the record (not its
// buffers, which the caller has released). Works also when the caller holds
// the unit; a unit that another thread holds is waited for. Returns 0, or
// 0xC0000020 for an invalid unit, or 0xC0000028 when the thread that ends
// the process finds the unit held by another thread.
status_t remove_lub(int32_t u);

// Walks every LUB in table order: units -4..99, then the buckets in index
// order, each chain in ascending unit order (anonymous LUBs never). The
// cursor starts at kWalkStart and is kWalkStart again when the walk is done
// (then *out is untouched and 0 is returned). Each LUB returned is held;
// the caller releases it. A held unit answers 0xC0000028 once, with the
// cursor past it, so that the caller can simply call again: one held by the
// calling thread, and under kind SK_CLOSE (the exit handler) one held by
// any thread; other walks wait for units that other threads hold.
status_t next_lub(LUB** out, int32_t* cursor, int kind);

// The LUB of unit u if one exists, without holding it (no anonymous units).
LUB* find_lub(int32_t u);

// Zeroes the LUB the caller holds, all but the fields that other threads
// read from the table while it is held (holder, held_entry, next, unit):
// those are never cleared, not even for a moment, or another thread could
// take the unit or miss the rest of its chain meanwhile.
void clear_held_lub(LUB* L);

// Counts the start-up of resource locks (the locks themselves are ready
// once the library is loaded); the run-time start-up calls it first, and
// acquire_lub when nobody has.
void init_resource_locks();
// Runs at the end of the exit handler; the locks stay usable.
void finish_resource_locks();

}  // namespace zr
