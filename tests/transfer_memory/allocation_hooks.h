// The process's allocator entry points, counted: every malloc, calloc and
// realloc of the test program and of the library it loads passes through
// them. Under a sanitizer, which owns the allocator, nothing is counted
// and kCounting is false.
#pragma once
#include <cstddef>

namespace zt::alloc {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZT_SANITIZER_ALLOCATOR 1
#endif

#ifdef ZT_SANITIZER_ALLOCATOR
constexpr bool kCounting = false;
#else
constexpr bool kCounting = true;
#endif

// Calls so far.
unsigned long count();
// The largest single request (bytes) since the last reset_largest().
size_t largest();
void reset_largest();

}  // namespace zt::alloc
