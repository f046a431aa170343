/* zetrun: unit table, statement protocol and diagnostics entry points. */
#ifndef ZETRUN_CORE_H
#define ZETRUN_CORE_H

#include "types.h"

/* Returns the reentrancy mode in force and, unless *mode is 3 (a query),
 * selects the library's one mode, 0 (single-threaded I/O). */
ZR_API int32_t for_set_reentrancy(const int32_t* mode);

#endif
