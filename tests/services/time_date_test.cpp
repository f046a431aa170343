// DATE_AND_TIME, DATE, TIME and IDATE: the layouts of their texts, the zone
// under chosen time zones (in child processes, whose TZ can be set freely),
// the severe errors for arguments that are too short, and agreement with
// the system clock within a few seconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "support/child.h"
#include "zetrun.h"

// The system's precise clock, as the library reads it. time() may lag it by a
// clock tick, so a second can change between the two.
static time_t clock_seconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

namespace {

struct DateAndTime {
  char date[8], time[10], zone[5];
  int32_t values[8];
};

DateAndTime date_and_time() {
  DateAndTime r{};
  for_date_and_time(r.date, 8, r.time, 10, r.zone, 5, r.values, 4);
  return r;
}

bool all_digits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Seconds since 1970 of the local time the VALUES give, undoing the zone.
int64_t instant_of(const int32_t* v) {
  std::tm tm{};
  tm.tm_year = v[0] - 1900;
  tm.tm_mon = v[1] - 1;
  tm.tm_mday = v[2];
  tm.tm_hour = v[4];
  tm.tm_min = v[5];
  tm.tm_sec = v[6];
  return int64_t(timegm(&tm)) - int64_t(v[3]) * 60;
}

TEST(DateAndTime, LayoutsAgreeWithValuesAndTheClock) {
  int64_t before = clock_seconds();
  DateAndTime r = date_and_time();
  int64_t after = clock_seconds();
  const int32_t* v = r.values;

  std::string date(r.date, 8), time(r.time, 10), zone(r.zone, 5);
  EXPECT_TRUE(all_digits(date)) << date;
  EXPECT_TRUE(all_digits(time.substr(0, 6)) && time[6] == '.' && all_digits(time.substr(7)))
      << time;
  char want[32];
  std::snprintf(want, sizeof want, "%04d%02d%02d", v[0], v[1], v[2]);
  EXPECT_EQ(date, want);
  std::snprintf(want, sizeof want, "%02d%02d%02d.%03d", v[4], v[5], v[6], v[7]);
  EXPECT_EQ(time, want);
  int32_t m = v[3] < 0 ? -v[3] : v[3];
  std::snprintf(want, sizeof want, "%c%02d%02d", v[3] > 0 ? '+' : '-', m / 60, m % 60);
  EXPECT_EQ(zone, want);
  EXPECT_GE(v[7], 0);
  EXPECT_LE(v[7], 999);

  // The fields, the zone included, name the instant of the call.
  int64_t at = instant_of(v);
  EXPECT_GE(at, before - 2);
  EXPECT_LE(at, after + 2);
}

TEST(DateAndTime, AbsentArgumentsAndOtherKinds) {
  // Only the present arguments are stored; each kind stores its own width.
  char zone[5] = {'#', '#', '#', '#', '#'};
  for_date_and_time(nullptr, 0, nullptr, 0, zone, 5, nullptr, 4);
  EXPECT_TRUE(zone[0] == '+' || zone[0] == '-' || zone[0] == ' ');

  int16_t v2[9];
  int64_t v8[9];
  int32_t v4[9];
  for (int i = 0; i < 9; ++i) v2[i] = 0x5A5A, v4[i] = 0x5A5A5A5A, v8[i] = 0x5A5A5A5A5A5A5A5A;
  for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v2, 2);
  for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v4, 4);
  for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v8, 8);
  EXPECT_EQ(v2[8], 0x5A5A);
  EXPECT_EQ(v4[8], 0x5A5A5A5A);
  EXPECT_EQ(v8[8], 0x5A5A5A5A5A5A5A5A);
  EXPECT_GE(v2[0], 1970);
  EXPECT_EQ(v2[0], v4[0]);
  EXPECT_EQ(v4[0], v8[0]);
  EXPECT_EQ(v4[3], v8[3]);
  EXPECT_EQ(v2[3], v4[3]);

  // Longer CHARACTER arguments are blank-filled after the text.
  char date[12], time[14], zone2[8];
  std::memset(date, '#', sizeof date);
  std::memset(time, '#', sizeof time);
  std::memset(zone2, '#', sizeof zone2);
  for_date_and_time(date, 11, time, 13, zone2, 7, nullptr, 4);
  EXPECT_EQ(std::string(date + 8, 4), "   #");
  EXPECT_EQ(std::string(time + 10, 4), "   #");
  EXPECT_EQ(std::string(zone2 + 5, 3), "  #");
}

// In a child with TZ set: the zone text and VALUES(4) of the three kinds.
std::string zone_report(const char* tz) {
  zt::ChildResult r = zt::run_in_child([tz] {
    setenv("TZ", tz, 1);
    char zone[5];
    int16_t v2[8];
    int32_t v4[8];
    int64_t v8[8];
    for_date_and_time(nullptr, 0, nullptr, 0, zone, 5, v2, 2);
    for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v4, 4);
    for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v8, 8);
    std::printf("[%.5s] %d %d %lld", zone, int(v2[3]), int(v4[3]), static_cast<long long>(v8[3]));
  });
  return r.out;
}

TEST(DateAndTime, ZoneUnderChosenTimeZones) {
  struct Case {
    const char* tz;
    const char* report;
  };
  const Case cases[] = {
      {"UTC0", "[-0000] 0 0 0"},  // at UTC the sign is a minus
      {"EST5", "[-0500] -300 -300 -300"},
      {"IST-5:30", "[+0530] 330 330 330"},
      {"XXX-0:01", "[+0001] 1 1 1"},
      {"NPT-5:45", "[+0545] 345 345 345"},
      {"XXX12", "[-1200] -720 -720 -720"},
      {"XXX-14", "[+1400] 840 840 840"},  // across the date line: the day of the year differs
      // An offset of exactly one minute west stands for "no zone available".
      {"XXX0:01", "[     ] -32767 -2147483647 -9223372036854775807"},
  };
  for (const Case& c : cases) EXPECT_EQ(zone_report(c.tz), c.report) << c.tz;
}

TEST(DateAndTime, ArgumentsTooShortAreSevere) {
  struct Case {
    const char* what;
    void (*run)();
    uint32_t status;
    const char* line;
  };
  static char buf[16];
  const Case cases[] = {
      {"date", [] { for_date_and_time(buf, 7, nullptr, 0, nullptr, 0, nullptr, 4); }, 0xC00002AE,
       "forrtl: severe (686): DATE argument to DATE_AND_TIME is too short (LEN=7)"},
      {"empty date", [] { for_date_and_time(buf, 0, buf, 10, nullptr, 0, nullptr, 4); }, 0xC00002AE,
       "forrtl: severe (686): DATE argument to DATE_AND_TIME is too short (LEN=0)"},
      {"time", [] { for_date_and_time(buf, 8, buf, 9, buf, 5, nullptr, 4); }, 0xC00002AF,
       "forrtl: severe (687): TIME argument to DATE_AND_TIME is too short (LEN=9)"},
      {"zone", [] { for_date_and_time(nullptr, 0, nullptr, 0, buf, 4, nullptr, 4); }, 0xC00002B0,
       "forrtl: severe (688): ZONE argument to DATE_AND_TIME is too short (LEN=4)"},
  };
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child(c.run);
    EXPECT_EQ(r.exit_code, zt::severe_exit_status(c.status)) << c.what;
    EXPECT_NE(r.err.find(std::string(c.line) + "\n"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

// The expected DATE and TIME texts for the local time t.
std::string date_text(std::time_t t) {
  static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::tm tm{};
  localtime_r(&t, &tm);
  char s[16];
  std::snprintf(s, sizeof s, "%02d-%s-%02d", tm.tm_mday, months[tm.tm_mon], tm.tm_year % 100);
  return s;
}

std::string time_text(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char s[16];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return s;
}

TEST(DateText, LayoutAndLengths) {
  // The 9-character text, cut to a shorter variable or blank-filled.
  for (zr_word length : {9, 12, 5, 1, 0}) {
    char buf[20];
    std::memset(buf, '#', sizeof buf);
    std::time_t before = clock_seconds();
    for_date(buf, length);
    std::time_t after = clock_seconds();
    std::string got(buf, size_t(length));
    std::string want1 = (date_text(before) + "   ").substr(0, size_t(length));
    std::string want2 = (date_text(after) + "   ").substr(0, size_t(length));
    EXPECT_TRUE(got == want1 || got == want2) << got << " / " << want1;
    EXPECT_EQ(buf[length], '#') << length;
  }
  char num[12];
  std::memset(num, '#', sizeof num);
  for_date_numeric(num);
  EXPECT_EQ(num[2], '-');
  EXPECT_EQ(num[6], '-');
  EXPECT_EQ(num[9], '#');
}

TEST(TimeText, AgreesWithTheClock) {
  char buf[12];
  std::memset(buf, '#', sizeof buf);
  std::time_t before = clock_seconds();
  for_time(buf, 10);
  std::time_t after = clock_seconds();
  std::string got(buf, 10);
  EXPECT_TRUE(got == time_text(before) + "  " || got == time_text(after) + "  ") << got;
  EXPECT_EQ(buf[10], '#');

  std::memset(buf, '#', sizeof buf);
  for_time(buf, 3);
  EXPECT_EQ(std::string(buf, 4).substr(2), ":#");
  std::memset(buf, '#', sizeof buf);
  for_time_numeric(buf);
  EXPECT_EQ(buf[2], ':');
  EXPECT_EQ(buf[5], ':');
  EXPECT_EQ(buf[8], '#');
}

TEST(Idate, EveryKind) {
  std::time_t before = clock_seconds();
  int16_t m2, d2, y2;
  int32_t m4, d4, y4;
  int64_t m8, d8, y8;
  for_idate(&m2, &d2, &y2);
  for_jdate(&m4, &d4, &y4);
  for_kdate(&m8, &d8, &y8);
  std::time_t after = clock_seconds();
  bool matched = false;
  for (std::time_t t : {before, after}) {
    std::tm tm{};
    localtime_r(&t, &tm);
    matched |= m4 == tm.tm_mon + 1 && d4 == tm.tm_mday && y4 == tm.tm_year % 100;
  }
  EXPECT_TRUE(matched) << m4 << "/" << d4 << "/" << y4;
  EXPECT_EQ(m2, m4);
  EXPECT_EQ(d2, d4);
  EXPECT_EQ(y2, y4);
  EXPECT_EQ(m8, m4);
  EXPECT_EQ(d8, d4);
  EXPECT_EQ(y8, y4);
}

}  // namespace
