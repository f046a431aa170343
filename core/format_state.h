// The per-unit transfer state of formatted, list-directed and namelist
// statements. Its first word points back to the owning LUB; the format
// interpreter and the list-directed and namelist transfers own the rest.
#pragma once
#include <cstdint>

namespace zr {

struct LUB;

struct FormatState {
  LUB* lub;                 // owner
  // Fields of the format interpreter and the list/namelist transfers follow.
  uintptr_t reserved[15];
};

}  // namespace zr
