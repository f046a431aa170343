// Namelist output through for_write_seq_nml: the records of both forms for
// every kind of member, checked byte for byte.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "transfer/namelist_fixture.h"

namespace {

using namespace nt;
using zt::Items;

// The line end of a formatted record, for the tests written with it.
constexpr std::string_view kEol = "\n";

class NamelistOutput : public NamelistTest {};

TEST_F(NamelistOutput, BothFormsOfAGroupOfScalars) {
  int32_t i = 1;
  float x = 2.5f;
  Items it;
  group(it, "grp");
  name(it, "i").ref(zt::T_INT4, &i);
  name(it, "x").ref(zt::T_REAL4, &x);
  it.end();
  const std::string body = " I       =           1,\n X       =   2.500000    \n";
  EXPECT_EQ(written(it), " $GRP\n" + body + " $END\n");
  EXPECT_EQ(written(it, kStd), " &GRP\n" + body + " /\n");
  // As spelled: group, names and the traditional terminator keep their case.
  EXPECT_EQ(written(it, kAsSpelled),
            " $grp\n i       =           1,\n x       =   2.500000    \n $end\n");
  // Names only, one per line.
  EXPECT_EQ(written(it, kNamesOnly), " $GRP\n I\n X\n $END\n");
}

struct MemberCase {
  const char* what;
  uint32_t flags;
  std::string line;  // the member's record(s), without the header and end
};

TEST_F(NamelistOutput, EveryTypeOfValue) {
  int8_t i1 = -5;
  int16_t i2 = 300;
  int64_t i8 = -9000000000;
  int32_t yes = -1;
  double d = 0.1;
  float c4[2] = {1.0f, 2.0f};
  double c8[2] = {-1.5, 0.25};
  char text[] = "it's";
  const struct {
    const char* what;
    const char* name;
    int type;
    void* p;
    std::string line;
  } cases[] = {
      {"INTEGER(1)", "K", zt::T_INT1, &i1, " K       =   -5"},
      {"INTEGER(2)", "K", zt::T_INT2, &i2, " K       =    300"},
      {"INTEGER(8)", "K", zt::T_INT8, &i8, " K       =           -9000000000"},
      {"LOGICAL(4)", "L", zt::T_LOG4, &yes, " L       = T"},
      {"REAL(8)", "D", zt::T_REAL8, &d, " D       =  0.100000000000000     "},
      {"COMPLEX(4)", "Z", zt::T_COMPLEX4, c4, " Z       = (1.000000,2.000000)"},
      {"COMPLEX(8)", "Z", zt::T_COMPLEX8, c8, " Z       = (-1.50000000000000,0.250000000000000)"},
      {"a name of 7 characters gets 1 blank", "SEVENCH", zt::T_INT1, &i1, " SEVENCH =   -5"},
      {"a name of 8 characters gets 8 blanks", "EIGHTCHR", zt::T_INT1, &i1,
       " EIGHTCHR        =   -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Items it;
    group(it, "G");
    name(it, c.name).ref(c.type, c.p);
    it.end();
    EXPECT_EQ(written(it), " $G\n" + c.line + "\n $END\n");
  }
  // Character values: apostrophes doubled in the traditional form.
  Items it;
  group(it, "G");
  name(it, "S").chars(text, 4);
  it.end();
  EXPECT_EQ(written(it), " $G\n S       = 'it''s'\n $END\n");
  // The Fortran 90 form without DELIM= copies the value as it is.
  EXPECT_EQ(written(it, kStd), " &G\n S       =it's\n /\n");
}

TEST_F(NamelistOutput, DelimitersOfTheUnit) {
  char a[] = "say \"hi\"";
  char b[] = "x'y";
  Items it;
  group(it, "G");
  name(it, "A").chars(a, 8);
  name(it, "B").chars(b, 3);
  it.end();
  open("q.txt", {{lt::K_DELIM, "QUOTE"}}, kIostat | kStd);
  ASSERT_EQ(write_nml(kUnit, it), 0);
  EXPECT_EQ(closed_contents("q.txt"),
            " &G\n A       = \"say \"\"hi\"\"\",\n B       = \"x'y\"\n /\n");
  open("a.txt", {{lt::K_DELIM, "APOSTROPHE"}}, kIostat | kStd);
  ASSERT_EQ(write_nml(kUnit, it), 0);
  EXPECT_EQ(closed_contents("a.txt"), " &G\n A       = 'say \"hi\"',\n B       = 'x''y'\n /\n");
}

TEST_F(NamelistOutput, ArraysAndRepeatCounts) {
  int32_t a[4] = {1, 1, 1, 2};
  const std::string f = "           ";  // an I12 field's blanks before a digit
  {
    // With bounds: three equal elements share one value.
    Items it;
    group(it, "G");
    name(it, "A").bounds(zt::T_INT4, a, {{1, 4, 4}});
    it.end();
    EXPECT_EQ(written(it), " $G\n A       = 3*1," + f + "2\n $END\n");
  }
  {
    // A contiguous array has no repeat counts.
    Items it;
    group(it, "G");
    name(it, "A").array(zt::T_INT4, a, sizeof a);
    it.end();
    EXPECT_EQ(written(it), " $G\n A       =" + f + "1," + f + "1," + f + "1," + f + "2\n $END\n");
  }
  {
    // Two dimensions with strides; character elements repeat delimited.
    char s[3][2] = {{'a', 'b'}, {'a', 'b'}, {'c', 'd'}};
    Items it;
    group(it, "G");
    name(it, "S").bounds_len(zt::T_CHAR, s, 2, {{1, 3, 2}});
    it.end();
    EXPECT_EQ(written(it), " $G\n S       = 2*'ab', 'cd'\n $END\n");
    // Undelimited in the Fortran 90 form: no counts, no commas.
    EXPECT_EQ(written(it, kStd), " &G\n S       =ababcd\n /\n");
  }
  {
    // Reals after a count are written in minimal width.
    float x[3] = {0.5f, 0.5f, 0.5f};
    Items it;
    group(it, "G");
    name(it, "X").bounds(zt::T_REAL4, x, {{0, 2, 4}});
    it.end();
    EXPECT_EQ(written(it), " $G\n X       = 3*0.5000000\n $END\n");
  }
}

TEST_F(NamelistOutput, LongValuesContinueOnNewLines) {
  int32_t a[7] = {1, 2, 3, 4, 5, 6, 7};
  Items it;
  group(it, "G");
  name(it, "A").array(zt::T_INT4, a, sizeof a);
  it.end();
  // 80 columns: the name and five fields and commas fit on the first line;
  // the next line begins with its blank column.
  std::string first = " A       =";
  for (int k = 1; k <= 5; ++k) first += "           " + std::to_string(k) + ",";
  EXPECT_EQ(written(it), " $G\n" + first + "\n            6,           7\n $END\n");

  // A character value longer than a line runs on in the next records.
  std::string s(100, 'x');
  Items t;
  group(t, "G");
  name(t, "S").chars(s.data(), s.size());
  t.end();
  std::string line1 = " S       = '" + std::string(68, 'x');
  std::string line2 = " " + std::string(32, 'x') + "'";
  EXPECT_EQ(written(t), " $G\n" + line1 + "\n" + line2 + "\n $END\n");
}

// A delimited value goes to the next line whole when it fits there; one
// longer than a line fills each line and, in the Fortran 90 form, goes on in
// column 1 of the next (a blank there would be read as part of the value;
// under FORTRAN carriage control only the control character stays), never
// parting a doubled delimiter.
TEST_F(NamelistOutput, QuotedValuesAcrossLines) {
  const std::string eol(kEol);
  char c[12][7];
  for (int k = 0; k < 12; ++k) {
    char text[8];
    std::snprintf(text, sizeof text, "v%06d", k);
    std::memcpy(c[k], text, 7);
  }
  std::string line1 = " C       =", line2 = " ";
  for (int k = 0; k < 12; ++k) {
    std::string piece = " \"" + std::string(c[k], 7) + "\"" + (k < 11 ? "," : "");
    (k < 6 ? line1 : line2) += piece;
  }
  {
    Items it;
    group(it, "G");
    name(it, "C").bounds_len(zt::T_CHAR, c, 7, {{1, 12, 7}});
    it.end();
    open("c.txt", {{lt::K_DELIM, "QUOTE"}}, kIostat | kStd);
    ASSERT_EQ(write_nml(kUnit, it), 0);
    EXPECT_EQ(closed_contents("c.txt"), " &G" + eol + line1 + eol + line2 + eol + " /" + eol);
  }
  const std::string x67(67, 'x'), x32(32, 'x');
  const struct {
    const char* what;
    std::string value;
    bool f90;
    std::string lines;  // the member's records
    const char* carriage = nullptr;
  } cases[] = {
      {"Fortran 90: 100 characters", std::string(100, 'x'), true,
       " S       = \"" + x67 + "x" + eol + x32 + "\"" + eol},
      {"Fortran 90: a doubled quote is not parted", x67 + "\"" + x32, true,
       " S       = \"" + x67 + eol + "\"\"" + x32 + "\"" + eol},
      {"traditional: continued after the blank column", x67 + "'" + x32, false,
       " S       = '" + x67 + eol + " ''" + x32 + "'" + eol},
      // FORTRAN carriage control keeps its own bytes: CR ends a record and
      // LF starts the next, whatever the text line end is.
      {"Fortran 90 under FORTRAN carriage control", std::string(100, 'x'), true,
       " S       = \"" + std::string(66, 'x') + "\r\n" + std::string(34, 'x') + "\"" + "\r\n",
       "FORTRAN"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string v = k.value;
    Items it;
    group(it, "G");
    name(it, "S").chars(v.data(), v.size());
    it.end();
    std::vector<lt::Keyword> keywords = {{lt::K_DELIM, "QUOTE"}};
    if (k.carriage) keywords.push_back({lt::K_CARRIAGECONTROL, k.carriage});
    open("s.txt", keywords, kIostat | (k.f90 ? kStd : 0));
    ASSERT_EQ(write_nml(kUnit, it), 0);
    const std::string end = k.carriage ? "\r\n" : eol;
    EXPECT_EQ(closed_contents("s.txt"),
              std::string(k.f90 ? " &G" : " $G") + end + k.lines + (k.f90 ? " /" : " $END") + end);
  }
}

// "r*value" is one piece: a count at the end of a line would make the value
// on the next line two null values.
TEST_F(NamelistOutput, RepeatCountStaysWithItsValue) {
  const std::string eol(kEol);
  int32_t a[7] = {1, 2, 3, 4, 5, 123456789, 123456789};
  Items it;
  group(it, "G");
  name(it, "A").bounds(zt::T_INT4, a, {{1, 7, 4}});
  it.end();
  std::string first = " A       =";
  for (int k = 1; k <= 5; ++k) first += "           " + std::to_string(k) + ",";
  EXPECT_EQ(written(it), " $G" + eol + first + eol + "  2*123456789" + eol + " $END" + eol);
}

// A value that would end a line leaves no room for its comma: it goes to the
// next line, so that no line begins with a comma (read as a null value by
// other programs).
TEST_F(NamelistOutput, ACommaNeverStartsALine) {
  const std::string eol(kEol);
  int32_t a[8] = {1, 2, 3, 4, 5, 17, 17, 6};
  const std::string f = "           ";  // an I12 field's blanks before a digit
  {
    Items it;
    group(it, "G");
    name(it, "A").bounds(zt::T_INT4, a, {{1, 8, 4}});
    it.end();
    std::string first = " A       =";
    for (int k = 1; k <= 5; ++k) first += f + std::to_string(k) + ",";
    EXPECT_EQ(written(it), " $G" + eol + first + eol + "  2*17," + f + "6" + eol + " $END" + eol);
  }
  {
    // ' and 67 characters and ' end in column 80.
    std::string c = std::string(67, 'x') + std::string(67, 'y');
    Items it;
    group(it, "G");
    name(it, "C").char_array(c.data(), c.size(), 67);
    it.end();
    EXPECT_EQ(written(it), " $G" + eol + " C       =" + eol + "  '" + std::string(67, 'x') + "'," +
                               eol + "  '" + std::string(67, 'y') + "'" + eol + " $END" + eol);
  }
}

// Every element of an array of structures gets its own values, down to the
// components of nested structures; the group reads back as it was.
TEST_F(NamelistOutput, NestedComponentsOfEachElement) {
  const std::string eol(kEol);
  struct Inner {
    int32_t x;
  };
  struct Outer {
    Inner in;
    int32_t k;
  };
  Outer v[2] = {{{1}, 2}, {{3}, 4}};
  auto describe = [](Items& it, Outer* p) {
    group(it, "G");
    name(it, "V").bounds_len(zt::T_CHAR, p, sizeof(Outer), {{1, 2, sizeof(Outer)}});
    it.struct_begin(10);
    name(it, "IN").chars(reinterpret_cast<char*>(&p[0].in), sizeof(Inner));
    it.struct_begin(4);
    name(it, "X").ref(zt::T_INT4, &p[0].in.x);
    it.struct_end();
    name(it, "K").ref(zt::T_INT4, &p[0].k);
    it.struct_end();
    it.end();
  };
  Items it;
  describe(it, v);
  const std::string f = "           ";
  const std::string text = " &G" + eol + " V(1)%IN%X       =" + f + "1," + eol +
                           " V(1)%K       =" + f + "2," + eol + " V(2)%IN%X       =" + f + "3," +
                           eol + " V(2)%K       =" + f + "4" + eol + " /" + eol;
  open("n.txt", {}, kIostat | kStd);
  ASSERT_EQ(write_nml(kUnit, it), 0);
  EXPECT_EQ(closed_contents("n.txt"), text);
  Outer back[2] = {};
  Items in;
  describe(in, back);
  open("n.txt", {}, kIostat | kStd);
  ASSERT_EQ(read_nml(kUnit, in, kIostat), 0);
  EXPECT_EQ(std::memcmp(back, v, sizeof v), 0);
}

TEST_F(NamelistOutput, EmptyArraysInTheFortran90Form) {
  int32_t i = 7;
  int32_t none[1] = {0};
  Items it;
  group(it, "G");
  name(it, "I").ref(zt::T_INT4, &i);
  name(it, "E").array(zt::T_INT4, none, 0);
  name(it, "F").bounds(zt::T_INT4, none, {{1, 0, 4}});
  it.end();
  EXPECT_EQ(written(it, kStd), " &G\n I       =           7,\n /\n");
  // The traditional form still names them.
  EXPECT_EQ(written(it), " $G\n I       =           7,\n E       =,\n F       =\n $END\n");
}

// TYPE T; INTEGER A; REAL B; END TYPE, and an array of two of them.
struct T {
  int32_t a;
  float b;
};

void add_struct(Items& it, const char* n, T* first, size_t count, bool bounds) {
  name(it, n);
  if (bounds)
    it.bounds_len(zt::T_CHAR, first, sizeof(T), {{1, static_cast<zr_word>(count), sizeof(T)}});
  else it.chars(reinterpret_cast<char*>(first), sizeof(T));
  it.struct_begin(6);
  name(it, "a").ref(zt::T_INT4, &first->a);
  name(it, "b").ref(zt::T_REAL4, &first->b);
  it.struct_end();
}

TEST_F(NamelistOutput, DerivedTypeComponentsWithTheirPaths) {
  T s{3, 1.5f};
  T v[2] = {{1, 0.5f}, {2, 2.0f}};
  int32_t k = 9;
  Items it;
  group(it, "g");
  add_struct(it, "s", &s, 1, false);
  add_struct(it, "v", v, 2, true);
  name(it, "k").ref(zt::T_INT4, &k);
  it.end();
  EXPECT_EQ(written(it, kStd),
            " &G\n"
            " S%A       =           3,\n"
            " S%B       =   1.500000    ,\n"
            " V(1)%A       =           1,\n"
            " V(1)%B       =  0.5000000    ,\n"
            " V(2)%A       =           2,\n"
            " V(2)%B       =   2.000000    ,\n"
            " K       =           9\n"
            " /\n");
}

TEST_F(NamelistOutput, RefusedUnitsAndRecordOverflow) {
  int32_t i = 1;
  Items it;
  group(it, "G");
  name(it, "I").ref(zt::T_INT4, &i);
  it.end();
  zt::write_file(file("ro.txt"), "");
  open("ro.txt", {{lt::K_ACTION, "READ"}});
  EXPECT_EQ(write_nml(kUnit, it, kIostat), 47);
  ASSERT_EQ(lt::close_unit(kUnit), 0);
  open("u.bin", {{lt::K_FORM, "UNFORMATTED"}});
  EXPECT_EQ(write_nml(kUnit, it, kIostat), 31);
  ASSERT_EQ(lt::close_unit(kUnit), 0);
  // A name that does not fit a record with one more character after it.
  open("r.txt", {{lt::K_RECL, "6"}});
  Items longer;
  group(longer, "G");
  name(longer, "ABCDEF").ref(zt::T_INT4, &i);
  longer.end();
  EXPECT_EQ(write_nml(kUnit, longer, kIostat), 66);

  zt::ChildResult r = zt::run_in_child([&] {
    lt::open_file(kUnit, file("ro.txt"), {{lt::K_ACTION, "READ"}});
    write_nml(kUnit, it, 0);
  });
  EXPECT_EQ(r.exit_code, 47);
  EXPECT_EQ(r.err,
            "forrtl: severe (47): write to READONLY file, unit 31, file " + file("ro.txt") + "\n");
}

}  // namespace
