// The extended-precision members _FI and _FII: operands and results as x87
// extended values, complex results as extended complex values, degree
// functions on REAL(4) and REAL(8) values, zero-extension and IBITS.
#include <cfloat>
#include <climits>
#include <cmath>

#include "math_expect.h"

namespace {

// The L suffix matters: a double literal keeps 53 significant bits against the 64 of the extended
// format, an error of up to about a thousand units in the last place where the tests below allow
// one or two.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

// Distance in units of the extended format's last place, for nearby values.
long double xulps(long double a, long double b) {
  // Needed for equal infinities, whose difference is NaN. It also makes +0 and -0 count as equal,
  // so callers that care about the sign of a zero have to test the sign bit themselves.
  if (a == b) return 0;
  long double m = std::fabs(b);
  // The unit is the gap above |b|, so the expected value belongs in the second argument. With b =
  // 0 the unit is the smallest subnormal, and a residue of even 1e-20 counts as an enormous
  // distance. A NaN operand gives NaN, which fails every EXPECT_LE.
  return std::fabs(a - b) / (std::nextafter(m, INFINITY) - m);
}

// Each row compares a routine with the long double overload of the C++ library at one argument.
// 0.75 lies inside the domain of ASIN and ACOS, and both 0.75 and 7.5 are exact in binary, so the
// argument itself adds no error.
TEST(MathFi, RealMembersMatchTheExtendedLibrary) {
  struct Case {
    const char* name;
    long double (*fi)(long double);
    long double (*fii)(long double);  // the _FII namesake, where there is one
    long double (*ref)(long double);
    long double x;
  } const cases[] = {
      {"sin", _FIsin, nullptr, [](long double v) { return std::sin(v); }, 0.75L},
      {"cos", _FIcos, nullptr, [](long double v) { return std::cos(v); }, 0.75L},
      {"tan", _FItan, _FIItan, [](long double v) { return std::tan(v); }, 0.75L},
      {"cotan", _FIcotan, _FIIcotan, [](long double v) { return 1 / std::tan(v); }, 0.75L},
      {"asin", _FIasin, _FIIasin, [](long double v) { return std::asin(v); }, 0.75L},
      {"acos", _FIacos, _FIIacos, [](long double v) { return std::acos(v); }, 0.75L},
      {"atan", _FIatan, _FIIatan, [](long double v) { return std::atan(v); }, 0.75L},
      {"sinh", _FIsinh, _FIIsinh, [](long double v) { return std::sinh(v); }, 0.75L},
      {"cosh", _FIcosh, _FIIcosh, [](long double v) { return std::cosh(v); }, 0.75L},
      {"tanh", _FItanh, _FIItanh, [](long double v) { return std::tanh(v); }, 0.75L},
      {"exp", _FIexp, _FIIexp, [](long double v) { return std::exp(v); }, 0.75L},
      {"log", _FIlog, _FIIlog, [](long double v) { return std::log(v); }, 7.5L},
      {"alog10", _FIalog10, _FIIalog10, [](long double v) { return std::log10(v); }, 7.5L},
      {"sqrt", _FIsqrt, nullptr, [](long double v) { return std::sqrt(v); }, 7.5L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(xulps(c.fi(c.x), c.ref(c.x)), 1);
    // The _FII logarithms come from the processor's log2 instruction and
    // may differ from the library in the last place.
    if (c.fii) {
      EXPECT_LE(xulps(c.fii(c.x), c.ref(c.x)), 2);
    }
  }
  // The direct logarithms skip the domain checks: NaN for a negative value,
  // -Infinity for zero, exact at powers of the base.
  EXPECT_TRUE(std::isnan(_FIIlog(-1.0L)));
  EXPECT_EQ(_FIIlog(0.0L), -INFINITY);
  EXPECT_EQ(_FIIlog(1.0L), 0.0L);
  EXPECT_LE(xulps(_FIIalog10(1000.0L), 3.0L), 1);
}

// Expected values are worked out by hand: 16**0.25 = 2, the remainder of -7.5 by 2 keeps the sign
// of the first operand and is -1.5, and a second operand of -0 counts as non-negative, so SIGN(-3,
// -0) is 3.
TEST(MathFi, BinaryMembers) {
  struct Case {
    const char* name;
    long double (*fi)(long double, long double);
    long double (*fii)(long double, long double);
    long double a, b, expected;
  } const cases[] = {
      {"fexp", _FIfexp, _FIIfexp, 2.0L, 10.0L, 1024.0L},
      {"fexp root", _FIfexp, _FIIfexp, 16.0L, 0.25L, 2.0L},
      {"amod", _FIamod, _FIIamod, 7.5L, 2.0L, 1.5L},
      {"amod negative", _FIamod, _FIIamod, -7.5L, 2.0L, -1.5L},
      {"sign", _FIsign, _FIIsign, 3.0L, -2.0L, -3.0L},
      {"sign -0", _FIsign, _FIIsign, -3.0L, -0.0L, 3.0L},
      {"dim", _FIdim, _FIIdim, 5.0L, 3.0L, 2.0L},
      {"dim below", _FIdim, _FIIdim, 3.0L, 5.0L, 0.0L},
      {"atan2", _FIatan2, _FIIatan2, 1.0L, 1.0L, kPi / 4},
      {"cabs", _FIcabs, _FIIcabs, 3.0L, -4.0L, 5.0L},
      {"cabs zero part", _FIcabs, _FIIcabs, 0.0L, -7.0L, 7.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(xulps(c.fi(c.a, c.b), c.expected), 1);
    EXPECT_LE(xulps(c.fii(c.a, c.b), c.expected), 1);
  }
  // The scaled absolute value neither overflows nor underflows.
  EXPECT_LE(xulps(_FIcabs(3e4000L, 4e4000L), 5e4000L), 2);
  // Squaring 3e-4000 directly would give about 1e-7999, far below the extended range, and the root
  // would come out as 0.
  EXPECT_LE(xulps(_FIcabs(3e-4000L, 4e-4000L), 5e-4000L), 2);
  EXPECT_EQ(_FIdprod(1.5L, -4.0L), -6.0L);
}

TEST(MathFi, RoundingMembers) {
  struct Case {
    long double x, aint, anint;
  } const cases[] = {
      {2.5L, 2, 3}, {-2.5L, -2, -3}, {2.4999L, 2, 2}, {-0.7L, -0.0L, -1}, {1e30L, 1e30L, 1e30L},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_FIaint(c.x), c.aint) << double(c.x);
    EXPECT_EQ(_FIanint(c.x), c.anint) << double(c.x);
  }
  // Looks at the sign bit because -0 == 0 would let either zero pass.
  EXPECT_FALSE(std::signbit(_FIanint(-0.0L)));
}

long double re(zr_xcomplex z) { return __real__ z; }
long double im(zr_xcomplex z) { return __imag__ z; }

// Rows come in pairs around the branch cuts, where only the sign of a zero imaginary part differs.
// CLOG follows that sign, giving kPi or -kPi for -1, while CSQRT of -4 has imaginary part +2 on
// both sides and passes the sign on to its zero real part.
TEST(MathFi, ComplexMembers) {
  using Fn = zr_xcomplex (*)(long double, long double);
  struct Case {
    const char* name;
    Fn fi, fii;
    long double x, y, re, im;
  } const cases[] = {
      {"csqrt 3+4i", _FIcsqrt, _FIIcsqrt, 3, 4, 2, 1},
      {"csqrt -3-4i", _FIcsqrt, _FIIcsqrt, -3, -4, 1, -2},
      {"csqrt -4+0i", _FIcsqrt, _FIIcsqrt, -4, 0.0L, 0, 2},
      {"csqrt -4-0i", _FIcsqrt, _FIIcsqrt, -4, -0.0L, -0.0L, 2},
      {"csqrt small", _FIcsqrt, _FIIcsqrt, 0.0L, 2, 1, 1},
      {"clog -1", _FIclog, _FIIclog, -1, 0.0L, 0, kPi},
      {"clog -1-0i", _FIclog, _FIIclog, -1, -0.0L, 0, -kPi},
      {"clog i", _FIclog, _FIIclog, 0, 1, 0, kPi / 2},
      {"cexp 0", _FIcexp, _FIIcexp, 0, 0, 1, 0},
      {"cexp ln2", _FIcexp, _FIIcexp, 0.693147180559945309417232121458176568L, 0, 2, 0},
      {"csin 0", _FIcsin, _FIIcsin, 0, 0, 0, 0},
      {"ccos 0", _FIccos, _FIIccos, 0, 0, 1, -0.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both forms are held to the same expected value and tolerance.
    for (Fn f : {c.fi, c.fii}) {
      zr_xcomplex r = f(c.x, c.y);
      EXPECT_LE(xulps(re(r), c.re), 1);
      EXPECT_LE(xulps(im(r), c.im), 1);
      // xulps treats both zeros as equal, so an expected zero also has its sign compared. The -0
      // imaginary part of CCOS(0) comes from -(sin 0 * sinh 0).
      if (c.re == 0) {
        EXPECT_EQ(std::signbit(re(r)), std::signbit(c.re));
      }
      if (c.im == 0) {
        EXPECT_EQ(std::signbit(im(r)), std::signbit(c.im));
      }
    }
  }
  // Checks sin(x + iy) = sin x cosh y + i cos x sinh y at a point where neither part is zero; the
  // reference rounds three times, hence the wider limit of 2.
  zr_xcomplex s = _FIcsin(1.0L, 2.0L);
  EXPECT_LE(xulps(re(s), std::sin(1.0L) * std::cosh(2.0L)), 2);
  EXPECT_LE(xulps(im(s), std::cos(1.0L) * std::sinh(2.0L)), 2);
}

// The arguments are the parts of the base followed by the parts of the exponent. Zero to the power
// zero is 1, and zero to the power 1+i is 0, neither of which a plain exp(w * log z) would
// deliver.
TEST(MathFi, ComplexPowerAndDivision) {
  using Pow = zr_xcomplex (*)(long double, long double, long double, long double);
  for (Pow p : {Pow(_FIcpow), Pow(_FIIcpow)}) {
    zr_xcomplex r = p(0, 0, 0, 0);
    EXPECT_EQ(re(r), 1.0L);
    EXPECT_EQ(im(r), 0.0L);
    r = p(0, 0, 1, 1);
    EXPECT_EQ(re(r), 0.0L);
    EXPECT_EQ(im(r), 0.0L);
    r = p(0, 1, 2, 0);  // i**2
    EXPECT_LE(xulps(re(r), -1.0L), 1);
    // An absolute bound, because xulps against 0 would reject any residue. A power taken through
    // the logarithm ends in the sine of a rounded pi, about 5e-20 in this format.
    EXPECT_LE(std::fabs(im(r)), 1e-18L);
  }
  // (1+2i)/(3+4i) = 0.44 + 0.08i takes the |c| <= |d| branch; (1+2i)/(4+3i)
  // = 0.4 + 0.2i the other.
  zr_xcomplex q = _FIcdiv(1, 2, 3, 4);
  // With c = 3 and d = 4 the ratio c/d is 0.75 and the divisor 3 * 0.75 + 4 = 6.25, so the parts
  // are (0.75 + 2) / 6.25 = 0.44 and (1.5 - 1) / 6.25 = 0.08.
  EXPECT_LE(xulps(re(q), 0.44L), 1);
  EXPECT_LE(xulps(im(q), 0.08L), 1);
  q = _FIcdiv(1, 2, 4, 3);
  EXPECT_LE(xulps(re(q), 0.4L), 1);
  EXPECT_LE(xulps(im(q), 0.2L), 1);
  // Smith's method keeps huge operands finite.
  q = _FIcdiv(1e4900L, 1e4900L, 1e4900L, 1e4900L);
  // The ratio is 1 and the divisor 2e4900, still in range, whereas c*c + d*d would need about
  // 1e9800.
  EXPECT_EQ(re(q), 1.0L);
  EXPECT_EQ(im(q), 0.0L);
}

// Multiples of 90 degrees are compared for equality, also beyond one turn: 450 = 360 + 90 gives 1
// and 630 = 360 + 270 gives 0. Other angles pass through a conversion to or from radians and get a
// small tolerance.
TEST(MathFi, DegreeMembers) {
  EXPECT_EQ(_FIsind(450.0f), 1.0L);
  EXPECT_EQ(_FIsind(180.0f), 0.0L);
  EXPECT_EQ(_FIsind(-90.0f), -1.0L);
  EXPECT_EQ(_FIcosd(180.0f), -1.0L);
  EXPECT_EQ(_FIcosd(-360.0f), 1.0L);
  EXPECT_EQ(_FIdsind(270.0), -1.0L);
  EXPECT_EQ(_FIdcosd(90.0), 0.0L);
  EXPECT_EQ(_FIdcosd(630.0), 0.0L);
  EXPECT_LE(xulps(_FIsind(30.0f), 0.5L), 2);
  EXPECT_LE(xulps(_FItand(45.0f), 1.0L), 2);
  EXPECT_LE(xulps(_FIdtand(-45.0), -1.0L), 2);
  EXPECT_LE(xulps(_FIasind(1.0f), 90.0L), 1);
  EXPECT_LE(xulps(_FIdasind(-0.5), -30.0L), 2);
  EXPECT_LE(xulps(_FIacosd(-1.0f), 180.0L), 1);
  EXPECT_LE(xulps(_FIdacosd(0.5), 60.0L), 2);
  EXPECT_LE(xulps(_FIatand(1.0f), 45.0L), 1);
  EXPECT_LE(xulps(_FIdatand(-1.0), -45.0L), 1);
  EXPECT_LE(xulps(_FIatan2d(1.0f, -1.0f), 135.0L), 1);
  EXPECT_LE(xulps(_FIdatan2d(-1.0, 0.0), -90.0L), 1);
}

// The width counts bytes: the low bytes are kept and the rest filled with zeros. 0x1280 with width
// 1 leaves 0x80, and -32768 with width 2 is 0x8000, which reads as INT16_MIN in the 16-bit result
// but 32768 in the 32-bit one.
TEST(MathFi, ZeroExtensionAndBitFields) {
  struct Zext {
    int32_t value, width;
    int16_t i;
    int32_t j;
  } const cases[] = {
      {-1, 1, 0xFF, 0xFF},
      {-1, 2, -1, 0xFFFF},
      {-1, 4, -1, -1},
      {0x1280, 1, 0x80, 0x80},
      {-32768, 2, INT16_MIN, 0x8000},
  };
  for (const Zext& c : cases) {
    EXPECT_EQ(_FIizext(c.value, c.width), c.i) << c.value << " width " << c.width;
    EXPECT_EQ(_FIjzext(c.value, c.width), c.j) << c.value << " width " << c.width;
  }
  EXPECT_EQ(_FIibits1(-1, 4, 4), 15);
  EXPECT_EQ(_FIibits1(0x55, 5, 4), 0x55);  // beyond 8 bits: unchanged
  // Position 7 plus length 1 reaches exactly 8 and is still a valid field: the top bit of 0x80,
  // returned as 1 without sign extension.
  EXPECT_EQ(_FIibits1(-128, 7, 1), 1);
  EXPECT_EQ(_FIibits2(0x1234, 10, 8), 0x1234);
  EXPECT_EQ(_FIibits2(-1, 8, 8), 0xFF);
  EXPECT_EQ(_FIibits4(INT32_MIN, 31, 1), 1);
  // 0x12345678 shifted right by 8 is 0x123456, and its low 16 bits are 0x3456.
  EXPECT_EQ(_FIibits4(0x12345678, 8, 16), 0x3456);
  // Position 32 is outside the word even though 32 + 0 does not exceed 32, so the value comes back
  // unchanged and not as an empty field of 0.
  EXPECT_EQ(_FIibits4(0x12345678, 32, 0), 0x12345678);
}

}  // namespace
