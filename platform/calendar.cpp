// Local calendar fields to seconds.
#include "platform/calendar.h"

#include <cerrno>
#include <ctime>

namespace zr::plat {

bool local_seconds(const CivilTime& t, int64_t* seconds) {
  tzset();
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  // mktime's failure value is also a valid time (one second before 1970):
  // only the day of the week, which it fills on success, tells them apart.
  tm.tm_wday = -1;
  std::time_t s = std::mktime(&tm);
  if (s == std::time_t(-1) && tm.tm_wday == -1) return false;
  *seconds = int64_t(s);
  return true;
}

}  // namespace zr::plat
