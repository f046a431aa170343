// Accuracy of the members whose results are easy to get wrong by a rounded
// constant or a cancelling subtraction: the degree functions near their
// zeros and on large arguments, and the real part of the complex logarithm
// near |z| = 1. References are computed here in binary128 arithmetic from
// the exact reduction or the exact squares of the arguments.
#include <quadmath.h>

#include <cmath>
#include <cstring>
#include <string>

#include "math_expect.h"

namespace {

using quad = __float128;

// |got - ref| in units of the last place of a format with `digits` bits,
// at the reference's binade. An exact zero or infinity must be met exactly.
double ulps_from(long double got, quad ref, int digits) {
  if (ref == 0 || isinfq(ref)) return quad(got) == ref ? 0 : INFINITY;
  int e;
  frexpq(ref, &e);
  return double(fabsq(quad(got) - ref) / ldexpq(1, e - digits));
}

constexpr int kSingle = 24, kDouble = 53, kExtended = 64;

// ---- degree functions ----------------------------------------------------

enum Degree { kSind, kCosd, kTand };

// x mod 360 is exact in binary128, and so is the step to the nearest
// quarter turn; the rest, at most 45 degrees, goes to the radian functions.
// The quarter turns themselves (rest 0) have a test of their own: NaN.
quad ref_degrees(Degree f, double x) {
  quad m = fmodq(quad(x), 360);
  quad q = rintq(m / 90), d = m - 90 * q;
  if (d == 0) return nanq("");
  int k = ((int(q) % 4) + 4) % 4;
  const quad pi = 4 * atanq(1);
  quad s = sinq(d * pi / 180), c = cosq(d * pi / 180);
  quad sin_of[4] = {s, c, -s, -c}, cos_of[4] = {c, -s, -c, s};
  if (f == kSind) return sin_of[k];
  if (f == kCosd) return cos_of[k];
  return sin_of[k] / cos_of[k];
}

struct DegreeForms {
  const char* name;
  Degree f;
  float (*single)(const float*);
  double (*dbl)(const double*);
  long double (*ext_single)(float);
  long double (*ext_double)(double);
};
const DegreeForms kDegreeForms[] = {
    {"SIND", kSind, _FXSIND4, _FXDSIND4, _FIsind, _FIdsind},
    {"COSD", kCosd, _FXCOSD4, _FXDCOSD4, _FIcosd, _FIdcosd},
    {"TAND", kTand, _FXTAND4, _FXDTAND4, _FItand, _FIdtand},
};

TEST(MathAccuracy, DegreeFunctionsWithinAUnit) {
  const double xs[] = {
      // One unit beside the zeros of SIND, COSD and TAND, where a rounded
      // pi/180 leaves a residue as large as the result.
      std::nextafter(180.0, 0.0),
      std::nextafter(180.0, 360.0),
      std::nextafter(360.0, 0.0),
      std::nextafter(-180.0, 0.0),
      std::nextafter(90.0, 0.0),
      std::nextafter(90.0, 180.0),
      std::nextafter(270.0, 360.0),
      std::nextafter(-90.0, -180.0),
      std::nextafter(540.0, 0.0),
      double(std::nextafter(180.0f, 0.0f)),
      double(std::nextafter(90.0f, 180.0f)),
      double(std::nextafter(-270.0f, 0.0f)),
      // Large arguments, reduced exactly.
      1e17,
      -1e17,
      1e22,
      123456789.125,
      8.5e15 + 0.5,
      3.4e38,
      // Ordinary and small ones.
      30.0,
      60.0,
      45.5,
      0.1,
      1e-300,
      89.999,
      179.999999,
      3e-5,
      359.5,
      -720.25,
      12345.678,
  };
  for (const DegreeForms& g : kDegreeForms) {
    for (double x : xs) {
      SCOPED_TRACE(std::string(g.name) + " " + std::to_string(x));
      const float xf = float(x);
      const quad ref = ref_degrees(g.f, x), ref_single = ref_degrees(g.f, xf);
      double xd = x;
      float xs1 = xf;
      if (!isnanq(ref)) {
        EXPECT_LE(ulps_from(g.dbl(&xd), ref, kDouble), 1.0) << g.dbl(&xd);
        EXPECT_LE(ulps_from(g.ext_double(x), ref, kExtended), 1.0) << g.ext_double(x);
      }
      if (!isnanq(ref_single)) {
        EXPECT_LE(ulps_from(g.single(&xs1), ref_single, kSingle), 1.0) << g.single(&xs1);
        EXPECT_LE(ulps_from(g.ext_single(xf), ref_single, kExtended), 1.0) << g.ext_single(xf);
      }
    }
  }
}

// The quarter turns are exact, with the sign rules: SIND and TAND are odd,
// COSD even; the zeros of COSD are +0 and TAND is the quotient SIND/COSD,
// so +-Infinity at the odd multiples of 90.
TEST(MathAccuracy, DegreeFunctionsAtQuarterTurns) {
  constexpr double kInf = INFINITY;
  struct Case {
    double x, sind, cosd, tand;
  } const cases[] = {
      {0.0, 0.0, 1.0, 0.0},
      {-0.0, -0.0, 1.0, -0.0},
      {90.0, 1.0, 0.0, kInf},
      {180.0, 0.0, -1.0, -0.0},
      {270.0, -1.0, 0.0, -kInf},
      {360.0, 0.0, 1.0, 0.0},
      {450.0, 1.0, 0.0, kInf},
      {-90.0, -1.0, 0.0, -kInf},
      {-180.0, -0.0, -1.0, 0.0},
      {-270.0, 1.0, 0.0, kInf},
      {-360.0, -0.0, 1.0, -0.0},
      {-630.0, 1.0, 0.0, kInf},
      // Far out: 90 (2^40 + 1) and -90 (2^40 + 3) are exact doubles.
      {90.0 * (0x1p40 + 1), 1.0, 0.0, kInf},
      {-90.0 * (0x1p40 + 3), 1.0, 0.0, kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + (std::signbit(c.x) ? " (negative)" : ""));
    const double want[3] = {c.sind, c.cosd, c.tand};
    for (const DegreeForms& g : kDegreeForms) {
      SCOPED_TRACE(g.name);
      const double w = want[g.f];
      double xd = c.x;
      EXPECT_EQ(mt::bits(g.dbl(&xd)), mt::bits(w));
      const long double e = g.ext_double(c.x);
      EXPECT_EQ(double(e), w);
      EXPECT_EQ(std::signbit(e), std::signbit(w));
      float xf = float(c.x);
      if (double(xf) == c.x) {
        EXPECT_EQ(mt::bits(g.single(&xf)), mt::bits(float(w)));
        EXPECT_EQ(mt::bits(float(g.ext_single(xf))), mt::bits(float(w)));
      }
    }
  }
  // 45 degrees from a quarter turn the tangent is exactly +-1.
  const double ones[][2] = {{45.0, 1.0}, {135.0, -1.0}, {225.0, 1.0}, {-45.0, -1.0}, {-315.0, 1.0}};
  for (const auto& o : ones) {
    double x = o[0];
    float xf = float(x);
    EXPECT_EQ(_FXDTAND4(&x), o[1]) << x;
    EXPECT_EQ(_FXTAND4(&xf), float(o[1])) << x;
    EXPECT_EQ(_FIdtand(x), o[1]) << x;
  }
}

// ---- the complex logarithm -------------------------------------------------

// ln|z| from exact squares: a^2 and b^2 of doubles are exact in binary128,
// and so is a^2 - 1 for the larger part a near 1, so near |z| = 1 only the
// final sum is rounded.
quad ref_log_modulus(quad x, quad y) {
  quad a = fabsq(x), b = fabsq(y);
  if (a < b) std::swap(a, b);
  quad s = a * a + b * b;
  if (s > quad(0.5) && s < quad(2)) return log1pq((a * a - 1) + b * b) / 2;
  return logq(s) / 2;
}

TEST(MathAccuracy, ComplexLogarithmWithinTwoUnits) {
  struct Case {
    double x, y;
    bool single;  // also as COMPLEX(4) (the parts are in its range)
  } const cases[] = {
      {1.0, 1e-10, true},  // ln|z| = 5e-21, where a rounded |z| gives 0
      {1e-10, 1.0, true},
      {-1.0, 1e-10, true},
      {0.6, 0.8, true},
      {0.8, -0.6, true},
      {std::cos(1.0), std::sin(1.0), true},
      {std::cos(2.5), -std::sin(2.5), true},
      {0.70710678118654757, 0.70710678118654746, true},
      {1.0 + 0x1p-30, 0x1p-20, true},
      {1.0 - 0x1p-40, 0.0, true},
      {1.0 + 0x1p-52, 0.0, false},
      {0.999, 0.04471017781221, true},
      {0.5, 0.5, true},
      {3.0, 4.0, true},
      {1e300, 1e300, false},
      {1e-300, 3e-300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    const quad re = ref_log_modulus(c.x, c.y), im = atan2q(c.y, c.x);
    zr_dcomplex z = {c.x, c.y}, d0, d1, dfx;
    log_dc(&d0, &z);
    log_dc1(&d1, &z);
    _FXCDLOG(&dfx, &z);
    for (zr_dcomplex got : {d0, d1, dfx}) {
      EXPECT_LE(ulps_from(got.re, re, kDouble), 2.0) << got.re;
      EXPECT_LE(ulps_from(got.im, im, kDouble), 2.0) << got.im;
    }
    for (zr_xcomplex got : {_FIclog(c.x, c.y), _FIIclog(c.x, c.y)}) {
      EXPECT_LE(ulps_from(__real__ got, re, kExtended), 2.0) << double(__real__ got);
      EXPECT_LE(ulps_from(__imag__ got, im, kExtended), 2.0) << double(__imag__ got);
    }
    if (!c.single) continue;
    const float xf = float(c.x), yf = float(c.y);
    const quad re_single = ref_log_modulus(xf, yf), im_single = atan2q(yf, xf);
    zr_complex zf = {xf, yf}, r1, r77, rfx;
    const zr_complex r0 = mt::unpack(log_c(&zf));
    log_c1(&r1, &zf);
    log_c77(&r77, &zf);
    _FXCLOG(&rfx, &zf);
    for (zr_complex got : {r0, r1, r77, rfx}) {
      EXPECT_LE(ulps_from(got.re, re_single, kSingle), 2.0) << got.re;
      EXPECT_LE(ulps_from(got.im, im_single, kSingle), 2.0) << got.im;
    }
  }
}

}  // namespace
