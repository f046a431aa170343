// The instant of the date and time routines.
#include "services/time_instant.h"

#include <cstdio>
#include <cstdlib>

namespace zr {

int32_t instant_seconds(int64_t seconds) {
  if (seconds >= INT32_MIN && seconds <= INT32_MAX) return int32_t(seconds);
  char text[24];
  int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(seconds));
  int keep = seconds < 0 ? 10 : 9;
  if (n > keep) text[keep] = '\0';
  return int32_t(std::strtol(text, nullptr, 10));
}

Instant current_instant() {
  plat::ClockReading r = plat::clock_now();
  return {instant_seconds(r.seconds), int64_t(r.nanoseconds)};
}

int64_t clock_count_between(Instant base, Instant now, int32_t kind) {
  int64_t g = int64_t(now.seconds) - base.seconds;
  int64_t n = now.nanoseconds - base.nanoseconds;
  if (n < 0) {
    n += 1000000000;
    g -= 1;
  }
  // The narrower kinds wrap early enough that the count stays within their
  // maximum: every 32 seconds for kind 2, every 214748 seconds for kind 4.
  switch (kind) {
    case 2: return (g % 32) * 1000 + n / 1000000;
    case 4: return (g % 214748) * 10000 + n / 100000;
    case 8: return g * 1000000 + n / 1000;
    default: return 0;
  }
}

// The days of the year are compared only when both lie in the same year;
// across a new year the UTC day is taken as the local day's neighbour.
int32_t zone_offset_minutes(const plat::CivilTime& local, const plat::CivilTime& utc) {
  int32_t utc_day = utc.day_of_year;
  if (local.year < utc.year) utc_day = local.day_of_year + 1;
  else if (local.year > utc.year) utc_day = local.day_of_year - 1;
  return ((local.day_of_year - utc_day) * 24 + local.hour - utc.hour) * 60 + local.minute -
         utc.minute;
}

}  // namespace zr
