// The elemental members of the lower-case family: ABS, the real functions,
// the seven forms of COS, SIN, EXP, LOG and SQRT, rounding, SIGN, DIM, MOD,
// MODULO, MAX and MIN with a count, and the fatal zero arguments.
#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>

#include "math_expect.h"

namespace {

using mt::bits;

TEST(MathElemental, AbsOfEveryKind) {
  float f = -2.5f;
  double d = -0.0;
  int32_t i = INT32_MIN, j = -7;
  // -128 has no positive counterpart in 8 bits, so its absolute value is expected to be -128
  // again.
  int8_t i1 = -128, j1 = -5;
  // -300 does not fit in 8 bits, so the 16-bit form must work at its full width.
  int16_t i2 = -300;
  EXPECT_EQ(abs_r(&f), 2.5f);
  // Comparing bits proves that the sign was cleared; with == a returned -0.0 would pass.
  EXPECT_EQ(bits(abs_d(&d)), 0u);
  EXPECT_EQ(abs_i(&i), INT32_MIN);  // wraps like the processor
  EXPECT_EQ(abs_i(&j), 7);
  EXPECT_EQ(abs_i1(&i1), -128);
  EXPECT_EQ(abs_i1(&j1), 5);
  EXPECT_EQ(abs_i2(&i2), 300);

  zr_complex z = {3.0f, -4.0f};
  EXPECT_EQ(abs_c(&z), 5.0f);
  // With one part zero the result is exactly the magnitude of the other.
  z = {0.0f, -7.0f};
  EXPECT_EQ(abs_c(&z), 7.0f);
  // An infinite part decides the result even beside a NaN, as in hypot.
  z = {INFINITY, NAN};
  EXPECT_EQ(abs_c(&z), INFINITY);
  zr_dcomplex dz = {-5.0, 12.0};
  EXPECT_EQ(abs_dc(&dz), 13.0);
  // Scaling by the larger part keeps tiny parts from underflowing.
  dz = {3e-320, 4e-320};
  // The squares of these subnormal parts underflow to zero, so a plain sum of squares would return
  // 0. One unit is allowed because the parts and the reference are themselves rounded.
  EXPECT_LE(mt::ulps(abs_dc(&dz), 5e-320), 1);
}

TEST(MathElemental, RealFunctionsInBothKinds) {
  struct Case {
    const char* name;
    float (*r)(const float*);
    double (*d)(const double*);
    // The lambdas pick the double overload of each std function and convert to plain function
    // pointers.
    double (*ref)(double);
    double x;
  } const cases[] = {
      {"acos", acos_r, acos_d, [](double v) { return std::acos(v); }, 0.3},
      {"asin", asin_r, asin_d, [](double v) { return std::asin(v); }, 0.3},
      {"atan", atan_r, atan_d, [](double v) { return std::atan(v); }, 3.0},
      {"tan", tan_r, tan_d, [](double v) { return std::tan(v); }, 1.0},
      {"log10", log10_r, log10_d, [](double v) { return std::log10(v); }, 50.0},
      {"sinh", sinh_r, sinh_d, [](double v) { return std::sinh(v); }, 2.0},
      {"cosh", cosh_r, cosh_d, [](double v) { return std::cosh(v); }, 2.0},
      {"tanh", tanh_r, tanh_d, [](double v) { return std::tanh(v); }, 0.4},
      {"cos", cos_r, cos_d, [](double v) { return std::cos(v); }, 2.0},
      {"sin", sin_r, sin_d, [](double v) { return std::sin(v); }, 2.0},
      {"exp", exp_r, exp_d, [](double v) { return std::exp(v); }, 2.0},
      {"log", log_r, log_d, [](double v) { return std::log(v); }, 2.0},
      {"sqrt", sqrt_r, sqrt_d, [](double v) { return std::sqrt(v); }, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float xf = float(c.x);
    double xd = c.x;
    // The reference starts from the argument already rounded to float, so the difference between
    // 0.3f and 0.3 does not count as error. It is evaluated in double and rounded once, and the
    // result must match with zero units to spare.
    EXPECT_LE(mt::ulps(c.r(&xf), float(c.ref(double(xf)))), 0);
    EXPECT_EQ(c.d(&xd), c.ref(c.x));
  }
  float y = -1.0f, x = 0.0f;
  // The first argument is y: the point (0, -1) lies at -pi/2.
  EXPECT_EQ(atan2_r(&y, &x), float(-M_PI / 2));
  double dy = 0.0, dx = -0.0;
  // The sign of a zero x matters: with y = +0, x = -0.0 gives pi where x = +0.0 would give 0.
  EXPECT_EQ(atan2_d(&dy, &dx), M_PI);
  // A domain error gives the library's NaN; nothing is reported.
  float minus_one = -1.0f;
  EXPECT_TRUE(std::isnan(sqrt_r(&minus_one)));
  EXPECT_TRUE(std::isnan(log_r(&minus_one)));
}

// The seven forms of one generic: all give the same values.
struct Forms {
  const char* name;
  // Only this form returns its value packed in 64 bits; the other four write through their first
  // argument and return it. The two real forms are covered by the table in
  // RealFunctionsInBothKinds.
  zr_complex_value (*c)(const zr_complex*);
  zr_dcomplex* (*dc)(zr_dcomplex*, const zr_dcomplex*);
  zr_complex* (*c1)(zr_complex*, const zr_complex*);
  zr_dcomplex* (*dc1)(zr_dcomplex*, const zr_dcomplex*);
  zr_complex* (*c77)(zr_complex*, const zr_complex*);
};
// The order follows the fields of Forms. The _dc and _dc1 members have the same signature, so the
// compiler would not notice if those two were swapped.
const Forms kCos = {"cos", cos_c, cos_dc, cos_c1, cos_dc1, cos_c77};
const Forms kSin = {"sin", sin_c, sin_dc, sin_c1, sin_dc1, sin_c77};
const Forms kExp = {"exp", exp_c, exp_dc, exp_c1, exp_dc1, exp_c77};
const Forms kLog = {"log", log_c, log_dc, log_c1, log_dc1, log_c77};
const Forms kSqrt = {"sqrt", sqrt_c, sqrt_dc, sqrt_c1, sqrt_dc1, sqrt_c77};

TEST(MathElemental, ComplexFunctionsInAllForms) {
  using C = std::complex<long double>;
  struct Case {
    const Forms* f;
    double x, y;
    // Kept in extended precision and narrowed once for each kind. On the negative real axis the
    // sign of a zero imaginary part picks the side of the cut for LOG, +pi or -pi. For SQRT the
    // root of -4 - 0i stays at +2i and the minus sign appears on the zero real part instead.
    C expected;
  } const cases[] = {
      {&kCos, 1.0, 0.5, std::cos(C(1.0L, 0.5L))},
      {&kCos, -2.0, -1e-9, std::cos(C(-2.0L, -1e-9L))},
      {&kSin, 1.0, 0.5, std::sin(C(1.0L, 0.5L))},
      {&kSin, 0.25, 3.0, std::sin(C(0.25L, 3.0L))},
      {&kSin, 0.5, 1e-10, std::sin(C(0.5L, 1e-10L))},
      {&kExp, 1.0, 0.5, std::exp(C(1.0L, 0.5L))},
      {&kExp, -3.0, 2.0, std::exp(C(-3.0L, 2.0L))},
      {&kLog, 1.0, 0.5, std::log(C(1.0L, 0.5L))},
      {&kLog, -2.0, 0.0, C(std::log(2.0L), 3.14159265358979323846264338327950288L)},
      {&kLog, -2.0, -0.0, C(std::log(2.0L), -3.14159265358979323846264338327950288L)},
      {&kSqrt, 3.0, 4.0, C(2.0L, 1.0L)},
      {&kSqrt, -3.0, 4.0, C(1.0L, 2.0L)},
      {&kSqrt, 0.5, -0.25, std::sqrt(C(0.5L, -0.25L))},
      {&kSqrt, 1e30, 1e30, std::sqrt(C(1e30L, 1e30L))},
      {&kSqrt, -4.0, 0.0, C(0.0L, 2.0L)},
      {&kSqrt, -4.0, -0.0, C(-0.0L, 2.0L)},  // the cut: -0 counts as non-negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.f->name) + " " + std::to_string(c.x) + " " + std::to_string(c.y));
    float er = float(c.expected.real()), ei = float(c.expected.imag());
    double dr = double(c.expected.real()), di = double(c.expected.imag());
    // Arguments such as 1e-10 are not exact in float, while the expected value comes from the
    // unrounded argument; the allowance of two units has to cover that as well.
    zr_complex z = {float(c.x), float(c.y)};
    zr_dcomplex dz = {c.x, c.y};
    zr_complex v = mt::unpack(c.f->c(&z));
    zr_complex r1, r77;
    zr_dcomplex d0, d1;
    // The functions that write through a pointer must also return that same pointer.
    EXPECT_EQ(c.f->c1(&r1, &z), &r1);
    EXPECT_EQ(c.f->c77(&r77, &z), &r77);
    EXPECT_EQ(c.f->dc(&d0, &dz), &d0);
    EXPECT_EQ(c.f->dc1(&d1, &dz), &d1);
    for (zr_complex got : {v, r1, r77}) {
      EXPECT_LE(mt::ulps(got.re, er), 2) << got.re;
      EXPECT_LE(mt::ulps(got.im, ei), 2) << got.im;
      // The square root of -4 - 0i needs this check: its expected real part is -0, which compares
      // equal to +0 as a number.
      EXPECT_EQ(std::signbit(got.re), std::signbit(er));
    }
    for (zr_dcomplex got : {d0, d1}) {
      EXPECT_LE(mt::ulps(got.re, dr), 2) << got.re;
      EXPECT_LE(mt::ulps(got.im, di), 2) << got.im;
      EXPECT_EQ(std::signbit(got.re), std::signbit(dr));
    }
  }
}

// A part that is an exact zero stays zero, with the sign of the product,
// when the factor it multiplies overflows: e^1000 overflows double (where
// the COMPLEX(4) forms evaluate) and e^12000 extended precision.
TEST(MathElemental, ZeroPartsStayZeroBesideAnOverflowingFactor) {
  constexpr double kInf = INFINITY;
  struct Case {
    const Forms* f;
    double x, y;
    // exp(1000 + 0i) is e^1000 times (cos 0, sin 0), and multiplying infinity by zero would give
    // NaN instead of the 0 wanted. For COS the imaginary part is -sin(x) sinh(y), so x = +0 with y
    // = 1000 gives -0, and changing the sign of either argument gives +0.
    double re, im;
  } const cases[] = {
      {&kExp, 1000.0, 0.0, kInf, 0.0},    {&kExp, 1000.0, -0.0, kInf, -0.0},
      {&kExp, 12000.0, 0.0, kInf, 0.0},   {&kExp, 12000.0, -0.0, kInf, -0.0},
      {&kSin, 0.0, 1000.0, 0.0, kInf},    {&kSin, -0.0, 1000.0, -0.0, kInf},
      {&kSin, 0.0, -12000.0, 0.0, -kInf}, {&kSin, -0.0, -12000.0, -0.0, -kInf},
      {&kCos, 0.0, 1000.0, kInf, -0.0},   {&kCos, -0.0, 1000.0, kInf, 0.0},
      {&kCos, 0.0, -12000.0, kInf, 0.0},  {&kCos, -0.0, -12000.0, kInf, -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.f->name) + " " + std::to_string(c.x) + " " + std::to_string(c.y) +
                 (std::signbit(c.x) ? " -x" : "") + (std::signbit(c.y) ? " -y" : ""));
    zr_complex z = {float(c.x), float(c.y)};
    zr_dcomplex dz = {c.x, c.y};
    zr_complex r1, r77;
    zr_dcomplex d0, d1;
    const zr_complex v = mt::unpack(c.f->c(&z));
    c.f->c1(&r1, &z);
    c.f->c77(&r77, &z);
    c.f->dc(&d0, &dz);
    c.f->dc1(&d1, &dz);
    // These labels must stay in the order of the list {v, r1, r77}, because k advances with that
    // loop.
    const char* form[] = {"_c", "_c1", "_c77"};
    int k = 0;
    for (zr_complex got : {v, r1, r77}) {
      // Bits are compared so that a zero of the wrong sign fails; an == comparison would let it
      // pass.
      EXPECT_EQ(bits(got.re), bits(float(c.re))) << form[k] << " re " << got.re;
      EXPECT_EQ(bits(got.im), bits(float(c.im))) << form[k] << " im " << got.im;
      ++k;
    }
    for (zr_dcomplex got : {d0, d1}) {
      EXPECT_EQ(bits(got.re), bits(c.re)) << "_dc re " << got.re;
      EXPECT_EQ(bits(got.im), bits(c.im)) << "_dc im " << got.im;
    }
  }
}

TEST(MathElemental, PartsOfComplexValues) {
  zr_complex z = {1.5f, -2.5f};
  EXPECT_EQ(aimag_r(&z), -2.5f);
  zr_complex_value v = conjg_r(&z);
  // One 64-bit value: the real part in the low half.
  EXPECT_EQ(uint32_t(v), bits(1.5f));
  // The imaginary part, negated from -2.5 to 2.5, sits in the high half.
  EXPECT_EQ(uint32_t(v >> 32), bits(2.5f));
  zr_complex r;
  EXPECT_EQ(conjg_r1(&r, &z), &r);
  EXPECT_EQ(r.re, 1.5f);
  EXPECT_EQ(r.im, 2.5f);
}

TEST(MathElemental, Rounding) {
  struct Case {
    float x;
    // aint cuts toward zero, anint rounds halves away from zero and floor goes down: -2.5 gives
    // -2, -3 and -3.
    float aint, anint, floor;
    // Two rows catch rounding done by adding 0.5 in float: 0.49999997 + 0.5 would round up to 1,
    // and 8388609 + 0.5 is a tie that would go to 8388610. 3e9 is beyond 32 bits, and the answer
    // expected there is INT32_MIN.
    int32_t nint;
  } const cases[] = {
      {2.5f, 2, 3, 2, 3},
      {-2.5f, -2, -3, -3, -3},
      {2.4999998f, 2, 2, 2, 2},
      {0.49999997f, 0, 0, 0, 0},
      {-0.49999997f, -0.0f, -0.0f, -1, 0},
      {8388609.0f, 8388609, 8388609, 8388609, 8388609},
      {-7.0f, -7, -7, -7, -7},
      {3e9f, 3e9f, 3e9f, 3e9f, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Widening float to double is exact, so the same expected values serve the REAL(8) forms.
    double d = c.x;
    EXPECT_EQ(aint_r(&c.x), c.aint);
    EXPECT_EQ(anint_r(&c.x), c.anint);
    EXPECT_EQ(floor_r(&c.x), c.floor);
    EXPECT_EQ(nint_r_i(&c.x), c.nint);
    EXPECT_EQ(aint_d(&d), c.aint);
    EXPECT_EQ(anint_d(&d), c.anint);
    EXPECT_EQ(floor_d(&d), c.floor);
    EXPECT_EQ(nint_d_i(&d), c.nint);
  }
  // -0.0 takes the non-negative branch: +0.
  float mz = -0.0f;
  double dmz = -0.0;
  EXPECT_EQ(bits(anint_r(&mz)), 0u);
  EXPECT_EQ(bits(anint_d(&dmz)), 0u);
  // 2147483647.4 is still in range once rounded to INT32_MAX. 0.49999999999999994 is the largest
  // double below one half, and adding 0.5 to it in double would round to 1.
  double big = 2147483647.4, below_half = 0.49999999999999994, huge = 4503599627370497.0;
  EXPECT_EQ(nint_d_i(&big), INT32_MAX);
  EXPECT_EQ(anint_d(&below_half), 0.0);
  EXPECT_EQ(anint_d(&huge), 4503599627370497.0);  // odd integer above 2^52 stays
}

TEST(MathElemental, SignAndDim) {
  struct Case {
    // The result has the magnitude of a and the sign of b.
    float a, b, sign;
  } const reals[] = {
      {3, 1, 3},          {3, -1, -3},
      {-3, 0.0f, 3},      {-3, -0.0f, 3},  // bit pattern 0x80000000: non-negative
      {3, NAN, 3},                         // positive NaN pattern
      {3, -NAN, -3},                       // negative NaN pattern
      {-0.0f, -1, -0.0f},
  };
  for (const Case& c : reals) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    // Compared by bits, since the last row expects -0 from a zero magnitude and a negative b.
    EXPECT_EQ(bits(sign_r(&c.a, &c.b)), bits(c.sign));
    double a = c.a, b = c.b;
    EXPECT_EQ(bits(sign_d(&a, &b)), bits(double(c.sign)));
  }
  int32_t a = -5, zero = 0, neg = -1, m = INT32_MIN;
  // A zero second argument counts as non-negative, so -5 becomes 5.
  EXPECT_EQ(sign_i(&a, &zero), 5);
  EXPECT_EQ(sign_i(&a, &neg), -5);
  // The magnitude of INT32_MIN wraps to itself, so the result is negative although b is not.
  EXPECT_EQ(sign_i(&m, &zero), INT32_MIN);
  int8_t a1 = 5, b1 = -1;
  int16_t a2 = -5, b2 = 2;
  EXPECT_EQ(sign_i1(&a1, &b1), -5);
  EXPECT_EQ(sign_i2(&a2, &b2), 5);

  float x = 5.5f, y = 3.0f;
  // DIM is the difference when it is positive and zero otherwise: 5.5 - 3 = 2.5, and 0 with the
  // arguments exchanged.
  EXPECT_EQ(dim_r(&x, &y), 2.5f);
  EXPECT_EQ(dim_r(&y, &x), 0.0f);
  double dx = -1.0, dy = -4.0;
  EXPECT_EQ(dim_d(&dx, &dy), 3.0);
  EXPECT_EQ(dim_d(&dy, &dx), 0.0);
  int32_t ia = 7, ib = 9;
  EXPECT_EQ(dim_i(&ib, &ia), 2);
  EXPECT_EQ(dim_i(&ia, &ib), 0);
}

TEST(MathElemental, ModAndModulo) {
  struct Real {
    // MOD takes the sign of a, MODULO that of p. For -7.5 and 2 the remainder is -1.5, and adding
    // p gives 0.5; for 7.5 and -2 it is 1.5, and adding p gives -0.5.
    double a, p, mod, modulo;
  } const reals[] = {
      {7.5, 2, 1.5, 1.5},     {-7.5, 2, -1.5, 0.5}, {7.5, -2, 1.5, -0.5},
      {-7.5, -2, -1.5, -1.5}, {-4, 2, 0, 0},    // a zero result is +0
      {6, 0.25, 0, 0},        {1e22, 3, 1, 1},  // exact however large the quotient
      {-1e22, 3, -1, 2},
  };
  for (const Real& c : reals) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.p));
    // The bit comparison enforces +0 for -4 and 2, where fmod alone would return -0.
    EXPECT_EQ(bits(mod_d(&c.a, &c.p)), bits(c.mod));
    EXPECT_EQ(bits(modulo_d(&c.a, &c.p)), bits(c.modulo));
    float a = float(c.a), p = float(c.p);
    // 1e22 has no exact float, so the expected remainders would not hold for the narrowed value
    // and those rows run in REAL(8) only.
    if (double(a) == c.a) {
      EXPECT_EQ(bits(mod_r(&a, &p)), bits(float(c.mod)));
      EXPECT_EQ(bits(modulo_r(&a, &p)), bits(float(c.modulo)));
    }
  }
  struct Int {
    // A zero remainder gets no correction, so MODULO of -6 and 3 is 0, not 3. INT32_MIN and -1
    // must give 0 without performing the division, whose quotient 2^31 does not fit and traps on
    // x86.
    int32_t a, p, mod, modulo;
  } const ints[] = {
      {7, 3, 1, 1}, {-7, 3, -1, 2}, {7, -3, 1, -2},        {-7, -3, -1, -1},
      {6, 3, 0, 0}, {-6, 3, 0, 0},  {INT32_MIN, -1, 0, 0},
  };
  for (const Int& c : ints) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.p));
    EXPECT_EQ(mod_i(&c.a, &c.p), c.mod);
    EXPECT_EQ(modulo_i(&c.a, &c.p), c.modulo);
    int8_t a1 = int8_t(c.a), p1 = int8_t(c.p);
    int16_t a2 = int16_t(c.a), p2 = int16_t(c.p);
    // Only a needs the range test, because every p in the table fits in 8 bits.
    if (a1 == c.a) {
      EXPECT_EQ(modulo_i1(&a1, &p1), c.modulo);
    }
    if (a2 == c.a) {
      EXPECT_EQ(modulo_i2(&a2, &p2), c.modulo);
    }
  }
  // INT32_MIN fails both range tests above, so the corresponding 8-bit case is given here: -128 /
  // -1 would be 128, one more than int8_t holds.
  int8_t m1 = -128, n1 = -1;
  EXPECT_EQ(modulo_i1(&m1, &n1), 0);
}

TEST(MathElemental, MaxAndMinWithACount) {
  // The first argument is the number of values that follow.
  EXPECT_EQ(max_r(3, 1.0, 3.0, 2.0), 3.0f);
  EXPECT_EQ(min_r(3, 1.0, -3.0, 2.0), -3.0f);
  EXPECT_EQ(max_d(2, 1e300, 2e300), 2e300);
  EXPECT_EQ(min_d(4, 5.0, 4.0, 4.5, -1e-300), -1e-300);
  // Strictly greater replaces: the first of equal extremes stays.
  EXPECT_EQ(bits(max_d(2, -0.0, 0.0)), 0x8000000000000000ull);
  // -0 is not less than +0, so the first value stays and the pattern is that of +0.
  EXPECT_EQ(bits(min_d(2, 0.0, -0.0)), 0u);
  // A NaN never replaces, and a NaN first is never replaced.
  EXPECT_EQ(max_r(3, 1.0, double(NAN), 2.0), 2.0f);
  EXPECT_EQ(min_d(2, 1.0, double(NAN)), 1.0);
  // No comparison with NaN is true, so 5.0 cannot displace the NaN in first place.
  EXPECT_TRUE(std::isnan(max_d(2, double(NAN), 5.0)));
  EXPECT_EQ(max_i(4, -1, 7, 3, 7), 7);
  EXPECT_EQ(min_i(3, INT32_MAX, INT32_MIN, 0), INT32_MIN);
  EXPECT_EQ(max_i1(3, -128, 127, 0), 127);
  EXPECT_EQ(min_i1(2, 5, -128), -128);
  EXPECT_EQ(max_i2(2, -300, -200), -200);
  EXPECT_EQ(min_i2(2, 32767, -32768), -32768);
  // Real arguments with an integer result: the extreme is found first and then cut toward zero,
  // 2.7 to 2 and, below, -2.7 to -2.
  EXPECT_EQ(max1(3, 2.7, -1.0, 2.2), 2);
  EXPECT_EQ(min1(2, -2.7, 1.0), -2);
  EXPECT_EQ(amax0(3, 3, 9, -4), 9.0f);
  // Integer arguments with a real result. The minimum, 16777217, is 2^24 + 1 and has no exact
  // float; the tie rounds to the even neighbour 16777216.
  EXPECT_EQ(amin0(2, 16777217, 16777219), 16777216.0f);
  EXPECT_EQ(max_r(1, 4.0), 4.0f);
  // With a count of zero there is nothing to compare, and the result is 0.
  EXPECT_EQ(max_i(0), 0);
}

TEST(MathElemental, Dprod) {
  float a = 0.1f, b = 3.0f;
  // Two 24-bit significands multiply to at most 48 bits, so the REAL(8) product is exact; a
  // product formed in float would already be rounded.
  EXPECT_EQ(dprod(&a, &b), double(0.1f) * 3.0);
  float big = 3e38f;  // the product exists in REAL(8) only
  EXPECT_EQ(dprod(&big, &big), double(big) * double(big));
}

TEST(MathElemental, ZeroArgumentsAreFatal) {
  // MOD has a separate error number for each kind, while the two real MODULO forms share 735 and
  // the three integer ones share 736.
  const mt::Fatal cases[] = {
      {"mod_r",
       [] {
         float a = 1, p = 0;
         mod_r(&a, &p);
       },
       734, "P argument to MOD is real zero"},
      {"mod_d",
       [] {
         // A zero with the minus sign set must be caught too.
         double a = 1, p = -0.0;
         mod_d(&a, &p);
       },
       732, "P argument to MOD is double precision zero"},
      {"mod_i",
       [] {
         int32_t a = 7, p = 0;
         mod_i(&a, &p);
       },
       733, "P argument to MOD is integer zero"},
      {"modulo_r",
       [] {
         float a = 1, p = 0;
         modulo_r(&a, &p);
       },
       735, "P argument to MODULO is real zero"},
      {"modulo_d",
       [] {
         double a = 1, p = 0;
         modulo_d(&a, &p);
       },
       735, "P argument to MODULO is real zero"},
      {"modulo_i",
       [] {
         int32_t a = 7, p = 0;
         modulo_i(&a, &p);
       },
       736, "P argument to modulo is zero"},
      {"modulo_i1",
       [] {
         int8_t a = 7, p = 0;
         modulo_i1(&a, &p);
       },
       736, "P argument to modulo is zero"},
      {"modulo_i2",
       [] {
         int16_t a = 7, p = 0;
         modulo_i2(&a, &p);
       },
       736, "P argument to modulo is zero"},
  };
  for (const mt::Fatal& c : cases) mt::expect_fatal(c);
}

}  // namespace
