/* zetrun: unit table, statement protocol and diagnostics entry points. */
#ifndef ZETRUN_CORE_H
#define ZETRUN_CORE_H

#include "types.h"

/* Returns the reentrancy mode in force and, unless *mode is 3 (a query),
 * selects the library's one mode, 0. In it, I/O statements may come from any
 * number of threads at once: statements on different units and internal
 * statements run in parallel, statements on one unit one after the other
 * (each whole); there is no mode without the locking to ask for. */
ZR_API int32_t for_set_reentrancy(const int32_t* mode);

/* Diagnostics. */

/* Reports error 540 + n of the catalog (0 <= n <= 219), or error 630 for
 * n = -2, as a severe error with the inserts that follow (for the text's
 * %d, %s, ... in order); any other n is an internal consistency failure. The
 * program ends. The context code is not shown. */
ZR_API __attribute__((noreturn)) void __FF_error(int32_t n, int32_t context, ...);
/* Reports a severe error with the given number and the text (a printf-style
 * format, "%ld" and "%lx" taking 32-bit values) filled with the inserts that
 * follow. Context 15 (MATH) gives the run-time-error style of message. The
 * program ends with exit status 3. */
ZR_API __attribute__((noreturn)) void __FF_puterr(int32_t number, const char* text, int32_t context,
                                                  ...);
/* ERRSNS: stores into each non-null argument the error number of the last
 * I/O failure, its system error, 0, its unit number and 0, then forgets the
 * failure. */
ZR_API void for_errsns(int32_t* error_number, int32_t* system_error, int32_t* status, int32_t* unit,
                       int32_t* condition);
ZR_API void for_errsns_w(int16_t* error_number, int16_t* system_error, int16_t* status,
                         int16_t* unit, int16_t* condition);

/* IOMSG=: copies the catalog text of error number into buffer (length
 * bytes, blank-padded, cut when longer), with the unit number and file name
 * (file_length bytes; "unknown" when none) in place of the text's inserts.
 * A number the catalog does not know gives "error N". Returns the length of
 * the whole text. */
ZR_API zr_word for_error_text(int32_t number, int32_t unit, const char* file, zr_word file_length,
                              char* buffer, zr_word length);

/* 1 when the environment variable name (NUL-terminated) is set to a true
 * value: beginning with t, T, y or Y, or all decimal digits and not zero. */
ZR_API int32_t for_check_env_name(const char* name);

#endif
