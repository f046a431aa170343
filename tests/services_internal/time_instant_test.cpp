// The instant arithmetic beneath DATE_AND_TIME and SYSTEM_CLOCK, for
// instants that the real clock cannot be made to show: counts that wrap,
// borrowed nanoseconds, a clock set back, seconds beyond 32 bits, and a
// zone offset across a new year.
#include <gtest/gtest.h>

#include "services/time_instant.h"

namespace {

using zr::Instant;

TEST(ClockCount, KindsWrapAndBorrow) {
  struct Case {
    Instant base, now;
    int32_t kind;
    int64_t count;
  };
  const Case cases[] = {
      {{100, 0}, {100, 0}, 2, 0},
      {{100, 0}, {131, 999000000}, 2, 31999},  // the largest kind-2 count
      {{100, 0}, {132, 0}, 2, 0},              // wraps every 32 seconds
      {{100, 0}, {133, 500000000}, 2, 1500},
      {{10, 900000000}, {12, 100000000}, 2, 1200},   // nanoseconds borrowed
      {{100, 0}, {50, 0}, 2, -18000},                // a clock set back keeps the sign
      {{0, 0}, {214747, 999900000}, 4, 2147479999},  // the largest kind-4 count
      {{0, 0}, {214748, 0}, 4, 0},
      {{0, 0}, {214749, 12300000}, 4, 10123},
      {{10, 900000000}, {12, 100000000}, 4, 12000},
      {{0, 0}, {2000000000, 123456700}, 8, 2000000000123456LL},
      {{10, 900000000}, {12, 100000000}, 8, 1200000},
      {{0, 0}, {5, 0}, 1, 0},  // not a kind
  };
  for (const Case& c : cases)
    EXPECT_EQ(zr::clock_count_between(c.base, c.now, c.kind), c.count)
        << c.base.seconds << " " << c.now.seconds << " kind " << c.kind;
}

TEST(InstantSeconds, CountsBeyond32BitsAreCutAsText) {
  struct Case {
    int64_t in;
    int32_t out;
  };
  const Case cases[] = {
      {0, 0},
      {2147483647, 2147483647},
      {-2147483647 - 1, -2147483647 - 1},
      {2147483648LL, 214748364},  // 10 digits cut to 9
      {12345678901LL, 123456789},
      {-2147483649LL, -214748364},  // sign and 9 digits
      {-98765432109LL, -987654321},
  };
  for (const Case& c : cases) EXPECT_EQ(zr::instant_seconds(c.in), c.out) << c.in;
}

TEST(ZoneOffset, AcrossDaysAndYears) {
  auto at = [](int year, int yday, int hour, int minute) {
    zr::plat::CivilTime t{};
    t.year = year;
    t.day_of_year = yday;
    t.hour = hour;
    t.minute = minute;
    return t;
  };
  struct Case {
    zr::plat::CivilTime local, utc;
    int32_t offset;
  };
  const Case cases[] = {
      {at(2024, 100, 12, 0), at(2024, 100, 12, 0), 0},
      {at(2024, 100, 17, 30), at(2024, 100, 12, 0), 330},
      {at(2024, 101, 2, 0), at(2024, 100, 14, 0), 720},  // a day ahead
      {at(2024, 99, 19, 0), at(2024, 100, 0, 0), -300},  // a day behind
      {at(2025, 0, 1, 0), at(2024, 365, 23, 0), 120},    // local already in the new year
      {at(2024, 365, 20, 0), at(2025, 0, 1, 0), -300},   // UTC already in the new year
      {at(2024, 10, 11, 59), at(2024, 10, 12, 0), -1},   // the "no zone" value
  };
  for (const Case& c : cases) EXPECT_EQ(zr::zone_offset_minutes(c.local, c.utc), c.offset);
}

}  // namespace
