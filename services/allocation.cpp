// ALLOCATE, DEALLOCATE and the array-temporary allocator.
#include "services/allocation.h"

#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "zetrun/services.h"

namespace zr {
namespace {

constexpr uint32_t kFlagStat = 1;     // STAT= present: return the error number
constexpr uint32_t kFlagSpecial = 2;  // treat as allocated / unallocated is no error

// Array descriptor word positions.
constexpr int kBase = 0, kElemLength = 1, kFlagsWord = 3, kRank = 4, kDims = 5;

}  // namespace

status_t heap_alloc(void** p, size_t size) {
  // A zero size asks for one byte, so that a null result can only mean the heap refused.
  void* q = std::malloc(size ? size : 1);
  if (!q) return kNoMemory;
  *p = q;
  return kOk;
}

status_t heap_grow(void** p, size_t size) {
  // Size zero is raised to one because realloc with zero may free the block; on refusal the old
  // block stays valid.
  void* q = std::realloc(*p, size ? size : 1);
  if (!q) return kNoMemory;
  *p = q;
  return kOk;
}

void array_temporary(zr_word* d, size_t elem_size, const zr_word* extents, int rank) {
  d[kElemLength] = 0;
  // Flags byte 0, the byte 30, then a zero 16-bit word, in one word.
  unsigned char bytes[sizeof(zr_word)] = {0, 30, 0, 0};
  std::memcpy(&d[kFlagsWord], bytes, sizeof(zr_word));
  d[kRank] = rank;
  size_t total = elem_size;
  for (int i = 0; i < rank; ++i) {
    // Each dimension takes three words, so extents land at words 5, 8, 11; the other two are not
    // written.
    d[kDims + 3 * i] = extents[i];
    // A negative extent counts as zero instead of turning into a huge unsigned factor: 8-byte
    // elements with extents 3 and -1 give 0.
    total *= size_t(extents[i] > 0 ? extents[i] : 0);
  }
  void* p = std::malloc(total ? total : 4);
  if (!p) report_status(kNoTemporaryMemory, 0);
  d[kBase] = reinterpret_cast<zr_word>(p);
}

}  // namespace zr

using namespace zr;

ZR_API int32_t for_allocate(zr_word size, void** pointer, int32_t flags) {
  *pointer = nullptr;
  if (size == 0) return 0;
  void* p = nullptr;
  if (heap_alloc(&p, size_t(size)) != kOk) {
    if (flags & kFlagStat) return 41;
    report_status(kNoMemory, 0);
    return 41;
  }
  *pointer = p;
  return 0;
}

ZR_API int32_t for_alloc_allocatable(zr_word size, void** pointer, int32_t flags) {
  // The special flag takes the error path even when the pointer is null.
  if (*pointer != nullptr || (flags & kFlagSpecial)) {
    if (flags & kFlagStat) return 151;
    report_status(kAlreadyAllocated, 0);
    return 151;
  }
  return for_allocate(size, pointer, flags);
}

ZR_API int32_t for_deallocate(void* block) {
  std::free(block);
  return 0;
}

ZR_API int32_t for_dealloc_allocatable(void* block, int32_t flags) {
  if (!block) {
    // Tested before the STAT flag, so a null block with both flags gives 0, not 153.
    if (flags & kFlagSpecial) return 0;
    if (flags & kFlagStat) return 153;
    report_status(kNotAllocated, 0);
    return 153;
  }
  // The pointer came by value, so the caller's copy still holds the old address.
  std::free(block);
  return 0;
}
