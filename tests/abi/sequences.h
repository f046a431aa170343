/* The call sequences of docs/abi.md (tests/abi/sequences.c). Each function
 * runs one sequence in the current directory and returns its last result. */
#ifndef ZR_TESTS_ABI_SEQUENCES_H
#define ZR_TESTS_ABI_SEQUENCES_H

#include "zetrun/types.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t seq_write_implied_do(const int32_t k[3]);
int32_t seq_read_until_end(int32_t* sum);
int32_t seq_open_append(const char* name, zr_word name_len);
int32_t seq_write_unformatted(const double a[3], const double b[5]);
int32_t seq_write_internal(char line[12], int32_t n, double x);
int32_t seq_write_specifiers(char line[40], double x);
int32_t seq_write_namelist(uint32_t flags, int32_t i, double x);
int32_t seq_direct_rewrite(void);

#ifdef __cplusplus
}
#endif

#endif
