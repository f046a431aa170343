#include "allocation_hooks.h"

#ifndef ZT_SANITIZER_ALLOCATOR
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}
#endif

namespace {
unsigned long g_allocations = 0;
size_t g_largest = 0;

// Under the sanitizer its own allocator stays in place, so nothing is counted.
[[maybe_unused]] void note(size_t n) {
  ++g_allocations;
  if (n > g_largest) g_largest = n;
}
}  // namespace

namespace zt::alloc {
unsigned long count() { return g_allocations; }
size_t largest() { return g_largest; }
void reset_largest() { g_largest = 0; }
}  // namespace zt::alloc

#ifndef ZT_SANITIZER_ALLOCATOR
// Counted, then passed to the C library's own.
extern "C" void* malloc(size_t n) {
  note(n);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
  note(n * size);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
  note(n);
  return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }
#endif
