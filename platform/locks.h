// Byte-range locks on the records of a file, between every open of it in
// this process and in others (open-file-description locks). Record locks
// live in the low part of the offset space; the share-mode groups of
// open_file lie far above it and are never touched here.
#pragma once
#include <cstdint>
#include "platform/platform.h"

namespace zr::plat {

// Locks count bytes at offset without waiting: shared for reading,
// exclusive for writing. False with ERR_SHARING_VIOLATION when another open
// holds a conflicting lock; a file system without locks always succeeds.
bool lock_range(handle_t h, int64_t offset, uint32_t count, bool exclusive);
// Releases a range locked by lock_range.
bool unlock_range(handle_t h, int64_t offset, uint32_t count);
// Releases every record lock this open holds on the file.
bool unlock_all_ranges(handle_t h);

}  // namespace zr::plat
