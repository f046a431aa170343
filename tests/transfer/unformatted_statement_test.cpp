// Unformatted statements on units that do not allow them, records that
// overflow their RECL, conversion failures that only warn, and a unit that
// alternates between reading and writing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 25;

class UnformattedStatement : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
  }
};

struct Refusal {
  const char* name;
  uint32_t flags;  // of the OPEN
  std::vector<Kw> kws;
  bool write;
  int32_t iostat;
  int status;           // the message's error number
  const char* message;  // its text before ", unit"
};

TEST_F(UnformattedStatement, UnitsThatRefuseTheStatement) {
  write_file(file("rec.dat"), var_record("abc"));
  const std::vector<Refusal> cases = {
      {"read_only_write",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_ACTION, "READ")},
       true,
       47,
       47,
       "write to READONLY file"},
      {"formatted_write",
       0,
       {},
       true,
       31,
       256,
       "unformatted I/O to unit open for formatted transfers"},
      {"formatted_read",
       0,
       {},
       false,
       31,
       256,
       "unformatted I/O to unit open for formatted transfers"},
      {"direct_write",
       0,
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 2)},
       true,
       31,
       259,
       "sequential-access I/O to unit open for direct access"},
      {"direct_read",
       0,
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 2)},
       false,
       31,
       259,
       "sequential-access I/O to unit open for direct access"},
  };
  const std::string at = ", unit 25, file " + cwd() + "/rec.dat";
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FILE, "rec.dat"));
    ASSERT_EQ(open_unit(kUnit, c.flags | CF_IOSTAT, KeywordList(kws)), 0);
    std::string got;
    EXPECT_EQ(c.write ? write_bytes(kUnit, "x") : read_bytes(kUnit, 1, &got), c.iostat);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    ChildResult r = run_in_child([&] {
      open_unit(kUnit, c.flags, KeywordList(kws));
      std::string g;
      if (c.write) write_bytes(kUnit, "x", 0);
      else read_bytes(kUnit, 1, &g, 0);
    });
    EXPECT_EQ(r.exit_code, zt::severe_exit_status(c.status));
    EXPECT_EQ(r.err, "forrtl: severe (" + std::to_string(c.status) + "): " + c.message + at + "\n");
  }
  // Nothing was written by the refused statements.
  EXPECT_EQ(read_file(file("rec.dat")), var_record("abc"));
}

// Under the compatibility option a direct-access unit also takes sequential
// statements: its FIXED records follow one another.
TEST_F(UnformattedStatement, DirectUnitUnderTheCompatibilityOption) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT,
                      {S(K_FILE, "rec.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 2),
                       S(K_FORM, "UNFORMATTED")}),
            0);
  EXPECT_EQ(write_bytes(kUnit, "abcd"), 0);
  EXPECT_EQ(write_bytes(kUnit, "12345678"), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("rec.dat")), "abcd" + std::string(4, '\0') + "12345678");
}

// A record longer than the RECL of its unit: FIXED records and records of a
// unit whose OPEN gave RECL fail with error 66 and write nothing.
TEST_F(UnformattedStatement, RecordOverflowsRecl) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    std::string fits;
  };
  const std::vector<Case> cases = {
      {"fixed", {S(K_RECORDTYPE, "FIXED"), I(K_RECL, 2)}, "12345678"},
      {"variable_with_recl", {I(K_RECL, 2)}, var_record("12345678")},
      {"stream_lf_with_recl", {S(K_RECORDTYPE, "STREAM_LF"), I(K_RECL, 2)}, "12345678\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FORM, "UNFORMATTED"));
    kws.insert(kws.begin(), S(K_FILE, "rec.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    EXPECT_EQ(write_bytes(kUnit, "12345678"), 0);
    EXPECT_EQ(write_bytes(kUnit, "123456789"), 66);
    // Over two items as well.
    Items two;
    two.chars("1234", 4).chars("56789", 5).end();
    EXPECT_EQ(write_items(kUnit, two), 66);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_EQ(read_file(file("rec.dat")), c.fits);
    std::remove(file("rec.dat").c_str());
  }
}

// A value the conversion cannot represent logs a warning per value; the
// statement goes on and writes what the conversion stored.
TEST_F(UnformattedStatement, ConversionFailureOnlyWarns) {
  ChildResult r = run_in_child([&] {
    if (open_unit(kUnit, CF_IOSTAT,
                  {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "MORD")}) != 0)
      _exit(90);
    double v[3] = {1.0, std::numeric_limits<double>::quiet_NaN(), 1e300};
    Items it;
    it.array(T_REAL8, v, sizeof v).end();
    if (write_items(kUnit, it, 0) != 0) _exit(91);
    if (close_unit(kUnit, CF_IOSTAT) != 0) _exit(92);
  });
  EXPECT_EQ(r.exit_code, 0);
  const std::string line = "forrtl: info (95): floating point conversion failed\n";
  EXPECT_EQ(r.err, line + line);
  const std::string f = read_file(file("rec.dat"));
  ASSERT_EQ(f.size(), 32u);
  char one[8];
  const double d = 1.0;
  ASSERT_EQ(cvt_ieee_double_to_mor_d(&d, 0, one), 1);
  EXPECT_EQ(f.substr(4, 8), std::string(one, 8));
}

// The blocked form between reads and writes: a WRITE after the READ that met
// the end byte replaces it; a READ after a WRITE finds the end of the file.
TEST_F(UnformattedStatement, BlockedFormAlternatingReadAndWrite) {
  write_file(file("rec.dat"), blocked_image({"first", pattern(200, 1)}));
  const std::vector<Kw> kws = {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED")};
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT_UNF, KeywordList(kws)), 0);
  std::string got;
  EXPECT_EQ(read_bytes(kUnit, 5, &got), 0);
  EXPECT_EQ(got, "first");
  Items none;
  none.end();
  EXPECT_EQ(read_items(kUnit, none), 0);
  EXPECT_EQ(read_items(kUnit, none), -1);
  EXPECT_EQ(write_bytes(kUnit, "third"), 0);
  EXPECT_EQ(read_bytes(kUnit, 1, &got), -1);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_TRUE(
      same_bytes(read_file(file("rec.dat")), blocked_image({"first", pattern(200, 1), "third"})));

  // A WRITE after the first READ cuts the file after the new record.
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT_UNF, KeywordList(kws)), 0);
  EXPECT_EQ(read_bytes(kUnit, 2, &got), 0);
  EXPECT_EQ(got, "fi");
  EXPECT_EQ(write_bytes(kUnit, pattern(300, 2)), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_TRUE(same_bytes(read_file(file("rec.dat")), blocked_image({"first", pattern(300, 2)})));
}

// The other layouts between reads and writes.
TEST_F(UnformattedStatement, AlternatingReadAndWrite) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    std::string before, after;
  };
  const std::vector<Case> cases = {
      {"variable",
       {S(K_FORM, "UNFORMATTED")},
       var_record("one") + var_record("two"),
       var_record("one") + var_record("new")},
      {"segmented",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       B({5, 0, 3, 0}) + "one" + B({0, 5, 0, 3, 0}) + "two" + B({0}),
       B({5, 0, 3, 0}) + "one" + B({0, 5, 0, 3, 0}) + "new" + B({0})},
      // A STREAM READ consumes only what its items take.
      {"stream", {S(K_FORM, "BINARY")}, "onetwo", "onnew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(file("rec.dat"), c.before);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FILE, "rec.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    std::string got;
    EXPECT_EQ(read_bytes(kUnit, 2, &got), 0);
    EXPECT_EQ(got, "on");
    EXPECT_EQ(write_bytes(kUnit, "new"), 0);
    std::string rest;
    EXPECT_EQ(read_bytes(kUnit, 1, &rest), -1);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_EQ(read_file(file("rec.dat")), c.after);
  }
}

// A continuation call after the statement failed does nothing.
TEST_F(UnformattedStatement, ContinuationAfterAFailure) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"),
                       I(K_RECL, 1)}),
            0);
  StmtBlock b;
  Items first, second;
  first.chars("12345", 5).end_call();
  second.chars("x", 1).end();
  EXPECT_EQ(for_write_seq(b.get(), kUnit, CF_IOSTAT, first.desc(), first.addr()), 66);
  EXPECT_EQ(b.lub(), 0);
  EXPECT_EQ(for_write_seq_xmit(b.get(), second.desc(), second.addr()), 0);
  EXPECT_EQ(write_bytes(kUnit, "abcd"), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("rec.dat")), "abcd");
}

}  // namespace
