// A unit's place in the unit table and the file name registry: its number,
// its chain link, the hold of the statement running on it, its registry
// entry and the name it is known by. The unit table and the connection set
// these; they outlive a reset of the unit after a failed connection (except
// the registry entry and the name, which go with the connection).
#pragma once
#include <cstdint>

namespace zr {

struct LUB;
struct RegistryEntry;

// Identity flags (UnitIdentity::flags).
constexpr uint32_t ID_TO_BE_FREED = 1u << 0;  // the closer's caller removes the LUB afterwards

struct UnitIdentity {
  // The hold of core/unit_table: the thread whose statement holds the unit
  // (null when free), and the file name registry entry whose line state that
  // statement has locked (io/file_registry).
  const void* holder;
  RegistryEntry* held_entry;
  LUB* next;  // hash chain or anonymous stack
  int32_t unit;
  uint32_t flags;           // ID_ bits
  RegistryEntry* registry;  // file name registry entry
  char* file_name;          // heap copy, or an internal-file statement name
  int16_t name_length;      // nonzero when file_name is a heap copy
};

}  // namespace zr
