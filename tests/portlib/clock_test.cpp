// The clock: packed times both ways, the date and time of day, and setting
// the clock without the right to.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "portlib_fixture.h"

// The system's precise clock, as the library reads it. time() may lag it by a
// clock tick, so a second can change between the two.
static time_t clock_seconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

namespace {

struct Fields {
  int16_t year, month, day, hour, minute, second;
  bool operator==(const Fields&) const = default;
};

int32_t pack(const Fields& f) {
  int32_t t = 12345;
  PACKTIMEQQ(&t, &f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second);
  return t;
}

Fields unpack(int32_t t) {
  Fields f{};
  UNPACKTIMEQQ(&t, &f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second);
  return f;
}

TEST(Clock, PackedTimesRoundTripInTheLocalZone) {
  struct Case {
    const char* zone;
    Fields fields;
    int32_t packed;
  } cases[] = {
      {"UTC0", {1970, 1, 1, 0, 0, 0}, 0},
      {"UTC0", {2000, 1, 1, 0, 0, 0}, 946684800},
      {"UTC0", {2038, 1, 19, 3, 14, 7}, INT32_MAX},
      {"EST5", {2000, 1, 1, 0, 0, 0}, 946684800 + 5 * 3600},
      // Summer time is decided for the date: 12:00 in July is 10:00 UTC.
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2000, 7, 1, 12, 0, 0}, 962409600 + 10 * 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2000, 1, 1, 12, 0, 0}, 946728000 - 3600},
  };
  for (const Case& c : cases) {
    zt::ScopedEnv tz("TZ", c.zone);
    EXPECT_EQ(pack(c.fields), c.packed) << c.zone;
    EXPECT_TRUE(unpack(c.packed) == c.fields) << c.zone << " " << c.packed;
  }
}

TEST(Clock, FieldsCarryAndUnrepresentableTimesGiveMinusOne) {
  zt::ScopedEnv tz("TZ", "UTC0");
  EXPECT_EQ(pack({1999, 13, 1, 0, 0, 0}), 946684800);  // month 13: January of the next year
  EXPECT_EQ(pack({2000, 1, 1, 0, 0, -1}), 946684799);
  EXPECT_EQ(pack({1969, 12, 31, 23, 59, 59}), -1);  // before 1970
  EXPECT_EQ(pack({2040, 1, 1, 0, 0, 0}), -1);       // beyond 32 bits
  const Fields none{-1, -1, -1, -1, -1, -1};
  EXPECT_TRUE(unpack(-5) == none);
  EXPECT_TRUE(unpack(-1) == none);
}

// The date and time of day agree with the system's local time, read around
// the call (the rare case of a second changing in between is tried again).
TEST(Clock, DateAndTimeAreLocal) {
  zt::ScopedEnv tz("TZ", "EST5");
  for (int attempt = 0; attempt < 5; ++attempt) {
    time_t before = clock_seconds();
    int16_t y, mo, d, h, mi, s, hs;
    GETDAT(&y, &mo, &d);
    GETTIM(&h, &mi, &s, &hs);
    if (clock_seconds() != before) continue;
    std::tm tm;
    localtime_r(&before, &tm);
    EXPECT_EQ(y, tm.tm_year + 1900);
    EXPECT_EQ(mo, tm.tm_mon + 1);
    EXPECT_EQ(d, tm.tm_mday);
    EXPECT_EQ(h, tm.tm_hour);
    EXPECT_EQ(mi, tm.tm_min);
    EXPECT_EQ(s, tm.tm_sec);
    EXPECT_TRUE(hs >= 0 && hs <= 99);
    return;
  }
  FAIL() << "the clock kept moving";
}

// True when the process may set the system clock (CAP_SYS_TIME).
bool may_set_clock() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("CapEff:", 0) == 0) {
      unsigned long long caps = std::stoull(line.substr(7), nullptr, 16);
      return (caps >> 25) & 1;
    }
  }
  return false;
}

TEST(Clock, TimesThatDoNotExistAreRefused) {
  // Refused before the clock is touched, with or without the right to set it.
  struct TimeCase {
    int16_t h, m, s, hs;
  } times[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}, {-1, 0, 0, 0}};
  for (const TimeCase& t : times) EXPECT_EQ(SETTIM(&t.h, &t.m, &t.s, &t.hs), 0) << t.h;
  struct DateCase {
    int16_t y, m, d;
  } dates[] = {{2001, 2, 29}, {2000, 13, 1}, {2000, 0, 1}, {2000, 4, 31}, {1969, 1, 1}};
  for (const DateCase& d : dates) EXPECT_EQ(SETDAT(&d.y, &d.m, &d.d), 0) << d.m << "/" << d.d;
}

// In a child that has given up the right to set the clock (a privileged
// test process gives it up by becoming an ordinary user first).
TEST(Clock, SettingFailsWithoutTheRightAndLeavesTheClock) {
  zt::ChildResult r = zt::run_in_child([] {
    if (may_set_clock() && (setgid(65534) != 0 || setuid(65534) != 0 || may_set_clock())) {
      std::puts("cannot give up the right");
      return;
    }
    const time_t before = clock_seconds();
    int16_t h, mi, s, hs;
    GETTIM(&h, &mi, &s, &hs);
    const int16_t other = static_cast<int16_t>((h + 12) % 24), zero = 0;
    if (SETTIM(&other, &mi, &zero, &zero) != 0) std::puts("SETTIM succeeded");
    const int16_t y = 2001, mo = 2, d = 28;
    if (SETDAT(&y, &mo, &d) != 0) std::puts("SETDAT succeeded");
    if (std::abs(clock_seconds() - before) > 3600) std::puts("clock moved");
  });
  if (r.out == "cannot give up the right\n") GTEST_SKIP() << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
