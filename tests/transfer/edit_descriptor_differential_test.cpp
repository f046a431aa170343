// The edit descriptors of minimal width (I0, B0, O0, Z0, F0.d, G0, G0.d), the
// decimal modes DC and DP and the rounding modes RU, RD, RZ, RN, RC and RP,
// compared with gfortran in both directions: a table of chosen cases (ties of
// both kinds, negative zero, fields that overflow) and random values under
// random modes. The cases where our rules give another result are listed,
// with our result and the reason, in kOurRules.
#include <map>
#include <random>

#include "transfer/gfortran_cases.h"

namespace {

using namespace ft;

struct OurRule {
  const char* format;
  Kind kind;
  int64_t bits;
  const char* text;  // input cases: the field read
  const char* ours;
  const char* why;
};

const OurRule kOurRules[] = {
    // A zero prints without a sign here, also when it is a negative zero or
    // a negative value that rounds to zero.
    {"F0.1", K_R8, bits_of(-0.0), "", "[.0]", "negative zero"},
    {"G0.3", K_R8, bits_of(-0.0), "", "[0.00]", "negative zero"},
    {"RU,F8.2", K_R8, bits_of(-0.001), "", "[    0.00]", "a negative value rounds to zero"},
    {"RZ,F0.2", K_R8, bits_of(-0.001), "", "[.00]", "a negative value rounds to zero"},
    {"RU,F6.0", K_R4, bits_of(-0.125f), "", "[    0.]", "a negative value rounds to zero"},
    // Without a mode, ties round away from zero (as in every other field).
    {"F0.0", K_R8, bits_of(0.5), "", "[1.]", "a tie rounds away from zero"},
    {"F0.0", K_R8, bits_of(-0.5), "", "[-1.]", "a tie rounds away from zero"},
    // The directed modes act on the exact value, however far its first
    // nonzero digit lies past the last digit shown; gfortran's stop at its
    // own working precision.
    {"RU,F8.2", K_R8, bits_of(1e-300), "", "[    0.01]", "RU of a tiny value"},
    {"RU,F6.0", K_R8, bits_of(1e-300), "", "[    1.]", "RU of a tiny value"},
    {"RU,-2P,F10.2", K_R8, bits_of(1e-300), "", "[      0.01]", "RU of a tiny value"},
    // RC reads an exact tie away from zero; gfortran reads it to even.
    {"RC,F55.0", K_R8, 0, "1.00000000000000011102230246251565404236316680908203125",
     "4607182418800017409", "RC on input"},
    {"RC,F27.0", K_R4, 0, "-1.000000059604644775390625", "-1082130431", "RC on input"},
    // Overflow is an input conversion error in every mode.
    {"RD,F13.0", K_R4, 0, "-3.4028235E38", "ERR", "overflow"},
    // RP is the conversions' own rounding: ties away from zero on output
    // (gfortran rounds them to even).
    {"RP,F8.2", K_R8, bits_of(0.125), "", "[    0.13]", "RP is RC on output"},
    {"RP,E12.1", K_R8, bits_of(-2.5), "", "[    -0.3E+01]", "RP is RC on output"},
    // Under DC a period in a real field is an error, never read as a point.
    {"DC,F5.0", K_R8, 0, "1.5", "ERR", "a period under DC"},
    {"DC,E10.3", K_R4, 0, " 2.5E+01", "ERR", "a period under DC"},
};

struct Generator {
  std::mt19937_64 rng{20261223};
  std::vector<Case> cases;

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  std::string num(int v) { return std::to_string(v); }

  void out(Kind k, int64_t bits, const std::string& f) { cases.push_back({k, bits, f, ""}); }
  void out8(double v, const std::string& f) { out(K_R8, bits_of(v), f); }
  void out4(float v, const std::string& f) { out(K_R4, bits_of(v), f); }
  void in(Kind k, const std::string& f, const std::string& text) {
    cases.push_back({k, 0, f, text});
  }

  void minimal_integers() {
    for (int64_t v : {int64_t(0), int64_t(7), int64_t(-42), int64_t(INT32_MAX), int64_t(INT32_MIN)})
      for (const char* f : {"I0", "I0.3", "SP,I0", "G0", "B0", "O0", "Z0", "Z0.4"}) out(K_I4, v, f);
    for (int64_t v : {0LL, 3LL}) out(K_I4, v, "I0.0");
    out(K_I4, 5, "B0.8");
    for (int64_t v : {int64_t(INT64_MAX), int64_t(INT64_MIN), int64_t(-1)})
      for (const char* f : {"I0", "Z0", "B0", "G0"}) out(K_I8, v, f);
  }

  void minimal_reals() {
    const double values[] = {0.5,      -0.5,     0.3,        1.5,         -123.456,
                             1e10,     1e-5,     0.0,        9.9996,      1e-10,
                             1e20,     1e100,    123456.789, 0.1,         1.7976931348623157e308,
                             4.9e-324, HUGE_VAL, -HUGE_VAL,  std::nan("")};
    for (double v : values) {
      for (const char* f : {"G0", "G0.3", "G0.10", "SP,G0.4", "1P,G0.4"}) out8(v, f);
      if (std::fabs(v) < 1e30) {
        for (const char* f : {"F0.0", "F0.3", "F0.1", "SP,F0.2", "2P,F0.2", "-1P,F0.3"}) out8(v, f);
      } else if (!std::isfinite(v)) {
        out8(v, "F0.3");
      }
      float s = float(v);
      if (std::isfinite(s) || !std::isfinite(v)) {
        out4(s, "G0");
        if (std::fabs(s) < 1e30f || !std::isfinite(s)) out4(s, "F0.2");
      }
    }
    for (int64_t v : {-1LL, 0LL}) out(K_L4, v, "G0");
    for (int64_t s : {0LL, 1LL}) out(K_CH, s, "G0");
  }

  void decimal_comma() {
    for (double v : {1.5, -0.25, 1e10, 123.456})
      for (const char* f : {"DC,F8.3", "DC,E12.3", "DC,ES12.3", "DC,EN14.3", "DC,D12.3", "DC,G12.4",
                            "DC,G0", "DC,F0.2", "DC,1P,E12.3E3", "DC,DP,F8.3"})
        out8(v, f);
    for (const char* t : {"1,5", " -0,25", "12,", ",5"}) {
      in(K_R8, "DC,F6.0", t);
      in(K_R4, "DC,F6.1", t);
    }
    in(K_R8, "DC,E10.3", " 2,5E+01");
    in(K_R8, "DC,F5.2", "  125");
    in(K_R8, "DC,DP,F5.0", "1.5");
    in(K_R8, "DC,G10.3", "  -7,125");
  }

  // Values on and around the places where the modes part: exact decimal
  // ties (0.125, 2.5), values just off them, tiny values that round up to
  // one unit of the last place, carries into a new digit, fields too narrow
  // for the carry.
  void rounding_table() {
    // Negative values stay clear of rounding to zero (a rule of ours), and
    // 1e-300 of the fields where gfortran's RU stops short (listed).
    const double values[] = {0.125,  -0.125, 0.375,  2.5,     -2.5,  3.5,     0.1,
                             -0.1,   1.001,  -1.009, 9.9996,  99.99, -99.99,  0.005,
                             1e-300, 999.5,  0.9996, -0.9996, 1.0,   1.25e-5, -1.25e-5};
    const char* formats[] = {"F8.2",  "F6.0", "E12.3", "E12.1", "ES12.3",   "EN14.3",   "D12.2",
                             "G12.3", "F5.1", "F0.1",  "G0.2",  "1P,E12.3", "-2P,F10.2"};
    for (const char* mode : {"RU", "RD", "RZ", "RN", "RC"})
      for (const char* f : formats)
        for (double v : values) {
          std::string fs = std::string(mode) + "," + f;
          bool scaled = std::strstr(f, "P,F") != nullptr;
          bool f_form = f[0] == 'F' || scaled;
          int d = f_form ? std::atoi(std::strchr(f, '.') + 1) : 0;
          double shown = scaled ? v * 0.01 : v;
          if (f_form && v < 0 && std::fabs(shown) * std::pow(10.0, d) < 1.0) continue;
          if (v == 1e-300 && f_form && std::string(mode) == "RU") continue;
          out8(v, fs);
          if (float(v) != 0) out4(float(v), fs);
        }
    // Inputs: exact ties of REAL(8) and REAL(4), values just off them, and
    // values that no binary pattern holds.
    struct Text {
      const char* text;
      bool tie;  // of REAL(8) or of REAL(4): RC and gfortran part there (listed)
    };
    const Text texts[] = {
        {"1.00000000000000011102230246251565404236316680908203125", true},
        {"-1.00000000000000011102230246251565404236316680908203125", true},
        {"1.00000000000000033306690738754696212708950042724609375", true},
        {"1.000000000000000111022302462515654042363166809082031251", false},
        {"1.000000059604644775390625", true},
        {"-1.000000059604644775390625", true},
        {"1.000000178813934326171875", true},
        {"1.0000000596046447753906249", false},
        {"0.1", false},
        {"-0.1", false},
        {"0.3", false},
        {"-2.7", false},
        {"1E-3", false},
        {"123456789.123456789", false},
        {"3.4028234E38", false},
    };
    for (const char* mode : {"RU", "RD", "RZ", "RN", "RC"})
      for (const auto& [t, tie] : texts) {
        if (tie && std::string(mode) == "RC") continue;
        std::string f = std::string(mode) + ",F" + num(int(std::strlen(t))) + ".0";
        in(K_R8, f, t);
        in(K_R4, f, t);
      }
  }

  // Random values under random modes and descriptors, clear of the places
  // where our rules differ (no negative value small enough to round to zero).
  void rounding_random(int n) {
    const char* modes[] = {"RU", "RD", "RZ", "RN", "RC"};
    for (int i = 0; i < n; ++i) {
      bool single = pick(0, 2) == 0;
      double m = std::uniform_real_distribution<double>(1.0, 2.0)(rng);
      double v = std::ldexp(m, pick(-30, 30));
      // Short binary fractions make exact decimal ties now and then.
      if (pick(0, 3) == 0) v = std::ldexp(double(pick(1, 4095)), -pick(0, 10));
      if (pick(0, 1)) v = -v;
      if (single) v = double(float(v));
      int d = pick(0, single ? 7 : 15);
      std::string f;
      switch (pick(0, 4)) {
        case 0:
          if (v < 0 && std::fabs(v) * std::pow(10.0, d) < 1.0) v = -v;
          f = "F" + num(pick(d + 2, 40)) + "." + num(d);
          break;
        case 1: f = "E" + num(d + 8 + pick(0, 4)) + "." + num(d == 0 ? 1 : d); break;
        case 2: f = "ES" + num(d + 8 + pick(0, 4)) + "." + num(d); break;
        case 3: f = "EN" + num(d + 10 + pick(0, 4)) + "." + num(d); break;
        default: f = "G" + num(d + 9 + pick(0, 4)) + "." + num(d == 0 ? 1 : d); break;
      }
      std::string fs = std::string(modes[pick(0, 4)]) + "," + f;
      if (single) out4(float(v), fs);
      else out8(v, fs);
    }
  }
};

TEST(EditDescriptorDifferential, AgreesWithGfortranExceptWhereOurRulesDiffer) {
  Generator g;
  g.minimal_integers();
  g.minimal_reals();
  g.decimal_comma();
  g.rounding_table();
#ifdef __SANITIZE_ADDRESS__
  g.rounding_random(300);
#else
  g.rounding_random(1500);
#endif
  std::map<std::string, const OurRule*> rules;
  for (const OurRule& r : kOurRules) {
    Case c{r.kind, r.bits, r.format, r.text};
    g.cases.push_back(c);
    rules[describe(c)] = &r;
  }

  zt::TempDir dir;
  std::vector<std::string> theirs;
  std::string why;
  if (!run_gfortran(g.cases, dir.path(), &theirs, &why)) GTEST_SKIP() << why;
  std::FILE* dump = std::getenv("ZR_DIFF_DUMP") ? std::fopen(std::getenv("ZR_DIFF_DUMP"), "w")
                                                : nullptr;

  int mismatches = 0;
  for (size_t i = 0; i < g.cases.size(); ++i) {
    const Case& c = g.cases[i];
    std::string ours = c.input() ? our_input(c) : trim_right(our_output(c));
    auto rule = rules.find(describe(c));
    if (rule != rules.end()) {
      EXPECT_EQ(ours, rule->second->ours) << describe(c) << " (" << rule->second->why << ")";
      EXPECT_NE(ours, theirs[i]) << describe(c) << ": no longer differs from gfortran";
      continue;
    }
    if (dump && ours != theirs[i])
      std::fprintf(dump, "%s|%s|%s\n", describe(c).c_str(), ours.c_str(), theirs[i].c_str());
    if (ours != theirs[i] && ++mismatches <= 40)
      ADD_FAILURE() << describe(c) << "\n  ours:     " << ours << "\n  gfortran: " << theirs[i];
  }
  if (dump) std::fclose(dump);
  EXPECT_EQ(mismatches, 0) << "of " << g.cases.size() << " cases";
}

}  // namespace
