// The _FX family through its entry points: arguments by reference, real
// members rounded once from extended precision, COMPLEX results through the
// hidden first argument, rounding and conversion edge cases, degree
// functions with their exact quarter turns, the bit members.
#include <cfloat>
#include <climits>
#include <cmath>

#include "math_expect.h"

namespace {

using mt::bits;

// Rounded to double, which is what the tests need: results such as -kPi are compared for equality
// with a REAL(8) result.
constexpr double kPi = 3.14159265358979323846;

// Each REAL(4) value goes through the truncating and rounding members of both integer kinds, then
// again as REAL(8). Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, while
// truncation gives 2 and -2. 40000 fits the 32-bit kind but not the 16-bit one, so only its last
// two columns hold INT16_MIN.
TEST(MathFx, RoundingAndConversion) {
  struct Case {
    float x;
    float aint, anint;
    int32_t nint4, ifix4;
    int16_t nint2, ifix2;
  } const cases[] = {
      {2.5f, 2.0f, 3.0f, 3, 2, 3, 2},
      {-2.5f, -2.0f, -3.0f, -3, -2, -3, -2},
      {-2.7f, -2.0f, -3.0f, -3, -2, -3, -2},
      // 0.49999997 + 0.5 rounds to 1 in single precision, not in extended.
      {0.49999997f, 0.0f, 0.0f, 0, 0, 0, 0},
      {1.5f, 1.0f, 2.0f, 2, 1, 2, 1},
      // Out of the kind's range: the processor's integer indefinite.
      {40000.0f, 40000.0f, 40000.0f, 40000, 40000, INT16_MIN, INT16_MIN},
      {3.0e9f, 3.0e9f, 3.0e9f, INT32_MIN, INT32_MIN, INT16_MIN, INT16_MIN},
      {NAN, NAN, NAN, INT32_MIN, INT32_MIN, INT16_MIN, INT16_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // NaN compares unequal to itself, so its row needs isnan; the integer columns below are still
    // compared as usual.
    if (std::isnan(c.x)) {
      EXPECT_TRUE(std::isnan(_FXAINT(&c.x)));
      EXPECT_TRUE(std::isnan(_FXANINT(&c.x)));
    } else {
      EXPECT_EQ(_FXAINT(&c.x), c.aint);
      EXPECT_EQ(_FXANINT(&c.x), c.anint);
    }
    EXPECT_EQ(_FXNINT4(&c.x), c.nint4);
    EXPECT_EQ(_FXIFIX4(&c.x), c.ifix4);
    EXPECT_EQ(_FXNINT2(&c.x), c.nint2);
    EXPECT_EQ(_FXIFIX2(&c.x), c.ifix2);
    // Widening to double is exact, so the same expected integers hold for the REAL(8) members.
    double d = c.x;
    EXPECT_EQ(_FXIDNINT4(&d), c.nint4);
    EXPECT_EQ(_FXIDFIX4(&d), c.ifix4);
    EXPECT_EQ(_FXIDNINT2(&d), c.nint2);
    EXPECT_EQ(_FXIDFIX2(&d), c.ifix2);
  }
  // ANINT of -0.0 takes the non-negative branch: +0.
  float mz = -0.0f;
  double dmz = -0.0;
  // Compares bit patterns because -0.0f == 0.0f would let the wrong zero pass; only +0 has all
  // bits clear.
  EXPECT_EQ(bits(_FXANINT(&mz)), 0u);
  EXPECT_EQ(bits(_FXDNINT(&dmz)), 0u);
  // The largest double below 0.5 stays 0.
  double below_half = 0.49999999999999994;
  // Adding 0.5 in double precision would round the sum to 1 and give the wrong integer; the 64-bit
  // significand of the extended format keeps it below 1.
  EXPECT_EQ(_FXDNINT(&below_half), 0.0);
  EXPECT_EQ(_FXIDNINT4(&below_half), 0);
}

// Covers the members whose result depends on the sign of an operand or on a limit of its kind, at
// both integer widths and for the real types.
TEST(MathFx, SignDimModAndDprod) {
  float a = 3.0f, neg_zero = -0.0f, neg = -1.0f, nan_pos = NAN, nan_neg = -NAN;
  // B >= 0 decides: -0 counts as non-negative, a NaN never does.
  EXPECT_EQ(_FXSIGN(&a, &neg_zero), 3.0f);
  EXPECT_EQ(_FXSIGN(&a, &neg), -3.0f);
  EXPECT_EQ(_FXSIGN(&a, &nan_pos), -3.0f);
  EXPECT_EQ(_FXSIGN(&a, &nan_neg), -3.0f);
  double da = -2.0, db = 0.0;
  EXPECT_EQ(_FXDSIGN(&da, &db), 2.0);

  // The columns follow from a and b: isign is |a| with the sign of b, idim is a - b or 0 if that
  // is negative, and mod keeps the sign of a. For 7 and -3 this gives -7, 10 and 1.
  struct IntCase {
    int32_t a, b, isign, idim, mod;
  } const ints[] = {
      {7, 3, 7, 4, 1},
      {-7, 3, 7, 0, -1},
      {7, -3, -7, 10, 1},
      {-7, -3, -7, 0, -1},
      {INT32_MIN, -1, INT32_MIN, 0, 0},  // wraps; the division that would trap is not made
      {5, 0, 5, 5, 0},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(_FXISIGN4(&c.a, &c.b), c.isign);
    EXPECT_EQ(_FXIDIM4(&c.a, &c.b), c.idim);
    // A zero second operand of the integer MOD ends the program, which FatalMod tests in a child
    // process, so the row with b = 0 leaves it out.
    if (c.b != 0) {
      EXPECT_EQ(_FXMOD4(&c.a, &c.b), c.mod);
    }
    int16_t a2 = int16_t(c.a), b2 = int16_t(c.b);
    // Only rows whose first operand survives the cut to 16 bits are repeated: INT32_MIN would
    // become 0 and no longer match its expected values. Every b in the table fits.
    if (c.a == int16_t(c.a) && c.b != 0) {
      EXPECT_EQ(_FXISIGN2(&a2, &b2), int16_t(c.isign));
      EXPECT_EQ(_FXIDIM2(&a2, &b2), int16_t(c.idim));
      EXPECT_EQ(_FXMOD2(&a2, &b2), int16_t(c.mod));
    }
  }
  int16_t m = INT16_MIN, one = 1;
  // -32768 has no positive counterpart in 16 bits, so the absolute value wraps to itself; SIGN
  // inherits this in the next check.
  EXPECT_EQ(_FXIABS2(&m), INT16_MIN);
  EXPECT_EQ(_FXISIGN2(&m, &one), INT16_MIN);

  float x = 5.0f, y = 3.0f;
  EXPECT_EQ(_FXDIM(&x, &y), 2.0f);
  EXPECT_EQ(_FXDIM(&y, &x), 0.0f);
  float am = 7.5f, ap = 2.0f, amn = -7.5f;
  EXPECT_EQ(_FXAMOD(&am, &ap), 1.5f);
  EXPECT_EQ(_FXAMOD(&amn, &ap), -1.5f);
  double big = 1e22, three = 3.0;
  // 10 leaves remainder 1 when divided by 3, so 10**22 does too, and 1e22 is exact in double. The
  // quotient of about 3.3e21 is beyond 2**53, so a - int(a/p)*p in double precision could not be
  // relied on for this.
  EXPECT_EQ(_FXDMOD(&big, &three), 1.0);  // exact remainder, however large the quotient
  // A real zero P is the remainder routine's domain error: NaN, no report.
  float zero = 0.0f;
  EXPECT_TRUE(std::isnan(_FXAMOD(&am, &zero)));
  float p = 0.1f;
  // Two 24-bit significands multiply to at most 48 bits, which fit in the 53 of a double, so the
  // product is exact and equality is the right test.
  EXPECT_EQ(_FXDPROD(&p, &p), double(0.1f) * double(0.1f));
}

// Runs the REAL(4) and REAL(8) members of each function on the same argument. All the arguments
// are exact in single precision, so both members see the same number and one double reference
// serves both.
TEST(MathFx, ElementaryFunctionsRoundFromExtended) {
  struct Case {
    const char* name;
    float (*f)(const float*);
    double (*d)(const double*);
    double (*ref)(double);
    double x;
  } const cases[] = {
      {"SQRT", _FXSQRT, _FXDSQRT, [](double v) { return std::sqrt(v); }, 2.0},
      {"EXP", _FXEXP, _FXDEXP, [](double v) { return std::exp(v); }, 1.25},
      {"ALOG", _FXALOG, _FXDLOG, [](double v) { return std::log(v); }, 10.0},
      {"ALOG10", _FXALOG10, _FXDLOG10, [](double v) { return std::log10(v); }, 1000.0},
      {"SIN", _FXSIN, _FXDSIN, [](double v) { return std::sin(v); }, 0.5},
      {"COS", _FXCOS, _FXDCOS, [](double v) { return std::cos(v); }, 0.5},
      {"TAN", _FXTAN, _FXDTAN, [](double v) { return std::tan(v); }, 0.5},
      {"COTAN", _FXCOTAN, _FXDCOTAN, [](double v) { return 1.0 / std::tan(v); }, 0.5},
      {"ASIN", _FXASIN, _FXDASIN, [](double v) { return std::asin(v); }, 0.5},
      {"ACOS", _FXACOS, _FXDACOS, [](double v) { return std::acos(v); }, 0.5},
      {"ATAN", _FXATAN, _FXDATAN, [](double v) { return std::atan(v); }, 0.5},
      {"SINH", _FXSINH, _FXDSINH, [](double v) { return std::sinh(v); }, 0.5},
      {"COSH", _FXCOSH, _FXDCOSH, [](double v) { return std::cosh(v); }, 0.5},
      {"TANH", _FXTANH, _FXDTANH, [](double v) { return std::tanh(v); }, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float xf = float(c.x);
    double xd = c.x;
    // The reference is rounded to double and then to float, so it may itself be one unit away from
    // a result that was rounded once.
    EXPECT_LE(mt::ulps(c.f(&xf), float(c.ref(c.x))), 1);
    EXPECT_LE(mt::ulps(c.d(&xd), c.ref(c.x)), 1);
  }
  float y = 1.0f, x = -1.0f;
  EXPECT_EQ(_FXATAN2(&y, &x), float(3 * kPi / 4));
  double dy = -0.0, dx = -1.0;
  // The sign of the zero chooses the side of the cut: -0.0 gives -kPi where +0.0 would give kPi.
  EXPECT_EQ(_FXDATAN2(&dy, &dx), -kPi);
  // COTAN(0) is the pole, not an error.
  float zero = 0.0f;
  EXPECT_TRUE(std::isinf(_FXCOTAN(&zero)));
}

// Rows marked exact are multiples of 90 degrees and must match to the last bit, including angles
// past a full turn: 450 = 360 + 90 has sine 1 and 720 has cosine 1.
TEST(MathFx, DegreeFunctions) {
  struct Case {
    const char* name;
    float (*f)(const float*);
    double (*d)(const double*);
    double x, expected;
    bool exact;
  } const cases[] = {
      {"SIND 0", _FXSIND4, _FXDSIND4, 0.0, 0.0, true},
      {"SIND 90", _FXSIND4, _FXDSIND4, 90.0, 1.0, true},
      {"SIND 180", _FXSIND4, _FXDSIND4, 180.0, 0.0, true},
      {"SIND 270", _FXSIND4, _FXDSIND4, 270.0, -1.0, true},
      {"SIND 450", _FXSIND4, _FXDSIND4, 450.0, 1.0, true},
      {"SIND -90", _FXSIND4, _FXDSIND4, -90.0, -1.0, true},  // SIND is odd
      {"SIND 30", _FXSIND4, _FXDSIND4, 30.0, 0.5, false},
      {"COSD 0", _FXCOSD4, _FXDCOSD4, 0.0, 1.0, true},
      {"COSD 90", _FXCOSD4, _FXDCOSD4, 90.0, 0.0, true},
      {"COSD 180", _FXCOSD4, _FXDCOSD4, 180.0, -1.0, true},
      {"COSD 270", _FXCOSD4, _FXDCOSD4, 270.0, 0.0, true},
      {"COSD 720", _FXCOSD4, _FXDCOSD4, 720.0, 1.0, true},
      {"COSD 60", _FXCOSD4, _FXDCOSD4, 60.0, 0.5, false},
      {"TAND 45", _FXTAND4, _FXDTAND4, 45.0, 1.0, false},
      {"ASIND 0.5", _FXASIND4, _FXDASIND4, 0.5, 30.0, false},
      {"ACOSD 0.5", _FXACOSD4, _FXDACOSD4, 0.5, 60.0, false},
      {"ATAND 1", _FXATAND4, _FXDATAND4, 1.0, 45.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float xf = float(c.x);
    double xd = c.x;
    if (c.exact) {
      EXPECT_EQ(c.f(&xf), float(c.expected));
      EXPECT_EQ(c.d(&xd), c.expected);
    } else {
      EXPECT_LE(mt::ulps(c.f(&xf), float(c.expected)), 1);
      // The REAL(8) result shows more of the error left by the degree conversion than the REAL(4)
      // one, so it gets a limit of 4 units against 1.
      EXPECT_LE(mt::ulps(c.d(&xd), c.expected), 4);
    }
  }
  // The quarter-turn zeros are exact: the radian formula would leave a
  // residue of about 1e-16 at 180 degrees.
  double d180 = 180.0, d90 = 90.0;
  // The pattern 0 also demands a positive zero, which the equality in the table does not.
  EXPECT_EQ(bits(_FXDSIND4(&d180)), 0u);
  EXPECT_EQ(bits(_FXDCOSD4(&d90)), 0u);
  float y = 1.0f, x = -1.0f;
  EXPECT_LE(mt::ulps(_FXATAN2D4(&y, &x), 135.0f), 1);
  double dy = -1.0, dx = 0.0;
  // A zero second argument is no error as long as the first is not zero: the point lies on the
  // negative axis and the angle is -90.
  EXPECT_LE(mt::ulps(_FXDATAN2D4(&dy, &dx), -90.0), 1);
}

// The caller supplies the result storage as the first argument and gets the same address back. r
// starts at 99, so a routine that returned the address but stored nothing would fail the value
// checks.
TEST(MathFx, ComplexMembersStoreThroughTheHiddenArgument) {
  zr_complex r = {99, 99};
  zr_complex z = {-4.0f, -0.0f};
  // The square root's cut: an imaginary part of -0 counts as non-negative.
  EXPECT_EQ(_FXCSQRT(&r, &z), &r);
  // 0x80000000 is -0.0f: the real part takes the sign of the zero imaginary part of z, while the
  // imaginary part of the root stays +2.
  EXPECT_EQ(bits(r.re), 0x80000000u);
  EXPECT_EQ(r.im, 2.0f);
  z = {-4.0f, 0.0f};
  _FXCSQRT(&r, &z);
  EXPECT_EQ(bits(r.re), 0u);
  EXPECT_EQ(r.im, 2.0f);
  z = {3.0f, 4.0f};
  _FXCSQRT(&r, &z);
  EXPECT_EQ(r.re, 2.0f);
  EXPECT_EQ(r.im, 1.0f);
  zr_dcomplex dr, dz = {-3.0, -4.0};
  EXPECT_EQ(_FXCDSQRT(&dr, &dz), &dr);
  EXPECT_EQ(dr.re, 1.0);
  // (1 - 2i)**2 = 1 - 4 - 4i = -3 - 4i, so a negative, non-zero imaginary part does give a root
  // with a negative imaginary part.
  EXPECT_EQ(dr.im, -2.0);

  dz = {-1.0, 0.0};
  _FXCDLOG(&dr, &dz);
  EXPECT_EQ(dr.re, 0.0);
  EXPECT_EQ(dr.im, kPi);
  dz = {0.0, kPi / 2};
  _FXCDEXP(&dr, &dz);
  // kPi / 2 is not exactly a quarter turn: its cosine is about 6e-17, so the real part is bounded
  // and not compared with 0. The sine differs from 1 by far less than a double can show.
  EXPECT_LE(std::fabs(dr.re), 1e-16);
  EXPECT_EQ(dr.im, 1.0);
  z = {0.0f, 1.0f};
  _FXCSIN(&r, &z);  // sin(i) = i sinh 1
  EXPECT_EQ(r.re, 0.0f);
  EXPECT_LE(mt::ulps(r.im, float(std::sinh(1.0))), 1);
  _FXCCOS(&r, &z);  // cos(i) = cosh 1
  EXPECT_LE(mt::ulps(r.re, float(std::cosh(1.0))), 1);
  EXPECT_EQ(bits(r.im), 0x80000000u);  // -(sin 0 * sinh 1)
  dz = {1.0, 2.0};
  _FXCDSIN(&dr, &dz);
  EXPECT_LE(mt::ulps(dr.re, std::sin(1.0) * std::cosh(2.0)), 2);
  EXPECT_LE(mt::ulps(dr.im, std::cos(1.0) * std::sinh(2.0)), 2);
  _FXCDCOS(&dr, &dz);
  EXPECT_LE(mt::ulps(dr.re, std::cos(1.0) * std::cosh(2.0)), 2);
  // cos(x + iy) = cos x cosh y - i sin x sinh y, hence the leading minus. The reference is a
  // product of two rounded factors, so 2 units are allowed.
  EXPECT_LE(mt::ulps(dr.im, -std::sin(1.0) * std::sinh(2.0)), 2);
  z = {1.0f, 0.5f};
  _FXCEXP(&r, &z);
  EXPECT_LE(mt::ulps(r.re, float(std::exp(1.0) * std::cos(0.5))), 1);
  _FXCLOG(&r, &z);
  // The imaginary part of the logarithm is the angle of z, atan2(0.5, 1).
  EXPECT_LE(mt::ulps(r.im, float(std::atan2(0.5, 1.0))), 1);

  z = {1.5f, -2.5f};
  EXPECT_EQ(_FXCONJG(&r, &z), &r);
  EXPECT_EQ(r.im, 2.5f);
  dz = {1.5, 0.0};
  _FXDCONJG(&dr, &dz);
  // Only the sign bit of 0.0 becomes set. Forming 0 - x instead would give +0, and a comparison by
  // value would not notice.
  EXPECT_EQ(bits(dr.im), 0x8000000000000000ull);
  EXPECT_EQ(_FXAREAL(&z), 1.5f);
  EXPECT_EQ(_FXAIMAG(&z), -2.5f);
  dz = {-7.0, 8.0};
  EXPECT_EQ(_FXDREAL(&dz), -7.0);
  EXPECT_EQ(_FXDIMAG(&dz), 8.0);
}

TEST(MathFx, ComplexAbsoluteValueFormsTheSquaresInExtended) {
  zr_complex z = {3.0f, -4.0f};
  // 9 + 16 = 25 is exact, so the root must be exactly 5.
  EXPECT_EQ(_FXCABS(&z), 5.0f);
  // The squares of these parts overflow in double but not in extended.
  zr_dcomplex d = {3e200, 4e200};
  EXPECT_LE(mt::ulps(_FXCDABS(&d), 5e200), 1);
  z = {3e30f, 4e30f};
  // 3e30 squared is 9e60, beyond the single-precision limit of about 3.4e38, although the result
  // 5e30 is well inside it.
  EXPECT_LE(mt::ulps(_FXCABS(&z), 5e30f), 1);
}

// 16777217 is 2**24 + 1, midway between two REAL(4) neighbours, so it rounds to the even one,
// 16777216. A double holds it exactly, which the DFLOATJ check confirms.
TEST(MathFx, ConversionsAndAbs) {
  int16_t i2 = -12345;
  int32_t i4 = 16777217;  // not representable in REAL(4): rounds to even
  EXPECT_EQ(_FXFLOATI(&i2), -12345.0f);
  EXPECT_EQ(_FXFLOATJ(&i4), 16777216.0f);
  EXPECT_EQ(_FXDFLOATI(&i2), -12345.0);
  EXPECT_EQ(_FXDFLOATJ(&i4), 16777217.0);
  double d = 0.1;
  EXPECT_EQ(_FXSNGL(&d), 0.1f);
  float f = 0.1f;
  EXPECT_EQ(_FXDBLE(&f), double(0.1f));
  float nf = -2.0f;
  double nd = -0.0;
  int32_t m4 = INT32_MIN;
  EXPECT_EQ(_FXABS(&nf), 2.0f);
  // The absolute value has to clear the sign of -0.0, which only the bit pattern reveals.
  EXPECT_EQ(bits(_FXDABS(&nd)), 0u);
  EXPECT_EQ(_FXIABS4(&m4), INT32_MIN);
}

// Sets the rules for bit positions and shift counts outside the word. BTEST answers -1 or 0;
// IBSET, IBCLR and IBCHNG return 0 for a position outside the word, not the unchanged value. A
// positive count shifts left, a negative one right.
TEST(MathFx, BitMembersOfBothKinds) {
  // ISHFT and ISHL fill with zeros, so -1 shifted right by 1 is INT32_MAX. ISHA copies the sign,
  // so -8 shifted right by 40 ends at -1 and 8 at 0. ISHC rotates with the count taken modulo 32:
  // 33 acts as 1, and -32 changes nothing.
  struct Case4 {
    const char* name;
    int32_t (*f)(const int32_t*, const int32_t*);
    int32_t i, arg, expected;
  } const c4[] = {
      {"IAND", _FXIAND4, 0x0F0F, 0x00FF, 0x000F},
      {"IOR", _FXIOR4, 0x0F00, 0x00F0, 0x0FF0},
      {"IEOR", _FXIEOR4, 0x0FF0, 0x00FF, 0x0F0F},
      {"BTEST set", _FXBTEST4, 8, 3, -1},
      {"BTEST clear", _FXBTEST4, 8, 2, 0},
      {"BTEST 31", _FXBTEST4, INT32_MIN, 31, -1},
      {"BTEST 32", _FXBTEST4, -1, 32, 0},
      {"BTEST -1", _FXBTEST4, -1, -1, 0},
      {"IBSET", _FXIBSET4, 0, 31, INT32_MIN},
      {"IBSET 32", _FXIBSET4, 5, 32, 0},
      {"IBCLR", _FXIBCLR4, -1, 0, -2},
      {"IBCLR -1", _FXIBCLR4, 5, -1, 0},
      {"IBCHNG on", _FXIBCHNG4, 4, 0, 5},
      {"IBCHNG off", _FXIBCHNG4, 5, 0, 4},
      {"IBCHNG 32", _FXIBCHNG4, 5, 32, 0},
      {"ISHFT right", _FXISHFT4, -1, -1, INT32_MAX},
      {"ISHFT left", _FXISHFT4, 3, 4, 48},
      {"ISHFT 32", _FXISHFT4, 1, 32, 0},
      {"ISHFT -32", _FXISHFT4, -1, -32, 0},
      {"ISHFT 0", _FXISHFT4, -5, 0, -5},
      {"ISHL right", _FXISHL4, INT32_MIN, -31, 1},
      {"ISHA right", _FXISHA4, -8, -1, -4},
      {"ISHA right 40", _FXISHA4, -8, -40, -1},
      {"ISHA right positive", _FXISHA4, 8, -40, 0},
      {"ISHA left", _FXISHA4, -8, 1, -16},
      {"ISHA left 32", _FXISHA4, -8, 32, 0},
      {"ISHC left", _FXISHC4, int32_t(0x80000001u), 1, 3},
      {"ISHC right", _FXISHC4, 1, -1, INT32_MIN},
      {"ISHC 33", _FXISHC4, 1, 33, 2},
      {"ISHC -32", _FXISHC4, 7, -32, 7},
  };
  for (const Case4& c : c4) EXPECT_EQ(c.f(&c.i, &c.arg), c.expected) << c.name;

  // Right shifts must work on the 16-bit pattern and not on the sign-extended value: -1 is 0xFFFF,
  // and shifted right by 15 it leaves 1. Rotation also wraps at bit 15, so 1 rotated right by one
  // is INT16_MIN.
  struct Case2 {
    const char* name;
    int16_t (*f)(const int16_t*, const int16_t*);
    int16_t i, arg, expected;
  } const c2[] = {
      {"IAND", _FXIAND2, 0x0F0F, 0x00FF, 0x000F},
      {"IBSET 15", _FXIBSET2, 0, 15, INT16_MIN},
      {"IBSET 16", _FXIBSET2, 5, 16, 0},
      {"IBCLR 15", _FXIBCLR2, -1, 15, INT16_MAX},
      {"IBCHNG", _FXIBCHNG2, 0, 1, 2},
      {"ISHFT right", _FXISHFT2, -1, -1, INT16_MAX},
      {"ISHFT 16", _FXISHFT2, 1, 16, 0},
      {"ISHFT left", _FXISHFT2, 0x4001, 1, int16_t(0x8002)},
      {"ISHL", _FXISHL2, -1, -15, 1},
      {"ISHA", _FXISHA2, -32768, -15, -1},
      {"ISHC right", _FXISHC2, 1, -1, INT16_MIN},
      {"ISHC left", _FXISHC2, INT16_MIN, 1, 1},
  };
  for (const Case2& c : c2) EXPECT_EQ(c.f(&c.i, &c.arg), c.expected) << c.name;

  int16_t i2 = 0x1234, p2 = 3, n2 = 0;
  int16_t b2 = 8;
  // Bit 3 of 8 is set, and true is returned as -1, with all bits set.
  EXPECT_EQ(_FXBTEST2(&b2, &p2), -1);
  EXPECT_EQ(_FXNOT2(&n2), -1);
  int32_t n4 = 0x0F0F0F0F;
  EXPECT_EQ(_FXNOT4(&n4), int32_t(0xF0F0F0F0u));

  // A field is taken when it fits in 32 bits: 0xF0 from position 4 with length 4 gives 0xF. Length
  // 0 at a valid position gives 0, while a negative position or a length of 33 returns the value
  // unchanged.
  struct Bits {
    int32_t i, pos, len, expected;
  } const fields[] = {
      {0xF0, 4, 4, 0xF},       {-1, 0, 32, -1},         {-1, 28, 4, 0xF},
      {0x1234, 30, 4, 0x1234},  // beyond the word: unchanged
      {0x1234, -1, 2, 0x1234}, {0x1234, 0, 33, 0x1234}, {0x1234, 4, 0, 0},
  };
  for (const Bits& b : fields) {
    EXPECT_EQ(_FXIBITS4(&b.i, &b.pos, &b.len), b.expected) << b.i << " " << b.pos << " " << b.len;
  }
  int16_t pos = 10, len = 8;  // 10 + 8 > 16: unchanged
  EXPECT_EQ(_FXIBITS2(&i2, &pos, &len), 0x1234);
  int16_t m2 = -1, pos2 = 12, len2 = 4;
  // 12 + 4 = 16 just fits, and the field 0xF is returned without sign extension.
  EXPECT_EQ(_FXIBITS2(&m2, &pos2, &len2), 0xF);
}

// An integer MOD by zero ends the process, so each call runs in a child, and expect_fatal compares
// its exit code and the end of its error output with error 733 and the catalog text.
TEST(MathFx, FatalMod) {
  mt::expect_fatal({"MOD4",
                    [] {
                      int32_t a = 7, p = 0;
                      _FXMOD4(&a, &p);
                    },
                    733, "P argument to MOD is integer zero"});
  mt::expect_fatal({"MOD2",
                    [] {
                      int16_t a = 7, p = 0;
                      // Calls the 16-bit routine under its _FXI name; the 32-bit case above uses
                      // the _FX name.
                      _FXIMOD2(&a, &p);
                    },
                    733, "P argument to MOD is integer zero"});
}

}  // namespace
