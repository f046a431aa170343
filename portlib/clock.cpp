// The clock: GETTIM and GETDAT, SETTIM and SETDAT, and packed times.
//
// A packed time is a 32-bit count of seconds since 1970 for a local date and
// time; times before 1970 or past 2038 have none (PACKTIMEQQ gives -1 for
// them and UNPACKTIMEQQ refuses a negative count).
#include <cstdint>

#include "platform/calendar.h"
#include "platform/time.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

bool in_range(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool leap_year(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t days_in_month(int32_t y, int32_t m) {
  constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap_year(y) ? 29 : kDays[m - 1];
}

// The clock is set only to a time that exists: fields out of range are
// refused rather than carried into the next field.
int32_t set_clock(const plat::CivilTime& t) {
  if (!in_range(t.hour, 0, 23) || !in_range(t.minute, 0, 59) || !in_range(t.second, 0, 59) ||
      !in_range(t.milliseconds, 0, 999) || !in_range(t.month, 1, 12) || t.year < 1970 ||
      !in_range(t.day, 1, days_in_month(t.year, t.month)))
    return kFalse;
  return logical(plat::set_local_time(t));
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API void GETTIM(int16_t* hour, int16_t* minute, int16_t* second, int16_t* hundredths) {
  plat::CivilTime t = plat::local_time_now();
  *hour = static_cast<int16_t>(t.hour);
  *minute = static_cast<int16_t>(t.minute);
  *second = static_cast<int16_t>(t.second);
  *hundredths = static_cast<int16_t>(t.milliseconds / 10);
}

ZR_API void GETDAT(int16_t* year, int16_t* month, int16_t* day) {
  plat::CivilTime t = plat::local_time_now();
  *year = static_cast<int16_t>(t.year);
  *month = static_cast<int16_t>(t.month);
  *day = static_cast<int16_t>(t.day);
}

ZR_API int32_t SETTIM(const int16_t* hour, const int16_t* minute, const int16_t* second,
                      const int16_t* hundredths) {
  plat::CivilTime t = plat::local_time_now();
  t.hour = *hour;
  t.minute = *minute;
  t.second = *second;
  t.milliseconds = *hundredths * 10;
  return set_clock(t);
}

ZR_API int32_t SETDAT(const int16_t* year, const int16_t* month, const int16_t* day) {
  plat::CivilTime t = plat::local_time_now();
  t.year = *year;
  t.month = *month;
  t.day = *day;
  return set_clock(t);
}

ZR_API void PACKTIMEQQ(int32_t* timedate, const int16_t* year, const int16_t* month,
                       const int16_t* day, const int16_t* hour, const int16_t* minute,
                       const int16_t* second) {
  plat::CivilTime t{};
  t.year = *year;
  t.month = *month;
  t.day = *day;
  t.hour = *hour;
  t.minute = *minute;
  t.second = *second;
  int64_t s;
  if (!plat::local_seconds(t, &s) || !(s >= 0 && s <= INT32_MAX)) s = -1;
  *timedate = static_cast<int32_t>(s);
}

ZR_API void UNPACKTIMEQQ(const int32_t* timedate, int16_t* year, int16_t* month, int16_t* day,
                         int16_t* hour, int16_t* minute, int16_t* second) {
  plat::CivilTime t{};
  if (*timedate < 0 || !plat::local_civil_time(*timedate, &t)) {
    t.year = t.month = t.day = t.hour = t.minute = t.second = -1;
  }
  *year = static_cast<int16_t>(t.year);
  *month = static_cast<int16_t>(t.month);
  *day = static_cast<int16_t>(t.day);
  *hour = static_cast<int16_t>(t.hour);
  *minute = static_cast<int16_t>(t.minute);
  *second = static_cast<int16_t>(t.second);
}
