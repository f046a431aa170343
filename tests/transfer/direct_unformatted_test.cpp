// Unformatted direct-access READ and WRITE: the bytes of the records, records
// written out of order and beyond the end of the file, the record number
// checks, items that do not fit the record, BINARY records that span, and
// the associated variable.
#include <gtest/gtest.h>

#include <cstring>

#include "transfer/direct_support.h"

namespace {

using namespace dt;

constexpr int32_t kUnit = 31;

class DirectUnformatted : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  // Adds the case's keywords to the file name and ACCESS='DIRECT'. It returns void because a
  // failing ASSERT_EQ returns from the function it stands in.
  void open_direct(std::vector<Kw> extra, uint32_t flags = CF_IOSTAT) {
    std::vector<Kw> kws = {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT")};
    kws.insert(kws.end(), extra.begin(), extra.end());
    ASSERT_EQ(open_unit(kUnit, flags, KeywordList(kws)), 0);
  }
  // Closes the unit first so that the file is complete; later transfers would need a new OPEN.
  std::string bytes() {
    close_unit(kUnit, CF_IOSTAT);
    return read_file(file("d.dat"));
  }
};

TEST_F(DirectUnformatted, RecordsLieAtTheirNumberWhateverTheWriteOrder) {
  const std::string z3(3, '\0'), z5(5, '\0'), z8(8, '\0');
  // All three cases give records of 8 bytes: RECL 2 counts 4-byte units, while keyword 65 and
  // FORM='BINARY' count bytes. One expected file therefore serves them all.
  struct Case {
    const char* name;
    std::vector<Kw> kws;
  } cases[] = {
      {"recl_in_words", {S(K_FORM, "UNFORMATTED"), I(K_RECL, 2)}},
      {"recl_in_bytes", {S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 8)}},
      {"binary", {S(K_FORM, "BINARY"), I(K_RECL, 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_direct(c.kws);
    // Record 4 first, then 1 (exactly one record long: written from the
    // item), then 2 from two items over two calls.
    ASSERT_EQ(write_text(kUnit, 4, "abc"), 0);
    ASSERT_EQ(write_text(kUnit, 1, "12345678"), 0);
    Items first, second;
    // Stored low byte first, 0x0102 becomes the bytes 2, 1 that the read below expects.
    int16_t h = 0x0102;
    // end_call ends the item list of this call but not the statement, which goes on in the xmit
    // call.
    first.ref(T_INT2, &h).end_call();
    second.chars("xyz", 3).end();
    // Both calls must get the same block, as it carries the statement from one to the other.
    StmtBlock b;
    ASSERT_EQ(for_write_dir(b.get(), kUnit, CF_IOSTAT, first.desc(), first.addr(), 2), 0);
    ASSERT_EQ(for_write_dir_xmit(b.get(), second.desc(), second.addr()), 0);

    std::string got;
    EXPECT_EQ(read_text(kUnit, 2, 5, &got), 0);
    EXPECT_EQ(got, B({2, 1}) + "xyz");
    EXPECT_EQ(read_text(kUnit, 1, 8, &got), 0);
    EXPECT_EQ(got, "12345678");
    // Record 3 lies in the gap: zero bytes, no error.
    EXPECT_EQ(read_text(kUnit, 3, 8, &got), 0);
    EXPECT_EQ(got, z8);
    EXPECT_EQ(read_text(kUnit, 5, 8, &got), 36);
    // Four records, 32 bytes: record 2 holds 2 + 3 bytes and 3 zeros, record 3 is the gap, and
    // record 4 holds "abc" and 5 zeros.
    EXPECT_TRUE(same_bytes(bytes(), "12345678" + B({2, 1}) + "xyz" + z3 + z8 + "abc" + z5));
    // Each case starts without a file; otherwise the bytes of the last one could hide a missing
    // write.
    std::remove(file("d.dat").c_str());
  }
}

TEST_F(DirectUnformatted, AWriteBeyondTheEndExtendsTheFile) {
  open_direct({S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 8)});
  ASSERT_EQ(write_text(kUnit, 10, "ten"), 0);
  std::string got = "junkjunk";
  // Record 5 lies in the gap before record 10, so it exists and reads as zeros.
  EXPECT_EQ(read_text(kUnit, 5, 8, &got), 0);
  EXPECT_EQ(got, std::string(8, '\0'));
  EXPECT_EQ(read_text(kUnit, 11, 8, &got), 36);
  // Ten records of 8 bytes: the last is filled up to its full length although only "ten" was
  // given.
  EXPECT_EQ(bytes().size(), 80u);
}

TEST_F(DirectUnformatted, RecordNumbersOutsideTheRange) {
  int32_t var = -1;
  ASSERT_EQ(open_with_variable(kUnit, CF_IOSTAT,
                               {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"),
                                I(K_RECL_BYTES, 4), I(K_MAXREC, 3)},
                               &var),
            0);
  struct Case {
    int32_t rec;
    // Expected from the write and from the read after it. With MAXREC 3, the numbers 0, -1 and 4
    // are refused with 25.
    int32_t result;
  } cases[] = {{0, 25}, {-1, 25}, {4, 25}, {3, 0}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rec);
    // The write comes first so that the read of an accepted number finds its record.
    EXPECT_EQ(write_text(kUnit, c.rec, "ab"), c.result);
    std::string got;
    EXPECT_EQ(read_text(kUnit, c.rec, 2, &got), c.result);
    if (c.result == 0) {
      EXPECT_EQ(got, "ab");
      EXPECT_EQ(var, c.rec + 1);
    }
  }
  // Record 2 was not written, so it stays four zero bytes between the two padded "ab" records.
  EXPECT_TRUE(same_bytes(bytes(), B({'a', 'b', 0, 0, 0, 0, 0, 0, 'a', 'b', 0, 0})));
}

TEST_F(DirectUnformatted, ItemsThatDoNotFitTheRecord) {
  open_direct({S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 8)});
  // The filled record is written before the failure.
  EXPECT_EQ(write_text(kUnit, 2, "0123456789AB"), 66);
  std::string got;
  // Asking for 12 bytes of an 8-byte record fails with 67, but the first 8 have already reached
  // the item.
  EXPECT_EQ(read_text(kUnit, 2, 12, &got), 67);
  EXPECT_EQ(got.substr(0, 8), "01234567");
  // A following statement on the unit works as usual.
  EXPECT_EQ(read_text(kUnit, 2, 3, &got), 0);
  EXPECT_EQ(got, "012");
  // The four bytes that did not fit, "89AB", are not carried over into record 3.
  EXPECT_TRUE(same_bytes(bytes(), std::string(8, '\0') + "01234567"));
}

TEST_F(DirectUnformatted, BinaryItemsSpanRecords) {
  int32_t var = 0;
  ASSERT_EQ(
      open_with_variable(
          kUnit, CF_IOSTAT,
          {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "BINARY"), I(K_RECL, 8)}, &var),
      0);
  const std::string data = pattern(20, 3);
  // Where plain UNFORMATTED gives 66, BINARY goes on into the next record: 20 bytes from record 2
  // take 8 + 8 + 4 in records 2, 3 and 4.
  ASSERT_EQ(write_text(kUnit, 2, data), 0);
  // The variable follows the last record touched, 4 + 1, not the one the statement named.
  EXPECT_EQ(var, 5);
  std::string got;
  ASSERT_EQ(read_text(kUnit, 2, 20, &got), 0);
  EXPECT_EQ(got, data);
  EXPECT_EQ(var, 5);
  // One gap record, the data, and 4 zeros that complete record 4: 8 + 20 + 4 = 32 bytes.
  EXPECT_TRUE(same_bytes(bytes(), std::string(8, '\0') + data + std::string(4, '\0')));
}

TEST_F(DirectUnformatted, AssociatedVariableFollowsEveryStatement) {
  int32_t var = 0;
  ASSERT_EQ(open_with_variable(kUnit, CF_IOSTAT,
                               {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"),
                                I(K_RECL_BYTES, 4)},
                               &var),
            0);
  // Writing record 7 first makes records 1 to 6 exist as gaps, which the reads of 4 and 2 below
  // rely on.
  ASSERT_EQ(write_text(kUnit, 7, "x"), 0);
  EXPECT_EQ(var, 8);
  std::string got;
  ASSERT_EQ(read_text(kUnit, 4, 4, &got), 0);
  EXPECT_EQ(var, 5);
  // A READ without items still reads its record.
  Items none;
  none.end();
  ASSERT_EQ(read_rec(kUnit, 2, none), 0);
  EXPECT_EQ(var, 3);
  // Even without items the record has to exist: 9 lies beyond 7, the last one.
  EXPECT_EQ(read_rec(kUnit, 9, none), 36);
}

TEST_F(DirectUnformatted, ConvertedNumbersAndArrays) {
  open_direct({S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 12), S(K_CONVERT, "BIG_ENDIAN")});
  // 0x01020304 has four different bytes, so any wrong order shows, and -2 checks that a negative
  // number survives.
  int32_t v[3] = {1, 0x01020304, -2};
  Items w;
  w.array(T_INT4, v, sizeof v).end();
  ASSERT_EQ(write_rec(kUnit, 1, w), 0);
  int32_t back[3] = {};
  Items r;
  r.array(T_INT4, back, sizeof back).end();
  ASSERT_EQ(read_rec(kUnit, 1, r), 0);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 0x01020304);
  EXPECT_EQ(back[2], -2);
  EXPECT_EQ(v[1], 0x01020304);  // the program's storage is left alone
  // Reading back alone would also succeed if neither direction converted; only the bytes of the
  // file prove the big-endian order.
  EXPECT_TRUE(same_bytes(bytes(), B({0, 0, 0, 1, 1, 2, 3, 4, 255, 255, 255, 254})));
}

TEST_F(DirectUnformatted, RefusedUnitsAndStatements) {
  // Eight bytes make exactly one record for the direct cases, so record 1 exists and record 2 does
  // not. The known content also shows whether a refused statement changed the file.
  write_file(file("d.dat"), std::string(8, 'q'));
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    bool write;
    int32_t rec;
    // The status appears in the message and exit status, the iostat is what the call returns; for
    // the formatted unit they are 256 and 31.
    int status, iostat;
    std::string message;
  } cases[] = {
      {"read_only",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL, 2), S(K_ACTION, "READ")},
       true,
       1,
       47,
       47,
       "write to READONLY file"},
      {"formatted",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"), I(K_RECL, 8)},
       true,
       1,
       256,
       31,
       "unformatted I/O to unit open for formatted transfers"},
      {"sequential",
       {S(K_FORM, "UNFORMATTED")},
       false,
       1,
       554,
       554,
       "direct I/O not consistent with OPEN options"},  // a text without inserts
      {"record_zero",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL, 2)},
       false,
       0,
       25,
       25,
       "record number outside range"},
      {"missing_record",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL, 2)},
       false,
       2,
       36,
       36,
       "attempt to access non-existent record"},
  };
  const std::string at = ", unit 31, file " + cwd() + "/d.dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages normally end with the unit and the full path of the file; that of 554 ends without
    // them.
    const std::string line = "forrtl: severe (" + std::to_string(c.status) + "): " + c.message +
                             (c.status == 554 ? "" : at);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FILE, "d.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    std::string got;
    EXPECT_EQ(c.write ? write_text(kUnit, c.rec, "x") : read_text(kUnit, c.rec, 1, &got), c.iostat);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    // Flags 0 leave out CF_IOSTAT, so the error ends the process. The child opens the file itself,
    // after the parent has closed it.
    ChildResult r = run_in_child([&] {
      open_unit(kUnit, 0, KeywordList(kws));
      std::string g;
      if (c.write) write_text(kUnit, c.rec, "x", 0);
      else read_text(kUnit, c.rec, 1, &g, 0);
    });
    EXPECT_EQ(r.exit_code, zt::severe_exit_status(c.status));
    EXPECT_EQ(r.err, line + "\n");
    // Checked after both runs, so neither the returned error nor the fatal one may have touched
    // the file.
    EXPECT_EQ(read_file(file("d.dat")), std::string(8, 'q'));
  }
}

// No OPEN comes first, so the write itself has to try to connect the unit.
TEST_F(DirectUnformatted, ImplicitOpenConnectsForDirectAccess) {
  // The unit's default file; RECL is needed for direct access, so the
  // connection fails (error 37) and nothing is written.
  int32_t rec_err = write_text(kUnit, 1, "x");
  EXPECT_EQ(rec_err, 37);
  // fort.31 is the default name built from the unit number; the failed connection must not leave
  // even an empty file.
  EXPECT_FALSE(file_exists(file("fort.31")));
}

}  // namespace
