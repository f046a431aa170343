// The instant that every date and time routine starts from: seconds since
// 1 January 1970 and the nanoseconds within that second.
#pragma once
#include <cstdint>

#include "platform/time.h"

namespace zr {

struct Instant {
  int32_t seconds;
  int64_t nanoseconds;
};

// The current instant.
Instant current_instant();

// The 32-bit seconds of a count that may not fit: a count outside the
// 32-bit range is written as decimal text, cut to its first 9 digits (after
// the sign when negative) and read back, as the instant has always been
// formed.
int32_t instant_seconds(int64_t seconds);

// SYSTEM_CLOCK: the count of the given kind (2, 4 or 8) for the time that
// has passed from base to now; 0 for any other kind.
int64_t clock_count_between(Instant base, Instant now, int32_t kind);

// DATE_AND_TIME's zone: minutes east of UTC from the local and the UTC
// breakdown of one instant.
int32_t zone_offset_minutes(const plat::CivilTime& local, const plat::CivilTime& utc);

}  // namespace zr
