// SYSTEM_CLOCK, CPU_TIME and SECNDS.
#include "platform/time.h"
#include "services/time_instant.h"
#include "zetrun/services_time.h"

namespace zr {
namespace {

// Holds the x87 unit at 64-bit mantissas for the lifetime of the object, so
// that the seconds of the day are summed at full precision whatever
// precision the program has set, and restores the program's setting.
class ExtendedPrecision {
 public:
#if defined(__i386__) || defined(__x86_64__)
  ExtendedPrecision() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    uint16_t cw = uint16_t(saved_ | 0x0300);
    __asm__ volatile("fldcw %0" : : "m"(cw));
  }
  ~ExtendedPrecision() { __asm__ volatile("fldcw %0" : : "m"(saved_)); }

 private:
  uint16_t saved_ = 0;
#endif
};

long double seconds_of_day() {
  plat::CivilTime t = plat::local_time_now();
  ExtendedPrecision hold;
  volatile long double s = (long double)t.hour * 3600 + (long double)t.minute * 60 + t.second +
                           (long double)t.milliseconds / 1000;
  return s;
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int64_t for_system_clock_count(int32_t kind) {
  // Every count runs from the instant of the first one, whichever thread
  // asks first.
  const Instant now = current_instant();
  static const Instant base = now;
  return clock_count_between(base, now, kind);
}

ZR_API int64_t for_system_clock_rate(int32_t kind) {
  switch (kind) {
    case 2: return 1000;
    case 4: return 10000;
    case 8: return 1000000;
    default: return 0;
  }
}

ZR_API int64_t for_system_clock_max(int32_t kind) {
  switch (kind) {
    case 2: return 32767;
    case 4: return 2147483647;
    case 8: return INT64_MAX;
    default: return 0;
  }
}

ZR_API void for_cpusec_t(double* seconds) {
  uint64_t t = 0;
  if (plat::process_times(&t)) *seconds = double(t) * 1e-7;
  else *seconds = plat::processor_clock_seconds();
}

ZR_API void for_cpusec(float* seconds) {
  double t = 0;
  for_cpusec_t(&t);
  *seconds = float(t);
}

ZR_API float for_secnds(const float* x) {
  float r = float(seconds_of_day()) - *x;
  if (r < 0) r += 86400.0f;
  return r;
}

ZR_API double for_secnds_t(const double* x) {
  double r = double(seconds_of_day()) - *x;
  if (r < 0) r += 86400.0;
  return r;
}
