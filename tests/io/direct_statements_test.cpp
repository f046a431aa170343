// DEFINE FILE, FIND, DELETE, REWRITE and UNLOCK, and record locks of shared
// units against another open of the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "transfer/direct_support.h"

namespace {

using namespace dt;

// The names fort.33 and FORT33 and the "unit 33" in the expected messages spell this number out,
// so they have to change with it.
constexpr int32_t kUnit = 33;

// Later statements on the unit store a record number in var, so it must stay alive until the unit
// is closed. The length n counts two-byte units: 10 gives records of 20 bytes.
int32_t define_file(int32_t unit, int32_t m, int32_t n, void* var, int32_t type,
                    uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_define_file(b.get(), unit, flags, m, n, var, type);
}
int32_t find(int32_t unit, int32_t rec, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_find(b.get(), unit, flags, rec);
}
int32_t delete_rec(int32_t unit, int32_t rec, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_delete(b.get(), unit, flags, rec);
}
// Sends the data as one character item without a format, the unformatted form of REWRITE. It takes
// no record number; the statement before it decides which record is replaced.
int32_t rewrite_text(int32_t unit, const std::string& data, uint32_t flags = CF_IOSTAT) {
  Items it;
  it.chars(data.data(), data.size()).end();
  StmtBlock b;
  return for_rewrite(b.get(), unit, flags, it.desc(), it.addr());
}

class DirectStatements : public TempDirTest {
 protected:
  // Tests share one unit number, and a failed ASSERT leaves a test early, so the unit is closed
  // here before the next test needs it. The result is ignored because many tests have closed it
  // already.
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
};

TEST_F(DirectStatements, DefineFileThenWriteAndFind) {
  int16_t var = 0;
  ASSERT_EQ(define_file(kUnit, 5, 10, &var, T_INT2), 0);
  // Prepared, not connected: OPEN and a second DEFINE FILE are refused.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "x.dat")}), 21);
  EXPECT_EQ(define_file(kUnit, 5, 10, &var, T_INT2), 21);
  EXPECT_FALSE(file_exists(file("fort.33")));

  // The first WRITE connects the unit and creates fort.33. It leaves the variable at the record
  // after the one written, 2 + 1 = 3.
  ASSERT_EQ(write_text(kUnit, 2, "two"), 0);
  EXPECT_EQ(var, 3);
  EXPECT_EQ(write_text(kUnit, 6, "six"), 25);
  // FIND sets the variable to the record it was given, not to the one after it. Record 4 has not
  // been written, but lies within the 5 defined.
  ASSERT_EQ(find(kUnit, 4), 0);
  EXPECT_EQ(var, 4);
  EXPECT_EQ(find(kUnit, 0), 25);
  // Now that the unit is connected, the refusal is 34 instead of the 21 it gave while only
  // prepared.
  EXPECT_EQ(define_file(kUnit, 5, 10, &var, T_INT2), 34);
  // The file ends with record 2, the only one written: 20 zero bytes stand for record 1, then
  // "two" is filled up with 17 zeros.
  close_unit(kUnit, CF_IOSTAT);
  // Records of 2 * 10 bytes.
  EXPECT_TRUE(same_bytes(read_file(file("fort.33")),
                         std::string(20, '\0') + "two" + std::string(17, '\0')));
}

TEST_F(DirectStatements, FindConnectsADefinedUnitByItsDefaultName) {
  int64_t var = -1;
  ScopedEnv name("FORT33", "named.dat");
  ASSERT_EQ(define_file(kUnit, 100, 2, &var, T_INT8), 0);
  // No transfer comes before this, so FIND itself has to make the connection, and it succeeds on
  // record 7 of a new file.
  ASSERT_EQ(find(kUnit, 7), 0);
  EXPECT_EQ(var, 7);
  EXPECT_TRUE(file_exists(file("named.dat")));
}

TEST_F(DirectStatements, DefineFileRefusals) {
  struct Case {
    int32_t m, n, type;
    int status;
    std::string text;
  } cases[] = {
      {0, 4, T_INT4, 25, "record number outside range, unit 33, file \"Unknown\""},
      {3, 0, T_INT4, 37, "inconsistent record length, unit 33, file \"Unknown\""},
      {3, -2, T_INT4, 37, "inconsistent record length, unit 33, file \"Unknown\""},
  };
  int32_t var = 0;
  // Each case runs twice: here for the returned status, then in a child process, because without
  // CF_IOSTAT the error ends the process with the status as its exit code. A refused definition
  // leaves the unit undefined; otherwise the next one would give 21.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(define_file(kUnit, c.m, c.n, &var, c.type), c.status);
    ChildResult r = run_in_child([&] { define_file(kUnit, c.m, c.n, &var, c.type, 0); });
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_EQ(r.err, "forrtl: severe (" + std::to_string(c.status) + "): " + c.text + "\n");
  }
  // A variable of another type fails the first statement that sets it.
  float real = 0;
  ASSERT_EQ(define_file(kUnit, 3, 2, &real, T_REAL4), 0);
  EXPECT_EQ(write_text(kUnit, 1, "a"), 48);
}

// Writes a, b and c, deletes record 2 and compares the raw file. With CF_CLASSIC each record takes
// 4 bytes, a lead byte and 3 of data, and reading the deleted one gives 36. Without it there is no
// lead byte: the record is only cleared to zeros or blanks, and reading it succeeds.
TEST_F(DirectStatements, DeleteAndReadBack) {
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Kw> kws;
    int read_result;
    std::string file;
  } cases[] = {
      // Classic RELATIVE records lead with a blank; the deleted one with 64.
      {"classic_unformatted",
       CF_CLASSIC,
       {S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 3), S(K_ORGANIZATION, "RELATIVE")},
       36,
       B({' ', 'a', 0, 0, 64, 0, 0, 0, ' ', 'c', 0, 0})},
      {"unformatted",
       0,
       {S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 3), S(K_ORGANIZATION, "RELATIVE")},
       0,
       B({'a', 0, 0, 0, 0, 0, 'c', 0, 0})},
      {"formatted",
       0,
       {S(K_FORM, "FORMATTED"), I(K_RECL, 3), S(K_ORGANIZATION, "RELATIVE")},
       0,
       "a  " + std::string(3, ' ') + "c  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t var = 0;
    std::vector<Kw> kws = {S(K_FILE, "r.dat"), S(K_ACCESS, "DIRECT")};
    kws.insert(kws.end(), c.kws.begin(), c.kws.end());
    ASSERT_EQ(open_with_variable(kUnit, CF_IOSTAT | c.flags, kws, &var), 0);
    // The case name selects the formatted calls, so a further formatted case under another name
    // would take the unformatted path.
    const bool fmt = std::string(c.name) == "formatted";
    for (int r = 1; r <= 3; ++r) {
      std::string t(1, char('a' + r - 1));
      Items it;
      it.chars(t.data(), 1).end();
      ASSERT_EQ(fmt ? write_fmt(kUnit, r, "(A)", it) : write_rec(kUnit, r, it), 0);
    }
    ASSERT_EQ(delete_rec(kUnit, 2), 0);
    // DELETE moves the variable on as WRITE does, to the record after the deleted one.
    EXPECT_EQ(var, 3);
    char got = 'x';
    Items rd;
    rd.chars(&got, 1).end();
    EXPECT_EQ(fmt ? read_fmt(kUnit, 2, "(A)", rd) : read_rec(kUnit, 2, rd), c.read_result);
    close_unit(kUnit, CF_IOSTAT);
    EXPECT_TRUE(same_bytes(read_file(file("r.dat")), c.file));
    // Each case must start from a new file, or bytes of the previous layout could remain in the
    // comparison.
    std::remove(file("r.dat").c_str());
  }
}

TEST_F(DirectStatements, DeleteRefusals) {
  // Starting from an empty file lets the last comparison show that no refused DELETE wrote
  // anything.
  write_file(file("r.dat"), "");
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    uint32_t flags;
    int32_t rec;
    int status;
    std::string text;  // without the unit and file
  } cases[] = {
      {"sequential", {S(K_FORM, "UNFORMATTED")}, 0, 1, 55, "DELETE error"},
      {"not_relative", {S(K_ACCESS, "DIRECT"), I(K_RECL, 1)}, 0, 1, 55, "DELETE error"},
      {"no_record",
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 1), S(K_ORGANIZATION, "RELATIVE")},
       ZR_CF_DELETE_CURRENT,
       1,
       55,
       "DELETE error"},
      {"read_only",
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 1), S(K_ORGANIZATION, "RELATIVE"), S(K_ACTION, "READ")},
       0,
       1,
       47,
       "write to READONLY file"},
      {"range",
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 1), S(K_ORGANIZATION, "RELATIVE"), I(K_MAXREC, 2)},
       0,
       3,
       25,
       "record number outside range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FILE, "r.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    EXPECT_EQ(delete_rec(kUnit, c.rec, CF_IOSTAT | c.flags), c.status);
    // Closed before the child starts, so that the child makes its own connection with flags 0.
    close_unit(kUnit, CF_IOSTAT);
    ChildResult r = run_in_child([&] {
      open_unit(kUnit, 0, KeywordList(kws));
      delete_rec(kUnit, c.rec, c.flags);
    });
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_EQ(r.err, "forrtl: severe (" + std::to_string(c.status) + "): " + c.text +
                         ", unit 33, file " + cwd() + "/r.dat\n");
  }
  EXPECT_EQ(read_file(file("r.dat")), "");
  // Without direct access.
  EXPECT_EQ(find(kUnit, 1), 26);
}

TEST_F(DirectStatements, RewriteReplacesTheRecordJustRead) {
  int32_t var = 0;
  ASSERT_EQ(open_with_variable(kUnit, CF_IOSTAT,
                               {S(K_FILE, "w.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"),
                                I(K_RECL_BYTES, 2)},
                               &var),
            0);
  // Each number has two digits and fills its 2-byte record exactly: 11, 22, 33, 44, 55.
  for (int r = 1; r <= 5; ++r) ASSERT_EQ(write_text(kUnit, r, std::to_string(r * 11)), 0);
  std::string got;
  ASSERT_EQ(read_text(kUnit, 4, 2, &got), 0);
  // The READ just before makes record 4 the current one. The variable stays at 5, where that READ
  // already put it.
  ASSERT_EQ(rewrite_text(kUnit, "xy"), 0);
  EXPECT_EQ(var, 5);
  ASSERT_EQ(read_text(kUnit, 4, 2, &got), 0);
  EXPECT_EQ(got, "xy");
  // The formatted form on this unformatted unit.
  Items it;
  it.chars("zz", 2).end();
  FormatText f("(A)");
  StmtBlock b;
  EXPECT_EQ(for_rewrite_fmt(b.get(), kUnit, CF_IOSTAT | ctl::RUNTIME_FORMAT, it.desc(), it.addr(),
                            f.arg(), nullptr),
            31);
  close_unit(kUnit, CF_IOSTAT);
  // Only record 4 differs from what was written, so the refused formatted REWRITE left the file
  // alone.
  EXPECT_EQ(read_file(file("w.dat")), "112233xy55");
}

TEST_F(DirectStatements, FormattedRewrite) {
  ASSERT_EQ(
      open_unit(kUnit, CF_IOSTAT,
                {S(K_FILE, "w.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"), I(K_RECL, 3)}),
      0);
  Items a;
  a.chars("abc", 3).end();
  ASSERT_EQ(write_fmt(kUnit, 1, "(A)", a), 0);
  // A WRITE also makes its record current: the REWRITE below replaces record 2 with no READ
  // between them.
  ASSERT_EQ(write_fmt(kUnit, 2, "(A)", a), 0);
  int32_t n = 7;
  Items it;
  it.ref(T_INT4, &n).end();
  FormatText f("(I2)");
  StmtBlock b;
  ASSERT_EQ(for_rewrite_fmt(b.get(), kUnit, CF_IOSTAT | ctl::RUNTIME_FORMAT, it.desc(), it.addr(),
                            f.arg(), nullptr),
            0);
  close_unit(kUnit, CF_IOSTAT);
  // I2 turns 7 into " 7", and a blank fills the record to its 3 bytes, so no "c" of the old text
  // remains.
  EXPECT_EQ(read_file(file("w.dat")), "abc 7 ");
}

TEST_F(DirectStatements, RewriteRefusals) {
  write_file(file("s.dat"), "");
  // Nothing is connected yet, which gives 53; once the unit is open without direct access, the
  // same statement gives 31.
  EXPECT_EQ(rewrite_text(kUnit, "a"), 53);
  ChildResult r = run_in_child([&] { rewrite_text(kUnit, "a", 0); });
  EXPECT_EQ(r.exit_code, 53);
  EXPECT_EQ(r.err, "forrtl: severe (53): no current record, unit 33, file \"Unknown\"\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "s.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  EXPECT_EQ(rewrite_text(kUnit, "a"), 31);
  close_unit(kUnit, CF_IOSTAT);
  EXPECT_EQ(read_file(file("s.dat")), "");
}

TEST_F(DirectStatements, UnlockAcceptsAnyUnit) {
  StmtBlock b;
  // Units that are not open are accepted too, and so is -4, while -6 below is refused with 32.
  for (int32_t u : {-4, 0, 33, 99, 100, 123456})
    EXPECT_EQ(for_unlock(b.get(), u, CF_IOSTAT), 0) << u;
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "l.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL_BYTES, 4),
                       S(K_FORM, "BINARY")}),
            0);
  EXPECT_EQ(for_unlock(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(for_unlock(b.get(), -6, CF_IOSTAT), 32);
}

// A shared unit moves a record only while no other open of the file holds
// a lock on it; the record is then refused as locked, and written once the
// other open lets go.
TEST_F(DirectStatements, SharedUnitsRespectRecordLocks) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "k.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "BINARY"), I(K_RECL, 4),
                       I(K_SHARED, 1)}),
            0);
  ASSERT_EQ(write_text(kUnit, 1, "aaaa"), 0);
  // The lock has to belong to a second open of the file. F_OFD_SETLK ties it to this descriptor's
  // open file description rather than to the process, so it can conflict with the unit although
  // both live in one process.
  const int fd = ::open(file("k.dat").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // With 4-byte records, record 2 occupies bytes 4 to 7.
  fl.l_start = 4;
  fl.l_len = 4;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  EXPECT_EQ(write_text(kUnit, 2, "bbbb"), 52);
  std::string got;
  // The lock is exclusive, so reading record 2 is refused as well as writing it.
  EXPECT_EQ(read_text(kUnit, 2, 4, &got), 52);
  // Record 1 is not covered.
  EXPECT_EQ(read_text(kUnit, 1, 4, &got), 0);
  fl.l_type = F_UNLCK;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  EXPECT_EQ(write_text(kUnit, 2, "bbbb"), 0);
  // Nothing is left locked behind the statement.
  fl.l_type = F_WRLCK;
  // The range now covers both records, bytes 0 to 7. F_OFD_SETLK fails at once instead of waiting,
  // so success shows that the unit holds no lock on either.
  fl.l_start = 0;
  fl.l_len = 8;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  ::close(fd);
  close_unit(kUnit, CF_IOSTAT);
  EXPECT_EQ(read_file(file("k.dat")), "aaaabbbb");
}

}  // namespace
