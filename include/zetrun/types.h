/* zetrun: common types of the public interface. */
#ifndef ZETRUN_TYPES_H
#define ZETRUN_TYPES_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
#define ZR_EXTERN_C extern "C"
#else
#define ZR_EXTERN_C
#endif

/* Entry points are exported with C linkage; everything else stays hidden. */
#define ZR_API ZR_EXTERN_C __attribute__((visibility("default")))

/* The machine word: statement-block words, address-list words, array records,
 * format arguments and CHARACTER lengths passed by value. 32 bits on i386. */
typedef intptr_t zr_word;

#endif
