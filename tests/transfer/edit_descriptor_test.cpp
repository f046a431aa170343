// The later edit descriptors in whole statements: the unlimited group, fields
// of minimal width, the decimal and rounding modes over records, calls and
// reversion, and their errors. The editing of single values is compared with
// gfortran in edit_descriptor_differential_test.cpp.
#include <cstring>
#include <functional>

#include "transfer/transfer_fixture.h"

namespace {

using namespace ft;
using zt::T_CHAR;
using zt::T_INT4;
using zt::T_REAL8;

// The line end of a formatted sequential record.
constexpr std::string_view kEol = "\n";

// The tests write or read through unit kUnit and compare the whole file or the returned status, so
// a misplaced blank or line end fails as surely as a wrong digit.
class EditDescriptors : public FormattedTest {};

const int32_t k12345[5] = {1, 2, 3, 4, 5};
// All three are exact in binary, so the expected digits owe nothing to representation error. Under
// E10.2, -2.25 is therefore a true tie and gives -0,23E+01, rounded away from zero.
const double kHalves[3] = {0.125, 1.5, -2.25};
// With one decimal this prints 0.1 when rounded to nearest and 0.2 when rounded up, so the last
// digit shows which rounding mode was in force.
const double kSmall = 0.11;

std::string lines(std::initializer_list<std::string_view> records) {
  std::string s;
  // The parentheses are needed because += groups from the right: the line end must go to s, not to
  // the view r. The last record gets one too, so two records "a" and "b" give "a\nb\n".
  for (std::string_view r : records) (s += r) += kEol;
  return s;
}

struct Row {
  const char* name;
  const char* format;
  // Adds the items but does not end the list; the loop does that once for every row. Items are
  // added by address, so they must outlive the callback, as the constants above do.
  std::function<void(Items&)> items;
  std::string bytes;  // the whole file after CLOSE
};

TEST_F(EditDescriptors, WritesTheseRecords) {
  const Row rows[] = {
      {"an unlimited group stays on one record", "(*(I0,:,','))",
       [](Items& i) { i.array(T_INT4, k12345, sizeof k12345); }, lines({"1,2,3,4,5"})},
      {"an unlimited group after other items", "('n=',I0,*(1X,I2))",
       [](Items& i) { i.array(T_INT4, k12345, sizeof k12345); }, lines({"n=1  2  3  4  5"})},
      {"a counted group reverts to a new record instead", "('n=',I0,(1X,I2))",
       [](Items& i) { i.array(T_INT4, k12345, sizeof k12345); },
       lines({"n=1  2", "  3", "  4", "  5"})},
      {"the unlimited group ends at its next data descriptor without an item", "(*('<',I1,'>'))",
       [](Items& i) { i.array(T_INT4, k12345, 2 * sizeof(int32_t)); }, lines({"<1><2><"})},
      {"minimal widths side by side", "(I0,'|',F0.3,'|',G0,'|',Z0,'|',B0,'|',O0,'|',G0.3)",
       [](Items& i) {
         // The items follow the order of the format: 5 for I0, 1.5 for F0.3 and -2.25 for G0. The
         // next three are all 5, shown as 5, 101 and 5 by Z0, B0 and O0.
         i.ref(T_INT4, &k12345[4]).ref(T_REAL8, &kHalves[1]).ref(T_REAL8, &kHalves[2]);
         i.ref(T_INT4, &k12345[4]).ref(T_INT4, &k12345[4]).ref(T_INT4, &k12345[4]);
         i.ref(T_REAL8, &kHalves[0]);
       },
       lines({"5|1.500|-2.2500000000000000|5|101|5|0.125"})},
      {"a minimal field overwrites no more than its width after TL", "(A6,TL6,I0)",
       [](Items& i) { i.chars("abcdef", 6).ref(T_INT4, &k12345[0]); }, lines({"1bcdef"})},
      {"DC and DP switch the point within a record", "(DC,F5.1,DP,F5.1,DC,E10.2)",
       [](Items& i) { i.array(T_REAL8, kHalves, sizeof kHalves); },
       lines({"  0,1  1.5 -0,23E+01"})},
      {"a rounding mode holds until the next one", "(RU,F5.1,F5.1,RP,F5.1)",
       [](Items& i) { i.ref(T_REAL8, &kSmall).ref(T_REAL8, &kSmall).ref(T_REAL8, &kSmall); },
       lines({"  0.2  0.2  0.1"})},
      {"the modes hold across \"/\" and reversion", "(DC,RU,F5.1,/,(F5.1))",
       [](Items& i) { i.ref(T_REAL8, &kSmall).ref(T_REAL8, &kSmall).ref(T_REAL8, &kSmall); },
       lines({"  0,2", "  0,2", "  0,2"})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    open("w.txt");
    Items it;
    r.items(it);
    it.end();
    // With IOSTAT an error comes back as the return value instead of ending the program.
    ASSERT_EQ(write_fmt(kUnit, r.format, it, ctl::IOSTAT), 0);
    EXPECT_EQ(closed_contents("w.txt"), r.bytes);
  }
}

// Both statements write the same two values to one open unit, so a comma or a rounded-up 0,2 in
// the second record would mean that a mode had leaked from the first.
TEST_F(EditDescriptors, ModesStartAfreshInEachStatement) {
  open("m.txt");
  Items first, second;
  first.ref(T_REAL8, &kHalves[1]).ref(T_REAL8, &kSmall).end();
  ASSERT_EQ(write_fmt(kUnit, "(DC,RU,F5.1,F5.1)", first, ctl::IOSTAT), 0);
  second.ref(T_REAL8, &kHalves[1]).ref(T_REAL8, &kSmall).end();
  ASSERT_EQ(write_fmt(kUnit, "(F5.1,F5.1)", second, ctl::IOSTAT), 0);
  EXPECT_EQ(closed_contents("m.txt"), lines({"  1,5  0,2", "  1.5  0.1"}));
}

// OPEN's DECIMAL=, ROUND= and SIGN= are the modes each statement on the
// unit starts from; the format's own descriptors still override them.
TEST_F(EditDescriptors, OpenModesStartEveryStatement) {
  struct Case {
    const char* what;
    std::vector<Keyword> open;
    // Null selects list-directed output, where no descriptor can override the modes of the unit.
    const char* format;
    std::string bytes;
  } cases[] = {
      {"DECIMAL='COMMA'", {{ZR_KEY_DECIMAL, "COMMA"}}, "(F5.1,F5.1)", lines({"  1,5  0,1"})},
      {"DECIMAL='COMMA', then DP",
       {{ZR_KEY_DECIMAL, "COMMA"}},
       "(F5.1,DP,F5.1)",
       lines({"  1,5  0.1"})},
      {"ROUND='UP'", {{ZR_KEY_ROUND, "UP"}}, "(F5.1,F5.1)", lines({"  1.5  0.2"})},
      {"SIGN='PLUS'", {{ZR_KEY_SIGN, "PLUS"}}, "(F5.1,SS,F5.1)", lines({" +1.5  0.1"})},
      {"list-directed under DECIMAL='COMMA'",
       {{ZR_KEY_DECIMAL, "COMMA"}},
       nullptr,
       lines({"   1,50000000000000       0,110000000000000     "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open("o.txt", c.open);
    Items it;
    it.ref(T_REAL8, &kHalves[1]).ref(T_REAL8, &kSmall).end();
    if (c.format) ASSERT_EQ(write_fmt(kUnit, c.format, it, ctl::IOSTAT), 0);
    else {
      zt::StmtBlock b;
      ASSERT_EQ(for_write_seq_lis(b.get(), kUnit, ctl::IOSTAT, it.desc(), it.addr()), 0);
    }
    EXPECT_EQ(closed_contents("o.txt"), c.bytes);
  }
}

// An unlimited group over the items of several calls, in a format as
// compiled code lays it out.
TEST_F(EditDescriptors, CompiledUnlimitedGroupRunsAcrossCalls) {
  open("c.txt");
  zt::CompiledFormat c;
  // Corresponds to *(I0,:,';'). The colon stops the output once the items are used up, which is
  // why no semicolon follows the 5.
  c.entry(ZR_FMT_UNLIMITED)
      .entry(zt::EC_IWM, 1, 0, 1)
      .entry(zt::EC_COLON)
      .literal(";")
      .entry(zt::EC_GROUP_END)
      .end();
  // One block serves both calls and carries the statement's place in the format from the first to
  // the second.
  zt::StmtBlock b;
  Items first, second;
  // end_call closes this call's list but leaves the statement open. The colon reached after the 2
  // must not end the output, since more items are still to come.
  first.ref(T_INT4, &k12345[0]).ref(T_INT4, &k12345[1]).end_call();
  ASSERT_EQ(
      for_write_seq_fmt(b.get(), kUnit, ctl::IOSTAT, c.arg(), nullptr, first.desc(), first.addr()),
      0);
  // Starts at the third element and covers 12 bytes, the values 3, 4 and 5; end() then completes
  // the statement.
  second.array(T_INT4, k12345 + 2, 3 * sizeof(int32_t)).end();
  ASSERT_EQ(for_write_seq_fmt_xmit(b.get(), second.desc(), second.addr()), 0);
  EXPECT_EQ(closed_contents("c.txt"), lines({"1;2;3;4;5"}));
}

// A compiled unlimited group without a data descriptor would never end: the
// statement fails with the infinite format loop instead.
TEST_F(EditDescriptors, UnlimitedGroupWithoutDataIsAnInfiniteLoop) {
  open("l.txt");
  zt::CompiledFormat c;
  // The X entry takes no item, so repeating the group would never use up the one in the list.
  c.entry(ZR_FMT_UNLIMITED).entry(zt::EC_X, 1).entry(zt::EC_GROUP_END).end();
  zt::StmtBlock b;
  Items it;
  it.ref(T_INT4, &k12345[0]).end();
  EXPECT_EQ(for_write_seq_fmt(b.get(), kUnit, ctl::IOSTAT, c.arg(), nullptr, it.desc(), it.addr()),
            60);
}

// In the first row F5.0 could take "1,5;2", but the semicolon ends the field after three
// characters and is skipped, so the next field starts at "2,25". That field is shorter than its
// width and ends with the record.
TEST_F(EditDescriptors, ReadsUnderDecimalComma) {
  struct In {
    const char* format;
    const char* record;
    double a, b;
  };
  const In rows[] = {
      // A semicolon ends a field early; the comma is the point.
      {"(DC,2F5.0)", "1,5;2,25", 1.5, 2.25},
      {"(DC,F6.0,DP,F6.0)", "  -0,5  7.75", -0.5, 7.75},
      {"(DC,2E8.0)", "2,5E+01;1,0E-1", 25.0, 0.1},
  };
  for (const In& r : rows) {
    SCOPED_TRACE(r.format);
    open_with("r.txt", std::string(r.record) + "\n");
    // Zero is not an expected value in any row, so an item left unread fails the comparison.
    double a = 0, b = 0;
    Items it;
    it.ref(T_REAL8, &a).ref(T_REAL8, &b).end();
    ASSERT_EQ(read_fmt(kUnit, r.format, it, ctl::IOSTAT), 0);
    // Exact equality is intended: the text must convert to the same double as the literal, even
    // for 0.1, which has no exact binary form.
    EXPECT_EQ(a, r.a);
    EXPECT_EQ(b, r.b);
    // Each row opens the same unit on a new record, so the unit must be closed first.
    close_unit(kUnit);
  }
}

TEST_F(EditDescriptors, BadInputFailsWithItsError) {
  struct Bad {
    const char* format;
    const char* record;
    int type;
    // 64 is for data that does not suit the descriptor, 62 for a descriptor that is itself refused
    // on input.
    int32_t iostat;
  };
  const Bad rows[] = {
      // A point where the comma is required.
      {"(DC,F5.0)", "1.5", T_REAL8, 64},
      {"(DC,E10.3)", " 1.25E+01", T_REAL8, 64},
      // Widths of zero are for output only.
      {"(I0)", "12", T_INT4, 62},
      {"(F0.2)", "1.5", T_REAL8, 62},
      {"(G0)", "1.5", T_REAL8, 62},
      {"(Z0)", "ff", T_INT4, 62},
  };
  for (const Bad& r : rows) {
    SCOPED_TRACE(r.format);
    open_with("b.txt", std::string(r.record) + "\n");
    // Eight bytes serve as storage for either item type; only the status is checked, not the
    // value.
    double value = 0;
    Items it;
    it.ref(r.type, &value).end();
    EXPECT_EQ(read_fmt(kUnit, r.format, it, ctl::IOSTAT), r.iostat);
    close_unit(kUnit);
  }
}

TEST(EditDescriptorSyntax, AMalformedDescriptorIsReportedWithTheTextNearIt) {
  // The statement has no IOSTAT, so its error ends the process; a child process keeps the test
  // program alive.
  zt::ChildResult r = zt::run_in_child([] {
    Items it;
    it.ref(T_INT4, &k12345[0]).end();
    // Nothing may follow an unlimited group in a format, so the text quoted in the message begins
    // at I3.
    write_fmt(6, "(*(I2),I3)", it);
  });
  // The exit code, 62, is not the number printed in the message, 58, so each is checked
  // separately.
  EXPECT_EQ(r.exit_code, 62);
  EXPECT_EQ(zt::first_line(r.err), "forrtl: info (58): format syntax error at or near I3)");
}

}  // namespace
