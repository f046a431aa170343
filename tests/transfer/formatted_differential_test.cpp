// Formatted editing compared with another Fortran run-time: thousands of
// (edit descriptor, value) pairs go through internal WRITE and READ here and
// through one program built with gfortran, and the texts (or the values read)
// must agree, except where this library's rules prescribe another result:
// those cases are listed, with our text, in kOurRules below.
#include <map>
#include <random>

#include "transfer/gfortran_cases.h"

namespace {

using namespace ft;

// Where our rules give another text than gfortran for the same edit: the
// case's format and value and our text.
struct OurRule {
  const char* format;
  Kind kind;
  int64_t bits;
  const char* text;  // input cases: the field read
  const char* ours;
  const char* why;
};

const OurRule kOurRules[] = {
    // Exact ties round away from zero here; gfortran rounds them to even.
    {"F6.2", K_R8, bits_of(0.125), "", "[  0.13]", "a tie rounds away from zero"},
    {"F4.0", K_R8, bits_of(2.5), "", "[  3.]", "a tie rounds away from zero"},
    {"F4.0", K_R8, bits_of(-0.5), "", "[ -1.]", "a tie rounds away from zero"},
    {"E10.2", K_R8, bits_of(0.125), "", "[  0.13E+00]", "a tie rounds away from zero"},
    {"ES10.2", K_R8, bits_of(1.125), "", "[  1.13E+00]", "a tie rounds away from zero"},
    {"-3P,F8.2", K_R8, bits_of(12345.0), "", "[   12.35]", "a tie under a scale factor"},
    // A zero, and a negative value with no digit at the F position, print
    // without a sign.
    {"F6.3", K_R8, bits_of(-0.0), "", "[ 0.000]", "negative zero"},
    {"E10.3", K_R4, bits_of(-0.0f), "", "[ 0.000E+00]", "negative zero"},
    {"F5.2", K_R8, bits_of(-0.0001), "", "[ 0.00]", "no digit at the F position"},
    {"SP,F6.2", K_R8, bits_of(-0.0001), "", "[ +0.00]", "no digit at the F position"},
    // Zero under ES shows the exponent -1, under EN three zeros and the
    // exponent -3, under G the E form (the F form is the standard-semantics
    // option's rule).
    {"ES10.3", K_R8, bits_of(0.0), "", "[ 0.000E-01]", "ES of zero"},
    {"EN12.3", K_R4, bits_of(0.0f), "", "[ 000.000E-03]", "EN of zero"},
    {"G10.3", K_R8, bits_of(0.0), "", "[ 0.000E+00]", "G of zero"},
    // F w.0 of a value that rounds to zero may show the point alone.
    {"F1.0", K_R8, bits_of(0.3), "", "[.]", "the point alone"},
    // A G field whose F form does not fit: asterisks in the F part and the
    // blanks that stand for the exponent.
    {"G6.3", K_R8, bits_of(12.5), "", "[**    ]", "G's F form overflows"},
    // A scale factor that leaves no significant digit in E: asterisks
    // (gfortran refuses the statement).
    {"-2P,E12.2", K_R8, bits_of(1.5), "", "[************]", "scale factor out of range"},
    // NaN and Infinity: the text left-aligned after one blank, asterisks
    // when the field cannot hold that.
    {"F12.3", K_R8, bits_of(HUGE_VAL), "", "[ Infinity   ]", "Infinity layout"},
    {"E12.3", K_R4, bits_of(-HUGE_VALF), "", "[ -Infinity  ]", "Infinity layout"},
    {"F8.1", K_R8, bits_of(HUGE_VAL), "", "[********]", "Infinity layout"},
    {"G10.3", K_R8, bits_of(std::nan("")), "", "[ NaN      ]", "NaN layout"},
    {"F3.1", K_R4, bits_of(std::nanf("")), "", "[***]", "NaN layout"},
    // NaN reads as the pattern 0x7FBFFFFF; the word Infinity must end the
    // field, and when the field ends inside it nothing is read.
    {"F3.0", K_R4, 0, "NaN", "2143289343", "NaN pattern read"},
    {"E10.3", K_R8, 0, " Infinity ", "ERR", "characters after Infinity"},
    {"F4.0", K_R4, 0, "+Inf", "0", "Infinity cut short"},
    // A field without a nonzero digit reads as +0.
    {"F5.1", K_R4, 0, "-0.0 ", "0", "negative zero read"},
    {"F5.1", K_R8, 0, "  -0.", "0", "negative zero read"},
    // Overflow is an input conversion error.
    {"E10.2", K_R4, 0, "  1.0E39  ", "ERR", "overflow"},
    {"E10.2", K_R8, 0, " 1.0E309  ", "ERR", "overflow"},
};

// ---- Case generation (fixed seed: the same cases every run).

struct Generator {
  std::mt19937_64 rng{20240601};
  std::vector<Case> cases;

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool coin() { return pick(0, 1) == 1; }
  std::string num(int v) { return std::to_string(v); }

  // A double with a full random significand, away from exact decimal ties:
  // magnitudes 1e-30 .. 1e10 (see the rules of the tie-free ranges).
  double random_double() {
    double m = std::uniform_real_distribution<double>(1.0, 2.0)(rng);
    int e = pick(-99, 33);
    double v = std::ldexp(m, e);
    uint64_t b;
    std::memcpy(&b, &v, 8);
    b |= 1;  // lowest significand bit set: no short binary fraction
    std::memcpy(&v, &b, 8);
    return coin() ? -v : v;
  }
  float random_float() {
    float m = std::uniform_real_distribution<float>(1.0f, 2.0f)(rng);
    float v = std::ldexp(m, pick(-40, 9));
    uint32_t b;
    std::memcpy(&b, &v, 4);
    b |= 1;
    std::memcpy(&v, &b, 4);
    return coin() ? -v : v;
  }
  int32_t random_int() {
    int digits = pick(0, 9);
    int64_t lim = 1;
    for (int i = 0; i < digits; ++i) lim *= 10;
    int64_t v = std::uniform_int_distribution<int64_t>(0, lim)(rng);
    if (v > INT32_MAX) v = INT32_MAX;
    return coin() ? -int32_t(v) : int32_t(v);
  }
  std::string sign_prefix() {
    switch (pick(0, 5)) {
      case 0: return "SP,";
      case 1: return "SS,";
      default: return "";
    }
  }

  void output_integers(int n) {
    for (int i = 0; i < n; ++i) {
      int32_t v = random_int();
      int w = pick(1, 14);
      std::string f;
      switch (pick(0, 5)) {
        case 0: f = "I" + num(w); break;
        case 1: f = "I" + num(w) + "." + num(pick(0, w)); break;
        case 2: {
          int b = pick(1, 34);
          f = "B" + num(b) + (coin() ? "." + num(pick(0, b)) : "");
          break;
        }
        case 3: f = "O" + num(w) + (coin() ? "." + num(pick(0, w)) : ""); break;
        case 4: f = "Z" + num(w) + (coin() ? "." + num(pick(0, w)) : ""); break;
        default: f = "G" + num(w) + ".0"; break;
      }
      bool radix = f[0] == 'B' || f[0] == 'O' || f[0] == 'Z';
      // Radix output of negative values shows the storage bits on both
      // sides; here only the integer forms take a sign mode.
      cases.push_back({K_I4, v, (radix ? "" : sign_prefix()) + f, ""});
    }
    for (int i = 0; i < n / 4; ++i) {
      int64_t v = int64_t(rng());
      v >>= pick(0, 62);
      cases.push_back({K_I8, v, "I" + num(pick(1, 22)), ""});
    }
  }

  // A real descriptor for v that stays clear of the cases where our rules
  // differ (those are in kOurRules): F of a negative value that rounds to
  // zero, F w.0 too narrow for "0.", a G field too narrow for its F form, and
  // scale factors that gfortran refuses for E, D and G (k <= -d, k >= d + 2).
  std::string real_descriptor(bool single, double* v) {
    int d = pick(0, single ? 8 : 14);
    int k = pick(0, 3) == 0 ? pick(-3, 3) : 0;
    std::string scale = k != 0 || pick(0, 5) == 0 ? num(k) + "P," : "";
    int w = pick(1, 30);
    switch (pick(0, 6)) {
      case 0:
        if (*v < 0 && std::fabs(*v) * std::pow(10.0, k + d) < 1.0) *v = -*v;
        if (d == 0 && w < 3) w = 3;
        return scale + "F" + num(w) + "." + num(d);
      case 1:
      case 2:
      case 3: {
        if (d == 0) d = 1;
        if (k <= -d || k >= d + 2) scale = "";
        const char* letter = pick(0, 2) == 0 ? "D" : "E";
        std::string exp = letter[0] == 'E' && coin() ? "E" + num(pick(1, 4)) : "";
        return scale + letter + num(w) + "." + num(d) + exp;
      }
      case 4: return "ES" + num(w) + "." + num(d);
      case 5: return "EN" + num(w) + "." + num(d);
      default:
        if (d == 0) d = 1;
        if (k <= -d || k >= d + 2) scale = "";
        if (w < d + 7) w = d + 7;
        return scale + "G" + num(w) + "." + num(d);
    }
  }

  void output_reals(int n) {
    for (int i = 0; i < n; ++i) {
      bool single = pick(0, 2) == 0;
      double v = single ? double(random_float()) : random_double();
      std::string f = sign_prefix() + real_descriptor(single, &v);
      int64_t bits = single ? bits_of(float(v)) : bits_of(v);
      cases.push_back({single ? K_R4 : K_R8, bits, f, ""});
    }
  }

  // Values at the edges, under the descriptors, wide enough for them.
  void output_edges() {
    const double values[] = {0.0,
                             1.0,
                             -1.0,
                             0.5,
                             9.5,
                             99.96,
                             1e-3,
                             1e10,
                             123456789.0,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             1e100,
                             1e-100,
                             1.7976931348623157e308,
                             2.2250738585072014e-308,
                             4.9e-324};
    const char* formats[] = {"F25.3",    "E25.3",    "E25.3E3", "ES25.3",   "EN25.3",
                             "D25.3",    "G25.3",    "G25.3E3", "1P,E25.3", "-1P,E25.3",
                             "2P,F25.3", "SP,G25.5", "G25.14"};
    for (double v : values) {
      for (const char* f : formats) {
        std::string fs = f;
        if (fs.find("F25") != std::string::npos && std::fabs(v) > 1e15) continue;
        // Zero under ES, EN and G is in kOurRules.
        if (v == 0 && fs.find_first_of("GSN") != std::string::npos) continue;
        cases.push_back({K_R8, bits_of(v), f, ""});
        float s = float(v);
        if (std::isfinite(s) && (s != 0 || v == 0)) cases.push_back({K_R4, bits_of(s), f, ""});
      }
    }
  }

  void output_others() {
    for (int v : {-1, 0}) {
      for (int w = 1; w <= 4; ++w) cases.push_back({K_L4, v, "L" + num(w), ""});
    }
    for (int s = 0; s < 3; ++s) {
      cases.push_back({K_CH, s, "A", ""});
      for (int w = 1; w <= 10; ++w) cases.push_back({K_CH, s, "A" + num(w), ""});
    }
  }

  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + pick(0, 9));
    return s;
  }
  // Blanks around the text up to exactly w characters.
  std::string fit(std::string t, int w) {
    while (int(t.size()) < w) t = coin() ? " " + t : t + " ";
    return t;
  }

  void input_integers(int n) {
    for (int i = 0; i < n; ++i) {
      std::string t = digits(pick(1, 9));
      if (pick(0, 2) == 0) t = (coin() ? "-" : "+") + t;
      int w = int(t.size()) + pick(0, 4);
      std::string blank = pick(0, 3) == 0 ? "BZ," : "";
      // An embedded blank is a zero under BZ and ignored otherwise.
      if (pick(0, 4) == 0 && t.size() > 2) t.insert(t.size() - 1, " ");
      cases.push_back({K_I4, 0, blank + "I" + num(w), fit(t, w)});
    }
    for (int i = 0; i < n / 4; ++i) {
      std::string t = "0123456789abcdefABCDEF";
      std::string hex;
      for (int k = pick(1, 8); k > 0; --k) hex += t[pick(0, int(t.size()) - 1)];
      cases.push_back({K_I4, 0, "Z" + num(int(hex.size()) + 1), fit(hex, int(hex.size()) + 1)});
      std::string bin;
      for (int k = pick(1, 31); k > 0; --k) bin += char('0' + pick(0, 1));
      cases.push_back({K_I4, 0, "B" + num(int(bin.size())), bin});
      std::string oct;
      for (int k = pick(1, 10); k > 0; --k) oct += char('0' + pick(0, 7));
      cases.push_back({K_I4, 0, "O" + num(int(oct.size())), oct});
    }
  }

  // A number with at least one nonzero digit (our reading of a field
  // without one is +0, gfortran keeps the sign); exponents stay within what
  // REAL(4) holds unless wide is set.
  std::string real_text(bool wide) {
    std::string t;
    if (pick(0, 2) == 0) t += coin() ? "-" : "+";
    int before = pick(0, 8), after = pick(0, 10);
    t += digits(before);
    bool point = pick(0, 4) != 0 || before == 0;
    if (point) t += "." + digits(after);
    if (t.find_first_of("123456789") == std::string::npos) t += "1";
    int big = wide ? 40 : 20;
    switch (pick(0, 5)) {
      case 0: t += "E" + std::string(coin() ? "-" : "") + num(pick(0, big)); break;
      case 1: t += "e+" + num(pick(0, big)); break;
      case 2: t += "D" + std::string(coin() ? "-" : "") + num(pick(0, 20)); break;
      case 3:
        t += (coin() ? "-" : "+") + num(pick(0, 20));
        break;  // signed exponent without letter
      default: break;
    }
    return t;
  }

  void input_reals(int n) {
    for (int i = 0; i < n; ++i) {
      bool wide = coin();
      std::string t = real_text(wide);
      int w = int(t.size()) + pick(0, 3);
      int d = pick(0, 6);
      std::string scale = pick(0, 3) == 0 ? num(pick(-3, 3)) + "P," : "";
      const char* letters[] = {"F", "E", "D", "G", "ES", "EN"};
      std::string f = scale + letters[pick(0, 5)] + num(w) + "." + num(d);
      cases.push_back({wide ? K_R8 : K_R4, 0, f, fit(t, w)});
    }
  }

  void input_specials() {
    for (const char* t :
         {"Infinity", "-Infinity", "1.0e-50", "-4.0e-46", "1e-310", "3.4028235e38"}) {
      int w = int(std::strlen(t));
      cases.push_back({K_R4, 0, "F" + num(w) + ".0", t});
      cases.push_back({K_R8, 0, "E" + num(w) + ".3", t});
    }
  }

  void input_logicals() {
    for (const char* t : {"T", "F", ".TRUE.", ".FALSE.", "t", ".f", "TRUE", "Fals", " .T", "  F"}) {
      int w = int(std::strlen(t));
      cases.push_back({K_L4, 0, "L" + num(w), t});
      cases.push_back({K_L4, 0, "L" + num(w + 2), fit(t, w + 2)});
    }
  }

  void input_characters() {
    for (int w = 1; w <= 8; ++w) {
      std::string t = std::string("ABCDEFGH").substr(0, size_t(w));
      cases.push_back({K_CH, 0, "A" + num(w), t});
    }
  }
};

TEST(FormattedDifferential, AgreesWithGfortranExceptWhereOurRulesDiffer) {
  Generator g;
#ifdef __SANITIZE_ADDRESS__
  const int n = 600;
#else
  const int n = 2500;
#endif
  g.output_integers(n);
  g.output_reals(2 * n);
  g.output_edges();
  g.output_others();
  g.input_integers(n / 2);
  g.input_reals(n);
  g.input_specials();
  g.input_logicals();
  g.input_characters();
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
  EXPECT_EQ(mismatches, 0) << "of " << g.cases.size() << " cases";
}

}  // namespace
