// List-directed input compared with gfortran: random inputs (separators of
// blanks, commas and record ends, null values, repeat counts, quoted strings
// with doubled delimiters, complex values spread over records) are read by
// zetrun and by one generated gfortran program, and the stored values must
// agree bit for bit (logical values as true or false: we store true as -1,
// gfortran as 1). The places where our rules give a different result are
// listed in kDifferences, which the test checks against both.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "transfer/list_fixture.h"

namespace {

using namespace lt;
using zt::Items;

// Item kinds: i INTEGER(4), d REAL(8), f REAL(4), z COMPLEX(8),
// s CHARACTER(8), l LOGICAL(4).
constexpr char kKinds[] = "idfzsl";
constexpr int kMaxItems = 6;

struct Case {
  std::string kinds;
  std::string input;  // the file's bytes
};

// Our rules differ from gfortran's here; `ours` is what zetrun stores
// (readable form: integers, %.17g reals, [characters], logicals as stored).
struct Difference {
  const char* input;
  const char* kinds;
  bool ok;
  const char* ours;
  const char* why;
};
const Difference kDifferences[] = {
    {"0*5 6 7\n", "iii", true, "5 6 7", "a repeat count of 0 serves one item"},
    {"1\n", "l", true, "1", "a logical item takes a number as its integer value"},
    {"3.7 -3.7\n", "ii", true, "3 -3", "an integer item truncates a real value"},
    {"T F\n", "id", true, "-1 0", "a logical value gives an integer or real item -1 or 0"},
    {"1.5\n", "z", true, "(1.5,-9)", "a number without parentheses sets the real part only"},
    {"(1.5,2.5)\n", "d", true, "1.5", "a real item takes a complex constant's real part"},
    {"'12'\n", "l", true, "12", "a logical item takes a character constant as an integer"},
    {"abc\n", "s", false, "[########]", "undelimited constants need the standard-semantics option"},
    {"\n,5 6\n", "ii", true, "-9 5",
     "a comma first in the input is a null value after blank records too"},
    {"1\n, \n ,5\n", "ii", true, "1 -9",
     "a comma that begins a record after a comma is a null value"},
    {"Infinity\n", "d", false, "-9", "no Infinity or NaN in list-directed input"},
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Case make() {
    Case c;
    const int n = 1 + pick(kMaxItems);
    for (int k = 0; k < n; ++k) c.kinds += kKinds[pick(6)];
    // Tokens: values, nulls ("") and repeat counts over runs of one kind.
    std::vector<std::string> tokens;
    std::vector<bool> null_repeat;
    for (int k = 0; k < n;) {
      int run = 1;
      while (k + run < n && c.kinds[k + run] == c.kinds[k]) ++run;
      const int roll = pick(100);
      if (run >= 2 && roll < 25) {
        const int r = 2 + pick(run - 1);
        if (pick(4) == 0) {
          tokens.push_back(std::to_string(r) + "*");
          null_repeat.push_back(true);
        } else {
          tokens.push_back(std::to_string(r) + "*" + value(c.kinds[k]));
          null_repeat.push_back(false);
        }
        k += r;
      } else {
        tokens.push_back(roll < 40 ? std::string() : value(c.kinds[k]));
        null_repeat.push_back(false);
        ++k;
      }
    }
    for (size_t t = 0; t < tokens.size(); ++t) {
      c.input += tokens[t];
      if (t + 1 == tokens.size()) break;
      // A null value stands between commas; a null repeat count ends at a
      // blank or a record end.
      const bool comma = tokens[t].empty() || tokens[t + 1].empty();
      c.input += separator(comma, null_repeat[t], tokens[t].empty());
    }
    if (tokens.back().empty() || null_repeat.back()) c.input += pick(2) ? " /" : "/";
    if (pick(3) == 0) c.input += "   ";
    c.input += "\n";
    return c;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::string blanks() {
    static const char* const kBlanks[] = {"", "", " ", "  ", "\n", " \n ", "\n\n", "\t"};
    return kBlanks[pick(8)];
  }
  // Blanks, a comma or both between two values. gfortran takes a comma
  // that begins a record for a separator more often than our rules (and the
  // standard) do: after a record that held no value, and after a comma that
  // itself began a record. Record ends stay away from those places.
  std::string separator(bool comma, bool after_null_repeat, bool after_null) {
    std::string s;
    if (after_null_repeat) s += pick(2) ? " " : "\n";
    std::string before = blanks();
    if (after_null) before = no_record_end(before);
    s += before;
    if (comma || pick(2)) {
      s += ",";
      std::string after = blanks();
      if (before.find('\n') != std::string::npos) after = no_record_end(after);
      s += after;
    } else if (s.empty()) {
      s += pick(2) ? " " : "\n";
    }
    return s;
  }
  static std::string no_record_end(std::string b) {
    for (char& c : b)
      if (c == '\n') c = ' ';
    return b;
  }
  std::string digits(int n, bool lead_nonzero) {
    std::string s;
    for (int k = 0; k < n; ++k)
      s += static_cast<char>('0' + ((k == 0 && lead_nonzero) ? 1 + pick(9) : pick(10)));
    return s;
  }
  std::string sign() { return pick(3) == 0 ? "-" : pick(4) == 0 ? "+" : ""; }
  std::string real_text(int max_digits, int max_exp) {
    const int nd = 1 + pick(max_digits);
    std::string m = digits(nd, true);
    switch (pick(4)) {
      case 0: m.insert(static_cast<size_t>(pick(nd + 1)), "."); break;
      case 1: m += "."; break;
      case 2: m = "." + m; break;
      default: break;  // no point
    }
    std::string s = sign() + m;
    if (pick(2)) {
      static const char kLetters[] = "EeDd";
      int e = pick(2 * max_exp + 1) - max_exp;
      s += kLetters[pick(4)];
      s += (e < 0 ? "-" : pick(2) ? "+" : "") + std::to_string(e < 0 ? -e : e);
    }
    return s;
  }
  std::string char_text() {
    const char q = pick(2) ? '\'' : '"';
    static const char kChars[] = "abcXYZ 09,/*()'\"";
    std::string s(1, q);
    for (int k = 0, n = pick(12); k < n; ++k) {
      char c = kChars[pick(sizeof kChars - 1)];
      s += c;
      if (c == q) s += q;
      // A record end inside the constant adds nothing to it.
      if (pick(8) == 0) s += "\n";
    }
    return s + q;
  }
  std::string value(char kind) {
    switch (kind) {
      case 'i': return sign() + std::to_string(pick(2000000000));
      case 'd': return real_text(17, 290);
      case 'f': return real_text(9, 30);
      case 'z':
        return "(" + blanks() + real_text(12, 100) + blanks() + "," + blanks() +
               real_text(12, 100) + blanks() + ")";
      case 's': return char_text();
      default: {
        static const char* const kLogical[] = {"T", "F", ".TRUE.", ".false.",
                                               "t", "f", ".t.",    ".F."};
        return kLogical[pick(8)];
      }
    }
  }
  std::mt19937 rng_;
};

// The values of one READ as lines: the outcome, then every item in hex
// (characters in brackets, logicals as 1 or 0). The gfortran program
// writes the same lines.
struct Store {
  int32_t i[kMaxItems];
  double d[kMaxItems];
  float f[kMaxItems];
  double z[kMaxItems][2];
  char s[kMaxItems][8];
  int32_t l[kMaxItems];
};

void reset(Store& v) {
  for (int k = 0; k < kMaxItems; ++k) {
    v.i[k] = -9;
    v.d[k] = -9;
    v.f[k] = -9;
    v.z[k][0] = v.z[k][1] = -9;
    std::memcpy(v.s[k], "########", 8);
    v.l[k] = 0;
  }
}

// Item k of a case takes slot n of its kind (n counting that kind's items).
template <class F>
void for_each_slot(const std::string& kinds, F f) {
  int used[128] = {};
  for (char c : kinds) f(c, used[static_cast<int>(c)]++);
}

std::string hex_lines(const std::string& kinds, bool ok, const Store& v) {
  std::string out = ok ? "ok\n" : "failed\n";
  char buf[64];
  for_each_slot(kinds, [&](char c, int n) {
    uint64_t b;
    switch (c) {
      case 'i': std::snprintf(buf, sizeof buf, "%08X\n", static_cast<uint32_t>(v.i[n])); break;
      case 'd':
        std::memcpy(&b, &v.d[n], 8);
        std::snprintf(buf, sizeof buf, "%016" PRIX64 "\n", b);
        break;
      case 'f': {
        uint32_t w;
        std::memcpy(&w, &v.f[n], 4);
        std::snprintf(buf, sizeof buf, "%08X\n", w);
        break;
      }
      case 'z': {
        uint64_t im;
        std::memcpy(&b, &v.z[n][0], 8);
        std::memcpy(&im, &v.z[n][1], 8);
        std::snprintf(buf, sizeof buf, "%016" PRIX64 "\n%016" PRIX64 "\n", b, im);
        break;
      }
      case 's': std::snprintf(buf, sizeof buf, "[%.8s]\n", v.s[n]); break;
      default: std::snprintf(buf, sizeof buf, "%d\n", v.l[n] != 0 ? 1 : 0); break;
    }
    out += buf;
  });
  return out;
}

std::string readable(const std::string& kinds, const Store& v) {
  std::string out;
  char buf[80];
  for_each_slot(kinds, [&](char c, int n) {
    switch (c) {
      case 'i': std::snprintf(buf, sizeof buf, "%d", v.i[n]); break;
      case 'd': std::snprintf(buf, sizeof buf, "%.17g", v.d[n]); break;
      case 'f': std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v.f[n])); break;
      case 'z': std::snprintf(buf, sizeof buf, "(%.17g,%.17g)", v.z[n][0], v.z[n][1]); break;
      case 's': std::snprintf(buf, sizeof buf, "[%.8s]", v.s[n]); break;
      default: std::snprintf(buf, sizeof buf, "%d", v.l[n]); break;
    }
    if (!out.empty()) out += ' ';
    out += buf;
  });
  return out;
}

std::string fortran_item(char c, int n) {
  std::string k = std::to_string(n + 1);
  switch (c) {
    case 'i': return "iv(" + k + ")";
    case 'd': return "dv(" + k + ")";
    case 'f': return "fv(" + k + ")";
    case 'z': return "zv(" + k + ")";
    case 's': return "sv(" + k + ")";
    default: return "lv(" + k + ")";
  }
}

std::string fortran_output(char c, int n) {
  std::string v = fortran_item(c, n);
  switch (c) {
    case 'i': return "  write (20, '(Z8.8)') " + v + "\n";
    case 'd': return "  write (20, '(Z16.16)') transfer(" + v + ", 0_8)\n";
    case 'f': return "  write (20, '(Z8.8)') transfer(" + v + ", 0)\n";
    case 'z':
      return "  write (20, '(Z16.16)') transfer(real(" + v +
             ", 8), 0_8)\n"
             "  write (20, '(Z16.16)') transfer(aimag(" +
             v + "), 0_8)\n";
    case 's': return "  write (20, '(3A)') '[', " + v + ", ']'\n";
    default: return "  write (20, '(I0)') merge(1, 0, " + v + ")\n";
  }
}

// One program that reads case files c<N>.txt in turn and writes gf.out.
std::string fortran_program(const std::vector<Case>& cases) {
  std::string p =
      "program list_cases\n"
      "  implicit none\n"
      "  integer :: ios, iv(6)\n"
      "  real(8) :: dv(6)\n"
      "  real(4) :: fv(6)\n"
      "  complex(8) :: zv(6)\n"
      "  character(len=8) :: sv(6)\n"
      "  logical :: lv(6)\n"
      "  open (20, file='gf.out')\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    p += "  iv = -9; dv = -9; fv = -9; zv = (-9, -9); sv = '########'; lv = .false.\n";
    p += "  open (10, file='c" + std::to_string(k) + ".txt', status='old')\n";
    std::string list;
    for_each_slot(
        c.kinds, [&](char ch, int n) { list += (list.empty() ? "" : ", ") + fortran_item(ch, n); });
    p += "  read (10, *, iostat=ios) " + list + "\n";
    p += "  close (10)\n";
    p += "  if (ios == 0) then\n    write (20, '(A)') 'ok'\n  else\n    write (20, '(A)') "
         "'failed'\n  end if\n";
    for_each_slot(c.kinds, [&](char ch, int n) { p += fortran_output(ch, n); });
  }
  return p + "end program list_cases\n";
}

// Our READ of case file path; fills v and returns whether it succeeded.
bool read_ours(const std::string& path, const std::string& kinds, Store& v) {
  reset(v);
  EXPECT_EQ(open_file(40, path, {}), 0);
  Items it;
  for_each_slot(kinds, [&](char c, int n) {
    switch (c) {
      case 'i': it.ref(zt::T_INT4, &v.i[n]); break;
      case 'd': it.ref(zt::T_REAL8, &v.d[n]); break;
      case 'f': it.ref(zt::T_REAL4, &v.f[n]); break;
      case 'z': it.ref(zt::T_COMPLEX8, v.z[n]); break;
      case 's': it.chars(v.s[n], 8); break;
      default: it.ref(zt::T_LOG4, &v.l[n]); break;
    }
  });
  it.end();
  const int32_t rc = read_list(40, it, kIostat);
  EXPECT_EQ(close_unit(40), 0);
  return rc == 0;
}

// The lines of a file split into groups of one case each (a group starts
// at an "ok" or "failed" line).
std::vector<std::string> split_cases(const std::string& text) {
  std::vector<std::string> groups;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "ok" || line == "failed") groups.emplace_back();
    if (groups.empty()) groups.emplace_back();
    groups.back() += line + "\n";
  }
  return groups;
}

bool have_gfortran() { return std::system("gfortran --version >/dev/null 2>&1") == 0; }

class ListInputVersusGfortran : public ListTest {};

TEST_F(ListInputVersusGfortran, SameValuesStored) {
  if (!have_gfortran()) GTEST_SKIP() << "gfortran is not installed: the comparison is skipped";

  Generator gen(7341);
  std::vector<Case> cases;
  for (int k = 0; k < 600; ++k) cases.push_back(gen.make());
  const size_t random_cases = cases.size();
  for (const Difference& d : kDifferences) cases.push_back(Case{d.kinds, d.input});
  for (size_t k = 0; k < cases.size(); ++k)
    zt::write_file(file("c" + std::to_string(k) + ".txt"), cases[k].input);

  zt::write_file(file("cases.f90"), fortran_program(cases));
  const std::string build = "cd '" + dir() +
                            "' && gfortran -O0 -o cases cases.f90 2>gf.err && ./cases";
  ASSERT_EQ(std::system(build.c_str()), 0) << zt::read_file(file("gf.err"));
  const std::vector<std::string> theirs = split_cases(zt::read_file(file("gf.out")));
  ASSERT_EQ(theirs.size(), cases.size());

  for (size_t k = 0; k < random_cases; ++k) {
    Store v;
    const bool ok = read_ours(file("c" + std::to_string(k) + ".txt"), cases[k].kinds, v);
    EXPECT_EQ(hex_lines(cases[k].kinds, ok, v), theirs[k])
        << "case " << k << " into " << cases[k].kinds << ":\n"
        << cases[k].input;
  }
  for (size_t k = random_cases; k < cases.size(); ++k) {
    const Difference& d = kDifferences[k - random_cases];
    SCOPED_TRACE(std::string(d.why) + ": " + d.input);
    Store v;
    const bool ok = read_ours(file("c" + std::to_string(k) + ".txt"), d.kinds, v);
    EXPECT_EQ(ok, d.ok);
    EXPECT_EQ(readable(d.kinds, v), d.ours);
    EXPECT_NE(hex_lines(d.kinds, ok, v), theirs[k]) << "gfortran now agrees";
  }
}

}  // namespace
