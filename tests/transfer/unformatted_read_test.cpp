// Unformatted READ: records of every layout read back into items, one record
// consumed per READ, STREAM files read as a byte stream, end of file and the
// end-of-file marks, and damaged files that must fail with their error
// instead of crashing, hanging or reading past the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

// The expected messages in the last test spell this number out as "unit 22", so the two have to
// change together.
constexpr int32_t kUnit = 22;
constexpr uint32_t CF_END = ZR_CF_END_RETURN;

// The tests open rec.dat by its bare name but create, inspect and delete it through file(). Both
// reach the same file only while the working directory is the test's own directory.
class UnformattedRead : public TempDirTest {
 protected:
  // Some tests end with the unit still open, such as StreamIsAByteStream, and a failed ASSERT can
  // leave it open in the others. It is closed here before the base class cleans up.
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  // Takes the list by value, so the shared tables that the keywords come from stay unchanged.
  std::vector<Kw> with_file(std::vector<Kw> kws) {
    kws.insert(kws.begin(), S(K_FILE, "rec.dat"));
    return kws;
  }
};

// The flags are combined with CF_IOSTAT at OPEN. The blocked layouts are chosen by CF_COMPAT_UNF
// there, not by a keyword.
struct Unit {
  const char* name;
  uint32_t flags;
  std::vector<Kw> kws;
};

// The unit settings every round trip runs under.
const std::vector<Unit>& units() {
  // RECL counts 4-byte units here: 3 gives 12 bytes, which forces even small records into several
  // segments, and 1500 gives 6000 bytes, enough for the 5000-byte record of the round trip. A
  // longer test record would need a larger RECL in the fixed entry.
  static const std::vector<Unit> u = {
      {"variable", 0, {S(K_FORM, "UNFORMATTED")}},
      {"variable_big_endian", 0, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")}},
      {"segmented", 0, {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")}},
      {"segmented_short",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED"), I(K_RECL, 3)}},
      {"fixed", 0, {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL, 1500)}},
      {"blocked", CF_COMPAT_UNF, {S(K_FORM, "UNFORMATTED")}},
      {"blocked_small_buffer", CF_COMPAT_UNF, {S(K_FORM, "UNFORMATTED"), I(K_BLOCKSIZE, 512)}},
      {"blocked_big_endian", CF_COMPAT_UNF, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")}},
      {"ibm", 0, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "IBM")}},
      {"cray", 0, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "CRAY")}},
      {"mord", 0, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "MORD")}},
      {"morg", 0, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "MORG")}},
  };
  return u;
}

// The items of the round trip's first record, and where they are read back.
struct Mixed {
  int8_t i1;
  int16_t i2;
  int32_t i4[5];
  int64_t i8;
  float r4;
  double r8[3];
  float c4[2];
  double c8[4];
  int32_t l4;
  char ch[7];
  double section[9];  // a 3 x 3 array; its 2 x 2 corner is transferred
};

// The floating-point values are short sums of powers of two, such as 0.75 and -2.5, so the IBM and
// Cray formats can hold them exactly and expect_same can compare without a tolerance.
Mixed sample() {
  Mixed m{};
  m.i1 = -3;
  m.i2 = 0x1234;
  // Gives 1000003 up to 5000015: five different values, so an element stored in the wrong place is
  // noticed.
  for (int i = 0; i < 5; ++i) m.i4[i] = (i + 1) * 1000003;
  m.i8 = -1234567890123LL;
  m.r4 = 0.75f;
  m.r8[0] = 1.0;
  m.r8[1] = -2.5;
  m.r8[2] = 0.125;
  m.c4[0] = 3.0f;
  m.c4[1] = -0.5f;
  m.c8[0] = 1.5;
  m.c8[1] = -4.0;
  m.c8[2] = 2.0;
  m.c8[3] = 0.0;
  m.l4 = -1;
  std::memcpy(m.ch, "chars!!", 7);
  for (int i = 0; i < 9; ++i) m.section[i] = i + 0.5;
  return m;
}

// Fixes the order of the data in the first record; the three partial lists in
// RoundTripInEveryLayout repeat it and must stay in step. The list is left open, so the caller has
// to add end().
void add_mixed(Items& it, Mixed& m) {
  it.ref(T_INT1, &m.i1)
      .ref(T_INT2, &m.i2)
      .array(T_INT4, m.i4, sizeof m.i4)
      .ref(T_INT8, &m.i8)
      .ref(T_REAL4, &m.r4)
      .bounds(T_REAL8, m.r8, {{1, 3, 8}})
      .ref(T_COMPLEX4, m.c4)
      .array(T_COMPLEX8, m.c8, sizeof m.c8)
      .ref(T_LOG4, &m.l4)
      .chars(m.ch, 7)
      .bounds(T_REAL8, m.section, {{1, 2, 8}, {1, 2, 24}});
}

void expect_same(const Mixed& a, const Mixed& b) {
  EXPECT_EQ(a.i1, b.i1);
  EXPECT_EQ(a.i2, b.i2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.i4[i], b.i4[i]);
  EXPECT_EQ(a.i8, b.i8);
  EXPECT_EQ(a.r4, b.r4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.r8[i], b.r8[i]);
  EXPECT_EQ(a.c4[0], b.c4[0]);
  EXPECT_EQ(a.c4[1], b.c4[1]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.c8[i], b.c8[i]);
  EXPECT_EQ(a.l4, b.l4);
  // ch has no terminating null, so the length is given explicitly.
  EXPECT_EQ(std::string(a.ch, 7), std::string(b.ch, 7));
  // The corner's elements lie 8 bytes apart within a column and 24 bytes between columns, which is
  // indexes 0, 1, 3 and 4. The other five were never written to the file.
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(a.section[i], b.section[i]);
}

TEST_F(UnformattedRead, RoundTripInEveryLayout) {
  // Longer than a 12-byte segment and than the 512-byte block size of the small-buffer case, so
  // the record has to be put together from several pieces there.
  const std::string big = pattern(5000, 1);
  for (const Unit& u : units()) {
    SCOPED_TRACE(u.name);
    // The file is written and later reopened with the same flags and keywords.
    ASSERT_EQ(open_unit(kUnit, u.flags | CF_IOSTAT, KeywordList(with_file(u.kws))), 0);
    Mixed out = sample();
    Items w1;
    add_mixed(w1, out);
    w1.end();
    EXPECT_EQ(write_items(kUnit, w1), 0);
    EXPECT_EQ(write_bytes(kUnit, ""), 0);
    EXPECT_EQ(write_bytes(kUnit, big), 0);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);

    ASSERT_EQ(open_unit(kUnit, u.flags | CF_IOSTAT, KeywordList(with_file(u.kws))), 0);
    // The first record over three calls.
    Mixed in{};
    // Marks two elements outside the 2 x 2 corner. A READ that ignored the 24-byte column step
    // would store its third value in section[2] and destroy the mark.
    in.section[2] = in.section[5] = 99;
    Items a, b, c;
    // end_call() finishes the list of one call while the READ statement goes on; only the last
    // list, c, uses end(). The position in the record therefore has to carry over from call to
    // call, in the middle of segments or blocks too.
    a.ref(T_INT1, &in.i1).ref(T_INT2, &in.i2).array(T_INT4, in.i4, sizeof in.i4).end_call();
    b.ref(T_INT8, &in.i8)
        .ref(T_REAL4, &in.r4)
        .bounds(T_REAL8, in.r8, {{1, 3, 8}})
        .ref(T_COMPLEX4, in.c4)
        .end_call();
    c.array(T_COMPLEX8, in.c8, sizeof in.c8)
        .ref(T_LOG4, &in.l4)
        .chars(in.ch, 7)
        .bounds(T_REAL8, in.section, {{1, 2, 8}, {1, 2, 24}})
        .end();
    EXPECT_EQ(read_split(kUnit, {&a, &b, &c}), 0);
    expect_same(in, out);
    EXPECT_EQ(in.section[2], 99);  // outside the section
    // The empty record, then the large one.
    std::string got;
    // Asking for no bytes still consumes the empty record. If it did not, the next READ would meet
    // that record instead of the large one.
    EXPECT_EQ(read_bytes(kUnit, 0, &got), 0);
    EXPECT_EQ(read_bytes(kUnit, big.size(), &got), 0);
    EXPECT_TRUE(got == big);
    // Then the end of the file, by IOSTAT and by END.
    EXPECT_EQ(read_bytes(kUnit, 1, &got), -1);
    // A second READ past the end must report end of file again, this time with the END flag in
    // place of the default one.
    EXPECT_EQ(read_bytes(kUnit, 1, &got, CF_END), -1);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    // The next layout uses the same file name and must not start from a file in this layout.
    std::remove(file("rec.dat").c_str());
  }
}

// Every READ consumes one record: one without items skips it, one with
// fewer items than the record holds drops the rest.
TEST_F(UnformattedRead, OneRecordPerRead) {
  // The lengths differ on purpose of the checks below: the 300-byte record is skipped whole, the
  // 20-byte one is read for 2 bytes only, and "third" shows whether the READ after that began at a
  // record boundary.
  const std::vector<std::string> records = {pattern(300, 2), pattern(20, 3), "third"};
  for (const Unit& u : units()) {
    SCOPED_TRACE(u.name);
    ASSERT_EQ(open_unit(kUnit, u.flags | CF_IOSTAT, KeywordList(with_file(u.kws))), 0);
    for (const std::string& r : records) EXPECT_EQ(write_bytes(kUnit, r), 0);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);

    ASSERT_EQ(open_unit(kUnit, u.flags | CF_IOSTAT, KeywordList(with_file(u.kws))), 0);
    Items none;
    none.end();
    // Skips all 300 bytes of the first record. Had it consumed nothing, the next READ would return
    // the start of records[0] and the comparison with records[1] would fail.
    EXPECT_EQ(read_items(kUnit, none), 0);
    std::string got;
    EXPECT_EQ(read_bytes(kUnit, 2, &got), 0);
    EXPECT_EQ(got, records[1].substr(0, 2));
    // The 18 bytes left over from the second record must be gone by now.
    EXPECT_EQ(read_bytes(kUnit, 5, &got), 0);
    EXPECT_EQ(got, "third");
    EXPECT_EQ(read_items(kUnit, none), -1);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    std::remove(file("rec.dat").c_str());
  }
}

// STREAM_LF and STREAM_CR records end at their terminator.
TEST_F(UnformattedRead, TerminatedRecords) {
  // Three line feeds make three records. The last one is empty but still counts: if it were
  // dropped, the third READ would give -1 instead of 0.
  write_file(file("lf.dat"), "abc\r\nde\n\r\n");
  write_file(file("cr.dat"), "abc\rde\r");
  struct Case {
    const char* file;
    const char* type;
    std::vector<std::string> records;
  };
  for (const Case& c : {Case{"lf.dat", "STREAM_LF", {"abc", "de", ""}},
                        Case{"cr.dat", "STREAM_CR", {"abc", "de"}}}) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                        {S(K_FILE, c.file), S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, c.type)}),
              0);
    for (const std::string& r : c.records) {
      std::string got;
      EXPECT_EQ(read_bytes(kUnit, r.size(), &got), 0);
      EXPECT_EQ(got, r);
    }
    std::string got;
    // Even a READ that asks for nothing needs a record to consume, so at the end of the file it
    // gives -1.
    EXPECT_EQ(read_bytes(kUnit, 0, &got), -1);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// A STREAM file has no records: each READ continues with the following
// bytes, also across the reader's buffer loads.
TEST_F(UnformattedRead, StreamIsAByteStream) {
  const std::string data = pattern(20000, 4);
  write_file(file("s.dat"), data);
  // FORM='BINARY' is what makes this a stream file; there is no RECORDTYPE.
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "s.dat"), S(K_FORM, "BINARY")}), 0);
  std::string got, all;
  // The lengths add up to the 20000 bytes of the file. The READ of 0 bytes must leave the position
  // alone, or the joined pieces would no longer equal the data.
  for (size_t n : {1u, 3u, 9000u, 0u, 10996u}) {
    EXPECT_EQ(read_bytes(kUnit, n, &got), 0);
    all += got;
  }
  EXPECT_TRUE(all == data);
  EXPECT_EQ(read_bytes(kUnit, 1, &got), -1);
}

// A FIXED record that exactly fills the buffer goes straight into a lone
// item of its size; CONVERT is then done in place.
TEST_F(UnformattedRead, FixedRecordStraightIntoItem) {
  for (const char* conv : {"NATIVE", "BIG_ENDIAN"}) {
    SCOPED_TRACE(conv);
    // RECL 2048 is 8192 bytes, exactly the size of the 2048 INTEGER(4) values in each item. The
    // record and the item have to stay the same size for this test to cover the direct path.
    const std::vector<Kw> kws = {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"),
                                 S(K_RECORDTYPE, "FIXED"), I(K_RECL, 2048), S(K_CONVERT, conv)};
    std::vector<int32_t> a(2048), b(2048), in(2048);
    for (int i = 0; i < 2048; ++i) {
      a[i] = i * 7919;
      b[i] = -i;
    }
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    // Two records are written, so the second READ shows that the first one left the file at the
    // right place.
    for (auto* v : {&a, &b}) {
      Items it;
      it.array(T_INT4, v->data(), 8192).end();
      EXPECT_EQ(write_items(kUnit, it), 0);
    }
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    const std::string f = read_file(file("rec.dat"));
    // Two records of 8192 bytes and nothing else: no length words, no padding.
    ASSERT_EQ(f.size(), 16384u);
    const bool big = std::string(conv) == "BIG_ENDIAN";
    // Looks at the raw bytes of the last value of the first record, at 8188 to 8191. The round
    // trip alone would also pass if neither WRITE nor READ converted anything; this check catches
    // that. Reversing the bytes for BIG_ENDIAN assumes a little-endian host.
    std::string last(reinterpret_cast<const char*>(&a[2047]), 4);
    if (big) last = std::string(last.rbegin(), last.rend());
    EXPECT_EQ(f.substr(8188, 4), last);

    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    for (auto* v : {&a, &b}) {
      Items it;
      it.array(T_INT4, in.data(), 8192).end();
      EXPECT_EQ(read_items(kUnit, it), 0);
      EXPECT_TRUE(in == *v);
    }
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// The end-of-file marks that ENDFILE leaves end a READ as end of file.
TEST_F(UnformattedRead, EndOfFileMarks) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    std::string contents;
  };
  // Each file holds one good record, "ok", followed by a mark. The mark follows the byte order of
  // the unit, so the two variable cases have the bytes of its length words reversed.
  const std::vector<Case> cases = {
      {"variable", {S(K_FORM, "UNFORMATTED")}, var_record("ok") + B({1, 0, 0, 0, 26, 1, 0, 0, 0})},
      {"variable_big_endian",
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")},
       var_record("ok", true) + B({0, 0, 0, 1, 26, 0, 0, 0, 1})},
      {"segmented",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       B({4, 0, 3, 0}) + "ok" + B({1, 0, 26, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(file("rec.dat"), c.contents);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(with_file(c.kws))), 0);
    std::string got;
    EXPECT_EQ(read_bytes(kUnit, 2, &got), 0);
    EXPECT_EQ(got, "ok");
    // Bytes are still left in the file at this point; the mark itself must end the READ, not a
    // lack of data.
    EXPECT_EQ(read_bytes(kUnit, 2, &got), -1);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// Damaged files and READs that want more than the record holds. Each gives
// its error number under IOSTAT; the sanitizer build checks that none reads
// outside the buffer.
TEST_F(UnformattedRead, DamagedFilesAndTooMuchData) {
  const std::vector<Kw> var = {S(K_FORM, "UNFORMATTED")};
  // The length word of a segment counts its two control bytes as well as the data: "abc" gives 5
  // and "ab" gives 4. Segments with an odd length are followed by one filler byte in these images.
  const std::vector<Kw> seg = {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")};
  // RECL 2 makes records of 8 bytes, so "12345678" is one whole record and "1234" half of one.
  const std::vector<Kw> fixed = {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL, 2)};
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Kw> kws;
    std::string contents;
    size_t want;  // bytes the READ asks for
    // -1 is end of file; positive values are runtime error numbers. The fatal cases further down
    // give the texts for 67, 35, 605 and 620.
    int32_t iostat;
  };
  // The truncated cases cut a 16-byte image: a 4-byte length, 8 data bytes and a 4-byte length.
  // Keeping 9 bytes leaves 5 of data; keeping 14 leaves all the data but only half of the trailing
  // length, and that must fail too although the item could be filled. In variable_longer_than_file
  // the length word says 1000 (0x3E8) while 5 data bytes follow.
  const std::vector<Case> cases = {
      {"variable_too_much", 0, var, var_record("12345678"), 10, 67},
      {"variable_truncated_data", 0, var, var_record("12345678").substr(0, 9), 8, 39},
      {"variable_truncated_trailer", 0, var, var_record("12345678").substr(0, 14), 8, 39},
      {"variable_length_disagrees", 0, var,
       B({5, 0, 0, 0}) + "12345" + B({6, 0, 0, 0}) + var_record("next"), 5, 39},
      {"variable_longer_than_file", 0, var, B({0xE8, 3, 0, 0}) + "short" + B({5, 0, 0, 0}), 5, 39},
      // A length word near 4 GiB in a small file is damage, not a record to
      // make room for.
      {"variable_length_word_near_4_gib", 0, var, B({0xF8, 0xFF, 0xFF, 0xFF}) + "xxxx", 1, 39},
      {"variable_stray_bytes", 0, var, B({1, 2}), 1, -1},
      {"segmented_too_much", 0, seg, B({5, 0, 3, 0}) + "abc" + B({0}), 4, 67},
      {"segmented_bad_first_control", 0, seg, B({5, 0, 0, 0}) + "abc" + B({0}), 3, 35},
      {"segmented_empty_segment", 0, seg, B({0, 0, 3, 0}), 0, 35},
      {"segmented_chain_restarts", 0, seg, B({4, 0, 1, 0}) + "ab" + B({4, 0, 1, 0}) + "cd", 4, 35},
      {"segmented_chain_cut_short", 0, seg, B({4, 0, 1, 0}) + "ab" + B({8, 0, 2, 0}) + "cd", 4, 39},
      {"segmented_chain_ends_at_eof", 0, seg, B({4, 0, 1, 0}) + "ab", 4, -1},
      {"segmented_skip_to_eof", 0, seg, B({4, 0, 1, 0}) + "ab", 0, -1},
      {"fixed_too_much", 0, fixed, "12345678", 9, 67},
      {"fixed_short_record", 0, fixed, "1234", 4, 39},
      {"blocked_too_much", CF_COMPAT_UNF, var, blocked_image({"12345678"}), 10, 620},
      {"blocked_no_lead_byte", CF_COMPAT_UNF, var, blocked_image({"x"}).substr(1), 1, 605},
      {"blocked_closing_byte_differs", CF_COMPAT_UNF, var, B({75, 3}) + "abc" + B({4, 130}), 3,
       605},
      {"blocked_bad_length_byte", CF_COMPAT_UNF, var, B({75, 200}) + "abc", 3, 605},
      {"blocked_end_byte", CF_COMPAT_UNF, var, blocked_image({}), 1, -1},
      {"blocked_truncated_block", CF_COMPAT_UNF, var, B({75, 129}) + "abc", 3, -1},
      {"blocked_chain_ends_early", CF_COMPAT_UNF, var, B({75, 129}) + std::string(128, 'q'), 200,
       -1},
      {"stream_beyond_end", 0, {S(K_FORM, "BINARY")}, "abc", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(file("rec.dat"), c.contents);
    ASSERT_EQ(open_unit(kUnit, c.flags | CF_IOSTAT, KeywordList(with_file(c.kws))), 0);
    std::string got;
    EXPECT_EQ(read_bytes(kUnit, c.want, &got), c.iostat);
    // The unit was released: a further statement on it runs.
    EXPECT_NE(read_bytes(kUnit, 1, &got), 40);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// The values read before a record ran out keep what they received, converted.
TEST_F(UnformattedRead, ItemsBeforeAFailureKeepTheirValues) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")}),
            0);
  // Makes a record of 12 bytes, while the READ below asks for 16.
  int32_t three[3] = {1, 2, 3};
  Items w;
  w.array(T_INT4, three, sizeof three).end();
  EXPECT_EQ(write_items(kUnit, w), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")}),
            0);
  int32_t four[4] = {0, 0, 0, 0};
  Items r;
  r.array(T_INT4, four, sizeof four).end();
  // The READ fails with 67, but the three values that were there must already be stored and in
  // host byte order. Without the conversion, four[0] would be 16777216 instead of 1.
  EXPECT_EQ(read_items(kUnit, r), 67);
  EXPECT_EQ(four[0], 1);
  EXPECT_EQ(four[1], 2);
  EXPECT_EQ(four[2], 3);
}

// ---- Reports when the program did not ask for the error.

struct FatalCase {
  const char* name;
  uint32_t flags;
  std::vector<Kw> kws;
  std::string contents;
  size_t want;
  // Used twice: as the number inside the message and, through severe_exit_status, for the exit
  // code of the process.
  int status;
  std::string message;  // the text after "forrtl: severe (N): "
};

TEST_F(UnformattedRead, FailuresWithoutIostatEndTheProgram) {
  char cwd[4096];
  // The file is opened by its bare name but the messages show its full path, so the expected text
  // is built from the working directory.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string name = std::string(cwd) + "/rec.dat";
  // Ends the messages of the variable and segmented cases. The blocked cases expect their text
  // without unit or file name.
  const std::string at = ", unit 22, file " + name;
  // End of file has two numbers here, 24 for the normal layouts and 613 for the blocked one, while
  // under IOSTAT the tests above see -1 for both.
  const std::vector<FatalCase> cases = {
      {"too_much",
       0,
       {S(K_FORM, "UNFORMATTED")},
       var_record("1234"),
       8,
       67,
       "input statement requires too much data" + at},
      {"end_of_file", 0, {S(K_FORM, "UNFORMATTED")}, "", 1, 24, "end-of-file during read" + at},
      {"segment_control",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       B({4, 0, 2, 0}) + "ab",
       2,
       35,
       "segmented record format error" + at},
      {"blocked_too_many",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED")},
       blocked_image({"ab"}),
       3,
       620,
       "too many bytes read from unformatted record"},
      {"blocked_structure",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED")},
       "xyz",
       1,
       605,
       "illegal structure for unformatted file"},
      {"blocked_end",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED")},
       blocked_image({}),
       1,
       613,
       "end of file encountered"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(file("rec.dat"), c.contents);
    std::vector<Kw> kws = c.kws;
    kws.insert(kws.begin(), S(K_FILE, "rec.dat"));
    // A failure without IOSTAT ends the process, so the statements run in a child process whose
    // exit code and error output are checked afterwards.
    ChildResult r = run_in_child([&] {
      // The flags go in without CF_IOSTAT, unlike in the other tests, so OPEN does not return
      // errors to the caller either.
      open_unit(kUnit, c.flags, KeywordList(kws));
      std::string got;
      // The final 0 replaces the default flags, so the READ asks for neither IOSTAT nor END.
      read_bytes(kUnit, c.want, &got, 0);
    });
    EXPECT_EQ(r.exit_code, zt::severe_exit_status(c.status));
    // Compares the whole error output, so an extra line before or after the message fails the test
    // as well.
    EXPECT_EQ(r.err, "forrtl: severe (" + std::to_string(c.status) + "): " + c.message + "\n");
  }
}

}  // namespace
