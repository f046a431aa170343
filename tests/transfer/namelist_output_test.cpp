// Namelist output through for_write_seq_nml: the records of both forms for
// every kind of member, checked byte for byte.
#include <cstring>
#include <string>

#include "transfer/namelist_fixture.h"

namespace {

using namespace nt;
using zt::Items;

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
  EXPECT_EQ(closed_contents("q.txt"), " &G\n A       = \"say \"\"hi\"\"\",\n B       = \"x'y\"\n /\n");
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
  if (bounds) it.bounds_len(zt::T_CHAR, first, sizeof(T), {{1, static_cast<zr_word>(count), sizeof(T)}});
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
  EXPECT_EQ(r.err, "forrtl: severe (47): write to READONLY file, unit 31, file " + file("ro.txt") + "\n");
}

}  // namespace
