// Formatted sequential READ through for_read_seq_fmt and its continuation
// entry: what reaches the items from the records of a file.
#include <cstring>
#include <string>
#include <vector>

#include "transfer/transfer_fixture.h"

namespace {

using namespace ft;
using zt::Dim;
using zt::T_CHAR;
using zt::T_COMPLEX8;
using zt::T_INT1;
using zt::T_INT4;
using zt::T_LOG4;
using zt::T_REAL8;

class FormattedRead : public FormattedTest {};

struct Row {
  const char* name;
  std::string file;  // the file's bytes
  const char* format;
  std::vector<int32_t> expected;  // one INTEGER(4) item per value
  int32_t iostat = 0;
  uint32_t open_flags = 0;  // program options the unit is opened with
  std::vector<Keyword> keywords = {};
};

TEST_F(FormattedRead, FieldsAndRecordsReachTheItems) {
  const Row rows[] = {
      {"a comma ends a numeric field early", "12,345\r\n", "(I5,I5)", {12, 345}},
      {"a record per item", "1\r\n2\r\n3\r\n", "(I3)", {1, 2, 3}},
      {"a repeat count reads one record", "1 2 3 \r\n", "(3I2)", {1, 2, 3}},
      {"slash reads the next record", "11\r\n22\r\n", "(I2/I2)", {11, 22}},
      {"reversion to the last top-level group",
       "1 2 34\r\n5 6 78\r\n",
       "(2(I1,1X),I2)",
       {1, 2, 34, 5, 6}},
      {"X skips characters", "1xx2\r\n", "(I1,2X,I1)", {1, 2}},
      {"T and TL move within the record", "12345\r\n", "(T6,TL4,I2)", {23}},
      {"blanks are ignored under BN, zeros under BZ", " 1 \r\n 1 \r\n", "(BN,I3/BZ,I3)", {1, 10}},
      {"BLANK='ZERO' of the unit", " 1 \r\n", "(I3)", {10}, 0, 0, {{K_BLANK, "ZERO"}}},
      {"a short record shortens the field", "   121\r\n", "(BZ,2I5)", {12, 1}},
      {"padding completes it with blanks", "   121\r\n", "(BZ,2I5)", {12, 10000}, 0, ctl::STD},
      {"without padding the standard-semantics option refuses it",
       "   121\r\n",
       "(BZ,2I5)",
       {12, 0},
       67,
       ctl::STD,
       {{K_PAD, "NO"}}},
      {"positions past the data count as padding", "123\r\n", "(T6,TL4,I2)", {23}, 0, ctl::STD},
      {"a field wholly past the data reads as blanks", "123\r\n", "(T5,I2)", {0}, 0, ctl::STD},
      {"a record too short for a T position", "123\r\n", "(T5,I2)", {0}},
      {"an invalid character", "1x3\r\n", "(I3)", {0}, 64},
      {"end of file", "", "(I3)", {0}, -1},
      {"end of file in the middle of the list", "1\r\n", "(I3)", {1, 0}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name = "r" + std::to_string(&r - rows) + ".txt";
    open_with(name, r.file, r.keywords, r.open_flags);
    std::vector<int32_t> got(r.expected.size(), 0);
    Items it;
    for (int32_t& v : got) it.ref(T_INT4, &v);
    it.end();
    EXPECT_EQ(read_fmt(kUnit, r.format, it, ctl::IOSTAT), r.iostat);
    EXPECT_EQ(got, r.expected);
    close_unit(kUnit);
  }
}

// A comma ends a numeric field wherever it stands in it, also past the
// first eight characters and right after another comma; a field that holds
// none is read whole.
TEST_F(FormattedRead, ACommaEndsAFieldAtAnyPosition) {
  constexpr std::string_view kEol = "\r\n";
  for (int at = 0; at <= 20; ++at) {
    SCOPED_TRACE("comma at " + std::to_string(at));
    // the field's characters before the comma: zeros, then a 7
    std::string first = at == 0 ? "" : std::string(size_t(at - 1), '0') + "7";
    std::string record = at == 20 ? first : first + ",";
    record += "-5,,";
    std::string name = "c" + std::to_string(at) + ".txt";
    open_with(name, record + std::string(kEol));
    int32_t got[3] = {-1, -1, -1};
    Items it;
    it.array(T_INT4, got, sizeof got).end();
    EXPECT_EQ(read_fmt(kUnit, "(3I20)", it, ctl::IOSTAT), 0);
    EXPECT_EQ(std::vector<int32_t>(got, got + 3), (std::vector<int32_t>{at == 0 ? 0 : 7, -5, 0}));
    close_unit(kUnit);
  }
}

// Array items under repeated descriptors: the fields of one item follow
// each other, and the next item is read by its own type.
TEST_F(FormattedRead, RepeatedDescriptorsOverArrays) {
  open_with("a.txt", "  1-22, 7 333\r\n 44 55\r\n  1  2300  4\r\n 12 3x 45\r\n");
  int32_t six[6] = {};
  Items a;
  a.array(T_INT4, six, sizeof six).end();
  EXPECT_EQ(read_fmt(kUnit, "(4I3)", a, ctl::IOSTAT), 0);
  EXPECT_EQ(std::vector<int32_t>(six, six + 6), (std::vector<int32_t>{1, -22, 0, 7, 44, 55}));

  // An INTEGER(1) array after an INTEGER(4) one: 300 does not fit it.
  int32_t two[2] = {};
  int8_t small[3] = {9, 9, 9};
  Items b;
  b.array(T_INT4, two, sizeof two).array(T_INT1, small, 2).end();
  EXPECT_EQ(read_fmt(kUnit, "(4I3)", b, ctl::IOSTAT), 64);
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 2);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[2], 9);  // nothing lands beyond the array

  // A bad field in the middle of a run stops the statement there.
  int32_t three[3] = {7, 7, 7};
  Items c;
  c.array(T_INT4, three, sizeof three).end();
  EXPECT_EQ(read_fmt(kUnit, "(3I3)", c, ctl::IOSTAT), 64);
  EXPECT_EQ(std::vector<int32_t>(three, three + 3), (std::vector<int32_t>{12, 0, 7}));
}

// After a failed READ the next READ reads the next record.
TEST_F(FormattedRead, TheUnitStaysUsableAfterAnError) {
  open_with("e.txt", "abc\r\n42\r\n");
  int32_t v = 7;
  Items a, b;
  a.ref(T_INT4, &v).end();
  EXPECT_EQ(read_fmt(kUnit, "(I3)", a, ctl::IOSTAT), 64);
  EXPECT_EQ(v, 0);
  b.ref(T_INT4, &v).end();
  EXPECT_EQ(read_fmt(kUnit, "(I3)", b, ctl::IOSTAT), 0);
  EXPECT_EQ(v, 42);
}

// Under the reinterpretation option an integer field fills a REAL item's
// bits; without it the pair is a type mismatch.
TEST_F(FormattedRead, ReinterpretedItems) {
  open_with("i.txt", "1065353216\r\n1065353216\r\n");
  float x = 0;
  Items a, b;
  a.ref(zt::T_REAL4, &x).end();
  EXPECT_EQ(read_fmt(kUnit, "(I10)", a, ctl::IOSTAT), 61);
  b.ref(zt::T_REAL4, &x).end();
  EXPECT_EQ(read_fmt(kUnit, "(I10)", b, ctl::IOSTAT | ctl::REINTERPRET), 0);
  EXPECT_EQ(x, 1.0f);
}

TEST_F(FormattedRead, NarrowIntegerOutOfRange) {
  open_with("n.txt", " 300\r\n 127\r\n");
  int8_t small = 5;
  Items a, b;
  a.ref(T_INT1, &small).end();
  EXPECT_EQ(read_fmt(kUnit, "(I4)", a, ctl::IOSTAT), 64);
  EXPECT_EQ(small, 0);
  b.ref(T_INT1, &small).end();
  EXPECT_EQ(read_fmt(kUnit, "(I4)", b, ctl::IOSTAT), 0);
  EXPECT_EQ(small, 127);
}

TEST_F(FormattedRead, CharacterFieldsAndQ) {
  open_with("q.txt", "hello\r\nabcdefg\r\nabc\r\n");
  int32_t left = -1, left2 = -1;
  char five[5], five2[5], five3[5];
  Items a, b, c;
  a.ref(T_INT4, &left).chars(five, 5).ref(T_INT4, &left2).end();
  EXPECT_EQ(read_fmt(kUnit, "(Q,A,Q)", a, ctl::IOSTAT), 0);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(std::string(five, 5), "hello");
  EXPECT_EQ(left2, 0);
  // A field wider than the item gives its rightmost characters; a narrower
  // one fills the item from the left.
  b.chars(five, 5).chars(five2, 5).end();
  EXPECT_EQ(read_fmt(kUnit, "(A7/A3)", b, ctl::IOSTAT), 0);
  EXPECT_EQ(std::string(five, 5), "cdefg");
  EXPECT_EQ(std::string(five2, 5), "abc  ");
  // Q needs an integer or logical item.
  close_unit(kUnit);
  open_with("q2.txt", "x\r\n");
  c.chars(five3, 5).end();
  EXPECT_EQ(read_fmt(kUnit, "(Q)", c, ctl::IOSTAT), 61);
}

// A literal on input takes the next characters of the record into the
// format (blanks past the record's end).
TEST_F(FormattedRead, LiteralReadsIntoTheFormat) {
  open_with("l.txt", "abcdefg\r\nxy\r\n");
  zt::CompiledFormat f;
  f.literal("HELLO").entry(zt::EC_AW, 1, 2).end();
  auto text_of = [&] {
    return std::string(reinterpret_cast<const char*>(f.bytes().data()) + 16, 5);
  };
  char two[2];
  Items a, b;
  a.chars(two, 2).end();
  zt::StmtBlock blk;
  ASSERT_EQ(for_read_seq_fmt(blk.get(), kUnit, ctl::IOSTAT, f.arg(), nullptr, a.desc(), a.addr()),
            0);
  EXPECT_EQ(text_of(), "abcde");
  EXPECT_EQ(std::string(two, 2), "fg");
  b.chars(two, 2).end();
  ASSERT_EQ(for_read_seq_fmt(blk.get(), kUnit, ctl::IOSTAT, f.arg(), nullptr, b.desc(), b.addr()),
            0);
  EXPECT_EQ(text_of(), "xy   ");
}

TEST_F(FormattedRead, ComplexArraysAndLogicals) {
  open_with("c.txt", " 1.5-2.25 3.0 4.0\r\n 1 2 3 4 5 6\r\n.TRUE. F\r\n");
  double z[4] = {};
  int32_t m[6] = {};
  int32_t t = 0, f = 7;
  Items it;
  it.array(T_COMPLEX8, z, sizeof z).bounds(T_INT4, m, {Dim{1, 2, 12}, Dim{1, 3, 4}});
  it.ref(T_LOG4, &t).ref(T_LOG4, &f).end();
  EXPECT_EQ(read_fmt(kUnit, "(F4.0,F5.0,2F4.0/6I2/L6,L2)", it, ctl::IOSTAT), 0);
  EXPECT_EQ(z[0], 1.5);
  EXPECT_EQ(z[1], -2.25);
  EXPECT_EQ(z[2], 3.0);
  EXPECT_EQ(z[3], 4.0);
  // Element order with strides 12 and 4: offsets 0, 12, 4, 16, 8, 20.
  EXPECT_EQ(std::vector<int32_t>(m, m + 6), (std::vector<int32_t>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(t, -1);
  EXPECT_EQ(f, 0);
}

// ADVANCE='NO' leaves the rest of the record for the next READ; SIZE= counts
// the characters the data fields took; reaching the record's end is the
// end-of-record condition.
TEST_F(FormattedRead, NonAdvancingReadsWithSizeAndEndOfRecord) {
  open_with("a.txt", "abcdef\r\nxyz\r\n");
  char two[2], four[4], three[3];
  int32_t size = -1;
  Items a, b, c, d;
  a.chars("NO", 2).ref(T_INT4, &size).chars(two, 2).end();
  EXPECT_EQ(read_fmt(kUnit, "(A2)", a, ctl::IOSTAT | ctl::ADVANCE | ctl::SIZE), 0);
  EXPECT_EQ(std::string(two, 2), "ab");
  EXPECT_EQ(size, 2);
  b.chars("no", 2).chars(two, 2).end();
  EXPECT_EQ(read_fmt(kUnit, "(A2)", b, ctl::IOSTAT | ctl::ADVANCE), 0);
  EXPECT_EQ(std::string(two, 2), "cd");
  c.chars("NO", 2).ref(T_INT4, &size).chars(four, 4).end();
  EXPECT_EQ(read_fmt(kUnit, "(A4)", c, ctl::EOR | ctl::ADVANCE | ctl::SIZE), -2);
  EXPECT_EQ(std::string(four, 4), "ef  ");
  EXPECT_EQ(size, 2);
  d.chars(three, 3).end();
  EXPECT_EQ(read_fmt(kUnit, "(A3)", d, ctl::IOSTAT), 0);
  EXPECT_EQ(std::string(three, 3), "xyz");
}

// A non-advancing READ continued by an advancing one: the rest of the
// record is read, then the record is done.
TEST_F(FormattedRead, AdvancingReadFinishesAPartialRecord) {
  open_with("p.txt", "12345\r\n678\r\n");
  int32_t a = 0, b = 0, c = 0;
  Items x, y, z;
  x.chars("NO", 2).ref(T_INT4, &a).end();
  EXPECT_EQ(read_fmt(kUnit, "(I2)", x, ctl::IOSTAT | ctl::ADVANCE), 0);
  y.ref(T_INT4, &b).end();
  EXPECT_EQ(read_fmt(kUnit, "(I2)", y, ctl::IOSTAT), 0);
  z.ref(T_INT4, &c).end();
  EXPECT_EQ(read_fmt(kUnit, "(I2)", z, ctl::IOSTAT), 0);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(c, 67);
}

// A READ split over calls.
TEST_F(FormattedRead, ContinuationCalls) {
  open_with("s.txt", "1 2 3\r\n4\r\n");
  int32_t v[4] = {};
  zt::FormatText f("(3I2)");
  zt::StmtBlock b;
  Items a, c;
  a.ref(T_INT4, &v[0]).end_call();
  ASSERT_EQ(for_read_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT, f.arg(), nullptr,
                             a.desc(), a.addr()),
            0);
  c.ref(T_INT4, &v[1]).ref(T_INT4, &v[2]).ref(T_INT4, &v[3]).end();
  ASSERT_EQ(for_read_seq_fmt_xmit(b.get(), c.desc(), c.addr()), 0);
  EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 2, 3, 4}));
}

// Without IOSTAT=, END= or EOR= a failing READ ends the program with the
// error's line.
TEST_F(FormattedRead, FailuresWithoutHandlersEndTheProgram) {
  struct Case {
    const char* name;
    std::string file;
    const char* format;
    uint32_t flags;
    uint32_t open_flags;
    std::vector<Keyword> keywords;
    std::string message;
    int exit_code;
  } cases[] = {
      {"end of file",
       "",
       "(I3)",
       0,
       0,
       {},
       "forrtl: severe (24): end-of-file during read, unit 21, file ",
       24},
      {"an invalid character",
       "abc\r\n",
       "(I3)",
       0,
       0,
       {},
       "forrtl: severe (64): input conversion error, unit 21, file ",
       64},
      {"a short record under the standard-semantics option",
       "1\r\n",
       "(I3)",
       0,
       ctl::STD,
       {{K_PAD, "NO"}},
       "forrtl: severe (67): input statement requires too much data, unit 21, file ",
       67},
      {"the same in a non-advancing READ",
       "1\r\n",
       "(I3)",
       ctl::ADVANCE,
       ctl::STD,
       {{K_PAD, "NO"}},
       "forrtl: severe (268): end of record during read, unit 21, file ",
       255},
      {"end of record of a non-advancing READ",
       "1\r\n",
       "(I3)",
       ctl::ADVANCE,
       0,
       {},
       "forrtl: severe (268): end of record during read, unit 21, file ",
       255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string path = file("f.txt");
    zt::write_file(path, k.file);
    zt::ChildResult c = zt::run_in_child([&] {
      open_file(kUnit, path, k.keywords, k.open_flags | ctl::IOSTAT);
      int32_t v;
      Items it;
      if (k.flags & ctl::ADVANCE) it.chars("NO", 2);
      it.ref(T_INT4, &v).end();
      read_fmt(kUnit, k.format, it, k.flags);
    });
    EXPECT_EQ(c.exit_code, k.exit_code);
    EXPECT_EQ(zt::first_line(c.err), k.message + path);
  }
}

// Units 5 and 6 connect themselves to standard input and output.
TEST_F(FormattedRead, StandardInputAndOutput) {
  std::string input = "123\n45\n";
  zt::ChildResult c = zt::run_in_child(
      [] {
        int32_t a = 0, b = 0;
        Items in, out;
        in.ref(T_INT4, &a).ref(T_INT4, &b).end();
        read_fmt(5, "(I3)", in);
        out.ref(T_INT4, &b).ref(T_INT4, &a).end();
        write_fmt(6, "(2I4)", out);
      },
      &input);
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.out, "  45 123\n");
}

// END= alone takes end of file; IOSTAT= returns -1.
TEST_F(FormattedRead, EndOfFileBranches) {
  open_with("x.txt", "");
  int32_t v;
  Items a, b;
  a.ref(T_INT4, &v).end();
  EXPECT_EQ(read_fmt(kUnit, "(I3)", a, ctl::END), -1);
  b.ref(T_INT4, &v).end();
  EXPECT_EQ(read_fmt(kUnit, "(I3)", b, ctl::IOSTAT), -1);
}

}  // namespace
