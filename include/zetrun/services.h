/* zetrun: allocation, time, date and random-number entry points. */
#ifndef ZETRUN_SERVICES_H
#define ZETRUN_SERVICES_H

#include "types.h"

/* ALLOCATE / DEALLOCATE. flags bit 0: STAT= present (the error number is
 * returned instead of reported); bit 1: for for_alloc_allocatable, treat the
 * object as allocated; for for_dealloc_allocatable, an unallocated object is
 * no error. Results: 0 or the error number (41, 151, 153). */
ZR_API int32_t for_allocate(zr_word size, void** pointer, int32_t flags);
ZR_API int32_t for_alloc_allocatable(zr_word size, void** pointer, int32_t flags);
ZR_API int32_t for_deallocate(void* block);
ZR_API int32_t for_dealloc_allocatable(void* block, int32_t flags);

#endif
