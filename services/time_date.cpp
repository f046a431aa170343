// DATE_AND_TIME, DATE, TIME and IDATE.
#include <cstdio>
#include <cstring>

#include "core/diagnostics.h"
#include "platform/time.h"
#include "services/time_instant.h"
#include "zetrun/services_time.h"

namespace zr {
namespace {

// Turns the current clock reading into the texts and integers that the Fortran date and time
// routines hand back through caller-supplied pointers. for_date_and_time starts from one Instant
// and breaks it down as both local and UTC time, because the zone is the difference of the two.
// The simpler routines take only a local breakdown from today(). Texts are built in a local buffer
// and go through store_text, which cuts or blank-pads them and adds no terminating null.
constexpr zr_word kDateLength = 8, kTimeLength = 10, kZoneLength = 5;

constexpr const char* kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The offset a zone of -1 minute would have is the value that stands for
// "no zone available".
constexpr int32_t kZoneUnavailable = -1;

// Copies text into a CHARACTER variable: cut to its length, or blank-filled.
void store_text(char* dst, zr_word length, const char* text, zr_word n) {
  if (length <= 0) return;
  zr_word k = n < length ? n : length;
  std::memcpy(dst, text, size_t(k));
  if (k < length) std::memset(dst + k, ' ', size_t(length - k));
}

// The index counts elements of the given kind, not bytes, so the VALUES array is contiguous. A
// kind other than 2, 4 or 8 stores nothing.
void store_value(void* values, int32_t kind, int index, int64_t v) {
  switch (kind) {
    case 2: static_cast<int16_t*>(values)[index] = int16_t(v); break;
    case 4: static_cast<int32_t*>(values)[index] = int32_t(v); break;
    case 8: static_cast<int64_t*>(values)[index] = v; break;
    default: break;
  }
}

// -HUGE of the VALUES kind.
int64_t negative_huge(int32_t kind) {
  switch (kind) {
    case 2: return -32767;
    case 4: return -2147483647;
    default: return -INT64_MAX;
  }
}

plat::CivilTime today() { return plat::local_time_now(); }

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API void for_date_and_time(char* date, zr_word date_len, char* time, zr_word time_len,
                              char* zone, zr_word zone_len, void* values, int32_t kind) {
  // A variable too short for its text is the program's error; the lengths
  // are checked before anything is stored.
  if (date && date_len < kDateLength) report_status(kDateTooShort, 1, int32_t(date_len));
  if (time && time_len < kTimeLength) report_status(kTimeTooShort, 1, int32_t(time_len));
  if (zone && zone_len < kZoneLength) report_status(kZoneTooShort, 1, int32_t(zone_len));

  // Both breakdowns must come from this one reading; a second reading could fall in another minute
  // and shift the offset.
  Instant now = current_instant();
  plat::CivilTime local{}, utc{};
  plat::local_civil_time(now.seconds, &local);
  plat::utc_civil_time(now.seconds, &utc);
  // The division truncates, so 999999999 ns gives 999 and the field keeps its three digits.
  int32_t ms = int32_t(now.nanoseconds / 1000000);
  // Local 01:30 on day 11 against UTC 23:30 on day 10 gives (24 + 1 - 23) * 60 = 120, shown as
  // +0200.
  int32_t offset = zone_offset_minutes(local, utc);

  char text[32];
  if (date) {
    int n = std::snprintf(text, sizeof text, "%04d%02d%02d", local.year, local.month, local.day);
    store_text(date, date_len, text, n);
  }
  if (time) {
    int n = std::snprintf(text, sizeof text, "%02d%02d%02d.%3.3d", local.hour, local.minute,
                          local.second, ms);
    store_text(time, time_len, text, n);
  }
  if (zone) {
    if (offset == kZoneUnavailable) {
      // Zero characters of text leave the whole variable blank.
      store_text(zone, zone_len, "", 0);
    } else {
      // The sign is written separately, so the digits need the magnitude: -210 gives 3 and 30,
      // hence -0330.
      int32_t m = offset < 0 ? -offset : offset;
      int n = std::snprintf(text, sizeof text, "%c%2.2d%2.2d", offset > 0 ? '+' : '-', m / 60,
                            m % 60);
      store_text(zone, zone_len, text, n);
    }
  }
  if (values) {
    int64_t v[8] = {local.year,   local.month,
                    local.day,    offset == kZoneUnavailable ? negative_huge(kind) : offset,
                    local.hour,   local.minute,
                    local.second, ms};
    for (int i = 0; i < 8; ++i) store_value(values, kind, i, v[i]);
  }
}

ZR_API void for_date(char* buffer, zr_word length) {
  plat::CivilTime t = today();
  char text[32];
  // Two-digit day and year with a three-letter month make nine characters, such as 05-MAR-24.
  int n = std::snprintf(text, sizeof text, "%02i-%s-%02i", t.day, kMonthNames[(t.month - 1) % 12],
                        t.year % 100);
  store_text(buffer, length, text, n);
}

// No length is passed, so the buffer must hold at least nine characters.
ZR_API void for_date_numeric(char* buffer) { for_date(buffer, 9); }

ZR_API void for_time(char* buffer, zr_word length) {
  plat::CivilTime t = today();
  char text[32];
  int n = std::snprintf(text, sizeof text, "%02i:%02i:%02i", t.hour, t.minute, t.second);
  store_text(buffer, length, text, n);
}

ZR_API void for_time_numeric(char* buffer) { for_time(buffer, 8); }

// The year is reduced to its last two digits: 2024 is returned as 24.
ZR_API void for_idate(int16_t* month, int16_t* day, int16_t* year) {
  plat::CivilTime t = today();
  *month = int16_t(t.month);
  *day = int16_t(t.day);
  *year = int16_t(t.year % 100);
}

ZR_API void for_jdate(int32_t* month, int32_t* day, int32_t* year) {
  plat::CivilTime t = today();
  *month = t.month;
  *day = t.day;
  *year = t.year % 100;
}

ZR_API void for_kdate(int64_t* month, int64_t* day, int64_t* year) {
  plat::CivilTime t = today();
  *month = t.month;
  *day = t.day;
  *year = t.year % 100;
}
