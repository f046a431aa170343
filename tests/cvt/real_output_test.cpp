// Real output conversion through cvt_ieee_t_to_text and cvt_ieee_s_to_text:
// layouts of every form, then exactness of the digits against an exact
// decimal reference computed here.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zetrun.h"

namespace {

// Option bits of the real output routines.
constexpr int E = 0x1, F = 0x2, DL = 0x4, PLUS = 0x10, FIXEXP = 0x40, MIN = 0x100, EN = 0x200,
              ES = 0x400, GMAG = 0x800, GZERO = 0x100000, TRUNC = 0x400000, SUBZ = 0x10000000;
constexpr int G = 0;

constexpr int kGuard = 8;

struct Out {
  std::string text;  // the w bytes of the field
  int result;
  bool guard_intact;  // nothing written past the field
};

template <typename T>
Out run(T x, int w, int k, int d, int limit, int e, int opt) {
  std::vector<char> buf(static_cast<size_t>(w > 0 ? w : 0) + kGuard, '#');
  int r;
  if constexpr (sizeof(T) == 8) r = cvt_ieee_t_to_text(&x, w, k, d, limit, e, opt, buf.data());
  else r = cvt_ieee_s_to_text(&x, w, k, d, limit, e, opt, buf.data());
  Out o;
  o.result = r;
  o.text.assign(buf.data(), static_cast<size_t>(w > 0 ? w : 0));
  o.guard_intact = true;
  for (size_t i = o.text.size(); i < buf.size(); ++i) o.guard_intact &= buf[i] == '#';
  return o;
}

struct Case {
  double x;
  int w, k, d, limit, e, opt;
  const char* want;
  int result;
};

void check_table(const std::vector<Case>& cases, bool single) {
  for (const Case& c : cases) {
    Out o = single ? run(static_cast<float>(c.x), c.w, c.k, c.d, c.limit, c.e, c.opt)
                   : run(c.x, c.w, c.k, c.d, c.limit, c.e, c.opt);
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " w=" << c.w << " k=" << c.k << " d=" << c.d
                                    << " e=" << c.e << " opt=0x" << std::hex << c.opt);
    EXPECT_EQ(o.text, c.want);
    EXPECT_EQ(o.result, c.result);
    EXPECT_TRUE(o.guard_intact);
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(RealOutputLayout, FixedForm) {
  check_table(
      {
          {0.5, 4, 0, 2, 4, 0, F, "0.50", 0},
          {-0.5, 4, 0, 2, 4, 0, F, "-.50", 0},
          {-0.5, 5, 0, 2, 5, 0, F, "-0.50", 0},
          {123.456, 5, 0, 1, 5, 0, F, "123.5", 0},
          {123.456, 4, 0, 1, 4, 0, F, "****", 2},
          {0.125, 5, 0, 2, 5, 0, F, " 0.13", 0},
          {-0.0, 4, 0, 2, 4, 0, F, "0.00", 0},
          {-0.001, 5, 0, 2, 5, 0, F, "-0.00", 0},
          {-0.0001, 5, 0, 2, 5, 0, F, " 0.00", 0},
          {0.005, 5, 0, 2, 5, 0, F, " 0.01", 0},
          {0.6, 4, 0, 0, 4, 0, F, "  1.", 0},
          {0.4, 4, 0, 0, 4, 0, F, "  0.", 0},
          {2.5, 3, 0, 0, 3, 0, F, " 3.", 0},
          {9.96, 4, 0, 1, 4, 0, F, "10.0", 0},
          {9.96, 3, 0, 1, 3, 0, F, "***", 2},
          {0.001, 6, 0, 3, 6, 0, F, " 0.001", 0},
          {1e15, 22, 0, 3, 22, 0, F, "  1000000000000000.000", 0},
          {1.5, 6, 0, 2, 6, 0, F | PLUS, " +1.50", 0},
          {1.5, 4, 0, 2, 4, 0, F | PLUS, "****", 2},
          {0.5, 4, 0, 2, 4, 0, F | PLUS, "+.50", 0},
          {0.0, 5, 0, 2, 5, 0, F | PLUS, "+0.00", 0},
          // Integer-digit limit.
          {12345.0, 10, 0, 1, 4, 0, F, "**********", 2},
          {1234.0, 10, 0, 1, 4, 0, F, "    1234.0", 0},
          // Scale factors move the point over the exact digits.
          {1.5, 8, 2, 2, 8, 0, F, "  150.00", 0},
          {1.5, 8, -2, 3, 8, 0, F, "   0.015", 0},
          {0.1, 24, 3, 17, 24, 0, F, "   100.00000000000000555", 0},
          {1e308, 8, 1, 1, 8, 0, F, "********", 2},
          {1.5, 8, 2147483647, 1, 8, 0, F, "********", 2},
          {1.5, 8, -2147483647, 1, 8, 0, F, "     0.0", 0},
          // Minimal field: the text starts at the first byte.
          {1.5, 8, 0, 2, 8, 0, F | MIN, "1.50####", 0},
          {0.5, 8, 0, 3, 8, 0, F | MIN, "0.500###", 0},
          {-0.5, 8, 0, 3, 8, 0, F | MIN, "-0.500##", 0},
          {0.001, 8, 0, 3, 8, 0, F | MIN, ".001####", 0},
          {0.0, 8, 0, 2, 8, 0, F | MIN, "0.00####", 0},
          // Truncation cuts the exact digits.
          {0.129, 5, 0, 2, 5, 0, F | TRUNC, " 0.12", 0},
          {-0.999, 6, 0, 2, 6, 0, F | TRUNC, " -0.99", 0},
          // Truncated to no digit at all, a value reads as an unsigned zero.
          {-0.004, 5, 0, 2, 5, 0, F | TRUNC, " 0.00", 0},
          {-0.04, 5, 0, 2, 5, 0, F | TRUNC, "-0.04", 0},
          {2.675, 5, 0, 3, 5, 0, F | TRUNC, "2.674", 0},
          // Digit counts past the end of the expansion are zeros.
          {0.5, 44, 0, 40, 44, 0, F, "  0.5000000000000000000000000000000000000000", 0},
          // Negative fraction digits.
          {1.0, 5, 0, -1, 5, 0, F, "*****", 2},
      },
      false);
}

TEST(RealOutputLayout, ExponentForms) {
  check_table(
      {
          {1.5, 12, 0, 4, 0, 0, E, "  0.1500E+01", 0},
          {1.5, 12, 1, 4, 0, 0, E, "  1.5000E+00", 0},
          {1.5, 12, 0, 4, 0, 0, E | DL, "  0.1500D+01", 0},
          {-1.5, 12, 0, 4, 0, 0, E, " -0.1500E+01", 0},
          {-1.5, 11, 0, 4, 0, 0, E, "-0.1500E+01", 0},
          {-1.5, 10, 0, 4, 0, 0, E, "-.1500E+01", 0},
          {1.5, 10, 0, 4, 0, 0, E, "0.1500E+01", 0},
          {1.5, 9, 0, 4, 0, 0, E, ".1500E+01", 0},
          {1.5, 10, 0, 4, 0, 0, E | PLUS, "+.1500E+01", 0},
          {1.5, 8, 0, 4, 0, 0, E, "********", 2},
          {-0.0, 9, 0, 3, 0, 0, E, "0.000E+00", 0},
          {0.0, 12, 2, 4, 0, 0, E, "  0.0000E+00", 0},
          {9.9999, 10, 0, 3, 0, 0, E, " 0.100E+02", 0},
          {1e100, 12, 0, 4, 0, 0, E, "  0.1000+101", 0},
          {1e-100, 12, 0, 4, 0, 0, E, "  0.1000E-99", 0},
          {1e100, 12, 0, 4, 0, 3, E, " 0.1000E+101", 0},
          {1e100, 12, 0, 4, 0, 2, E | FIXEXP, "************", 2},
          {1.5, 12, 0, 4, 0, 3, E | FIXEXP, " 0.1500E+001", 0},
          {1.5, 12, 0, 4, 0, 1, E | FIXEXP, "   0.1500E+1", 0},
          {1e10, 12, 0, 4, 0, 1, E | FIXEXP, "************", 2},
          {1e10, 12, 0, 4, 0, 1, E, "  0.1000E+11", 0},
          // Scale factors: k > 0 puts k digits before the point, k <= 0
          // leading zeros after it.
          {12345.0, 12, 3, 4, 0, 0, E, "  123.45E+02", 0},
          {12345.0, 12, -2, 4, 0, 0, E, "  0.0012E+07", 0},
          {12345.0, 12, 6, 4, 0, 0, E, "************", 2},
          {12345.0, 12, 5, 4, 0, 0, E, "  12345.E+00", 0},
          {1.5, 12, 0, 0, 0, 0, E, "************", 2},
          {1.5, 12, -4, 4, 0, 0, E, "************", 2},
          {1.5, 8, 1, 0, 0, 0, E, "  2.E+00", 0},
          // ES and EN.
          {1234.5, 12, 0, 3, 0, 0, ES, "   1.235E+03", 0},
          {1234.4, 12, 0, 3, 0, 0, ES | PLUS, "  +1.234E+03", 0},
          {0.0, 10, 0, 3, 0, 0, ES, " 0.000E-01", 0},
          {12345.0, 12, 0, 3, 0, 0, EN, "  12.345E+03", 0},
          {123456.0, 12, 0, 3, 0, 0, EN, " 123.456E+03", 0},
          {0.0012345, 12, 0, 3, 0, 0, EN, "   1.234E-03", 0},
          {0.0, 11, 0, 3, 0, 0, EN, "000.000E-03", 0},
          {99.99996, 12, 0, 3, 0, 0, EN, " 100.000E+00", 0},
          {99.99996, 11, 0, 3, 0, 0, EN, "100.000E+00", 0},
          {999.9996, 12, 0, 3, 0, 0, EN, "   1.000E+03", 0},
          {-9.9999996, 12, 0, 3, 0, 0, EN, " -10.000E+00", 0},
          {1.0, 12, 0, -1, 0, 0, EN, "************", 2},
          // Minimal field: a zero keeps its leading "0".
          {1.5, 16, 0, 4, 0, 0, E | MIN, ".1500E+01#######", 0},
          {0.0, 16, 0, 4, 0, 0, E | MIN, "0.0000E+00######", 0},
          {0.0, 9, 0, 4, 0, 0, E | MIN, ".0000E+00", 0},
          // Truncation.
          {0.99999, 12, 0, 3, 0, 0, E | TRUNC, "   0.999E+00", 0},
          {-2.675, 12, 0, 3, 1, 0, E | TRUNC, "  -0.267E+01", 0},
      },
      false);
}

TEST(RealOutputLayout, GeneralForm) {
  check_table(
      {
          {0.09996, 10, 0, 3, 10, 0, G, " 0.100    ", 0},
          {0.0999, 10, 0, 3, 10, 0, G, " 0.999E-01", 0},
          {1.0, 15, 0, 7, 15, 0, G, "   1.000000    ", 0},
          {123.456, 12, 0, 4, 12, 0, G, "   123.5    ", 0},
          {9999.96, 12, 0, 4, 12, 0, G, "  0.1000E+05", 0},
          {999.96, 12, 0, 4, 12, 0, G, "   1000.    ", 0},
          {12345.0, 12, 0, 4, 12, 0, G, "  0.1235E+05", 0},
          {0.5, 12, 0, 4, 12, 0, G, "  0.5000    ", 0},
          {0.05, 12, 0, 4, 12, 0, G, "  0.5000E-01", 0},
          {12345.0, 12, 1, 4, 12, 0, G, "  1.2345E+04", 0},
          {1.5, 12, 0, 4, 12, 3, G, "  1.500     ", 0},
          {1.5, 10, 0, 4, 10, -5, G, " 1.500    ", 0},
          {-1.5, 10, 0, 4, 10, 0, G, "-1.500    ", 0},
          {1.5, 8, 0, 4, 8, 0, G, "****    ", 2},
          {1.5, 3, 0, 4, 3, 0, G, "***", 2},
          {0.05, 10, 0, -1, 10, 0, G, "**********", 2},
          {1.5, 12, 0, 4, 12, 0, G | MIN, "1.500#######", 0},
          {1.999, 12, 0, 3, 12, 0, G | TRUNC, "    1.99    ", 0},
          // The choice looks at the exact digits even when truncating.
          {0.9996, 10, 0, 3, 10, 0, G | TRUNC, "  0.99    ", 0},
          // Zero: E form unless asked for F, which loses a digit and
          // keeps the exponent's room blank.
          {0.0, 10, 0, 3, 10, 0, G, " 0.000E+00", 0},
          {0.0, 10, 0, 3, 10, 0, G | GZERO, "  0.00    ", 0},
          {0.0, 10, 0, 3, 10, 0, G | GZERO | GMAG, "     0.000", 0},
          {0.0, 10, 0, 0, 10, 0, G | GZERO, "**********", 2},
          // Choice by magnitude.
          {9999999.0, 15, 0, 3, 15, 0, G | GMAG, "    9999999.000", 0},
          {10000000.0, 15, 0, 3, 15, 0, G | GMAG, "      0.100E+08", 0},
          {0.5, 15, 0, 3, 15, 0, G | GMAG, "      0.500E+00", 0},
          {1.0, 15, 0, 3, 15, 0, G | GMAG, "          1.000", 0},
          {0.5, 12, 0, 4, 12, 0, G | GMAG | GZERO, "  0.5000    ", 0},
          // Subnormal values, NaN and Infinity always take the E form.
          {1e-310, 12, 0, 4, 12, 0, G, "  0.1000-309", 0},
          {kInf, 10, 0, 3, 10, 0, G, " Infinity ", 12},
      },
      false);
}

TEST(RealOutputLayout, NaNInfinityAndSubnormals) {
  check_table(
      {
          {kNaN, 10, 0, 2, 10, 0, F, " NaN      ", 10},
          {-kNaN, 10, 0, 2, 10, 0, F, " NaN      ", 10},
          {kNaN, 3, 0, 2, 3, 0, F, "***", 10},
          {kNaN, 3, 0, 2, 3, 0, F | MIN, "NaN", 10},
          {kInf, 9, 0, 2, 9, 0, E, " Infinity", 12},
          {-kInf, 10, 0, 2, 10, 0, E, " -Infinity", 12},
          {-kInf, 9, 0, 2, 9, 0, E, "*********", 12},
          {-kInf, 9, 0, 2, 9, 0, E | MIN, "-Infinity", 12},
          {kInf, 12, 0, 2, 12, 0, EN, " Infinity   ", 12},
          {kInf, 12, 0, 0, 12, 0, E, "************", 2},
          // Subnormals print their exact digits unless counted as zero.
          {5e-324, 12, 0, 4, 12, 0, E, "  0.4941-323", 0},
          {5e-324, 12, 0, 4, 12, 0, E | SUBZ, "  0.0000E+00", 0},
          {-5e-324, 12, 0, 4, 12, 0, F | SUBZ, "      0.0000", 0},
          {-5e-324, 12, 0, 4, 12, 0, F, "      0.0000", 0},
          {1e-310, 12, 5, 4, 12, 0, F | SUBZ, "      0.0000", 0},
          {1e-300, 12, -10, 4, 12, 0, F | SUBZ, "      0.0000", 0},
          {1e-300, 8, 0, 4, 8, 0, F | SUBZ, "  0.0000", 0},
      },
      false);
}

// The subnormals-as-zero test of a scaled F field multiplies in floating
// point; a program running with underflow and overflow traps enabled must not
// see them fire, nor find its exception flags changed.
TEST(RealOutputLayout, ScaledSubnormalTestKeepsTrapsQuiet) {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_UNDERFLOW | FE_OVERFLOW | FE_INVALID);
  Out tiny = run(1e-300, 12, -10, 4, 12, 0, F | SUBZ);
  Out small = run(1e-38f, 12, -3, 4, 12, 0, F | SUBZ);
  int flags = fetestexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(tiny.text, "      0.0000");
  EXPECT_EQ(small.text, "      0.0000");
  EXPECT_EQ(flags, 0);
}

TEST(RealOutputLayout, SinglePrecision) {
  check_table(
      {
          {0.1, 20, 0, 15, 20, 0, F, "   0.100000001490116", 0},
          {1.5, 12, 0, 4, 0, 0, E, "  0.1500E+01", 0},
          {3.4028234663852886e38, 16, 0, 8, 0, 0, ES, "  3.40282347E+38", 0},
          {3.4028234663852886e38, 42, 0, 1, 42, 0, F, " 340282346638528859811704183484516925440.0",
           0},
          {1.401298464324817e-45, 12, 0, 4, 0, 0, E, "  0.1401E-44", 0},
          {1.401298464324817e-45, 12, 0, 4, 0, 0, E | SUBZ, "  0.0000E+00", 0},
          {1e-40, 12, 0, 4, 12, 0, G, "  0.1000E-39", 0},
          {0.3, 16, 0, 9, 16, 0, G, " 0.300000012    ", 0},
          {0.3, 12, 0, 9, 12, 0, G, "********    ", 2},
          {16777216.0, 12, 0, 1, 12, 0, F, "  16777216.0", 0},
          {kNaN, 5, 0, 1, 5, 0, F, " NaN ", 10},
          {-kInf, 10, 0, 1, 10, 0, E, " -Infinity", 12},
      },
      true);
}

TEST(RealOutputLayout, ArgumentChecks) {
  double x = 1.5;
  char buf[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(cvt_ieee_t_to_text(&x, 0, 0, 2, 0, 0, F, buf), 0);
  EXPECT_EQ(cvt_ieee_t_to_text(&x, 0, 0, 2, 0, 0, -1, buf), 0);
  EXPECT_EQ(cvt_ieee_t_to_text(&x, -1, 0, 2, 0, 0, F, buf), 6);
  EXPECT_EQ(cvt_ieee_t_to_text(&x, 4, 0, 2, 0, 0, -1, buf), 4);
  float s = 1.5f;
  EXPECT_EQ(cvt_ieee_s_to_text(&s, -3, 0, 2, 0, 0, F, buf), 6);
  EXPECT_EQ(std::string(buf, 4), "####");
}

// ---------------------------------------------------------------------------
// Exactness. The reference expansion is built in base 10^9 limbs, so that the
// digits come out without any division: f * 2^e is f * 2^e for e >= 0 and
// f * 5^-e * 10^e otherwise.

struct Expansion {
  std::string digits;  // no leading zeros
  int exp10;           // value = 0.digits * 10^exp10
};

Expansion expand(uint64_t f, int e) {
  std::vector<uint64_t> limbs;  // base 10^9, least significant first
  for (uint64_t v = f; v != 0; v /= 1000000000u) limbs.push_back(v % 1000000000u);
  auto mul = [&](uint64_t k) {
    uint64_t carry = 0;
    for (uint64_t& l : limbs) {
      uint64_t t = l * k + carry;
      l = t % 1000000000u;
      carry = t / 1000000000u;
    }
    while (carry != 0) {
      limbs.push_back(carry % 1000000000u);
      carry /= 1000000000u;
    }
  };
  for (int i = e; i > 0; i -= 30) mul(1ull << (i < 30 ? i : 30));
  for (int i = -e; i > 0; i -= 13) {
    uint64_t p = 1;
    for (int j = 0; j < (i < 13 ? i : 13); ++j) p *= 5;
    mul(p);
  }
  std::string s = std::to_string(limbs.back());
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    s += std::string(9 - part.size(), '0') + part;
  }
  return {s, static_cast<int>(s.size()) + (e < 0 ? e : 0)};
}

Expansion expand_double(double x) {
  int e;
  double m = std::frexp(std::fabs(x), &e);
  return expand(static_cast<uint64_t>(std::ldexp(m, 53)), e - 53);
}

// The first n digits, rounded half away from zero or cut; a carry past the
// first digit raises exp10.
std::string round_digits(const Expansion& x, int64_t n, bool truncate, int& exp10) {
  exp10 = x.exp10;
  std::string s = x.digits;
  if (static_cast<int64_t>(s.size()) < n + 1) s.resize(static_cast<size_t>(n + 1), '0');
  std::string keep = s.substr(0, static_cast<size_t>(n));
  if (!truncate && s[static_cast<size_t>(n)] >= '5') {
    int64_t i = n - 1;
    while (i >= 0 && keep[static_cast<size_t>(i)] == '9') keep[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      keep = "1" + keep;
      keep.resize(static_cast<size_t>(n > 0 ? n : 1));
      ++exp10;
    } else {
      ++keep[static_cast<size_t>(i)];
    }
  }
  return keep;
}

bool is_tie(const Expansion& x, size_t n) {
  if (x.digits.size() <= n || x.digits[n] != '5') return false;
  return x.digits.find_first_not_of('0', n + 1) == std::string::npos;
}

// ESw.(n-1)E3: sign, one digit, point, n - 1 digits, E, exponent sign, 3
// digits.
std::string expected_es(bool negative, const Expansion& x, int n, bool truncate) {
  int exp10;
  std::string dig = round_digits(x, n, truncate, exp10);
  int xe = exp10 - 1;
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%03d", xe < 0 ? '-' : '+', xe < 0 ? -xe : xe);
  return std::string(negative ? "-" : "") + dig[0] + "." + dig.substr(1) + exp;
}

// Fw.d: the value rounded (or cut) at d decimal places. A value whose digits
// all lie below the rounding place reads as an unsigned zero.
std::string expected_f(bool negative, const Expansion& x, int d, bool truncate) {
  int64_t count = x.exp10 + d;
  if (count < 0 || (count == 0 && truncate)) return "0." + std::string(static_cast<size_t>(d), '0');
  int exp10;
  std::string dig = round_digits(x, count, truncate, exp10);
  if (count == 0 && dig == "0") dig.clear();  // nothing rounded up
  auto at = [&](int64_t i) {
    return i >= 0 && i < static_cast<int64_t>(dig.size()) ? dig[static_cast<size_t>(i)] : '0';
  };
  std::string s = negative ? "-" : "";
  if (exp10 > 0)
    for (int64_t i = 0; i < exp10; ++i) s += at(i);
  else s += '0';
  s += '.';
  for (int64_t j = 0; j < d; ++j) s += at(exp10 + j);
  return s;
}

template <typename T>
std::string convert_exact(T x, int w, int d, int opt) {
  Out o = run(x, w, 0, d, w, 3, opt);
  EXPECT_TRUE(o.result == 0 && o.guard_intact) << o.text;
  size_t first = o.text.find_first_not_of(' ');
  return first == std::string::npos ? "" : o.text.substr(first);
}

#ifdef __SANITIZE_ADDRESS__
constexpr int kSamples = 20000;
#else
constexpr int kSamples = 150000;
#endif

// Random bit patterns spread over every exponent, with extra subnormals.
uint64_t random_double_bits(std::mt19937_64& rng) {
  uint64_t bits = rng();
  if (rng() % 16 == 0) bits &= 0x800FFFFFFFFFFFFFull;  // subnormal (or zero)
  if (((bits >> 52) & 0x7FF) == 0x7FF) bits ^= 1ull << 62;
  return bits;
}

uint32_t random_single_bits(std::mt19937_64& rng) {
  uint32_t bits = static_cast<uint32_t>(rng());
  if (rng() % 16 == 0) bits &= 0x807FFFFFu;
  if (((bits >> 23) & 0xFF) == 0xFF) bits ^= 1u << 30;
  return bits;
}

TEST(RealOutputExact, ReferenceAgreesWithCorrectlyRoundedPrintf) {
  // The C library rounds ties to even; everywhere else its correctly
  // rounded digits must match the reference.
  std::mt19937_64 rng(7);
  for (int i = 0; i < kSamples / 10; ++i) {
    uint64_t bits = random_double_bits(rng);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (x == 0) continue;
    int n = 1 + static_cast<int>(rng() % 40);
    Expansion ex = expand_double(x);
    if (is_tie(ex, static_cast<size_t>(n))) continue;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, std::fabs(x));
    int exp10;
    std::string dig = round_digits(ex, n, false, exp10);
    std::string want = dig.substr(0, 1);
    if (n > 1) want.append(".").append(dig, 1, std::string::npos);
    char expo[16];
    std::snprintf(expo, sizeof expo, "e%c%02d", exp10 - 1 < 0 ? '-' : '+', std::abs(exp10 - 1));
    ASSERT_EQ(std::string(buf), want + expo) << x;
  }
}

TEST(RealOutputExact, DoubleScientificDigits) {
  std::mt19937_64 rng(1);
  for (int i = 0; i < kSamples; ++i) {
    uint64_t bits = random_double_bits(rng);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (x == 0) continue;
    int n = 1 + static_cast<int>(rng() % 40);
    bool truncate = rng() % 4 == 0;
    std::string want = expected_es(std::signbit(x), expand_double(x), n, truncate);
    std::string got = convert_exact(x, n + 10, n - 1, ES | FIXEXP | (truncate ? TRUNC : 0));
    ASSERT_EQ(got, want) << "bits 0x" << std::hex << bits << " digits " << std::dec << n;
  }
}

TEST(RealOutputExact, DoubleFixedDigits) {
  std::mt19937_64 rng(2);
  for (int i = 0; i < kSamples; ++i) {
    // Magnitudes where F fields show digits, and some of every size.
    double x;
    if (rng() % 8 == 0) {
      uint64_t bits = random_double_bits(rng);
      std::memcpy(&x, &bits, sizeof x);
    } else {
      x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 260) - 200);
      if (rng() % 2) x = -x;
    }
    int d = static_cast<int>(rng() % 41);
    bool truncate = rng() % 4 == 0;
    std::string want = x == 0 ? "0." + std::string(static_cast<size_t>(d), '0')
                              : expected_f(std::signbit(x), expand_double(x), d, truncate);
    std::string got = convert_exact(x, static_cast<int>(want.size()) + 1, d,
                                    F | (truncate ? TRUNC : 0));
    ASSERT_EQ(got, want) << "x " << x << " d " << d;
  }
}

TEST(RealOutputExact, SingleDigits) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < kSamples / 2; ++i) {
    uint32_t bits = random_single_bits(rng);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (x == 0) continue;
    Expansion ex = expand_double(static_cast<double>(x));
    bool truncate = rng() % 4 == 0;
    int n = 1 + static_cast<int>(rng() % 40);
    ASSERT_EQ(convert_exact(x, n + 10, n - 1, ES | FIXEXP | (truncate ? TRUNC : 0)),
              expected_es(std::signbit(x), ex, n, truncate))
        << "bits 0x" << std::hex << bits << " digits " << std::dec << n;
    int d = static_cast<int>(rng() % 41);
    std::string want = expected_f(std::signbit(x), ex, d, truncate);
    ASSERT_EQ(convert_exact(x, static_cast<int>(want.size()) + 1, d, F | (truncate ? TRUNC : 0)),
              want)
        << "bits 0x" << std::hex << bits << " d " << std::dec << d;
  }
}

// Long fields and digit counts: no fixed buffer limits the text, and the
// digits past the end of the expansion are zeros.
TEST(RealOutputExact, LongFields) {
  struct Long {
    double x;
    int d;
  };
  for (const Long& c : std::vector<Long>{{1.0 / 3.0, 390},
                                         {1.7976931348623157e308, 2},
                                         {-5e-324, 1080},
                                         {0x1.fffffffffffffp-1, 300}}) {
    std::string want = expected_f(std::signbit(c.x), expand_double(c.x), c.d, false);
    int w = static_cast<int>(want.size()) + 10;
    Out o = run(c.x, w, 0, c.d, w, 0, F);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, std::string(10, ' ') + want);
    EXPECT_TRUE(o.guard_intact);
  }
  // Spot checks of the reference itself.
  EXPECT_EQ(expected_f(false, expand_double(1.0 / 3.0), 60, false),
            "0.333333333333333314829616256247390992939472198486328125000000");
  EXPECT_EQ(expected_f(true, expand_double(5e-324), 330, false),
            "-0." + std::string(323, '0') + "4940656");
}

// Values whose digits an approximate scaling gets wrong: exact ties (which
// round away from zero), values just below a tie, integers beyond 2^53 and
// the ends of the range.
TEST(RealOutputExact, HardCases) {
  check_table(
      {
          {0.125, 5, 0, 2, 5, 0, F, " 0.13", 0},
          {0.375, 5, 0, 2, 5, 0, F, " 0.38", 0},
          {-2.5, 3, 0, 0, 3, 0, F, "-3.", 0},
          {0.5, 3, 0, 0, 3, 0, F, " 1.", 0},
          {0.0009765625, 12, 0, 9, 12, 0, F, " 0.000976563", 0},
          {125.0, 9, 0, 2, 0, 0, E, " 0.13E+03", 0},
          {1e15 + 0.5, 20, 0, 0, 20, 0, F, "   1000000000000001.", 0},
          {0.15, 4, 0, 1, 4, 0, F, " 0.1", 0},
          {0.35, 4, 0, 1, 4, 0, F, " 0.3", 0},
          {0.45, 4, 0, 1, 4, 0, F, " 0.5", 0},
          {1.005, 5, 0, 2, 5, 0, F, " 1.00", 0},
          {2.675, 5, 0, 2, 5, 0, F, " 2.67", 0},
          {1e23, 29, 0, 22, 0, 3, ES, "9.9999999999999991611392E+022", 0},
          {1e23, 12, 0, 4, 0, 0, ES, "  1.0000E+23", 0},
          {1e22, 25, 0, 18, 0, 0, ES, " 1.000000000000000000E+22", 0},
          {1e20, 24, 0, 16, 0, 0, ES, "  1.0000000000000000E+20", 0},
          {1e20, 24, 0, 16, 0, 0, ES | TRUNC, "  1.0000000000000000E+20", 0},
          {5e21, 24, 0, 3, 0, 0, ES | TRUNC, "               5.000E+21", 0},
          {9223372036854775808.0, 22, 0, 0, 22, 0, F, "  9223372036854775808.", 0},
          {18446744073709551616.0, 24, 0, 18, 0, 0, ES, "1.844674407370955162E+19", 0},
          {0.1, 30, 0, 27, 30, 0, F, " 0.100000000000000005551115123", 0},
          {5e-324, 47, 0, 40, 0, 0, ES, " 4.9406564584124654417656879286822137236506-324", 0},
          {2.2250738585072014e-308, 30, 0, 20, 0, 0, ES, "    2.22507385850720138309-308", 0},
          {1.7976931348623157e308, 47, 0, 40, 0, 0, ES,
           " 1.7976931348623157081452742373170435679807+308", 0},
          // G rounds once, at the digits it shows: 0.9995 is just above the
          // tie and carries, the double below it does not.
          {0.9995, 10, 0, 3, 10, 0, G, "  1.00    ", 0},
          {0.99949999999999994, 10, 0, 3, 10, 0, G, " 0.999    ", 0},
          {0x1.fffffffffffffp-1, 26, 0, 16, 26, 0, G, "    0.9999999999999999    ", 0},
          {0x1.fffffffffffffp-1, 26, 0, 15, 26, 0, G, "      1.00000000000000    ", 0},
      },
      false);
}

}  // namespace

// Option bits of the rounding modes and the decimal comma.
constexpr int RZERO = 0x40000, REVEN = 0x1000000, RUP = 0x2000000, RDOWN = 0x20000000,
              COMMA = 0x8000000, EXPNEED = 0x20000;

// The C library's printf rounds in the floating-point unit's rounding mode,
// exactly: the reference for each mode.
TEST(RealOutputExact, RoundingModesMatchPrintfInTheSameMode) {
  struct Mode {
    int option;
    int fe;
  };
  std::mt19937_64 rng(11);
  for (const Mode m : {Mode{REVEN, FE_TONEAREST}, Mode{RUP, FE_UPWARD}, Mode{RDOWN, FE_DOWNWARD},
                       Mode{RZERO, FE_TOWARDZERO}}) {
    SCOPED_TRACE(testing::Message() << "option 0x" << std::hex << m.option);
    for (int i = 0; i < kSamples / 20; ++i) {
      double x;
      if (rng() % 4 == 0) {
        // Short binary fractions: exact decimal ties at some digit.
        x = std::ldexp(static_cast<double>(rng() % 100000), -static_cast<int>(rng() % 12));
      } else {
        uint64_t bits = random_double_bits(rng);
        std::memcpy(&x, &bits, sizeof x);
      }
      if (x == 0) continue;
      if (rng() % 2) x = -x;
      int n = 1 + static_cast<int>(rng() % 30);
      char buf[400];
      int rounding = std::fegetround();
      std::fesetround(m.fe);
      std::snprintf(buf, sizeof buf, "%.*e", n - 1, x);
      std::fesetround(rounding);
      std::string ref(buf);
      size_t e = ref.find('e');
      if (n == 1) ref.insert(e++, ".");  // printf leaves out a point with no digits after it
      char expo[16];
      std::snprintf(expo, sizeof expo, "E%c%03d", ref[e + 1], std::atoi(ref.c_str() + e + 2));
      ASSERT_EQ(convert_exact(x, n + 12, n - 1, ES | FIXEXP | m.option), ref.substr(0, e) + expo)
          << "x " << x << " digits " << n;
      // The F form where its digits fit; a value whose digits all lie
      // past the rounding digit reads as zero and shows no sign.
      if (std::fabs(x) > 1e25 || std::fabs(x) < 1e-30) continue;
      int d = static_cast<int>(rng() % 25);
      std::fesetround(m.fe);
      std::snprintf(buf, sizeof buf, "%.*f", d, x);
      std::fesetround(rounding);
      ref = buf;
      if (d == 0) ref += '.';
      bool cut = m.fe == FE_TOWARDZERO || (m.fe == FE_UPWARD && x < 0);
      if (ref[0] == '-' && ref.find_first_not_of("-0.") == std::string::npos &&
          (cut || std::fabs(x) < std::pow(10.0, -d - 1)))
        ref.erase(0, 1);
      ASSERT_EQ(convert_exact(x, static_cast<int>(ref.size()) + 2, d, F | m.option), ref)
          << "x " << x << " d " << d;
    }
  }
}

TEST(RealOutputLayout, RoundingModesExponentsAndDecimalComma) {
  check_table(
      {
          // Rounded up, a value far below the last place shown is one unit
          // of it; rounded down or toward zero, it is zero.
          {1e-300, 6, 0, 2, 6, 0, F | RUP, "  0.01", 0},
          {-1e-300, 6, 0, 2, 6, 0, F | RDOWN, " -0.01", 0},
          {-1e-300, 6, 0, 2, 6, 0, F | RUP, "  0.00", 0},
          {1e-300, 6, 0, 2, 6, 0, F | RZERO, "  0.00", 0},
          // A negative value that rounds to zero: the sign stays when its
          // first digit is the rounding digit, unless cut.
          {-0.004, 5, 0, 2, 5, 0, F | REVEN, "-0.00", 0},
          {-0.004, 5, 0, 2, 5, 0, F | RUP, " 0.00", 0},
          {-0.004, 5, 0, 2, 5, 0, F | RDOWN, "-0.01", 0},
          // A carry that no longer fits.
          {99.99, 4, 0, 1, 4, 0, F | RUP, "****", 2},
          {-99.99, 5, 0, 1, 5, 0, F | RUP, "-99.9", 0},
          // Ties: to even under REVEN, away from zero without a mode.
          {0.125, 5, 0, 2, 5, 0, F | REVEN, " 0.12", 0},
          {0.375, 5, 0, 2, 5, 0, F | REVEN, " 0.38", 0},
          {0.125, 5, 0, 2, 5, 0, F, " 0.13", 0},
          {2.5, 8, 0, 0, 0, 0, ES | REVEN, "  2.E+00", 0},
          // G decides by the value rounded in the mode (toward zero
          // 0.9996 stays below 1); plain truncation decides as when
          // rounding and cuts only the digits.
          {0.9996, 10, 0, 3, 10, 0, G | RZERO, " 0.999    ", 0},
          {0.9996, 10, 0, 3, 10, 0, G | TRUNC, "  0.99    ", 0},
          {0.99901, 10, 0, 3, 10, 0, G | RUP, "  1.00    ", 0},
          {999.1, 10, 0, 3, 10, 0, G | RUP, " 0.100E+04", 0},
          {-0.9996, 10, 0, 3, 10, 0, G | RDOWN, " -1.00    ", 0},
          // The exponent with just its digits, and always its letter.
          {1e-10, 10, 0, 3, 0, 0, E | EXPNEED, "  0.100E-9", 0},
          {1e100, 11, 0, 3, 0, 0, E | EXPNEED, " 0.100E+101", 0},
          {1.5, 10, 0, 3, 0, 2, E | EXPNEED, "  0.150E+1", 0},
          {0.0, 10, 0, 3, 0, 0, E | EXPNEED, "  0.000E+0", 0},
          // The decimal comma.
          {-0.5, 6, 0, 2, 6, 0, F | COMMA, " -0,50", 0},
          {1234.5, 12, 0, 3, 0, 2, E | COMMA, "   0,123E+04", 0},
          {1234.5, 12, 0, 3, 0, 2, EN | COMMA | REVEN, "   1,234E+03", 0},
          {0.5, 12, 0, 3, 12, 0, G | COMMA, "   0,500    ", 0},
      },
      false);
}
