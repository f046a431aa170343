// Local calendar fields to a count of seconds, the inverse of
// local_civil_time of platform/time.h.
#pragma once
#include <cstdint>
#include "platform/time.h"

namespace zr::plat {

// Seconds since 1970 (UTC) of the local time t (year, month 1-12, day,
// hour, minute, second; the other fields are not read). Fields out of their
// range carry into the next larger one (month 13 is January of the next
// year); whether daylight saving is in force is decided for the date. False
// when the time cannot be represented.
bool local_seconds(const CivilTime& t, int64_t* seconds);

}  // namespace zr::plat
