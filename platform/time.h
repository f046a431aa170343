// The system clock, calendar time and process times.
#pragma once
#include <cstdint>

namespace zr::plat {

// A reading of the system clock: whole seconds since 1 January 1970 00:00
// UTC and the nanoseconds within that second, in steps of 100 ns (the
// resolution the library's time values are defined in).
struct ClockReading {
  int64_t seconds;
  int32_t nanoseconds;
};
ClockReading clock_now();

// A calendar time broken into fields: month 1-12, day 1-31, day of the
// year 0-365, day of the week 0-6 from Sunday; milliseconds 0-999.
struct CivilTime {
  int32_t year, month, day;
  int32_t hour, minute, second, milliseconds;
  int32_t day_of_year, day_of_week;
};

// The local time (under the current time zone setting) and the UTC time of
// a count of seconds since 1970; milliseconds are left 0. False when the
// system cannot represent the time.
bool local_civil_time(int64_t seconds, CivilTime* out);
bool utc_civil_time(int64_t seconds, CivilTime* out);

// The current local time, with its milliseconds.
CivilTime local_time_now();

// Sets the system clock to the given local time (milliseconds included).
// False with the last error set when the time is not valid or the process
// may not set the clock.
bool set_local_time(const CivilTime& t);

// The processor time the process has used (user and system), in 100 ns
// units. False when the system does not give it.
bool process_times(uint64_t* hundred_ns);
// The processor time from the C library's clock(), in seconds: the fallback
// when process_times fails.
double processor_clock_seconds();

// clock() + time(), wrapped to 32 bits: the raw material of seeds that
// generators take from the clock.
uint32_t clock_plus_time();

}  // namespace zr::plat
