// Internal formatted READ and WRITE, ENCODE and DECODE, through
// for_write_int_fmt and for_read_int_fmt: the bytes of the internal file.
#include <cstring>
#include <string>

#include "transfer/transfer_fixture.h"

namespace {

using namespace ft;
using zt::Dim;
using zt::T_CHAR;
using zt::T_INT2;
using zt::T_INT4;

const int32_t kv[4] = {1, 22, 333, 4444};

TEST(InternalWrite, RecordsAreElementsOfTheFile) {
  // A scalar is one record, written blank-filled.
  EXPECT_EQ(encode(8, "(I3,'|')", [](Items& i) { i.ref(T_INT4, &kv[2]); }), "333|    ");

  // A CHARACTER array: one record per element; "/" and reversion move on,
  // elements not reached keep their text.
  char arr[13] = "aaaabbbbcccc";
  Items a;
  a.char_array(arr, 12, 4).ref(T_INT4, &kv[0]).ref(T_INT4, &kv[1]).end();
  EXPECT_EQ(write_int("(I4)", a, ctl::IOSTAT), 0);
  EXPECT_EQ(std::string(arr, 12), "   1  22cccc");

  // An array with bounds: every other element of five, in element order.
  char five[21] = "11112222333344445555";
  Items b;
  b.bounds_len(T_CHAR, five, 4, {Dim{1, 3, 8}}).ref(T_INT4, &kv[1]).ref(T_INT4, &kv[2]).end();
  EXPECT_EQ(write_int("(I3/I3)", b, ctl::IOSTAT), 0);
  EXPECT_EQ(std::string(five, 20), " 22 2222333 44445555");
}

TEST(InternalWrite, TooManyRecordsAfterTheFirstIsWritten) {
  int32_t r;
  std::string text = encode(
      10, "(I5/I5)", [](Items& i) { i.ref(T_INT4, &kv[0]).ref(T_INT4, &kv[1]); }, &r);
  EXPECT_EQ(r, 27);
  EXPECT_EQ(text, "    1     ");
}

TEST(InternalWrite, FieldsPastTheRecordAndConversionErrors) {
  int32_t r;
  encode(
      10, "(T11,I1)", [](Items& i) { i.ref(T_INT4, &kv[0]); }, &r);
  EXPECT_EQ(r, 66);
  encode(
      4, "(I5)", [](Items& i) { i.ref(T_INT4, &kv[0]); }, &r);
  EXPECT_EQ(r, 66);
  EXPECT_EQ(encode(
                4, "(I1,I3)", [](Items& i) { i.ref(T_INT4, &kv[1]).ref(T_INT4, &kv[2]); }, &r),
            "*333");
  EXPECT_EQ(r, 63);
}

TEST(InternalRead, FieldsRecordsAndBlankModes) {
  char text[] = "  1  2 1 ";
  int32_t a = 0, b = 0, c = 0;
  Items it;
  it.chars(text, 9).ref(T_INT4, &a).ref(T_INT4, &b).ref(T_INT4, &c).end();
  EXPECT_EQ(read_int("(3I3)", it, ctl::IOSTAT), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 1);  // blanks are ignored by default
  Items z;
  z.chars(text + 6, 3).ref(T_INT4, &c).end();
  EXPECT_EQ(read_int("(I3)", z, ctl::IOSTAT | ctl::BLANK_ZERO), 0);
  EXPECT_EQ(c, 10);

  // One record per element of a CHARACTER array.
  char recs[] = " 7 8 9";
  int16_t v[3] = {};
  Items r;
  r.char_array(recs, 6, 2).array(T_INT2, v, sizeof v).end();
  EXPECT_EQ(read_int("(I2)", r, ctl::IOSTAT), 0);
  EXPECT_EQ(v[0] * 100 + v[1] * 10 + v[2], 789);
}

TEST(InternalRead, ShortRecordsAndTheEndOfTheFile) {
  char text[] = "12";
  int32_t v = 0;
  // Without the standard-semantics option a field longer than the record
  // is shortened; with it the record is padded with blanks.
  Items a, b, c;
  a.chars(text, 2).ref(T_INT4, &v).end();
  EXPECT_EQ(read_int("(I4)", a, ctl::IOSTAT | ctl::BLANK_ZERO), 0);
  EXPECT_EQ(v, 12);
  b.chars(text, 2).ref(T_INT4, &v).end();
  EXPECT_EQ(read_int("(I4)", b, ctl::IOSTAT | ctl::BLANK_ZERO | ctl::STD), 0);
  EXPECT_EQ(v, 1200);
  c.chars(text, 2).ref(T_INT4, &v).ref(T_INT4, &v).end();
  EXPECT_EQ(read_int("(I2/I2)", c, ctl::IOSTAT), -1);
}

// ENCODE and DECODE: a byte count, then the storage holding the records.
TEST(EncodeDecode, ByteCountAndStorage) {
  int32_t storage[3];
  std::memset(storage, '#', sizeof storage);
  const int32_t count = 8;
  Items e;
  e.ref(T_INT4, &count)
      .array(T_INT4, storage, sizeof storage)
      .ref(T_INT4, &kv[0])
      .ref(T_INT4, &kv[1])
      .end();
  EXPECT_EQ(write_int("(2I4)", e, ctl::IOSTAT), 0);
  // One record of 8 bytes fits in the 12; the rest keeps its bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(storage), 12), "   1  22####");

  char digits[] = "123456";
  const int16_t six = 6;
  int32_t a = 0, b = 0;
  Items d;
  d.ref(T_INT2, &six).chars(digits, 6).ref(T_INT4, &a).ref(T_INT4, &b).end();
  EXPECT_EQ(read_int("(2I3)", d, ctl::IOSTAT), 0);
  EXPECT_EQ(a, 123);
  EXPECT_EQ(b, 456);

  // A storage shorter than the record count is used for what it holds.
  char small[3] = {'x', 'x', 'x'};
  Items s;
  s.ref(T_INT4, &count).chars(small, 3).ref(T_INT4, &kv[2]).end();
  EXPECT_EQ(write_int("(I3,'abc')", s, ctl::IOSTAT), 0);
  EXPECT_EQ(std::string(small, 3), "333");
}

// The file name in messages says which statement failed.
TEST(InternalFiles, MessagesNameTheStatement) {
  struct Case {
    const char* name;
    bool input;
    bool encode;
    const char* format;
    std::string message;
    int exit_code;
  } cases[] = {
      {"internal WRITE", false, false, "(I1/I1)",
       "forrtl: severe (27): too many records in I/O statement, unit -5, file Internal Formatted "
       "Write",
       27},
      {"ENCODE", false, true, "(I1/I1)",
       "forrtl: severe (27): too many records in I/O statement, unit -5, file ENCODE", 27},
      {"internal READ", true, false, "(I1/I1)",
       "forrtl: severe (24): end-of-file during read, unit -5, file Internal Formatted Read", 24},
      {"DECODE", true, true, "(I1/I1)",
       "forrtl: severe (24): end-of-file during read, unit -5, file DECODE", 24},
      {"a WRITE failing before its file is known", false, false, "(I1",
       "forrtl: severe (62): syntax error in format, unit -5, file Internal Formatted Write or "
       "ENCODE",
       62},
      {"a READ failing before its file is known", true, false, "(I1",
       "forrtl: severe (62): syntax error in format, unit -5, file Internal Formatted Read or "
       "DECODE",
       62},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    zt::ChildResult c = zt::run_in_child([&] {
      char buf[4] = {'1', '2', '3', '4'};
      const int32_t four = 4;
      int32_t a = 0, b = 0;
      Items it;
      if (k.encode) it.ref(T_INT4, &four);
      it.chars(buf, 4).ref(T_INT4, &a).ref(T_INT4, &b).end();
      if (k.input) read_int(k.format, it);
      else write_int(k.format, it);
    });
    EXPECT_EQ(c.exit_code, k.exit_code);
    // A syntax error first shows where the format went wrong.
    std::string last = c.err.substr(0, c.err.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_EQ(last, k.message);
  }
}

}  // namespace
