// What unformatted WRITE puts into files: the exact bytes of every record
// layout, records built over continuation calls, truncation after the first
// record written, and CONVERT on scalars and arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 21;

class UnformattedLayout : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
};

struct LayoutCase {
  const char* name;
  uint32_t flags;  // control flags of the OPEN (connection options)
  std::vector<Kw> kws;
  std::vector<std::string> records;
  std::string image;  // the file once the unit is closed
};

std::vector<Kw> with_file(std::vector<Kw> kws) {
  kws.insert(kws.begin(), S(K_FILE, "rec.dat"));
  return kws;
}

TEST_F(UnformattedLayout, RecordsOfEveryRecordType) {
  const std::string p300 = pattern(300, 1);
  const std::vector<LayoutCase> cases = {
      {"variable",
       0,
       {S(K_FORM, "UNFORMATTED")},
       {"", "ABCDE"},
       B({0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}) + "ABCDE" + B({5, 0, 0, 0})},
      {"variable_big_endian",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")},
       {"", "ABCDE"},
       B({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}) + "ABCDE" + B({0, 0, 0, 5})},
      {"segmented",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       {"abc", "", "abcd"},
       B({5, 0, 3, 0}) + "abc" + B({0, 2, 0, 3, 0, 6, 0, 3, 0}) + "abcd"},
      // RECL=2 words: segments of 12 bytes, 8 of them data.
      {"segmented_split",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED"), I(K_RECL, 2)},
       {"0123456789ABCDEFGHIJ", "01234567", "012345678", "0123456789ABCDEF"},
       B({10, 0, 1, 0}) + "01234567" + B({10, 0, 0, 0}) + "89ABCDEF" + B({6, 0, 2, 0}) + "GHIJ" +
           B({10, 0, 3, 0}) + "01234567" + B({10, 0, 1, 0}) + "01234567" + B({3, 0, 2, 0}) + "8" +
           B({0}) + B({10, 0, 1, 0}) + "01234567" + B({10, 0, 2, 0}) + "89ABCDEF"},
      {"fixed",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL, 2)},
       {"abc", "ABCDEFGH", ""},
       "abc" + std::string(5, '\0') + "ABCDEFGH" + std::string(8, '\0')},
      {"stream", 0, {S(K_FORM, "BINARY")}, {"ab", "", "cd"}, "abcd"},
      {"stream_lf",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "STREAM_LF")},
       {"ab", ""},
       "ab\r\n\r\n"},
      {"stream_cr",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "STREAM_CR")},
       {"ab", "c"},
       "ab\rc\r"},
      {"blocked_300",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED")},
       {p300},
       B({75, 129}) + p300.substr(0, 128) + B({129, 129}) + p300.substr(128, 128) + B({129, 44}) +
           p300.substr(256) + B({44, 130})},
      {"blocked_edges",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED")},
       {"", "x", pattern(128, 2), pattern(129, 3), pattern(256, 4), pattern(257, 5)},
       blocked_image(
           {"", "x", pattern(128, 2), pattern(129, 3), pattern(256, 4), pattern(257, 5)})},
      // A buffer of 1024 bytes: records are written in several loads, and the
      // last block's opening byte is put right in the file.
      {"blocked_buffer_loads",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED"), I(K_BLOCKSIZE, 512)},
       {pattern(1020, 6), pattern(1023, 7), pattern(1024, 8), pattern(3000, 9), pattern(5000, 10)},
       blocked_image({pattern(1020, 6), pattern(1023, 7), pattern(1024, 8), pattern(3000, 9),
                      pattern(5000, 10)})},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(open_unit(kUnit, c.flags | CF_IOSTAT, KeywordList(with_file(c.kws))), 0);
    for (const std::string& r : c.records) EXPECT_EQ(write_bytes(kUnit, r), 0);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_TRUE(same_bytes(read_file(file("rec.dat")), c.image));
    std::remove(file("rec.dat").c_str());
  }
}

// A record built from items over several calls, with arrays, lies in the
// file exactly as one written from a single item.
TEST_F(UnformattedLayout, RecordOverContinuationCalls) {
  const std::string data = pattern(700, 11);
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Kw> kws;
    std::string image;
  };
  const std::vector<Case> cases = {
      {"variable", 0, {S(K_FORM, "UNFORMATTED")}, var_record(data)},
      {"blocked", CF_COMPAT_UNF, {S(K_FORM, "UNFORMATTED")}, blocked_image({data})},
      {"stream", 0, {S(K_FORM, "BINARY")}, data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(open_unit(kUnit, c.flags | CF_IOSTAT, KeywordList(with_file(c.kws))), 0);
    Items a, b, d;
    a.chars(data.data(), 100).array(T_INT1, data.data() + 100, 200).end_call();
    b.end_call();  // a call without items
    d.char_array(data.data() + 300, 400, 8).end();
    EXPECT_EQ(write_split(kUnit, {&a, &b, &d}), 0);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_TRUE(same_bytes(read_file(file("rec.dat")), c.image));
    std::remove(file("rec.dat").c_str());
  }
}

// Growth: one record far beyond the default buffer, then a short one.
TEST_F(UnformattedLayout, LargeRecordsGrowTheBuffer) {
  const std::string big = pattern(3 * 1024 * 1024 + 5, 12);
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  EXPECT_EQ(write_bytes(kUnit, big), 0);
  EXPECT_EQ(write_bytes(kUnit, "z"), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_TRUE(same_bytes(read_file(file("rec.dat")), var_record(big) + var_record("z")));
}

// The first record written after the connection becomes the file's last.
TEST_F(UnformattedLayout, FirstWriteEndsTheFile) {
  write_file(file("rec.dat"), var_record("old one") + var_record("old two"));
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  EXPECT_EQ(write_bytes(kUnit, "new"), 0);
  EXPECT_EQ(write_bytes(kUnit, "more"), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("rec.dat")), var_record("new") + var_record("more"));

  // A WRITE after a READ goes where the READ stopped, read-ahead or not.
  write_file(file("rec.dat"), var_record("one") + var_record("two") + var_record("three"));
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  std::string got;
  EXPECT_EQ(read_bytes(kUnit, 3, &got), 0);
  EXPECT_EQ(got, "one");
  EXPECT_EQ(write_bytes(kUnit, "2"), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("rec.dat")), var_record("one") + var_record("2"));
}

// ---- CONVERT.

struct Values {
  int8_t i1 = 7;
  int16_t i2 = 0x0102;
  int32_t i4 = 1;
  int64_t i8 = 2;
  float r4 = 1.0f;
  double r8 = -2.0;
  float c4[2] = {1.0f, 2.0f};
  int32_t l4 = -1;
  char ch[2] = {'a', 'b'};
};

void add_values(Items& it, Values& v) {
  it.ref(T_INT1, &v.i1)
      .ref(T_INT2, &v.i2)
      .ref(T_INT4, &v.i4)
      .ref(T_INT8, &v.i8)
      .ref(T_REAL4, &v.r4)
      .ref(T_REAL8, &v.r8)
      .ref(T_COMPLEX4, v.c4)
      .ref(T_LOG4, &v.l4)
      .chars(v.ch, 2);
}

std::string ieee_bytes(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string ieee_bytes(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST_F(UnformattedLayout, ConvertChangesNumericItemsOnly) {
  char mor_d[8], mor_f[4];
  const double one = 1.0;
  const float onef = 1.0f;
  ASSERT_EQ(cvt_ieee_double_to_mor_d(&one, 0, mor_d), 1);
  ASSERT_EQ(cvt_ieee_single_to_mor_f(&onef, 0, mor_f), 1);
  struct Case {
    const char* convert;
    bool big_length_words;
    std::string i4_one, r4_one, r8_one;
  };
  const std::vector<Case> cases = {
      {"NATIVE", false, B({1, 0, 0, 0}), ieee_bytes(1.0f), ieee_bytes(1.0)},
      {"BIG_ENDIAN", true, B({0, 0, 0, 1}), B({0x3F, 0x80, 0, 0}),
       B({0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
      {"IBM", true, B({0, 0, 0, 1}), B({0x41, 0x10, 0, 0}), B({0x41, 0x10, 0, 0, 0, 0, 0, 0})},
      // CRAY leaves REAL(4) as its IEEE bytes in memory order.
      {"CRAY", true, B({0, 0, 0, 1}), ieee_bytes(1.0f), B({0x40, 0x01, 0x80, 0, 0, 0, 0, 0})},
      {"MORD", false, B({1, 0, 0, 0}), std::string(mor_f, 4), std::string(mor_d, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.convert);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                        {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, c.convert)}),
              0);
    int32_t i4 = 1;
    float r4 = 1.0f;
    double r8 = 1.0;
    const char ch[3] = {'x', 'y', 'z'};
    Items it;
    it.ref(T_INT4, &i4).ref(T_REAL4, &r4).ref(T_REAL8, &r8).chars(ch, 3).end();
    EXPECT_EQ(write_items(kUnit, it), 0);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    const std::string data = c.i4_one + c.r4_one + c.r8_one + "xyz";
    EXPECT_EQ(read_file(file("rec.dat")), var_record(data, c.big_length_words));
    std::remove(file("rec.dat").c_str());
  }
}

TEST_F(UnformattedLayout, BigEndianScalarsAndArrays) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")}),
            0);
  Values v;
  Items it;
  add_values(it, v);
  it.end();
  EXPECT_EQ(write_items(kUnit, it), 0);

  // Arrays: contiguous, every other element, and a 2 x 2 section of a 3 x 3
  // array of REAL(8) (strides of 8 and 24 bytes).
  int32_t a[3] = {1, 2, 3};
  int32_t every_other[6] = {10, 20, 30, 40, 50, 60};
  double m[9] = {11, 21, 31, 12, 22, 32, 13, 23, 33};
  double z[2][2] = {{1.0, -1.0}, {2.0, -2.0}};  // COMPLEX(8) pairs
  Items arr;
  arr.array(T_INT4, a, sizeof a)
      .bounds(T_INT4, every_other, {{1, 3, 8}})
      .bounds(T_REAL8, &m[4], {{1, 2, 8}, {1, 2, 24}})
      .array(T_COMPLEX8, z, sizeof z)
      .end();
  EXPECT_EQ(write_items(kUnit, arr), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);

  const std::string f = read_file(file("rec.dat"));
  const std::string first = B({7, 1,    2,    0,    0, 0,    1,    0, 0, 0,    0,    0,    0,
                               0, 2,    0x3F, 0x80, 0, 0,    0xC0, 0, 0, 0,    0,    0,    0,
                               0, 0x3F, 0x80, 0,    0, 0x40, 0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF}) +
                            "ab";
  auto be8 = [](double d) {
    std::string s = ieee_bytes(d);
    return std::string(s.rbegin(), s.rend());
  };
  const std::string second = B({0, 0, 0, 1,  0, 0, 0, 2,  0, 0, 0, 3,
                                0, 0, 0, 10, 0, 0, 0, 30, 0, 0, 0, 50}) +
                             be8(22) + be8(32) + be8(23) + be8(33) + be8(1.0) + be8(-1.0) +
                             be8(2.0) + be8(-2.0);
  EXPECT_EQ(f, var_record(first, true) + var_record(second, true));
}

// Without CONVERT, arrays with bounds are taken element by element in array
// element order; whole rows move together.
TEST_F(UnformattedLayout, ArraysWithBoundsInElementOrder) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  int16_t m[12];
  for (int i = 0; i < 12; ++i) m[i] = static_cast<int16_t>(i);
  Items it;
  // Rows 2..3 of a 4 x 3 array, then column 2 backwards, then an empty section.
  it.bounds(T_INT2, &m[1], {{2, 3, 2}, {1, 3, 8}})
      .bounds(T_INT2, &m[7], {{1, 4, -2}})
      .bounds(T_INT2, m, {{1, 0, 2}})
      .end();
  EXPECT_EQ(write_items(kUnit, it), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  std::string want;
  for (int i : {1, 2, 5, 6, 9, 10, 7, 6, 5, 4}) want += B({i, 0});
  EXPECT_EQ(read_file(file("rec.dat")), var_record(want));
}

// A unit that the statement connects itself takes its conversion from the
// compiled default in the control flags, or from FORT_CONVERTn.
TEST_F(UnformattedLayout, ImplicitConnectionConversion) {
  const std::string le = B({1, 0, 0, 0}) + ieee_bytes(1.0);
  const std::string be = B({0, 0, 0, 1, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    int32_t unit;
    uint32_t flags;
    const char* env;
    std::string image;
  };
  const std::vector<Case> cases = {
      {"native", 31, 0, nullptr, var_record(le)},
      {"flag_bit_16", 32, ZR_CF_BIG_ENDIAN, nullptr, var_record(be, true)},
      // The kind byte alone: IBM reals, integers and length words as they are.
      {"kind_byte_ibm", 33, ZR_CF_CONVERT_KIND(ZR_CONVERT_KIND_IBM), nullptr,
       var_record(B({1, 0, 0, 0, 0x41, 0x10, 0, 0, 0, 0, 0, 0}))},
      {"kind_byte_255_is_none", 34, ZR_CF_CONVERT_KIND(255), nullptr, var_record(le)},
      {"env_big_endian", 35, 0, "BIG_ENDIAN", var_record(be, true)},
      {"env_overrides_flags", 36, ZR_CF_BIG_ENDIAN, "LITTLE_ENDIAN", var_record(le)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string var = "FORT_CONVERT" + std::to_string(c.unit);
    ScopedEnv env(var.c_str(), c.env);
    const int32_t one = 1;
    const double d = 1.0;
    Items it;
    it.ref(T_INT4, &one).ref(T_REAL8, &d).end();
    EXPECT_EQ(write_items(c.unit, it, CF_IOSTAT | c.flags), 0);
    ASSERT_EQ(close_unit(c.unit, CF_IOSTAT), 0);
    EXPECT_EQ(read_file(file("fort." + std::to_string(c.unit))), c.image);
  }
}

// An empty array as a statement's last item writes no record when nothing
// else was transferred, under the standard-semantics option only.
TEST_F(UnformattedLayout, EmptyArrayStatement) {
  const uint32_t std_semantics = ZR_CF_STD_SEMANTICS;
  int32_t none[1] = {0};
  for (uint32_t flags : {0u, std_semantics}) {
    SCOPED_TRACE(flags);
    for (bool blocked : {false, true}) {
      SCOPED_TRACE(blocked);
      ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | flags | (blocked ? CF_COMPAT_UNF : 0),
                          {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED")}),
                0);
      Items empty;
      empty.array(T_INT4, none, 0).end();
      EXPECT_EQ(write_items(kUnit, empty), 0);
      ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
      const std::string want = flags == 0 ? (blocked ? blocked_image({""}) : var_record("")) : "";
      EXPECT_EQ(read_file(file("rec.dat")), want);
      std::remove(file("rec.dat").c_str());
    }
  }
}

}  // namespace
