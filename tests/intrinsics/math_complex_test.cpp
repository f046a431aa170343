// Complex division and exponentiation of the lower-case family: operands by
// value, COMPLEX(4) results as one 64-bit value, COMPLEX(8) and "1"-form
// results through the result pointer; zero to a negative power is fatal.
#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>

#include "math_expect.h"

namespace {

using mt::bits;

// Held in double for both kinds; the COMPLEX(4) overload of expect_near narrows it.
struct Expected {
  double re, im;
};

// The reference is rounded to float before units are counted, since a value such as 0.44 has no
// exact float and the leftover double digits would count as error.
void expect_near(zr_complex got, Expected e, int max_ulps, const char* what) {
  EXPECT_LE(mt::ulps(got.re, float(e.re)), max_ulps) << what << " re " << got.re;
  EXPECT_LE(mt::ulps(got.im, float(e.im)), max_ulps) << what << " im " << got.im;
}
// Overloading on the result type lets one table row serve the single and double forms.
void expect_near(zr_dcomplex got, Expected e, int max_ulps, const char* what) {
  EXPECT_LE(mt::ulps(got.re, e.re), max_ulps) << what << " re " << got.re;
  EXPECT_LE(mt::ulps(got.im, e.im), max_ulps) << what << " im " << got.im;
}

TEST(MathComplex, DivisionInEveryOperandKind) {
  // (a + bi) / (c + di) with values exact in every kind; both of Smith's
  // branches (|c| > |d| and not).
  struct Case {
    // For example (1 + 2i) / (3 + 4i) = (11 + 2i) / 25 = 0.44 + 0.08i, where |c| < |d|; swapping c
    // and d takes the other branch.
    double a, b, c, d;
    Expected q;
  } const cases[] = {
      {1, 2, 3, 4, {0.44, 0.08}},  {1, 2, 4, 3, {0.4, 0.2}}, {-6, 8, 0, 2, {4, 3}},
      {5, 0, -2, 0, {-2.5, -0.0}}, {3, -1, 1, 1, {1, -2}},
  };
  for (const Case& c : cases) {
    zr_complex r;
    zr_dcomplex d;
    // The operands are small integers, so narrowing loses nothing and the mixed-kind calls can
    // share one expected quotient.
    const float a = float(c.a), b = float(c.b), cc = float(c.c), dd = float(c.d);
    expect_near(mt::unpack(cdivc(a, b, cc, dd)), c.q, 1, "cdivc");
    expect_near(*cdivc1(&r, a, b, cc, dd), c.q, 1, "cdivc1");
    // The returned pointer must be the caller's own result slot. The calls below that dereference
    // the return value rely on the same convention.
    EXPECT_EQ(cdivdc(&d, a, b, c.c, c.d), &d);
    expect_near(d, c.q, 1, "cdivdc");
    expect_near(*cdivdc1(&d, a, b, c.c, c.d), c.q, 1, "cdivdc1");
    expect_near(*dcdivc(&d, c.a, c.b, cc, dd), c.q, 1, "dcdivc");
    expect_near(*dcdivc1(&d, c.a, c.b, cc, dd), c.q, 1, "dcdivc1");
    expect_near(*dcdivdc(&d, c.a, c.b, c.c, c.d), c.q, 1, "dcdivdc");
    expect_near(*dcdivdc1(&d, c.a, c.b, c.c, c.d), c.q, 1, "dcdivdc1");
    // The forms with a real numerator have no argument for b, so they fit only the row where it is
    // zero: 5 / -2.
    if (c.b == 0) {
      expect_near(mt::unpack(rdivc(a, cc, dd)), c.q, 1, "rdivc");
      expect_near(*rdivc1(&r, a, cc, dd), c.q, 1, "rdivc1");
      expect_near(*dpdivc(&d, c.a, cc, dd), c.q, 1, "dpdivc");
      expect_near(*dpdivc1(&d, c.a, cc, dd), c.q, 1, "dpdivc1");
      expect_near(*dpdivdc(&d, c.a, c.c, c.d), c.q, 1, "dpdivdc");
      expect_near(*dpdivdc1(&d, c.a, c.c, c.d), c.q, 1, "dpdivdc1");
    }
  }
  // A real over a complex value: 1 / i = -i.
  zr_complex q = mt::unpack(rdivc(1.0f, 0.0f, 1.0f));
  // EXPECT_EQ treats +0 and -0 as equal, so the sign of this zero is left open.
  EXPECT_EQ(q.re, 0.0f);
  EXPECT_EQ(q.im, -1.0f);
  zr_dcomplex d;
  dpdivdc(&d, 2.0, 0.0, 2.0);
  EXPECT_EQ(d.re, 0.0);
  EXPECT_EQ(d.im, -1.0);
  // Parts near the top of the range still give a finite quotient.
  zr_complex big = mt::unpack(cdivc(3e38f, 3e38f, 3e38f, 3e38f));
  // A plain c*c + d*d would overflow float here. Equal operands must still give exactly 1 + 0i.
  EXPECT_EQ(big.re, 1.0f);
  EXPECT_EQ(big.im, 0.0f);
}

TEST(MathComplex, Reciprocal) {
  zr_complex r = mt::unpack(creciprocal(0.0f, 2.0f));
  EXPECT_EQ(r.re, 0.0f);
  EXPECT_EQ(r.im, -0.5f);
  // 1 / (3 + 4i) = (3 - 4i) / 25 = 0.12 - 0.16i.
  r = mt::unpack(creciprocal(3.0f, 4.0f));
  expect_near(r, {0.12, -0.16}, 1, "creciprocal");
  zr_dcomplex d;
  EXPECT_EQ(dcreciprocal(&d, -4.0, 0.0), &d);
  EXPECT_EQ(d.re, -0.25);
  EXPECT_EQ(d.im, 0.0);
}

TEST(MathComplex, IntegerPowers) {
  struct Case {
    // Negative powers are truncated reciprocals, so 2**-1 and 7**-2 are 0 and only bases 1 and -1
    // give something else. Overflow keeps the low 32 bits: 2**31 becomes INT32_MIN and 65536**2,
    // which is 2^32, becomes 0. INT32_MIN as an exponent cannot be negated in 32 bits, but it is
    // even, so -1 gives 1.
    int32_t base, n, expected;
  } const cases[] = {
      {2, 10, 1024},      {2, -1, 0}, {-1, -3, -1},       {-1, -4, 1},   {1, -5, 1},
      {0, 0, 1},          {3, 0, 1},  {0, 5, 0},          {-2, 3, -8},   {-3, 4, 81},
      {2, 31, INT32_MIN}, {7, -2, 0}, {-1, INT32_MIN, 1}, {65536, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ipowi(c.base, c.n), c.expected) << c.base << "**" << c.n;
}

TEST(MathComplex, RealToIntegerPowersRoundOnce) {
  struct Case {
    // 2**-1074 is the smallest subnormal double: forming 2**1074 in double and inverting it would
    // overflow and give 0. A NaN base to the power 0 gives 1.
    double base;
    int32_t n;
    double expected;
  } const cases[] = {
      {2, -2, 0.25},
      {0, 0, 1},
      {-3, 3, -27},
      {10, 22, 1e22},  // exact in extended, so exact after rounding
      {2, -1074, 4.9406564584124654e-324},
      {1, INT32_MIN, 1},
      {-1, INT32_MIN, 1},
      {-1, INT32_MAX, -1},
      {0.5, 3, 0.125},
      {NAN, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + "**" + std::to_string(c.n));
    EXPECT_EQ(dpowi(c.base, c.n), c.expected);
    // The float form is checked only where base and result both survive narrowing. This drops
    // 1e22, 2**-1074 and the NaN row, since NaN never equals itself.
    if (double(float(c.base)) == c.base && float(c.expected) == c.expected) {
      EXPECT_EQ(fpowi(float(c.base), c.n), float(c.expected));
    }
  }
  // 1.1**10 rounded once from extended is the correctly rounded value here.
  EXPECT_EQ(fpowi(1.1f, 10), float(std::pow(double(1.1f), 10)));
  // 2^-149 is the smallest subnormal float, and 2^128 is the first power of two above the float
  // range.
  EXPECT_EQ(fpowi(2.0f, -149), FLT_TRUE_MIN);
  EXPECT_EQ(fpowi(2.0f, 128), INFINITY);
}

TEST(MathComplex, RealPowersUseTheLibrary) {
  EXPECT_EQ(rpowr(2.0f, 0.5f), float(std::sqrt(2.0)));
  // A negative base is accepted when the real exponent is a whole number; 1/3 in the next check is
  // not, so the result is NaN.
  EXPECT_EQ(rpowr(-8.0f, 3.0f), -512.0f);
  EXPECT_TRUE(std::isnan(dpowd(-8.0, 1.0 / 3.0)));
  EXPECT_EQ(dpowd(0.0, 0.0), 1.0);
  EXPECT_EQ(ipowr(2, -1.0f), 0.5f);
  EXPECT_EQ(ipowd(4, 0.5), 2.0);
  // With a real exponent zero to a negative power gives infinity, whereas ipowi treats it as
  // fatal.
  EXPECT_EQ(ipowd(0, -1.0), INFINITY);
}

TEST(MathComplex, ComplexToIntegerPowers) {
  struct Case {
    double re, im;
    int32_t n;
    // By hand for the last row: (3 + 4i)**2 = -7 + 24i, and times 3 + 4i again gives -117 + 44i.
    Expected expected;
  } const cases[] = {
      {0, 1, 2, {-1, 0}},     {1, 1, 2, {0, 2}}, {1, 1, -2, {0, -0.5}}, {0, 0, 0, {1, 0}},
      {2, 0, -3, {0.125, 0}}, {0, 1, 4, {1, 0}}, {3, 4, 3, {-117, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.re) + "," + std::to_string(c.im) + "**" + std::to_string(c.n));
    zr_complex r;
    zr_dcomplex d;
    // Zero units are allowed because the expected parts are small integers or powers of two, which
    // both kinds hold exactly.
    expect_near(mt::unpack(cpowi(float(c.re), float(c.im), c.n)), c.expected, 0, "cpowi");
    expect_near(*cpowi1(&r, float(c.re), float(c.im), c.n), c.expected, 0, "cpowi1");
    EXPECT_EQ(dcpowi(&d, c.re, c.im, c.n), &d);
    expect_near(d, c.expected, 0, "dcpowi");
    expect_near(*dcpowi1(&d, c.re, c.im, c.n), c.expected, 0, "dcpowi1");
  }
}

TEST(MathComplex, ComplexPowers) {
  using C = std::complex<long double>;
  struct Case {
    // The base is re + im i and the exponent e_re + e_im i. (-1)**0.5 is i, whose real part is a
    // rounded cos(pi/2) and so may come out as a tiny nonzero number.
    double re, im, e_re, e_im;
    Expected expected;
  } const cases[] = {
      {0, 0, 0, 0, {1, 0}},  // (0,0)**(0,0) = (1,0)
      {0, 0, 1, 1, {0, 0}},  // (0,0) to any other power = (0,0)
      {0, 0, -1, 0, {0, 0}},
      {0, 1, 2, 0, {-1, 0}},
      {-1, 0, 0.5, 0, {0, 1}},
      {2, 0, 0, 1, {double(std::cos(std::log(2.0L))), double(std::sin(std::log(2.0L)))}},
      {1,
       1,
       1,
       -1,
       {double(std::pow(C(1, 1), C(1, -1)).real()), double(std::pow(C(1, 1), C(1, -1)).imag())}},
  };
  // The tolerance is relative to each part, which is useless when the expected part is 0; there an
  // absolute bound of 1e-15 applies, to the COMPLEX(4) results as well.
  auto near = [](double got, double want, double tolerance) {
    return std::fabs(got - want) <= tolerance * (std::fabs(want) + 1e-300) ||
           (want == 0 && std::fabs(got) < 1e-15);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.re) + "," + std::to_string(c.im) + "**" + std::to_string(c.e_re) +
                 "," + std::to_string(c.e_im));
    // The bases and exponents in the table are exact in float, so the double-result forms fed with
    // these values can still be held to 1e-14.
    const float re = float(c.re), im = float(c.im), er = float(c.e_re), ei = float(c.e_im);
    zr_complex r[4];
    r[0] = mt::unpack(cpowc(re, im, er, ei));
    cpowc1(&r[1], re, im, er, ei);
    // The real-exponent form applies only when the imaginary part of the exponent is 0. Otherwise
    // the slot repeats r[0], so the loop below never reads an unset element.
    if (ei == 0) cpowf1(&r[2], re, im, er);
    else r[2] = r[0];
    // Likewise for the form with a real base.
    if (im == 0) fpowc1(&r[3], re, er, ei);
    else r[3] = r[0];
    for (const zr_complex& g : r) {
      EXPECT_TRUE(near(g.re, c.expected.re, 1e-6)) << g.re;
      EXPECT_TRUE(near(g.im, c.expected.im, 1e-6)) << g.im;
    }
    zr_dcomplex d[6];
    EXPECT_EQ(dcpowdc(&d[0], c.re, c.im, c.e_re, c.e_im), &d[0]);
    dcpowdc1(&d[1], c.re, c.im, c.e_re, c.e_im);
    dcpowc1(&d[2], c.re, c.im, er, ei);
    cpowdc1(&d[3], re, im, c.e_re, c.e_im);
    if (c.e_im == 0) {
      dcpowd(&d[4], c.re, c.im, c.e_re);
      cpowd1(&d[5], re, im, c.e_re);
    } else {
      // Fills the slots of the two real-exponent forms, which were not called.
      d[4] = d[5] = d[0];
    }
    for (const zr_dcomplex& g : d) {
      EXPECT_TRUE(near(g.re, c.expected.re, 1e-14)) << g.re;
      EXPECT_TRUE(near(g.im, c.expected.im, 1e-14)) << g.im;
    }
    if (c.im == 0) {
      zr_dcomplex p, q;
      dpowdc(&p, c.re, c.e_re, c.e_im);
      dpowc1(&q, c.re, er, ei);
      EXPECT_TRUE(near(p.re, c.expected.re, 1e-14) && near(p.im, c.expected.im, 1e-14));
      EXPECT_TRUE(near(q.re, c.expected.re, 1e-14) && near(q.im, c.expected.im, 1e-14));
    }
  }
  // The exact zero results carry no stray signs.
  zr_complex z = mt::unpack(cpowc(0, 0, 1, 1));
  // The bit patterns are compared because -0.0 would pass a comparison with ==.
  EXPECT_EQ(bits(z.re), 0u);
  EXPECT_EQ(bits(z.im), 0u);
}

TEST(MathComplex, ZeroToANegativePowerIsFatal) {
  // Each row names the call and gives the error number and message expected. The zeros include
  // -0.0, and the exponents include INT32_MIN, which has no positive counterpart in 32 bits.
  const mt::Fatal cases[] = {
      {"ipowi", [] { ipowi(0, -1); }, 710, "Integer zero raised to a negative power"},
      {"fpowi", [] { fpowi(0.0f, -2); }, 696, "Real zero raised to negative power"},
      {"dpowi", [] { dpowi(-0.0, -1); }, 696, "Real zero raised to negative power"},
      {"cpowi", [] { cpowi(0.0f, 0.0f, -1); }, 679, "Complex zero raised to negative power"},
      {"dcpowi1",
       [] {
         zr_dcomplex r;
         dcpowi1(&r, 0.0, -0.0, INT32_MIN);
       },
       679, "Complex zero raised to negative power"},
  };
  for (const mt::Fatal& c : cases) mt::expect_fatal(c);
}

}  // namespace
