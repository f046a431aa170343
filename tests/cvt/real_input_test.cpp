// Real input conversion: cvt_text_to_ieee_s and cvt_text_to_ieee_t.
//
// The tables check the scanner's rules and every result the routines give;
// the differential tests check correct rounding against the C library's
// strtod and strtof (correctly rounded, in the current rounding mode) over a
// large random sample; the fuzz test feeds malformed fields in buffers of the
// exact length and compares with a plain model of the scanning rules.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zetrun.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr int kSampleDivisor = 4;  // the sanitizer build is much slower
#else
constexpr int kSampleDivisor = 1;
#endif

constexpr int kTab = 0x1, kSkipBlank = 0x2, kSkipComma = 0x4, kSkipPeriod = 0x8,
              kSkipUnderscore = 0x10, kScaleAlways = 0x400, kSignEnds = 0x800, kOnlyE = 0x1000,
              kUnderflow = 0x4000, kTruncate = 0x400000, kCommaPoint = 0x8000000,
              kFlush = 0x10000000, kWords = 0x40000000;

constexpr uint64_t kInfT = 0x7FF0000000000000ull, kNanT = 0x7FF7FFFFFFFFFFFFull;
constexpr uint32_t kInfS = 0x7F800000u, kNanS = 0x7FBFFFFFu;

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}
uint32_t bits_of(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

struct Read {
  int32_t result;
  uint64_t bits;
};

// Converts a copy of the text held in a heap buffer of exactly its length, so
// that the sanitizer catches a read past the field. The result word is first
// filled with a pattern no conversion stores.
Read read_t(const std::string& text, int k = 0, int d = 0, int opts = 0) {
  std::vector<char> buf(text.begin(), text.end());
  double v;
  std::memset(&v, 0xA5, sizeof v);
  int32_t r = cvt_text_to_ieee_t(buf.data(), int32_t(buf.size()), k, d, opts, &v);
  return {r, bits_of(v)};
}
Read read_s(const std::string& text, int k = 0, int d = 0, int opts = 0) {
  std::vector<char> buf(text.begin(), text.end());
  float v;
  std::memset(&v, 0xA5, sizeof v);
  int32_t r = cvt_text_to_ieee_s(buf.data(), int32_t(buf.size()), k, d, opts, &v);
  return {r, bits_of(v)};
}

// ---------------------------------------------------------------------------
// Fields, options and results.

struct FieldCase {
  const char* text;
  int k, d, opts;
  int result;
  double value;  // compared bit for bit (so -0.0 differs from +0.0)
};

const FieldCase kFieldCases[] = {
    // implied decimal point and scale factor
    {"  1.5", 0, 0, 0, 0, 1.5},
    {"15", 0, 1, 0, 0, 1.5},
    {"15", 1, 1, 0, 0, 0.15},
    {"15", -2, 0, 0, 0, 1500.0},
    {"1.5", 3, 1, 0, 0, 0.0015},  // a point overrides d, not k
    {"15E2", 0, 1, 0, 0, 150.0},  // d applies to a field without a point, exponent or not
    {"1.0E3", 2, 0, 0, 0, 1000.0},
    {"1.0E3", 2, 0, kScaleAlways, 0, 10.0},
    // exponent letters and signs
    {"1.0+3", 0, 0, 0, 0, 1000.0},
    {"1.0-3", 0, 0, 0, 0, 0.001},
    {"1.0D3", 0, 0, 0, 0, 1000.0},
    {"1.0d3", 0, 0, 0, 0, 1000.0},
    {"1.0Q3", 0, 0, 0, 0, 1000.0},
    {"1.0q-3", 0, 0, 0, 0, 0.001},
    {"1.0e+3", 0, 0, 0, 0, 1000.0},
    {"1.0D3", 0, 0, kOnlyE, 1, 0.0},
    {"1.0E3", 0, 0, kOnlyE, 0, 1000.0},
    {"1.0+3", 0, 0, kSignEnds, 1, 0.0},
    {"1.0E+3", 0, 0, kSignEnds, 0, 1000.0},
    {"1.5E", 0, 0, 0, 0, 1.5},
    {"1.5E+", 0, 0, 0, 0, 1.5},
    {"1.5E", 2, 0, 0, 0, 1.5},  // an empty exponent is still an exponent
    {"1E+-3", 0, 0, 0, 1, 0.0},
    {"1E3+", 0, 0, 0, 1, 0.0},
    {"1E0-3", 0, 0, 0, 0, 0.001},  // leading zeros of the exponent do not count
    {"1E00000000000000000003", 0, 0, 0, 0, 1000.0},
    {"1E3.", 0, 0, 0, 1, 0.0},
    {"1E3.", 0, 0, kSkipPeriod, 0, 1000.0},
    // blanks: zero by default, skipped under bit 2
    {"1 2", 0, 0, 0, 0, 102.0},
    {"1 2", 0, 0, kSkipBlank, 0, 12.0},
    {"1 . 5", 0, 0, 0, 0, 10.05},
    {"1 . 5", 0, 0, kSkipBlank, 0, 1.5},
    {"1.5  ", 0, 0, 0, 0, 1.5},
    {"15  ", 0, 1, 0, 0, 150.0},
    {"1.0E2 ", 0, 0, 0, 0, 1e20},
    {"1.0E2 ", 0, 0, kSkipBlank, 0, 100.0},
    {"1.0E 2", 0, 0, 0, 0, 100.0},
    {"1.0E +2", 0, 0, 0, 0, 100.0},
    {"  - 5", 0, 0, 0, 0, -5.0},
    {"     ", 0, 0, 0, 0, 0.0},
    // white space before the sign only
    {"\t\n\v\f\r 7", 0, 0, 0, 0, 7.0},
    {"7\n", 0, 0, 0, 1, 0.0},
    {"- \n7", 0, 0, 0, 1, 0.0},
    // tabs, commas, periods, underscores
    {"1\t2", 0, 0, 0, 1, 0.0},
    {"1\t2", 0, 0, kTab, 0, 12.0},
    {"1E\t2", 0, 0, kTab, 0, 100.0},
    {"1,5", 0, 0, 0, 1, 0.0},
    {"1,5", 0, 0, kSkipComma, 0, 15.0},
    {"1,5", 0, 0, kCommaPoint, 0, 1.5},
    {"1,5,", 0, 0, kCommaPoint, 1, 0.0},
    {"1.5", 0, 0, kCommaPoint, 1, 0.0},
    {"1.5", 0, 0, kCommaPoint | kSkipPeriod, 0, 15.0},
    {"1.5", 0, 0, kSkipPeriod, 0, 15.0},
    {"1.5", 0, 1, kSkipPeriod, 0, 1.5},  // no point read: d applies
    {"1,000.5", 0, 0, kSkipComma, 0, 1000.5},
    {"1_000", 0, 0, 0, 1, 0.0},
    {"1_000", 0, 0, kSkipUnderscore, 0, 1000.0},
    {"1E1_0", 0, 0, kSkipUnderscore, 0, 1e10},
    {"1.2.3", 0, 0, 0, 1, 0.0},
    // signs, points and empty fields
    {"+.5", 0, 0, 0, 0, 0.5},
    {"-.5e1", 0, 0, 0, 0, -5.0},
    {".", 0, 0, 0, 0, 0.0},
    {"-", 0, 0, 0, 0, 0.0},
    {"+", 0, 0, 0, 0, 0.0},
    {"E5", 0, 0, 0, 0, 0.0},
    {"-0.0", 0, 0, 0, 0, 0.0},  // no significant digit: +0
    {"--1", 0, 0, 0, 0, 0.0},   // the second sign starts an exponent
    {"1-", 0, 0, 0, 0, 1.0},    // the sign starts an empty exponent
    {"x", 0, 0, 0, 1, 0.0},
    {"1x", 0, 0, 0, 1, 0.0},
    {"0x10", 0, 0, 0, 1, 0.0},
    // Infinity and NaN
    {"Infinity", 0, 0, 0, 0, INFINITY},
    {"-Infinity", 0, 0, 0, 0, -INFINITY},
    {"+iNfInItY", 0, 0, 0, 0, INFINITY},
    {"  Infinity", 0, 0, 0, 0, INFINITY},
    {"Infinity ", 0, 0, 0, 1, 0.0},
    {"Infinityx", 0, 0, 0, 1, 0.0},
    {"Inf", 0, 0, 0, 0, 0.0},  // the field ends inside the word
    {"-Infin", 0, 0, 0, 0, 0.0},
    {"Inf  ", 0, 0, 0, 1, 0.0},
    {"Infinitx", 0, 0, 0, 1, 0.0},
    {"1Inf", 0, 0, 0, 1, 0.0},
    {"0Inf", 0, 0, 0, 1, 0.0},
    {".Inf", 0, 0, 0, 1, 0.0},
    {"-NaN", 0, 0, 0, 1, 0.0},
    {"+nan", 0, 0, 0, 1, 0.0},
    {"0NaN", 0, 0, 0, 1, 0.0},
    {"NaNx", 0, 0, 0, 1, 0.0},
    {"Na", 0, 0, 0, 0, 0.0},
    {"Infinity", 0, 0, kWords, 1, INFINITY},
    {"-Infinity", 0, 0, kWords, 1, -INFINITY},
    // overflow and underflow
    {"1E400", 0, 0, 0, 1, INFINITY},
    {"-1E400", 0, 0, 0, 1, -INFINITY},
    {"1E99999", 0, 0, 0, 1, INFINITY},
    {"1E-400", 0, 0, 0, 0, 0.0},
    {"-1E-400", 0, 0, 0, 0, -0.0},
    {"-1E-400", 0, 0, kUnderflow, 1, -0.0},
    {"1E-99999", 0, 0, kUnderflow, 1, 0.0},
    {"0E99999", 0, 0, kUnderflow, 0, 0.0},
    {"1E-310", 0, 0, 0, 0, 1e-310},
    {"1E-310", 0, 0, kUnderflow, 1, 1e-310},
    {"-1E-310", 0, 0, kFlush, 0, -0.0},
    {"1E-310", 0, 0, kFlush | kUnderflow, 1, 0.0},
    {"2.2250738585072014E-308", 0, 0, kFlush | kUnderflow, 0, 2.2250738585072014e-308},
    {"1E308", 1, 0, kScaleAlways, 0, 1e307},
    {"1", -400, 0, 0, 1, INFINITY},  // the scale factor can overflow a plain field
    // truncation
    {"0.1", 0, 0, kTruncate, 0, 0x1.9999999999999p-4},
    {"-0.1", 0, 0, kTruncate, 0, -0x1.9999999999999p-4},
    {"1.7976931348623158E308", 0, 0, kTruncate, 0, DBL_MAX},
    {"1.7976931348623159E308", 0, 0, kTruncate, 0, DBL_MAX},
    {"1.8E308", 0, 0, kTruncate, 1, INFINITY},
    {"4.95E-324", 0, 0, kTruncate, 0, 0x1p-1074},
    {"4.95E-324", 0, 0, kTruncate | kUnderflow, 1, 0x1p-1074},
    {"4.94E-324", 0, 0, kTruncate, 0, 0.0},
    {"4.94E-324", 0, 0, kTruncate | kUnderflow, 1, 0.0},
    {"4.9406564584124655E-324", 0, 0, kTruncate, 0, 0x1p-1074},
    {"9.8E-324", 0, 0, kTruncate, 0, 0x1p-1074},
    {"3E-324", 0, 0, kTruncate, 0, 0.0},
    // more than 27 digits take part in rounding: just above the tie 2^53 + 1
    {"9007199254740993.0000000000000000000001", 0, 0, 0, 0, 9007199254740994.0},
    {"9007199254740993", 0, 0, 0, 0, 9007199254740992.0},
    {"9007199254740995", 0, 0, 0, 0, 9007199254740996.0},
};

TEST(RealInput, FieldsToDouble) {
  for (const FieldCase& c : kFieldCases) {
    Read r = read_t(c.text, c.k, c.d, c.opts);
    EXPECT_EQ(r.result, c.result) << '"' << c.text << "\" k=" << c.k << " d=" << c.d
                                  << " opts=" << std::hex << c.opts;
    EXPECT_EQ(r.bits, bits_of(c.value))
        << '"' << c.text << "\" k=" << c.k << " d=" << c.d << " opts=" << std::hex << c.opts;
  }
}

// The NaN pattern, the status under bit 0x40000000, and fields long or odd
// enough to need building.
TEST(RealInput, WordsLengthsAndLongFields) {
  EXPECT_EQ(read_t("nan").bits, kNanT);
  EXPECT_EQ(read_t("  NaN").bits, kNanT);
  EXPECT_EQ(read_t("nan").result, 0);
  EXPECT_EQ(read_s("NAN").bits, kNanS);
  Read w = read_t("NaN", 0, 0, kWords);
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.bits, kNanT);
  w = read_s("NaN", 0, 0, kWords);
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.bits, kNanS);
  EXPECT_EQ(read_s("-infinity").bits, 0xFF800000u);

  // Length 0 reads nothing; a negative length fails with +0 stored.
  double v = 1.0;
  EXPECT_EQ(cvt_text_to_ieee_t("junk", 0, 0, 0, 0, &v), 0);
  EXPECT_EQ(bits_of(v), 0u);
  v = 1.0;
  EXPECT_EQ(cvt_text_to_ieee_t("1.5", -1, 0, 0, 0, &v), 1);
  EXPECT_EQ(bits_of(v), 0u);
  float f = 1.0f;
  EXPECT_EQ(cvt_text_to_ieee_s("1.5", -3, 0, 0, 0, &f), 1);
  EXPECT_EQ(bits_of(f), 0u);

  // Only the given length is read.
  const char text[] = "1.5E10";
  EXPECT_EQ(cvt_text_to_ieee_t(text, 3, 0, 0, 0, &v), 0);
  EXPECT_EQ(v, 1.5);

  // A five-digit exponent balanced by a long fraction: 1E-401 x 1E400.
  std::string tiny = "0." + std::string(400, '0') + "1E00400";
  EXPECT_EQ(read_t(tiny).bits, bits_of(0.1));
  EXPECT_EQ(read_s(tiny).bits, bits_of(0.1f));
  // 0.(50 zeros)1 underflows in single precision, quietly unless asked.
  std::string small = "0." + std::string(50, '0') + "1";
  Read s = read_s(small);
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.bits, 0u);
  s = read_s(small, 0, 0, kUnderflow);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.bits, 0u);
  // A hundred thousand digits, and zeros that only move the point.
  std::string many = "1." + std::string(100000, '3');
  EXPECT_EQ(read_t(many).bits, bits_of(4.0 / 3.0));
  std::string zeros = std::string(5000, '0') + "12" + std::string(5000, '0') + "E-5000";
  EXPECT_EQ(read_t(zeros).bits, bits_of(12.0));
}

struct SingleCase {
  const char* text;
  int opts;
  int result;
  float value;
};

const SingleCase kSingleCases[] = {
    {"1E39", 0, 1, INFINITY},
    {"-1E39", 0, 1, -INFINITY},
    {"3.4028235E38", 0, 0, FLT_MAX},
    {"3.40282356779733661637539395458142568447E38", 0, 0, FLT_MAX},   // just below the tie
    {"3.40282356779733661637539395458142568448E38", 0, 1, INFINITY},  // the tie goes up
    {"3.5E38", kTruncate, 1, INFINITY},
    {"3.4028236E38", kTruncate, 0, FLT_MAX},
    {"0.1", 0, 0, 0x1.99999ap-4f},
    {"0.1", kTruncate, 0, 0x1.999998p-4f},
    {"16777217", 0, 0, 16777216.0f},
    {"16777219", 0, 0, 16777220.0f},
    {"16777217.000000000000000000000000001", 0, 0, 16777218.0f},
    {"1.17549435E-38", 0, 0, FLT_MIN},
    {"1E-40", 0, 0, 1e-40f},
    {"1E-40", kUnderflow, 1, 1e-40f},
    {"1E-40", kFlush, 0, 0.0f},
    {"-1E-40", kFlush | kUnderflow, 1, -0.0f},
    {"1.4E-45", 0, 0, 0x1p-149f},
    {"7.0064923216240854E-46", 0, 0, 0x1p-149f},  // just above half the smallest
    {"7.0064923216240853E-46", 0, 0, 0.0f},
    {"-7E-46", kUnderflow, 1, -0.0f},
    {"1E-46", 0, 0, 0.0f},
    {"1.5E", 0, 0, 1.5f},
    {"-Infinity", 0, 0, -INFINITY},
};

TEST(RealInput, FieldsToSingle) {
  for (const SingleCase& c : kSingleCases) {
    Read r = read_s(c.text, 0, 0, c.opts);
    EXPECT_EQ(r.result, c.result) << '"' << c.text << "\" opts=" << std::hex << c.opts;
    EXPECT_EQ(r.bits, bits_of(c.value)) << '"' << c.text << "\" opts=" << std::hex << c.opts;
  }
}

// ---------------------------------------------------------------------------
// Correct rounding.

// Compares both routines with the C library on a text both accept.
void expect_like_libc(const std::string& text, int opts = 0) {
  errno = 0;
  double want = std::strtod(text.c_str(), nullptr);
  bool t_overflow = std::isinf(want) || (errno == ERANGE && std::fabs(want) == DBL_MAX);
  errno = 0;
  float want_s = std::strtof(text.c_str(), nullptr);
  bool s_overflow = std::isinf(want_s) || (errno == ERANGE && std::fabs(want_s) == FLT_MAX);

  Read t = read_t(text, 0, 0, opts);
  uint64_t tb = t_overflow ? (kInfT | (bits_of(want) & (1ull << 63))) : bits_of(want);
  ASSERT_EQ(t.bits, tb) << "double \"" << text << "\" opts=" << std::hex << opts;
  ASSERT_EQ(t.result, t_overflow ? 1 : 0) << "double \"" << text << '"';

  Read s = read_s(text, 0, 0, opts);
  uint32_t sb = s_overflow ? (kInfS | (bits_of(want_s) & 0x80000000u)) : bits_of(want_s);
  ASSERT_EQ(s.bits, sb) << "single \"" << text << "\" opts=" << std::hex << opts;
  ASSERT_EQ(s.result, s_overflow ? 1 : 0) << "single \"" << text << '"';
}

// The exact decimal expansion of a value, with n digits after the point.
std::string exact_decimal(long double v, int n = 800) {
  std::vector<char> buf(n + 32);
  std::snprintf(buf.data(), buf.size(), "%.*Le", n, v);
  std::string s = buf.data();
  // drop trailing zeros of the mantissa
  size_t e = s.find('e');
  size_t last = s.find_last_not_of('0', e - 1);
  if (s[last] == '.') --last;
  return s.substr(0, last + 1) + s.substr(e);
}

// Halfway points between neighbouring values, in exact decimal, and strings
// a hair above or below them.
std::vector<std::string> near_ties(long double lo, long double hi) {
  long double mid = (lo + hi) / 2;  // exact in the extended format
  std::string m = exact_decimal(mid);
  size_t e = m.find('e');
  std::string mant = m.substr(0, e), ex = m.substr(e);
  std::vector<std::string> out;
  out.push_back(m);
  out.push_back(mant + std::string(900, '0') + "1" + ex);  // sticky digit past 800
  out.push_back(mant + std::string(900, '0') + ex);
  // one less in the last place, then a run of nines
  std::string below = mant;
  size_t i = below.size() - 1;
  while (below[i] == '0' || below[i] == '.') {
    if (below[i] == '0') below[i] = '9';
    --i;
  }
  below[i] -= 1;
  out.push_back(below + std::string(60, '9') + ex);
  out.push_back(mant + "0000000000000000000001" + ex);
  return out;
}

TEST(RealInput, KnownHardCases) {
  const char* const texts[] = {
      "2.2250738585072011e-308",
      "2.2250738585072012e-308",
      "2.2250738585072014e-308",
      "2.2250738585072009e-308",
      "9007199254740993",
      "9007199254740995",
      "9007199254740993.00000000000000000000000000000000000000001",
      "1e23",
      "8.98846567431158e307",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "4.9406564584124654e-324",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
      "0.1",
      "0.3",
      "1.448997445238699",
      "7.2057594037927933e16",
      "5e-324",
      "1e-323",
      "123456789012345678901234567890",
      "0.000000000000000000000000000000000000001",
      "3.4028235677973366e38",
      "1.1754943508222875e-38",
      "1.1754942807573643e-38",
      "1.401298464324817e-45",
      "7.006492321624086e-46",
      "2.3509887016445750e-38",
      "100000000000000000000000000000000000000000000000000000000000000000000000000000000001",
      "0.500000000000000166533453693773481063544750213623046875",
      "3.518437208883201171875e13",
      "62.5364939768271845828",
      "8.10109172351e-10",
      "1.00000005960464477550",
      "1.0000000596046447755",
      "6.103515625e-05",
      "4.4501477170144023e-308",
      "2.2250738585072013e-308",
  };
  for (const char* t : texts) expect_like_libc(t);

  // Ties and near-ties at the edges: around 1, 2^53, the smallest normal,
  // the subnormals and the largest finite value, for both formats.
  const long double pairs[][2] = {
      {1.0L, 1.0L + 0x1p-52L},
      {0x1p53L, 0x1p53L + 2},
      {0x1p-1022L - 0x1p-1074L, 0x1p-1022L},
      {0, 0x1p-1074L},
      {0x1p-1074L, 0x1p-1073L},
      {0x1.fffffffffffffp1023L, 0x1p1024L},
      {1.0L, 1.0L + 0x1p-23L},
      {0x1p-126L - 0x1p-149L, 0x1p-126L},
      {0, 0x1p-149L},
      {0x1p-149L, 0x1p-148L},
      {0x1.fffffep127L, 0x1p128L},
  };
  for (const auto& p : pairs)
    for (const std::string& t : near_ties(p[0], p[1])) expect_like_libc(t);
}

// A random decimal text: digits with a point somewhere, and an exponent.
std::string random_text(std::mt19937_64& rng) {
  int n = 1 + int(rng() % 45);
  std::string digits;
  for (int i = 0; i < n; ++i) digits += char('0' + rng() % 10);
  if (digits[0] == '0') digits[0] = char('1' + rng() % 9);
  // runs of zeros and nines make ties and carries likelier
  if (rng() % 4 == 0) {
    size_t at = 1 + rng() % n;
    digits.insert(at, std::string(rng() % 25, rng() % 2 ? '0' : '9'));
  }
  std::string t = rng() % 2 ? "-" : "";
  size_t point = rng() % (digits.size() + 1);
  t += digits.substr(0, point) + "." + digits.substr(point);
  int e = int(rng() % 700) - 360;
  t += "e" + std::to_string(e);
  return t;
}

TEST(RealInput, MatchesLibcOnRandomTexts) {
  std::mt19937_64 rng(20240611);
  const int count = 250000 / kSampleDivisor;
  for (int i = 0; i < count; ++i) {
    expect_like_libc(random_text(rng));
    if (HasFatalFailure()) return;
  }
  // Every double, printed with 1 to 25 significant digits: all exponents,
  // subnormals included.
  for (int i = 0; i < count; ++i) {
    uint64_t b = rng() & 0x7FFFFFFFFFFFFFFFull;
    if ((b >> 52) == 0x7FF) continue;
    double v;
    std::memcpy(&v, &b, 8);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", int(rng() % 25), v);
    expect_like_libc(buf);
    if (HasFatalFailure()) return;
  }
  // Every float, printed with 1 to 12 digits.
  for (int i = 0; i < count / 2; ++i) {
    uint32_t b = uint32_t(rng()) & 0x7FFFFFFFu;
    if ((b >> 23) == 0xFF) continue;
    float v;
    std::memcpy(&v, &b, 4);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", int(rng() % 12), double(v));
    expect_like_libc(buf);
    if (HasFatalFailure()) return;
  }
}

TEST(RealInput, MatchesLibcNearHalfway) {
  std::mt19937_64 rng(7);
  const int count = 25000 / kSampleDivisor;
  for (int i = 0; i < count; ++i) {
    // neighbouring doubles, then neighbouring floats
    uint64_t b = rng() % 0x7FEFFFFFFFFFFFFFull;
    double lo, hi;
    std::memcpy(&lo, &b, 8);
    ++b;
    std::memcpy(&hi, &b, 8);
    for (const std::string& t : near_ties(lo, hi)) expect_like_libc(t);
    uint32_t f = uint32_t(rng() % 0x7F7FFFFFu);
    float flo, fhi;
    std::memcpy(&flo, &f, 4);
    ++f;
    std::memcpy(&fhi, &f, 4);
    for (const std::string& t : near_ties(flo, fhi)) expect_like_libc(t);
    // the tie cut to 17..40 digits, rounded either way
    std::string m = exact_decimal((static_cast<long double>(lo) + hi) / 2);
    size_t e = m.find('e');
    size_t keep = std::min(e, size_t(18 + rng() % 24));
    expect_like_libc(m.substr(0, keep) + m.substr(e));
    if (HasFatalFailure()) return;
  }
}

// Texts of at most 19 significant digits that lie on or within a hair of a
// halfway point: the values a one-product reading cannot decide by itself.
TEST(RealInput, ShortTextsNearHalfway) {
  std::mt19937_64 rng(11);
  const int count = 40000 / kSampleDivisor;
  char buf[64];
  for (int i = 0; i < count; ++i) {
    uint64_t b = rng() % 0x7FEFFFFFFFFFFFFFull;
    double lo, hi;
    std::memcpy(&lo, &b, 8);
    ++b;
    std::memcpy(&hi, &b, 8);
    const long double mid = (static_cast<long double>(lo) + hi) / 2;
    // the tie rounded to 15..19 digits, and one unit of the last digit
    // either side of that
    int n = 15 + int(rng() % 5);
    std::snprintf(buf, sizeof buf, "%.*Le", n - 1, mid);
    std::string m = buf;
    size_t e = m.find('e');
    expect_like_libc(m);
    for (int step : {-1, 1}) {
      std::string t = m.substr(0, e);
      size_t j = t.size() - 1;
      if (step > 0) {
        while (t[j] == '9' || t[j] == '.') {
          if (t[j] == '9') t[j] = '0';
          --j;
        }
        if (t[j] != '-') ++t[j];
      } else {
        while (t[j] == '0' || t[j] == '.') {
          if (t[j] == '0') t[j] = '9';
          --j;
        }
        --t[j];
      }
      if (t[0] != '0') expect_like_libc(t + m.substr(e));
    }
    // exact ties among the integers below 10^19: odd multiples of half
    // a unit in the last place, written with various decimal exponents
    const int k = 53 + int(rng() % 10);  // the value lies in [2^k, 2^(k+1))
    const uint64_t tie = (uint64_t(1) << k) + ((rng() % (uint64_t(1) << 52)) << (k - 52)) +
                         (uint64_t(1) << (k - 53));
    for (int64_t delta : {-1, 0, 1}) {
      std::string digits = std::to_string(tie + delta);
      const size_t point = rng() % (digits.size() + 1);
      std::string t = digits.substr(0, point) + "." + digits.substr(point);
      expect_like_libc(t + "e" + std::to_string(digits.size() - point));
      expect_like_libc(digits);
    }
    // float ties: integers of 25 to 64 bits
    const int ks = 24 + int(rng() % 39);
    const uint64_t tie_s = (uint64_t(1) << ks) + ((rng() % (uint64_t(1) << 23)) << (ks - 23)) +
                           (uint64_t(1) << (ks - 24));
    if (tie_s < 10000000000000000000ull) expect_like_libc(std::to_string(tie_s));
    if (HasFatalFailure()) return;
  }
}

// The edges of the short-field reading: digit and exponent counts, the forms
// of a field, and the ends of the normal range. Each row gives the field, the
// scale factor, the implied digits, the options, and the plain text of the
// value it must read as ("" when the field is invalid and reads as +0).
TEST(RealInput, ShortFieldEdges) {
  struct Row {
    const char* field;
    int k, d, opts;
    const char* value;
  };
  const Row rows[] = {
      {"1234567890123456789", 0, 0, 0, "1234567890123456789"},
      {"12345678901234567891", 0, 0, 0, "12345678901234567891"},
      {"9999999999999999999", 0, 0, 0, "9999999999999999999"},
      {"18446744073709551615", 0, 0, 0, "18446744073709551615"},
      {"0.00000000000000000000001234567890123456789", 0, 0, 0, "1.234567890123456789e-23"},
      {"-000000000000000000000000000001.5", 0, 0, 0, "-1.5"},
      {"   -841.4700", 0, 4, 0, "-841.47"},
      {"  +.5", 0, 0, 0, "0.5"},
      {"5.", 0, 0, 0, "5"},
      {"12345", 0, 2, 0, "123.45"},
      {"12345", 2, 2, 0, "1.2345"},
      {"12345", -3, 0, 0, "12345e3"},
      {"1.5E2", 3, 0, 0, "150"},
      {"1.5E2", 3, 0, kScaleAlways, "0.15"},
      {"123E1", 0, 2, 0, "12.3"},
      {"1.5D+0300", 0, 0, 0, "1.5e300"},
      {"1.5d-0300", 0, 0, 0, "1.5e-300"},
      {"1.5D3", 0, 0, kOnlyE, ""},
      {"1.5e00007", 0, 0, 0, "1.5e7"},
      {"1.5e-00007", 0, 0, 0, "1.5e-7"},
      {"1.5E", 0, 0, 0, "1.5"},
      {"-0.000", 0, 0, 0, "0"},
      {"0", 0, 0, 0, "0"},
      {".", 0, 0, 0, "0"},
      {"-", 0, 0, 0, "0"},
      {"1.5 ", 0, 0, 0, "1.5"},
      {"1 5", 0, 0, 0, "105"},
      {"1.5.", 0, 0, 0, ""},
      {"1.5x", 0, 0, 0, ""},
      {"9007199254740991.6", 0, 0, 0, "9007199254740991.6"},
      {"0.99999999999999999", 0, 0, 0, "0.99999999999999999"},
      {"1.7976931348623157E308", 0, 0, 0, "1.7976931348623157E308"},
      {"1.7976931348623158E308", 0, 0, 0, "1.7976931348623158E308"},
      {"2.2250738585072014E-308", 0, 0, 0, "2.2250738585072014E-308"},
      {"2.2250738585072011E-308", 0, 0, 0, "2.2250738585072011E-308"},
      {"4.9406564584124654E-324", 0, 0, 0, "4.9406564584124654E-324"},
  };
  for (const Row& r : rows) {
    const Read t = read_t(r.field, r.k, r.d, r.opts);
    const Read s = read_s(r.field, r.k, r.d, r.opts);
    if (*r.value == 0) {
      EXPECT_EQ(t.result, 1) << '"' << r.field << '"';
      EXPECT_EQ(t.bits, 0u) << '"' << r.field << '"';
      EXPECT_EQ(s.result, 1) << '"' << r.field << '"';
      continue;
    }
    EXPECT_EQ(t.result, 0) << '"' << r.field << '"';
    EXPECT_EQ(t.bits, bits_of(std::strtod(r.value, nullptr))) << '"' << r.field << '"';
    const float f = std::strtof(r.value, nullptr);
    if (!std::isinf(f) && std::fabs(f) != FLT_MAX) {
      EXPECT_EQ(s.bits, bits_of(f)) << '"' << r.field << '"';
    }
  }
  // Just past the largest finite value: infinity and status 1.
  const Read over = read_t("1.7976931348623159E308");
  EXPECT_EQ(over.bits, kInfT);
  EXPECT_EQ(over.result, 1);
}

// Under the directed modes (0x400000 toward zero, 0x2000000 up, 0x20000000
// down) the C library rounding in the same mode is the reference.
TEST(RealInput, DirectedRoundingMatchesLibcInTheSameMode) {
  std::mt19937_64 rng(99);
  const int count = 40000 / kSampleDivisor;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(random_text(rng));
  for (const auto& p : {std::pair<double, double>{1.0, 1.0 + 0x1p-52},
                        {0x1.fffffffffffffp1023, INFINITY},
                        {0, 0x1p-1074}}) {
    long double hi = std::isinf(p.second) ? 0x1p1024L : p.second;
    for (const std::string& t : near_ties(p.first, hi)) {
      texts.push_back(t);
      texts.push_back("-" + t);
    }
    texts.push_back(exact_decimal(hi));
  }
  // Far below the smallest subnormal: zero, or that subnormal rounding out.
  texts.push_back("1e-400");
  texts.push_back("-1e-400");
  struct Mode {
    int option;
    int fe;
  };
  for (const Mode m : {Mode{kTruncate, FE_TOWARDZERO}, Mode{0x2000000, FE_UPWARD},
                       Mode{0x20000000, FE_DOWNWARD}}) {
    SCOPED_TRACE(testing::Message() << "option 0x" << std::hex << m.option);
    // The C library gives the largest finite value, with ERANGE, when a
    // value at or beyond 2^1024 (2^128) rounds toward zero; the routines
    // store infinity for every value that reaches it.
    int rounding = std::fegetround();
    std::fesetround(m.fe);
    std::vector<uint64_t> want_t;
    std::vector<uint32_t> want_s;
    for (const std::string& t : texts) {
      errno = 0;
      double v = std::strtod(t.c_str(), nullptr);
      bool over = errno == ERANGE && std::fabs(v) == DBL_MAX;
      want_t.push_back(over ? (bits_of(v) & (1ull << 63)) | kInfT : bits_of(v));
      errno = 0;
      float f = std::strtof(t.c_str(), nullptr);
      over = errno == ERANGE && std::fabs(f) == FLT_MAX;
      want_s.push_back(over ? (bits_of(f) & 0x80000000u) | kInfS : bits_of(f));
    }
    std::fesetround(rounding);
    for (size_t i = 0; i < texts.size(); ++i) {
      Read t = read_t(texts[i], 0, 0, m.option);
      Read s = read_s(texts[i], 0, 0, m.option);
      ASSERT_EQ(t.bits, want_t[i]) << "double \"" << texts[i] << '"';
      ASSERT_EQ(t.result, (want_t[i] & ~(1ull << 63)) == kInfT) << "double \"" << texts[i] << '"';
      ASSERT_EQ(s.bits, want_s[i]) << "single \"" << texts[i] << '"';
    }
  }
  // the boundary itself
  EXPECT_EQ(read_t(exact_decimal(0x1p1024L), 0, 0, kTruncate).result, 1);
  EXPECT_EQ(read_t(exact_decimal(0x1p1024L) + "-1", 0, 0, kTruncate).result, 1);
}

// Under 0x800000 an exact tie rounds away from zero; everything else as to
// nearest.
TEST(RealInput, TiesAwayFromZero) {
  constexpr int kAway = 0x800000;
  struct Tie {
    const char* text;
    double away, even;
  };
  const Tie cases[] = {
      {"1.00000000000000011102230246251565404236316680908203125", 1.0 + 0x1p-52, 1.0},
      {"-1.00000000000000011102230246251565404236316680908203125", -1.0 - 0x1p-52, -1.0},
      {"1.00000000000000033306690738754696212708950042724609375", 1.0 + 0x1p-51, 1.0 + 0x1p-51},
      {"1.000000000000000111022302462515654042363166809082031249", 1.0, 1.0},
      {"0.1", 0.1, 0.1},
  };
  for (const Tie& c : cases) {
    EXPECT_EQ(read_t(c.text, 0, 0, kAway).bits, bits_of(c.away)) << c.text;
    EXPECT_EQ(read_t(c.text).bits, bits_of(c.even)) << c.text << " to even";
  }
  EXPECT_EQ(read_s("1.000000059604644775390625", 0, 0, kAway).bits, bits_of(1.0f + 0x1p-23f));
  EXPECT_EQ(read_s("1.000000059604644775390625").bits, bits_of(1.0f));
}

// The same numbers written in the field forms the options allow: an implied
// point, a scale factor, D exponents, blanks and underscores.
TEST(RealInput, FieldFormsMatchPlainText) {
  std::mt19937_64 rng(5);
  const int count = 30000 / kSampleDivisor;
  for (int i = 0; i < count; ++i) {
    int n = 1 + int(rng() % 30);
    std::string digits;
    for (int j = 0; j < n; ++j) digits += char('0' + rng() % 10);
    int d = int(rng() % 8), k = int(rng() % 9) - 4, e = int(rng() % 80) - 40;
    std::string plain = digits + "e" + std::to_string(e - d);
    double want = std::strtod(plain.c_str(), nullptr);
    std::string plain_k = digits + "e" + std::to_string(-d - k);
    double want_k = std::strtod(plain_k.c_str(), nullptr);
    // implied point with an exponent (k ignored), D exponent letter
    std::string f1 = digits + (rng() % 2 ? "D" : "d") + std::to_string(e);
    Read r = read_t(f1, k, d);
    ASSERT_EQ(r.bits, bits_of(want)) << f1 << " k=" << k << " d=" << d;
    // no exponent: scale factor and implied point
    r = read_t(digits, k, d);
    ASSERT_EQ(r.bits, bits_of(want_k)) << digits << " k=" << k << " d=" << d;
    // right-justified with blanks inside, skipped under bit 2, and
    // underscores under bit 16
    std::string f2 = "   ";
    for (char c : digits) {
      f2 += c;
      if (rng() % 5 == 0) f2 += rng() % 2 ? " " : "_";
    }
    f2 += "E" + std::to_string(e);
    r = read_t(f2, k, d, kSkipBlank | kSkipUnderscore);
    ASSERT_EQ(r.bits, bits_of(want)) << '"' << f2 << "\" k=" << k << " d=" << d;
    r = read_s(f2, k, d, kSkipBlank | kSkipUnderscore);
    ASSERT_EQ(r.bits, bits_of(std::strtof(plain.c_str(), nullptr))) << '"' << f2 << '"';
  }
}

// ---------------------------------------------------------------------------
// Malformed input: random bytes and mutated numbers in exact-length buffers,
// checked against a plain model of the scanning rules.

struct Model {
  int result;
  uint64_t bits;  // for single precision the low 32 bits
};

bool has(int opts, int bit) { return (opts & bit) != 0; }
bool one_of(const char* set, char c) { return c != '\0' && std::strchr(set, c); }

Model model(const std::string& t, int k, int d, int opts, bool single) {
  opts |= 0x400A0E0;
  const uint64_t sign_bit = single ? 0x80000000u : (1ull << 63);
  const uint64_t inf = single ? kInfS : kInfT;
  const uint64_t nan = single ? kNanS : kNanT;
  const Model invalid = {1, 0};
  size_t i = 0, n = t.size();
  while (i < n && one_of(" \t\n\v\f\r", t[i])) ++i;
  bool sign = false, neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    sign = true;
    neg = t[i] == '-';
    ++i;
  }
  auto digit = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c == ' ' && !has(opts, kSkipBlank)) return 0;
    return -1;
  };
  auto skipped = [&](char c) {
    return (c == ' ' && has(opts, kSkipBlank)) || (c == '\t' && has(opts, kTab)) ||
           (c == ',' && has(opts, kSkipComma)) || (c == '.' && has(opts, kSkipPeriod)) ||
           (c == '_' && has(opts, kSkipUnderscore));
  };
  auto word = [&](const char* w, Model value) -> Model {
    size_t len = std::strlen(w), j = 0;
    for (; j < len && i + j < n; ++j)
      if (std::toupper(static_cast<unsigned char>(t[i + j])) != w[j]) return invalid;
    if (j < len) return {0, 0};  // the field ended inside the word
    return i + len == n ? value : invalid;
  };
  std::string all;  // every mantissa digit, leading zeros included
  bool point = false, exponent = false, eneg = false, esign = false;
  long long after = 0;
  const char point_char = has(opts, kCommaPoint) ? ',' : '.';
  for (; i < n; ++i) {
    char c = t[i];
    if (digit(c) >= 0) {
      all += char('0' + digit(c));
      after += point;
      continue;
    }
    if (skipped(c)) continue;
    if (c == point_char) {
      if (point) break;
      point = true;
      continue;
    }
    if (c == 'E' || c == 'e' || (!has(opts, kOnlyE) && one_of("DdQq", c))) {
      exponent = true;
      ++i;
      break;
    }
    if ((c == '+' || c == '-') && !has(opts, kSignEnds)) {
      exponent = esign = true;
      eneg = c == '-';
      ++i;
      break;
    }
    if ((c == 'I' || c == 'i') && !point && all.empty())
      return word("INFINITY", {has(opts, kWords), inf | (neg ? sign_bit : 0)});
    if ((c == 'N' || c == 'n') && !sign && !point && all.empty())
      return word("NAN", {has(opts, kWords), nan});
    break;
  }
  long long ev = 0;
  if (exponent)
    for (; i < n; ++i) {
      char c = t[i];
      if (digit(c) >= 0) {
        ev = std::min(ev * 10 + digit(c), 1000000000000LL);
        continue;
      }
      if (skipped(c)) continue;
      if ((c == '+' || c == '-') && !esign && ev == 0) {
        esign = true;
        eneg = c == '-';
        continue;
      }
      break;
    }
  if (i < n) return invalid;
  size_t nz = all.find_first_not_of('0');
  if (nz == std::string::npos) return {0, 0};
  long long scale = exponent ? (eneg ? -ev : ev) - (has(opts, kScaleAlways) ? k : 0) : -k;
  scale -= point ? after : d;
  std::string plain = all.substr(nz) + "e" + std::to_string(scale);

  int rounding = std::fegetround();
  if (has(opts, kTruncate)) std::fesetround(FE_TOWARDZERO);
  errno = 0;
  uint64_t mag;
  bool over;
  if (single) {
    float v = std::strtof(plain.c_str(), nullptr);
    over = std::isinf(v) || (errno == ERANGE && v == FLT_MAX);
    mag = over ? inf : bits_of(v);
  } else {
    double v = std::strtod(plain.c_str(), nullptr);
    over = std::isinf(v) || (errno == ERANGE && v == DBL_MAX);
    mag = over ? inf : bits_of(v);
  }
  std::fesetround(rounding);
  int result = 0;
  if (over) {
    result = 1;
  } else if (mag < (single ? 0x800000u : 0x10000000000000ull)) {
    if (has(opts, kFlush)) mag = 0;
    result = has(opts, kUnderflow);
  }
  return {result, mag | (neg ? sign_bit : 0)};
}

TEST(RealInput, MalformedFieldsFollowTheRules) {
  std::mt19937_64 rng(31337);
  static const char alphabet[] = "0123456789000111+-+-..,,eEdDqQ  \t_iInNfFaAtTyY\n\r\x80\xff";
  const int option_bits[] = {kTab,         kSkipBlank, kSkipComma, kSkipPeriod, kSkipUnderscore,
                             kScaleAlways, kSignEnds,  kOnlyE,     kUnderflow,  kTruncate,
                             kCommaPoint,  kFlush,     kWords};
  const char* const seeds[] = {"1.5E10",
                               "-Infinity",
                               "NaN",
                               " -0.25D-3",
                               "1,5",
                               "12_345",
                               "9007199254740993",
                               "2.2250738585072011e-308",
                               "1E39",
                               "  +1 2 . 3 4 E - 5",
                               ".5",
                               "1.0+3",
                               "inf"};
  const int count = 120000 / kSampleDivisor;
  for (int i = 0; i < count; ++i) {
    std::string t;
    if (i % 2) {
      size_t len = rng() % 24;
      for (size_t j = 0; j < len; ++j)
        t += rng() % 8 ? alphabet[rng() % (sizeof alphabet - 1)] : char(rng());
    } else {
      t = seeds[rng() % (sizeof seeds / sizeof *seeds)];
      for (int m = 1 + int(rng() % 3); m > 0; --m) {
        size_t at = t.empty() ? 0 : rng() % (t.size() + 1);
        char c = alphabet[rng() % (sizeof alphabet - 1)];
        switch (rng() % 3) {
          case 0: t.insert(t.begin() + at, c); break;
          case 1:
            if (at < t.size()) t.erase(at, 1);
            break;
          default:
            if (at < t.size()) t[at] = c;
            break;
        }
      }
    }
    int opts = 0;
    for (int b : option_bits)
      if (rng() % 4 == 0) opts |= b;
    int k = int(rng() % 7) - 3, d = int(rng() % 4);
    Model mt = model(t, k, d, opts, false), ms = model(t, k, d, opts, true);
    Read rt = read_t(t, k, d, opts), rs = read_s(t, k, d, opts);
    ASSERT_EQ(rt.result, mt.result)
        << "double \"" << t << "\" k=" << k << " d=" << d << " opts=" << std::hex << opts;
    ASSERT_EQ(rt.bits, mt.bits) << "double \"" << t << "\" k=" << k << " d=" << d
                                << " opts=" << std::hex << opts;
    ASSERT_EQ(rs.result, ms.result)
        << "single \"" << t << "\" k=" << k << " d=" << d << " opts=" << std::hex << opts;
    ASSERT_EQ(rs.bits, ms.bits) << "single \"" << t << "\" k=" << k << " d=" << d
                                << " opts=" << std::hex << opts;
  }
}

}  // namespace
