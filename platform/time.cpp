// The system clock, calendar time and process times.
#include "platform/time.h"

#include <sys/resource.h>
#include <cerrno>
#include <ctime>

#include "platform/platform.h"

namespace zr::plat {
namespace {

// A tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes 2024 and
// month 1. It has no fraction of a second, hence the zero milliseconds.
void fill_civil(const std::tm& tm, CivilTime* out) {
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->milliseconds = 0;
  out->day_of_year = tm.tm_yday;
  out->day_of_week = tm.tm_wday;
}

}  // namespace

ClockReading clock_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Integer division drops what is below 100 ns: 123456789 becomes 123456700.
  return {int64_t(ts.tv_sec), int32_t(ts.tv_nsec / 100 * 100)};
}

bool local_civil_time(int64_t seconds, CivilTime* out) {
  // The zone is read again on every call so that a change of TZ during the
  // run is seen, as the system's own local-time calls see it.
  tzset();
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  // The round trip through time_t catches a count that a narrower time_t would cut. On failure out
  // is left untouched.
  if (int64_t(t) != seconds || !localtime_r(&t, &tm)) return false;
  fill_civil(tm, out);
  return true;
}

bool utc_civil_time(int64_t seconds, CivilTime* out) {
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  if (int64_t(t) != seconds || !gmtime_r(&t, &tm)) return false;
  fill_civil(tm, out);
  return true;
}

CivilTime local_time_now() {
  ClockReading now = clock_now();
  CivilTime t{};
  local_civil_time(now.seconds, &t);
  // Must follow local_civil_time, which zeroes this field. Using the same reading keeps the
  // milliseconds with their second.
  t.milliseconds = now.nanoseconds / 1000000;
  return t;
}

bool set_local_time(const CivilTime& t) {
  tzset();
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A negative value makes mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  std::time_t s = mktime(&tm);
  // mktime never sees the milliseconds, so their range is checked here; 999 gives 999000000 ns,
  // still below a full second.
  if (s == std::time_t(-1) || t.milliseconds < 0 || t.milliseconds > 999) {
    set_last_error(ERR_INVALID_PARAMETER);
    return false;
  }
  timespec ts{s, long(t.milliseconds) * 1000000L};
  if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
    set_last_errno(errno);
    return false;
  }
  return true;
}

bool process_times(uint64_t* hundred_ns) {
  rusage ru{};
  if (getrusage(RUSAGE_SELF, &ru) != 0) return false;
  auto units = [](const timeval& tv) {
    // For example, 2 s and 500000 us give 20000000 + 5000000 = 25000000 units.
    return uint64_t(tv.tv_sec) * 10000000u + uint64_t(tv.tv_usec) * 10u;
  };
  *hundred_ns = units(ru.ru_utime) + units(ru.ru_stime);
  return true;
}

double processor_clock_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

uint32_t clock_plus_time() { return uint32_t(std::clock()) + uint32_t(std::time(nullptr)); }

}  // namespace zr::plat
