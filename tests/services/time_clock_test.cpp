// SYSTEM_CLOCK, CPU_TIME and SECNDS against the system's own clocks, with a
// tolerance of a few seconds and no waiting.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <cmath>
#include <ctime>

#include "services/time_fresh_process.h"
#include "zetrun.h"

namespace {

TEST(SystemClock, RateAndMaximumByKind) {
  struct Case {
    int32_t kind;
    int64_t rate, max;
  };
  // A kind without a clock gives 0 for both instead of failing. The maximum is the largest integer
  // of the kind, such as 32767 for kind 2.
  const Case cases[] = {
      {2, 1000, 32767}, {4, 10000, 2147483647}, {8, 1000000, INT64_MAX}, {1, 0, 0}, {16, 0, 0},
      {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(for_system_clock_rate(c.kind), c.rate) << c.kind;
    EXPECT_EQ(for_system_clock_max(c.kind), c.max) << c.kind;
  }
}

TEST(SystemClock, CountsStayWithinTheirMaximum) {
  int64_t a = for_system_clock_count(8);
  for (int32_t kind : {2, 4, 8}) {
    int64_t c = for_system_clock_count(kind);
    EXPECT_GE(c, 0) << kind;
    EXPECT_LE(c, for_system_clock_max(kind)) << kind;
  }
  int64_t b = for_system_clock_count(8);
  EXPECT_GE(b, a);
  // Kind 8 runs at 1000000 counts a second, so the bound is five seconds.
  EXPECT_LT(b - a, 5 * 1000000);
  EXPECT_EQ(for_system_clock_count(3), 0);
}

TEST(SystemClock, FirstCountIsZero) {
  if (!zt::in_fresh_process()) {
    // The count base is set once per process, and an earlier test may have set it already. The
    // rerun sees it unset; this process only checks the exit status.
    EXPECT_EQ(zt::rerun_fresh("SystemClock.FirstCountIsZero"), 0);
    return;
  }
  EXPECT_EQ(for_system_clock_count(4), 0);
  // Later counts run from that first call.
  int64_t c = for_system_clock_count(8);
  EXPECT_GE(c, 0);
  EXPECT_LT(c, 5 * 1000000);
}

// User and system CPU time of the whole process, in seconds.
double rusage_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

TEST(CpuTime, AgreesWithTheProcessTimes) {
  double before = rusage_seconds();
  // The start value -1 lies below the lower bound, so a call that stored nothing would fail.
  double t = -1;
  float f = -1;
  for_cpusec_t(&t);
  for_cpusec(&f);
  double after = rusage_seconds();
  EXPECT_GE(t, before - 0.01);
  EXPECT_LE(t, after + 0.01);
  EXPECT_NEAR(double(f), t, 0.5);
  double later = -1;
  for_cpusec_t(&later);
  EXPECT_GE(later, t);
}

// Seconds since local midnight by the C library.
double local_seconds_of_day() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t s = ts.tv_sec;
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + double(ts.tv_nsec) * 1e-9;
}

// The difference of two times of day, taken across midnight when shorter.
double day_distance(double a, double b) {
  // For 86399 and 1 the plain difference is 86398, over half a day, so the result is 2.
  double d = std::fabs(a - b);
  return d > 43200 ? 86400 - d : d;
}

TEST(Secnds, SecondsSinceMidnightMinusX) {
  const float zero = 0;
  const double zero_t = 0;
  double now = local_seconds_of_day();
  float s = for_secnds(&zero);
  double st = for_secnds_t(&zero_t);
  EXPECT_GE(s, 0.0f);
  EXPECT_LT(s, 86400.0f);
  EXPECT_LT(day_distance(s, now), 3.0);
  EXPECT_LT(day_distance(st, now), 3.0);

  // x of an earlier time: the seconds between; a later time wraps by a day.
  if (now > 200 && now < 86000) {
    // The guard keeps both times inside the current day. With now = 50000, later is 50100; the
    // difference of -100 gains 86400 and becomes 86300.
    const float earlier = float(now - 100), later = float(now + 100);
    const double later_t = now + 100;
    EXPECT_NEAR(for_secnds(&earlier), 100.0, 3.0);
    EXPECT_NEAR(for_secnds(&later), 86300.0, 3.0);
    EXPECT_NEAR(for_secnds_t(&later_t), 86300.0, 3.0);
  }
}

#if defined(__i386__) || defined(__x86_64__)
uint16_t x87_control() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
void set_x87_control(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

TEST(Secnds, LeavesTheProgramsPrecisionSetting) {
  uint16_t saved = x87_control();
  // 0x0300 covers the x87 precision-control field, bits 8 and 9; the other control bits keep their
  // values.
  uint16_t single = uint16_t((saved & ~0x0300) | 0x0000);  // 24-bit mantissas
  set_x87_control(single);
  const double zero = 0;
  double s = for_secnds_t(&zero);
  uint16_t after = x87_control();
  // The saved setting goes back before any check, so that neither the comparison below nor later
  // tests run in reduced precision.
  set_x87_control(saved);
  EXPECT_EQ(after, single);
  EXPECT_LT(day_distance(s, local_seconds_of_day()), 3.0);
}
#endif

}  // namespace
