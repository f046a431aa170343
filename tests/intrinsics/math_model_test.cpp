// The real-model members: EXPONENT, FRACTION, SCALE, SET_EXPONENT,
// RRSPACING, SPACING and NEAREST in both kinds, with their boundary values.
#include <cfloat>
#include <cmath>

#include "math_expect.h"

namespace {

using mt::bits;
using mt::f32;
using mt::f64;

// The model form is x = f * 2^e with 0.5 <= |f| < 1, so 8.0 is 0.5 * 2^4 and its exponent is 4,
// one more than the power of two that a C programmer would expect. Zero has exponent 0 and
// fraction 0.
TEST(MathModel, ExponentFractionScaleSetExponent) {
  struct Case {
    double x;
    int32_t exponent;
    double fraction;
  } const cases[] = {
      {1.0, 1, 0.5}, {0.5, 0, 0.5},  {8.0, 4, 0.5},  {-3.0, 2, -0.75},
      {0.0, 0, 0.0}, {0.1, -3, 0.8}, {6.0, 3, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Only 0.1 is inexact here. Narrowing it keeps exponent -3, and its fraction is the float
    // nearest 0.8, because dividing by a power of two leaves the significand bits alone.
    float xf = float(c.x);
    EXPECT_EQ(exponent_d(&c.x), c.exponent);
    EXPECT_EQ(exponent_r(&xf), c.exponent);
    EXPECT_EQ(fraction_d(&c.x), c.fraction);
    EXPECT_EQ(fraction_r(&xf), float(c.fraction));
    // The fraction is kept and the exponent replaced by 2: for 8.0 the result is 0.5 * 4 = 2.
    EXPECT_EQ(setexp_d(c.x, 2), c.fraction * 4);
    EXPECT_EQ(setexp_r(xf, 2), float(c.fraction * 4));
  }
  double tiny = DBL_TRUE_MIN;
  float ftiny = FLT_TRUE_MIN;
  // Subnormals are measured as if normalized: 2^-1074 is 0.5 * 2^-1073, and the float 2^-149 is
  // 0.5 * 2^-148.
  EXPECT_EQ(exponent_d(&tiny), -1073);
  EXPECT_EQ(exponent_r(&ftiny), -148);
  EXPECT_EQ(fraction_d(&tiny), 0.5);
  double inf = INFINITY;
  EXPECT_EQ(exponent_d(&inf), 0);

  EXPECT_EQ(scale_r(1.5f, 3), 12.0f);
  EXPECT_EQ(scale_r(1.0f, -149), FLT_TRUE_MIN);
  EXPECT_EQ(scale_r(1.0f, 128), INFINITY);
  EXPECT_EQ(scale_d(1.0, -1074), DBL_TRUE_MIN);
  EXPECT_EQ(scale_d(-3.0, 10), -3072.0);
  // This comparison accepts a zero of either sign, since -0.0 == 0.0.
  EXPECT_EQ(setexp_d(-0.0, 7), 0.0);
  // 5 is 0.625 * 2^3, so exponent -1 gives 0.625 / 2 = 0.3125.
  EXPECT_EQ(setexp_r(5.0f, -1), 0.3125f);
}

// With p = 53 or 24 bits, spacing is 2^(e-p) and rrspacing is |f| * 2^p. For -3.0, e is 2 and f is
// -0.75, which gives 2^-51 and 0.75 * 2^53 in double.
TEST(MathModel, SpacingAndRrspacing) {
  struct Case {
    double x;
    double spacing_d, rrspacing_d;
    float spacing_r, rrspacing_r;
  } const cases[] = {
      {1.0, 0x1p-52, 0x1p52, 0x1p-23f, 0x1p23f},
      {-3.0, 0x1p-51, 0.75 * 0x1p53, 0x1p-22f, 0.75f * 0x1p24f},
      {1024.0, 0x1p-42, 0x1p52, 0x1p-13f, 0x1p23f},
      // Zero and the smallest values: spacing is not taken below 2^-125 and
      // 2^-1021.
      {0.0, 0x1p-1021, 0.0, 0x1p-125f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    float xf = float(c.x);
    EXPECT_EQ(spacing_d(&c.x), c.spacing_d);
    EXPECT_EQ(rrspacing_d(&c.x), c.rrspacing_d);
    EXPECT_EQ(spacing_r(&xf), c.spacing_r);
    EXPECT_EQ(rrspacing_r(&xf), c.rrspacing_r);
  }
  float fmin = FLT_MIN, fsub = FLT_TRUE_MIN;
  double dmin = DBL_MIN;
  // The formula alone would give 2^(-125-24) = 2^-149 for FLT_MIN; the lower limit on spacing
  // replaces it.
  EXPECT_EQ(spacing_r(&fmin), 0x1p-125f);
  EXPECT_EQ(spacing_r(&fsub), 0x1p-125f);
  EXPECT_EQ(spacing_d(&dmin), 0x1p-1021);
  float fbig = 0x1p100f;
  EXPECT_EQ(spacing_r(&fbig), 0x1p77f);
  EXPECT_EQ(rrspacing_r(&fsub), 0x1p23f);  // as if it had full precision
  double nan = NAN, inf = INFINITY;
  EXPECT_TRUE(std::isnan(spacing_d(&nan)));
  EXPECT_TRUE(std::isnan(rrspacing_d(&inf)));
}

TEST(MathModel, NearestStepsOneUnitTowardS) {
  struct Case32 {
    float x;
    // S stays a double even for the float member: -1e-300 narrowed to float would become -0 and
    // lose its place as a nonzero S.
    double s;
    uint32_t expected;
  } const r[] = {
      {1.0f, 1.0, 0x3F800001},          {1.0f, -1.0, 0x3F7FFFFF},
      {-1.0f, 1.0, 0xBF7FFFFF},         {-1.0f, -5.0, 0xBF800001},
      {0.0f, 1.0, 0x00800000},  // smallest normal, sign of s
      {-0.0f, 1.0, 0x00800000},         {0.0f, -1e-300, 0x80800000},
      {FLT_MIN, -1.0, 0x007FFFFF},                                   // into the subnormals
      {FLT_TRUE_MIN, -1.0, 0x00000000}, {FLT_MAX, 1.0, 0x7F800000},  // +Infinity
      {-FLT_MAX, -1.0, 0xFF800000},     {INFINITY, 1.0, 0x7F800000},
      {INFINITY, -1.0, 0x7F7FFFFF},     {-INFINITY, 2.0, 0xFF7FFFFF},
  };
  // S gives a direction, not a target: 1.0 with S = 1.0 still moves up, and -1.0 with S = -5.0
  // moves a single unit. Bit patterns are compared because neighbouring floats differ by one in
  // their bits and because the sign of a zero matters.
  for (const Case32& c : r) {
    EXPECT_EQ(bits(nearest_r(c.x, c.s)), c.expected) << c.x << " toward " << c.s;
  }
  struct Case64 {
    double x, s;
    uint64_t expected;
  } const d[] = {
      {1.0, 1.0, 0x3FF0000000000001},       {1.0, -1.0, 0x3FEFFFFFFFFFFFFF},
      {0.0, 1.0, 0x0010000000000000},       {0.0, -1.0, 0x8010000000000000},
      {DBL_MAX, 1.0, 0x7FF0000000000000},   {-DBL_TRUE_MIN, 1.0, 0x8000000000000000},
      {INFINITY, -1.0, 0x7FEFFFFFFFFFFFFF},
  };
  for (const Case64& c : d) {
    EXPECT_EQ(bits(nearest_d(c.x, c.s)), c.expected) << c.x << " toward " << c.s;
  }
  EXPECT_TRUE(std::isnan(nearest_r(NAN, 1.0)));
  // A NaN comes back with its payload bits unchanged.
  EXPECT_EQ(bits(nearest_d(f64(0x7FF8000000000123), -1.0)), 0x7FF8000000000123u);
  EXPECT_EQ(nearest_d(DBL_MAX, 1.0), INFINITY);
}

TEST(MathModel, NearestWithZeroSIsFatal) {
  mt::expect_fatal(
      {"nearest_r", [] { nearest_r(1.0f, 0.0); }, 737, "Argument S to NEAREST is zero"});
  // Negative zero counts as zero too, and S is refused even when X is itself zero.
  mt::expect_fatal(
      {"nearest_d", [] { nearest_d(0.0, -0.0); }, 737, "Argument S to NEAREST is zero"});
}

}  // namespace
