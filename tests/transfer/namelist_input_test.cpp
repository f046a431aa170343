// Namelist input through for_read_seq_nml: assignments of every kind in both
// forms, checked on the stored values, and each error with its IOSTAT
// value and, without IOSTAT=, its message.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "transfer/namelist_fixture.h"

namespace {

using namespace nt;
using zt::Items;

// Two 4-byte members without padding, so P(2) starts 8 bytes after P(1); the group passes
// sizeof(Pair) as that distance.
struct Pair {
  int32_t a;
  float b;
};

// The group used by every case: I, X, A(5) with bounds, S CHARACTER*5,
// L, Z COMPLEX, T, C(2) CHARACTER*3, and P(2) of a derived type (a, b).
struct Group {
  // The starting values are ones the cases do not assign: -9 for numbers, # for characters, and 7
  // for the logical, which reads as -1 or 0. A member that was skipped can thus be told from one
  // that was stored.
  int32_t i = -9;
  float x = -9;
  int32_t a[5] = {-9, -9, -9, -9, -9};
  char s[5] = {'#', '#', '#', '#', '#'};
  int32_t l = 7;
  float z[2] = {-9, -9};
  int32_t t = -9;
  char c[2][3] = {{'#', '#', '#'}, {'#', '#', '#'}};
  Pair p[2] = {{-9, -9}, {-9, -9}};
  Items it;

  // Builds the item list over this object's own members, so a READ stores straight into them and
  // dump() shows the result. The names are in lower case while most inputs spell them in upper
  // case; the kAsSpelled case needs them exactly as they stand here.
  Group() {
    group(it, "grp");
    name(it, "i").ref(zt::T_INT4, &i);
    name(it, "x").ref(zt::T_REAL4, &x);
    name(it, "a").bounds(zt::T_INT4, a, {{1, 5, 4}});
    name(it, "s").chars(s, 5);
    name(it, "l").ref(zt::T_LOG4, &l);
    name(it, "z").ref(zt::T_COMPLEX4, z);
    name(it, "t").ref(zt::T_INT4, &t);
    // The 3 before the bounds is the character length, and the 3 inside them is the distance in
    // bytes between elements. They are equal because C is contiguous.
    name(it, "c").bounds_len(zt::T_CHAR, c, 3, {{1, 2, 3}});
    // The array of structures is described as character elements of the structure's size, followed
    // by its components.
    name(it, "p").bounds_len(zt::T_CHAR, p, sizeof(Pair), {{1, 2, sizeof(Pair)}});
    // The count takes in the begin and end items: begin, two pairs of name and value, and end make
    // 6. Adding a component adds 2.
    it.struct_begin(6);
    // Components are given by their address in the first element. For P(2)%B the reader has to
    // move on by one element, 8 bytes from p[0].b to p[1].b.
    name(it, "a").ref(zt::T_INT4, &p[0].a);
    name(it, "b").ref(zt::T_REAL4, &p[0].b);
    it.struct_end();
    it.end();
  }
  // Every member in a readable form.
  std::string dump() const {
    char buf[512];
    // The precisions %.5s and %.3s are required, since s and c hold no terminating null. The
    // layout must stay in step with kUntouched, which the expectations are cut from.
    std::snprintf(buf, sizeof buf,
                  "i=%d x=%g a=%d,%d,%d,%d,%d s=[%.5s] l=%d z=(%g,%g) t=%d c=[%.3s][%.3s] "
                  "p=%d,%g;%d,%g",
                  i, x, a[0], a[1], a[2], a[3], a[4], s, l, z[0], z[1], t, c[0], c[1], p[0].a,
                  p[0].b, p[1].a, p[1].b);
    return buf;
  }
};

// What the untouched group dumps as, for building expectations.
const std::string kUntouched =
    "i=-9 x=-9 a=-9,-9,-9,-9,-9 s=[#####] l=7 z=(-9,-9) t=-9 c=[###][###] p=-9,-9;-9,-9";

// Replaces the first occurrence only, so a fragment must be long enough to hit the intended
// member: "-9,-9,-9,-9,-9" is first found in A, while a lone "-9" would change I. A fragment that
// is not found fails the test and leaves the text unchanged.
std::string with(std::string base, const std::string& from, const std::string& to) {
  size_t k = base.find(from);
  EXPECT_NE(k, std::string::npos) << from;
  if (k != std::string::npos) base.replace(k, from.size(), to);
  return base;
}

class NamelistInput : public NamelistTest {};

struct ReadCase {
  const char* what;
  uint32_t flags;
  const char* input;
  const char* from;  // part of kUntouched that changes
  const char* to;
};

TEST_F(NamelistInput, AssignmentsOfEveryKind) {
  // Some results follow from the rules of list input. In "2*, 4" the count stands for two null
  // values, so A(1) and A(2) stay and 4 goes to A(3). 'xyz' assigned to S(2:3) is cut to two
  // characters. In the constant split after "ab", the blank in column 1 of the next record is
  // dropped, giving "abcd" and one blank of padding. In "XI=3" column 1 is skipped too, so the
  // name read is I.
  const ReadCase cases[] = {
      {"traditional form", 0, " $GRP\n I=1, X=2.5\n $END\n", "i=-9 x=-9", "i=1 x=2.5"},
      {"traditional: $ in column 1 is skipped", 0, "$GRP I=1 $END\n $GRP I=2 $END\n", "i=-9",
       "i=2"},
      {"Fortran 90 form in column 1", kStd, "&GRP I=1, X=2.5 /\n", "i=-9 x=-9", "i=1 x=2.5"},
      {"Fortran 90 form in column 2", kStd, " &grp i=1, x=2.5 /\n", "i=-9 x=-9", "i=1 x=2.5"},
      {"another group first is skipped", kStd, "&OTHER I=5 /\n&GRP I=3 /\n", "i=-9", "i=3"},
      {"repeat count", 0, " $GRP A = 3*7 $END\n", "a=-9,-9,-9", "a=7,7,7"},
      {"subscript starts the values", 0, " $GRP A(4) = 1, 2 $END\n", "-9,-9,-9,-9,-9",
       "-9,-9,-9,1,2"},
      {"null values", 0, " $GRP A = 1, , 3 $END\n", "-9,-9,-9,-9,-9", "1,-9,3,-9,-9"},
      {"comma right after = skips the first", 0, " $GRP A = ,5 $END\n", "-9,-9,-9,-9,-9",
       "-9,5,-9,-9,-9"},
      {"null repeat", 0, " $GRP A = 2*, 4 $END\n", "-9,-9,-9,-9,-9", "-9,-9,4,-9,-9"},
      {"commas over a record end", 0, " $GRP A = 1,\n ,3 $END\n", "-9,-9,-9,-9,-9", "1,-9,3,-9,-9"},
      {"range of a non-character array", 0, " $GRP A(2:3) = 8, 8 $END\n", "-9,-9,-9,-9,-9",
       "-9,8,8,-9,-9"},
      {"character padded", 0, " $GRP S = 'abc' $END\n", "[#####]", "[abc  ]"},
      {"substring", 0, " $GRP S(2:3) = 'xyz' $END\n", "[#####]", "[#xy##]"},
      {"doubled apostrophe", 0, " $GRP S = 'it''s' $END\n", "[#####]", "[it's ]"},
      {"quotation marks", kStd, "&GRP S = \"a'b\" /\n", "[#####]", "[a'b  ]"},
      {"constant over a record end", 0, " $GRP S = 'ab\n cd' $END\n", "[#####]", "[abcd ]"},
      {"character array element and substring", 0, " $GRP C(2)(2:3) = 'zz' $END\n", "c=[###][###]",
       "c=[###][#zz]"},
      {"character array repeat", 0, " $GRP C = 2*'q' $END\n", "c=[###][###]", "c=[q  ][q  ]"},
      {"logical .TRUE.", 0, " $GRP L = .TRUE. $END\n", "l=7", "l=-1"},
      {"logical T", 0, " $GRP L = T $END\n", "l=7", "l=-1"},
      {"logical f", 0, " $GRP L = f $END\n", "l=7", "l=0"},
      {"T = 5 names the member T", 0, " $GRP L = F T = 5 $END\n", "l=7 z=(-9,-9) t=-9",
       "l=0 z=(-9,-9) t=5"},
      {"a logical value gives an integer -1", 0, " $GRP I = T $END\n", "i=-9", "i=-1"},
      {"complex", 0, " $GRP Z = (1.0, 2.0) $END\n", "z=(-9,-9)", "z=(1,2)"},
      {"complex from a real", 0, " $GRP Z = 3.0 $END\n", "z=(-9,-9)", "z=(3,0)"},
      {"complex over records", kStd, "&GRP Z = (1.5,\n -2) /\n", "z=(-9,-9)", "z=(1.5,-2)"},
      {"real without a point", 0, " $GRP X = 25 $END\n", "x=-9", "x=25"},
      {"real with exponent", 0, " $GRP X = -1.5E2 $END\n", "x=-9", "x=-150"},
      {"comments", kStd, "! a comment\n&GRP ! here\n I = 4 ! there\n/\n", "i=-9", "i=4"},
      {"names as spelled", kAsSpelled, " $grp i=6 $end\n", "i=-9", "i=6"},
      {"structure component", kStd, "&GRP P(2)%B = 1.5, P(1)%a = 4 /\n", "p=-9,-9;-9,-9",
       "p=4,-9;-9,1.5"},
      {"$ group in the Fortran 90 form skips column 1 from the next record", kStd,
       "$GRP\nXI=3\n $END\n", "i=-9", "i=3"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new group per case keeps one case's values out of the next.
    Group g;
    EXPECT_EQ(read_text(c.input, g.it, kIostat | c.flags), 0);
    // The whole dump is compared, so a value stored in the wrong member or element fails as well
    // as one that was not stored.
    EXPECT_EQ(g.dump(), with(kUntouched, c.from, c.to));
  }
}

// A word after a value that begins with D, E, F, Q or T: a logical value,
// unless what follows makes it a name ("=", or "(" or "%" directly after).
// A name directly after "=" leaves the member before it unchanged (how a
// zero-sized array comes from other programs).
TEST_F(NamelistInput, WhatFollowsAValueOrAnEqualsSign) {
  // The dump is checked for failing cases too. With "T.f" the statement gives 17 and LA(1) is
  // still 0, so the T before the error was not stored.
  const struct {
    const char* what;
    uint32_t flags;
    const char* input;
    int32_t iostat;
    const char* dump;
  } cases[] = {
      {"Fortran 90: a logical after a blank may start with .", kStd, "&G LA = T F .t /\n", 0,
       "la=-1,0,-1 i=0 tv=0"},
      {"Fortran 90: .f. after T", kStd, "&G LA = T .f. /\n", 0, "la=-1,0,0 i=0 tv=0"},
      {"Fortran 90: . directly after the word", kStd, "&G LA = T.f /\n", 17, "la=0,0,0 i=0 tv=0"},
      {"traditional: . after the word", 0, " $G LA = T .f. $END\n", 17, "la=0,0,0 i=0 tv=0"},
      {"a component after a number", kStd, "&G I=5 TV%K=8 /\n", 0, "la=0,0,0 i=5 tv=8"},
      {"a component after a logical", kStd, "&G LA = F, T TV%K = 8 /\n", 0, "la=0,-1,0 i=0 tv=8"},
      {"a component on the next record", kStd, "&G I=5,\n TV%K=8\n /\n", 0, "la=0,0,0 i=5 tv=8"},
      {"a name after =", kStd, "&G LA=\n I=5 /\n", 0, "la=0,0,0 i=5 tv=0"},
      {"a component after =", kStd, "&G LA= TV%K=8 /\n", 0, "la=0,0,0 i=0 tv=8"},
      {"a logical after = is a value", kStd, "&G LA= T I=5 /\n", 0, "la=-1,0,0 i=5 tv=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Zero is also what F stores, so in LA an F cannot be told from an untouched element. The T
    // values around it show its place: "T F .t" gives -1,0,-1.
    int32_t la[3] = {0, 0, 0}, i = 0, tv = 0;
    Items it;
    group(it, "g");
    name(it, "la").bounds(zt::T_LOG4, la, {{1, 3, 4}});
    name(it, "i").ref(zt::T_INT4, &i);
    // TV is a structure of 4 bytes whose single component K lies on the same storage, so TV%K=8
    // shows up as tv=8. Begin, one name, one value and end make the count of 4 below.
    name(it, "tv").chars(reinterpret_cast<char*>(&tv), 4);
    it.struct_begin(4);
    name(it, "k").ref(zt::T_INT4, &tv);
    it.struct_end();
    it.end();
    EXPECT_EQ(read_text(c.input, it, kIostat | c.flags), c.iostat);
    char dump[64];
    std::snprintf(dump, sizeof dump, "la=%d,%d,%d i=%d tv=%d", la[0], la[1], la[2], i, tv);
    EXPECT_STREQ(dump, c.dump);
  }
}

TEST_F(NamelistInput, ReadingGoesOnAfterTheGroup) {
  // Two READs of two groups in one file; the second starts after the
  // record holding the first group's end.
  zt::write_file(file("two.txt"), " $GRP I=1 $END junk\n $GRP I=2 $END\n");
  // The unit is opened once and stays connected over the READs, because the position in the file
  // is what is tested; read_text() would rewrite the file and close the unit.
  open("two.txt");
  Group g;
  // The rest of the record after $END, here "junk", is passed over without an error.
  ASSERT_EQ(read_nml(kUnit, g.it, kIostat), 0);
  EXPECT_EQ(g.i, 1);
  ASSERT_EQ(read_nml(kUnit, g.it, kIostat), 0);
  EXPECT_EQ(g.i, 2);
  // No third group follows, so the search for one runs into the end of the file.
  EXPECT_EQ(read_nml(kUnit, g.it, kIostat), -1);
}

struct ErrorCase {
  const char* what;
  uint32_t flags;
  const char* input;
  int32_t iostat;
  const char* message;  // catalog text before ", unit"
};

TEST_F(NamelistInput, MalformedInputGivesEachError) {
  // The number depends on what is wrong. A name, subscript or range that does not fit the group
  // gives 19, and too many values give 18: A(4) = 3*1 would need elements 4 to 6 of 5. Text that
  // cannot be parsed for the member gives 17, as 1.5 does for an integer, while a constant of
  // another type gives 64, as 'a' does.
  const ErrorCase cases[] = {
      {"unknown name", 0, " $GRP Q = 1 $END\n", 19,
       "invalid reference to variable in NAMELIST input"},
      {"subscript out of bounds", 0, " $GRP A(6) = 1 $END\n", 19,
       "invalid reference to variable in NAMELIST input"},
      {"wrong number of subscripts", 0, " $GRP A(1,1) = 1 $END\n", 19,
       "invalid reference to variable in NAMELIST input"},
      {"subscripts on a scalar", 0, " $GRP I(1) = 1 $END\n", 19,
       "invalid reference to variable in NAMELIST input"},
      {"range beyond the length", 0, " $GRP S(4:6) = 'a' $END\n", 19,
       "invalid reference to variable in NAMELIST input"},
      {"unknown component", kStd, "&GRP P(1)%C = 1 /\n", 19,
       "invalid reference to variable in NAMELIST input"},
      {"second value for a scalar", 0, " $GRP I = 1, 2 $END\n", 18,
       "too many values for NAMELIST variable"},
      {"repeat count for a scalar", 0, " $GRP I = 2*1 $END\n", 18,
       "too many values for NAMELIST variable"},
      {"past the last element", 0, " $GRP A(4) = 3*1 $END\n", 18,
       "too many values for NAMELIST variable"},
      {"two commas for a scalar", 0, " $GRP I = 1,, $END\n", 18,
       "too many values for NAMELIST variable"},
      {"real text for an integer", 0, " $GRP I = 1.5 $END\n", 17, "syntax error in NAMELIST input"},
      {"slash in the traditional form", 0, " $GRP I = 1 /\n", 17, "syntax error in NAMELIST input"},
      {"name without =", 0, " $GRP I 1 $END\n", 17, "syntax error in NAMELIST input"},
      {"bad complex", 0, " $GRP Z = (1.0 2.0) $END\n", 17, "syntax error in NAMELIST input"},
      {"exponent letter first", 0, " $GRP X = E5 $END\n", 17, "syntax error in NAMELIST input"},
      {"character for a number", 0, " $GRP I = 'a' $END\n", 64, "input conversion error"},
      {"logical for a character", 0, " $GRP S = T $END\n", 64, "input conversion error"},
      {"end of file before the end", 0, " $GRP I = 1\n", -1, "end-of-file during read"},
      {"group never found", kStd, "&OTHER I=1 /\n", -1, "end-of-file during read"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Group g;
    EXPECT_EQ(read_text(c.input, g.it, kIostat | c.flags), c.iostat);
    // Without IOSTAT= the program ends with the message.
    zt::write_file(file("fort.31"), c.input);
    // Without IOSTAT= the error ends the process, so the statement runs in a child whose exit code
    // and error output are then compared.
    zt::ChildResult r = zt::run_in_child([&] {
      Group h;
      read_nml(kUnit, h.it, c.flags);
    });
    // End of file has two numbers: -1 as an IOSTAT value, 24 in the message and exit code. The
    // other errors use one number for both.
    const int number = c.iostat == -1 ? 24 : c.iostat;
    EXPECT_EQ(r.exit_code, number);
    EXPECT_EQ(r.err, "forrtl: severe (" + std::to_string(number) + "): " + c.message +
                         ", unit 31, file " + file("fort.31") + "\n");
  }
}

TEST_F(NamelistInput, RefusedUnits) {
  // A namelist READ is formatted, so a unit connected as UNFORMATTED is refused with 31 before any
  // group is looked for.
  open("u.bin", {{lt::K_FORM, "UNFORMATTED"}});
  Group g;
  EXPECT_EQ(read_nml(kUnit, g.it, kIostat), 31);
}

TEST_F(NamelistInput, QueriesAreAnsweredOnTheTypeUnit) {
  // The first query asks for the names, the second for the names with their values. The second
  // comes after I = 5, so its answer must show 5 and not the initial 1.
  zt::write_file(file("fort.31"), " $GRP\n ?\n I = 5 =?\n $END\n");
  zt::ChildResult r = zt::run_in_child([&] {
    Items it;
    int32_t i = 1;
    group(it, "grp");
    name(it, "i").ref(zt::T_INT4, &i);
    it.end();
    // The parent sees the child's exit code and output but not its variables, so a failed READ or
    // a wrong value is reported as exit code 3.
    if (read_nml(kUnit, it, kIostat) != 0 || i != 5) std::_Exit(3);
  });
  EXPECT_EQ(r.exit_code, 0);
  // The two answers follow each other in the order of the queries, and the READ carries on after
  // both until $END.
  EXPECT_EQ(r.out, " $GRP\n I\n $END\n $GRP\n I       =           5\n $END\n");
}

}  // namespace
