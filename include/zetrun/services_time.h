/* zetrun: time, date and random-number entry points.
 * Arguments are passed by reference unless marked "by value"; a CHARACTER
 * argument is its address followed by its length. */
#ifndef ZETRUN_SERVICES_TIME_H
#define ZETRUN_SERVICES_TIME_H

#include "types.h"

/* DATE_AND_TIME. Any of date, time, zone and values may be null (absent).
 * date receives CCYYMMDD (at least 8 characters), time hhmmss.sss (at least
 * 10), zone +hhmm or -hhmm (at least 5); longer arguments are blank-filled,
 * shorter ones are a severe error. values receives 8 integers of the given
 * kind (2, 4 or 8): year, month, day, zone offset in minutes, hour, minute,
 * second, milliseconds. */
ZR_API void for_date_and_time(char* date, zr_word date_len, char* time, zr_word time_len,
                              char* zone, zr_word zone_len, void* values, int32_t kind);

/* SYSTEM_CLOCK for INTEGER kind 2, 4 or 8 (by value). The count starts at 0
 * at the first call; another kind gives 0. */
ZR_API int64_t for_system_clock_count(int32_t kind);
ZR_API int64_t for_system_clock_rate(int32_t kind);
ZR_API int64_t for_system_clock_max(int32_t kind);

/* CPU_TIME: processor time of the process in seconds. */
ZR_API void for_cpusec(float* seconds);
ZR_API void for_cpusec_t(double* seconds);

/* SECNDS: seconds since local midnight minus x (plus 86400 when negative). */
ZR_API float for_secnds(const float* x);
ZR_API double for_secnds_t(const double* x);

/* DATE (dd-MMM-yy) and TIME (hh:mm:ss), cut or blank-filled to the length;
 * the _numeric forms write exactly 9 and 8 characters. */
ZR_API void for_date(char* buffer, zr_word length);
ZR_API void for_date_numeric(char* buffer);
ZR_API void for_time(char* buffer, zr_word length);
ZR_API void for_time_numeric(char* buffer);

/* IDATE: local month, day and year modulo 100. */
ZR_API void for_idate(int16_t* month, int16_t* day, int16_t* year);
ZR_API void for_jdate(int32_t* month, int32_t* day, int32_t* year);
ZR_API void for_kdate(int64_t* month, int64_t* day, int64_t* year);

/* RANDOM_NUMBER and RANDOM_SEED: the combined multiplicative generator with
 * two 32-bit seeds. A null seed array to for_random_seed_put takes the
 * seeds from the clock. */
ZR_API double for_random_number(void);
ZR_API int32_t for_random_seed_bit_size(void);
ZR_API void for_random_seed_put(const int32_t* seeds);
ZR_API void for_random_seed_get(int32_t* seeds);

/* RAN(seed) and RANDU(i1, i2, x). */
ZR_API float for_ran_(int32_t* seed);
ZR_API void for_randu_(int16_t* i1, int16_t* i2, float* x);
ZR_API float for_iran2_(int16_t* i1, int16_t* i2);
ZR_API float for_jran2_(int16_t* i1, int16_t* i2);

/* RANDOM(x) and SEED(s), and the generator beneath them. SEED(-1) takes the
 * seed from the clock. */
ZR_API void RANDOM(float* x);
ZR_API void SEED(const int32_t* seed);
ZR_API int32_t __FFirand(void);
ZR_API float __FFfrand(void);
ZR_API double __FFdrand(void);
ZR_API int32_t __FFgetseed(void);
ZR_API void __FFsetseed(int32_t seed);
ZR_API void __FFresetseed(void);

#endif
