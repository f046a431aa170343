// Helpers of the mathematical intrinsic tests: bit patterns, distances in
// units of the last place, COMPLEX(4) result values, and fatal cases run in a
// child process.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "support/child.h"
#include "zetrun.h"

namespace mt {

inline uint32_t bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline float f32(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
inline double f64(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Distance in representable values (same sign assumed, or both near zero).
inline int64_t ulps(float a, float b) {
  auto key = [](float x) {
    int32_t i = static_cast<int32_t>(bits(x));
    return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
  };
  return std::llabs(key(a) - key(b));
}
inline int64_t ulps(double a, double b) {
  auto key = [](double x) {
    int64_t i = static_cast<int64_t>(bits(x));
    return i < 0 ? INT64_MIN - i : i;
  };
  int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

inline zr_complex unpack(zr_complex_value v) {
  zr_complex c;
  std::memcpy(&c, &v, sizeof c);
  return c;
}

// A path that ends the program: the exit code is the status's low byte and
// the severe line the last thing on standard error.
struct Fatal {
  const char* what;
  std::function<void()> run;
  int error;         // the error number in the line
  const char* text;  // the catalog text, inserts filled
};

inline void expect_fatal(const Fatal& f) {
  zt::ChildResult r = zt::run_in_child(f.run);
  uint32_t status = 0xC0000000u | uint32_t(f.error);
  EXPECT_EQ(r.exit_code, zt::severe_exit_status(status)) << f.what;
  std::string line = "forrtl: severe (" + std::to_string(f.error) + "): " + f.text + "\n";
  // A sanitizer may warn first; the line must end the stream.
  ASSERT_GE(r.err.size(), line.size()) << f.what << ": " << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line) << f.what;
}

}  // namespace mt
