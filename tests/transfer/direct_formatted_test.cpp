// Formatted direct-access READ and WRITE: blank-padded records, "/" and
// format reversion moving to the next record, the leading blank of classic
// RELATIVE units, CR LF records under the compatibility option, and the
// refusals.
#include <gtest/gtest.h>

#include "transfer/direct_support.h"

namespace {

using namespace dt;

constexpr int32_t kUnit = 32;

// TearDown closes the unit before the base class tears down, so a test that an ASSERT ended early
// leaves no connection to the next one.
class DirectFormatted : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  // Closes the unit before reading, so what it wrote has reached the file. The unit is
  // disconnected afterwards, so this has to follow the last transfer of a test.
  std::string bytes() {
    close_unit(kUnit, CF_IOSTAT);
    return read_file(file("f.dat"));
  }
};

// With RECL 6 a plain record takes 6 bytes, so four records make 24. The classic RELATIVE case
// puts a blank before each written record (7 bytes, 28 in all) and the compatibility case adds CR
// LF after it (8 bytes, 32 in all). Record 2 is skipped and stays zero bytes in all three.
TEST_F(DirectFormatted, RecordLayouts) {
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Kw> extra;
    std::string file;  // after WRITE (rec 3) 7, 8 with '(I3/I3)', then rec 1 'ab'
  } cases[] = {
      {"plain", 0, {}, "ab    " + std::string(6, '\0') + "  7   " + "  8   "},
      {"classic_relative",
       CF_CLASSIC,
       {S(K_ORGANIZATION, "RELATIVE")},
       " ab    " + std::string(7, '\0') + "   7   " + "   8   "},
      // The line end lies beyond RECL.
      {"compat", CF_COMPAT, {}, "ab    \r\n" + std::string(8, '\0') + "  7   \r\n" + "  8   \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kw> kws = {S(K_FILE, "f.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"),
                           I(K_RECL, 6)};
    kws.insert(kws.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(kws)), 0);
    int32_t a = 7, b = 8;
    Items two;
    two.ref(T_INT4, &a).ref(T_INT4, &b).end();
    // The slash ends record 3 after the 7, so the 8 lands in record 4 although the statement names
    // only record 3.
    ASSERT_EQ(write_fmt(kUnit, 3, "(I3/I3)", two), 0);
    Items text;
    text.chars("ab", 2).end();
    ASSERT_EQ(write_fmt(kUnit, 1, "(A)", text), 0);

    int32_t x = 0, y = 0;
    Items back;
    back.ref(T_INT4, &x).ref(T_INT4, &y).end();
    // Reversion reads the next record.
    ASSERT_EQ(read_fmt(kUnit, 3, "(I3)", back), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    char s[4] = {};
    Items st;
    st.chars(s, 4).end();
    ASSERT_EQ(read_fmt(kUnit, 1, "(A4)", st), 0);
    EXPECT_EQ(std::string(s, 4), "ab  ");
    // Record 2 was never written: classic RELATIVE units know it.
    EXPECT_EQ(read_fmt(kUnit, 2, "(A4)", st), (c.flags & CF_CLASSIC) ? 36 : 0);
    EXPECT_TRUE(same_bytes(bytes(), c.file));
    // The next case has another record size, so it must not find the file of this one.
    std::remove(file("f.dat").c_str());
  }
}

TEST_F(DirectFormatted, RecordNumberChecksAndOverflow) {
  int32_t var = 0;
  ASSERT_EQ(open_with_variable(kUnit, CF_IOSTAT,
                               {S(K_FILE, "f.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"),
                                I(K_RECL, 4), I(K_MAXREC, 2)},
                               &var),
            0);
  int32_t n = 1234;
  Items it;
  it.ref(T_INT4, &n).end();
  EXPECT_EQ(write_fmt(kUnit, 0, "(I4)", it), 25);
  // MAXREC is 2, so 0 and 3 both fall outside 1..2 and give 25.
  EXPECT_EQ(write_fmt(kUnit, 3, "(I4)", it), 25);
  EXPECT_EQ(write_fmt(kUnit, 2, "(I4)", it), 0);
  // The variable holds the number after the last record transferred: 2 + 1.
  EXPECT_EQ(var, 3);
  // I5 needs five columns and the record has four.
  EXPECT_EQ(write_fmt(kUnit, 1, "(I5)", it), 66);
  // "/" past the maximum is not checked against it.
  Items two;
  two.ref(T_INT4, &n).ref(T_INT4, &n).end();
  EXPECT_EQ(write_fmt(kUnit, 2, "(I4/I4)", two), 0);
  EXPECT_EQ(var, 4);
  // Record 1 is still four zero bytes, since the failed I5 write left nothing there; records 2 and
  // 3 hold 1234 each.
  EXPECT_TRUE(same_bytes(bytes(), std::string(4, '\0') + "12341234"));
}

TEST_F(DirectFormatted, RefusalsInAChild) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    bool write;
    // The number in the message and exit status can differ from the one IOSTAT gets: formatted
    // output to an unformatted unit reports 257 but returns 31.
    int status, iostat;
    std::string line;
  } cases[] = {
      {"unformatted",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL, 1)},
       true,
       257,
       31,
       "formatted I/O to unit open for unformatted transfers, unit 32, file "},
      {"read_only",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"), I(K_RECL, 4), S(K_ACTION, "READ")},
       true,
       47,
       47,
       "write to READONLY file, unit 32, file "},
      {"missing",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"), I(K_RECL, 4)},
       false,
       36,
       36,
       "attempt to access non-existent record, unit 32, file "},
  };
  // An empty file makes record 1 missing for the read case, and lets the last check show that no
  // refused write left a byte.
  write_file(file("f.dat"), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FILE, "f.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    Items it;
    it.chars("ab", 2).end();
    EXPECT_EQ(c.write ? write_fmt(kUnit, 1, "(A)", it) : read_fmt(kUnit, 1, "(A)", it), c.iostat);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    // The same statement without CF_IOSTAT: the error now ends the process, so it runs in a child
    // whose exit status and error output are compared.
    ChildResult r = run_in_child([&] {
      open_unit(kUnit, 0, KeywordList(kws));
      Items i2;
      i2.chars("ab", 2).end();
      if (c.write) write_fmt(kUnit, 1, "(A)", i2, 0);
      else read_fmt(kUnit, 1, "(A)", i2, 0);
    });
    EXPECT_EQ(r.exit_code, zt::severe_exit_status(c.status));
    EXPECT_EQ(r.err,
              "forrtl: severe (" + std::to_string(c.status) + "): " + c.line + cwd() + "/f.dat\n");
  }
  EXPECT_EQ(read_file(file("f.dat")), "");
}

}  // namespace
