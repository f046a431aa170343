// Formatted sequential WRITE through for_write_seq_fmt and its continuation
// entry: the records and bytes that reach the file.
#include <cmath>
#include <cstring>
#include <functional>

#include "transfer/transfer_fixture.h"

namespace {

using namespace ft;
using zt::Dim;
using zt::T_CHAR;
using zt::T_COMPLEX4;
using zt::T_INT2;
using zt::T_INT4;
using zt::T_INT8;
using zt::T_LOG4;
using zt::T_REAL4;
using zt::T_REAL8;

// Adds nothing to the shared fixture; the separate type gives the WRITE tests a suite name of
// their own.
class FormattedWrite : public FormattedTest {};

// Values the rows below refer to; never changed.
const int32_t k123[3] = {1, 22, 333};
// Five values are more than the formats of the reversion rows take in one pass, so the format has
// to be used again: "(2(I3),I4)" takes 1, 2 and 3, then goes back to 2(I3) in a new record for 4
// and 5.
const int32_t k12345[5] = {1, 2, 3, 4, 5};
// Gives the zero-size arrays an address to pass. They are listed with a size of 0, so the element
// must never show up in a record.
const int32_t kNone[1] = {0};
// Column-major 2 x 3 array 1..6.
const int32_t kMatrix[6] = {1, 2, 3, 4, 5, 6};
// Real part, then imaginary part. -2.25 is exact in binary, so F4.1 meets a true tie, and the
// expected -2.3 fixes rounding away from zero.
const float kComplex[2] = {1.5f, -2.25f};
const float kComplexPair[4] = {1.0f, 2.0f, 3.0f, 4.0f};
// Its last digit lands on a tie in several rows: -3P turns it into 12.345, which F8.2 writes as
// 12.35, and E12.4 writes 0.12345E+05 as 0.1235E+05. Rounding half to even would give 12.34 and
// 0.1234.
const double kDouble = 12345.0;
// Too large in magnitude for 32 bits, so an item read with the wrong size cannot print the right
// digits.
const int64_t kBig = -9000000000LL;
const int16_t kShort = -7;
const int32_t kTrue = -1;
const float kOne = 1.0f;
const int32_t kOneBits = 0x3F800000;          // 1.0 as REAL(4)
const int64_t kTwoBits = 0x4000000000000000;  // 2.0 as REAL(8)
const float kOneTwo[2] = {1.0f, 2.0f};
const int16_t kShorts[2] = {-7, 8};
// The repeated A row passes the first four bytes as two elements of length 2, so "ef" must not
// appear in its record.
const char kLetters[6] = {'a', 'b', 'c', 'd', 'e', 'f'};

// One WRITE statement and the exact bytes it must leave. The format is reused for as long as items
// remain, so a row's bytes show both the fields and where records begin and end.
struct Row {
  const char* name;
  const char* format;
  // Adds the row's items but not the end mark; the loop that runs the row calls end() afterwards.
  std::function<void(Items&)> items;
  std::string bytes;  // the whole file after CLOSE
  // Added to the WRITE's flags; the STD bit is also handed to the OPEN.
  uint32_t flags = 0;
};

// Every row must succeed with status 0; statements that fail have their own table further down.
TEST_F(FormattedWrite, RecordsAndFieldsReachTheFile) {
  // Reversion starts a new record at the last top-level group and skips what precedes it. In
  // "('<',2(I2,2('.')),'>')" the '<' is therefore written once: 1 and 2 fill the first record, 3
  // and 4 the second, and after 5 the dots still go out before the next I2 finds no item and stops
  // the format.
  const Row rows[] = {
      {"one descriptor, three items: three records", "(I3)",
       [](Items& i) { i.array(T_INT4, k123, sizeof k123); }, "  1\n 22\n333\n"},
      {"a repeat count keeps them on one record", "(3I3)",
       [](Items& i) { i.array(T_INT4, k123, sizeof k123); }, "  1 22333\n"},
      {"colon stops the format when the list is empty", "('x',:,I3)", [](Items&) {}, "x\n"},
      {"a data descriptor without item stops it too", "('x',I3,'y')", [](Items&) {}, "x\n"},
      {"literals after the last item are written", "(I3,' end',I3)",
       [](Items& i) { i.ref(T_INT4, &k123[0]); }, "  1 end\n"},
      {"reversion to the last top-level group", "(2(I3),I4)",
       [](Items& i) { i.array(T_INT4, k12345, sizeof k12345); }, "  1  2   3\n  4  5\n"},
      {"reversion with the group's repeat count and nested groups", "('<',2(I2,2('.')),'>')",
       [](Items& i) { i.array(T_INT4, k12345, sizeof k12345); }, "< 1.. 2..>\n 3.. 4..>\n 5..\n"},
      {"slash after the last item gives an empty record", "(I3/)",
       [](Items& i) { i.ref(T_INT4, &k123[0]); }, "  1\n\n"},
      {"slash with a count", "(I1,3/,I1)",
       [](Items& i) { i.array(T_INT4, k12345, 2 * sizeof(int32_t)); }, "1\n\n\n2\n"},
      {"no items, no descriptors: one empty record", "()", [](Items&) {}, "\n"},
      {"T, TL and TR positions; the record ends at its furthest byte", "(T5,'ab',T2,'c',TR3,'d')",
       [](Items&) {}, " c  ad\n"},
      {"a move back keeps what lies beyond it; trailing X writes nothing", "('abcdef',TL3,'X',5X)",
       [](Items&) {}, "abcXef\n"},
      {"X in front of a field", "(1X,I2,2X,I2)",
       [](Items& i) { i.array(T_INT4, k123, 2 * sizeof(int32_t)); }, "  1  22\n"},
      {"T far beyond the record grows it", "(T300,'z')", [](Items&) {},
       std::string(299, ' ') + "z\n"},
      {"a field far beyond the buffer grows it", "(I1,600X,I1)",
       [](Items& i) { i.array(T_INT4, k12345, 2 * sizeof(int32_t)); },
       "1" + std::string(600, ' ') + "2\n"},
      {"negative scale factor divides F output", "(-3P,F8.2)",
       [](Items& i) { i.ref(T_REAL8, &kDouble); }, "   12.35\n"},
      {"positive scale factor and E", "(2P,E12.4,0P,E12.4)",
       [](Items& i) { i.ref(T_REAL8, &kDouble).ref(T_REAL8, &kDouble); },
       "  12.345E+03  0.1235E+05\n"},
      {"scale factor stays for the following descriptors", "(1P,E10.2,F8.1)",
       [](Items& i) { i.ref(T_REAL8, &kDouble).ref(T_REAL8, &kDouble); }, "  1.23E+04123450.0\n"},
      {"sign modes", "(SP,I4,SS,I4,S,I4)", [](Items& i) { i.array(T_INT4, k123, sizeof k123); },
       "  +1  22 333\n"},
      {"a complex item takes two descriptors", "(2F6.2)",
       [](Items& i) { i.ref(T_COMPLEX4, kComplex); }, "  1.50 -2.25\n"},
      {"a complex item may straddle a reversion", "(F4.1)",
       [](Items& i) { i.ref(T_COMPLEX4, kComplex); }, " 1.5\n-2.3\n"},
      {"a complex array with bounds gives each element's two parts", "(4F4.1)",
       [](Items& i) {
         // The stride of 8 bytes covers both REAL parts of an element, so two elements use up four
         // F4.1 fields.
         i.bounds(T_COMPLEX4, kComplexPair, {Dim{1, 2, 8}});
       },
       " 1.0 2.0 3.0 4.0\n"},
      {"an array with bounds in array element order", "(6I2)",
       [](Items& i) {
         // The first dimension runs fastest. Strides 4 and 8 give the byte offsets 0, 4, 8, 12,
         // 16, 20, which is plain memory order.
         i.bounds(T_INT4, kMatrix, {Dim{1, 2, 4}, Dim{1, 3, 8}});
       },
       " 1 2 3 4 5 6\n"},
      {"a section with a negative stride", "(6I2)",
       [](Items& i) {
         // The address passed is that of the first element in element order, not the lowest one.
         // From the value 5, the offsets 0, 4, -8, -4, -16, -12 reach 5, 6, 3, 4, 1, 2.
         i.bounds(T_INT4, kMatrix + 4, {Dim{1, 2, 4}, Dim{1, 3, -8}});
       },
       " 5 6 3 4 1 2\n"},
      {"default widths of I, L, A by type", "(I,I,I,L,A)",
       [](Items& i) {
         // The expected widths are 7 for INTEGER(2), 12 for INTEGER(4), 23 for INTEGER(8) and 2
         // for LOGICAL(4); A takes the item's length, here 3.
         i.ref(T_INT2, &kShort).ref(T_INT4, &k123[2]).ref(T_INT8, &kBig).ref(T_LOG4, &kTrue);
         i.chars("abc", 3);
       },
       "     -7         333            -9000000000 Tabc\n"},
      {"A with a width cuts or right-justifies", "(A2,'|',A5)",
       [](Items& i) { i.chars("abc", 3).chars("xyz", 3); }, "ab|  xyz\n"},
      {"Q takes an item and writes nothing", "(Q,I3)",
       [](Items& i) { i.array(T_INT4, k123, 2 * sizeof(int32_t)); }, " 22\n"},
      {"an empty array writes an empty record", "(I3)", [](Items& i) { i.array(T_INT4, kNone, 0); },
       "\n"},
      {"an empty array and the standard-semantics option: no record", "(I3)",
       [](Items& i) { i.array(T_INT4, kNone, 0); }, "", ctl::STD},
      {"empty arrays after the last item add nothing", "('x',I3)",
       [](Items& i) { i.ref(T_INT4, &k123[0]).array(T_INT4, kNone, 0); }, "x  1\n"},
      {"a record begun by slash holding nothing but an empty array is not written", "(I3/I3)",
       [](Items& i) { i.ref(T_INT4, &k123[0]).array(T_INT4, kNone, 0); }, "  1\n"},
      {"an empty format ends on empty items under the standard-semantics option", "()",
       [](Items& i) { i.array(T_INT4, kNone, 0); }, "", ctl::STD},
      {"the reinterpretation option prints a REAL's bits under I", "(I11)",
       [](Items& i) { i.ref(T_REAL4, &kOne); }, " 1065353216\n", ctl::REINTERPRET},
      // One repeated descriptor over several items: what the first element
      // of each item settles holds for that item only.
      {"a repeated I takes each item's default width", "(6I)",
       [](Items& i) {
         // The single descriptor has to change its width whenever the item type changes: 12, 12,
         // 7, 7, then 23 and 12 again. A width kept from the first item would misplace the shorts.
         i.array(T_INT4, k123, 2 * sizeof(int32_t)).array(T_INT2, kShorts, sizeof kShorts);
         i.ref(T_INT8, &kBig).ref(T_INT4, &k123[2]);
       },
       "           1          22     -7      8            -9000000000         333\n"},
      {"a repeated A takes each item's length", "(4A)",
       [](Items& i) { i.char_array(kLetters, 4, 2).chars("xyz", 3).chars("q", 1); }, "abcdxyzq\n"},
      {"sign mode and minimum digits over a repeat count", "(SP,3I5.3)",
       [](Items& i) { i.array(T_INT4, k123, sizeof k123); }, " +001 +022 +333\n"},
      {"a repeat count spanning an array and a scalar of other types", "(3I3)",
       [](Items& i) { i.array(T_INT4, k123, 2 * sizeof(int32_t)).ref(T_INT2, &kShort); },
       "  1 22 -7\n"},
      {"the reinterpretation option on every element of a REAL array", "(2I11)",
       [](Items& i) { i.array(T_REAL4, kOneTwo, sizeof kOneTwo); }, " 1065353216 1073741824\n",
       ctl::REINTERPRET},
      {"and an INTEGER's bits under F and E", "(F6.2,E10.2)",
       [](Items& i) { i.ref(T_INT4, &kOneBits).ref(T_INT8, &kTwoBits); }, "  1.00  0.20E+01\n",
       ctl::REINTERPRET},
  };
  // Iterating by reference matters: the file number below is the distance of r from the start of
  // the table, which a copy would not give.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name = "w" + std::to_string(&r - rows) + ".txt";
    // The other row flags, such as REINTERPRET, belong to the WRITE and are masked out here.
    open(name, {}, r.flags & ctl::STD);
    Items it;
    r.items(it);
    it.end();
    EXPECT_EQ(write_fmt(kUnit, r.format, it, r.flags | ctl::IOSTAT), 0);
    // Compares the whole file, so a surplus empty record or trailing blank fails the row as well.
    EXPECT_EQ(closed_contents(name), r.bytes);
  }
}

// A statement split over calls: each inner list is one call's items.
struct SplitRow {
  const char* name;
  const char* format;
  // An empty inner list is a call that passes no items; if it is the last one, it just ends the
  // statement.
  std::vector<std::vector<int32_t>> calls;
  std::string bytes;
};

// At the end of a call the format cannot yet know whether more items follow, so decisions such as
// reversion or stopping at a colon must wait. In "(I3,:,'x')" with calls {1} and {2}, the second
// call's item lets 'x' out after 1, the format reverts for 2, and the colon then stops it.
TEST_F(FormattedWrite, ContinuationCallsResumeTheFormat) {
  const SplitRow rows[] = {
      {"a repeat count spans the calls", "(3I3)", {{1}, {2, 3}}, "  1  2  3\n"},
      {"a format end seen before the last call reverts only if items follow",
       "(I3)",
       {{1}, {}},
       "  1\n"},
      {"the same format end with items in the next call", "(I3)", {{1}, {2}}, "  1\n  2\n"},
      {"a colon before a call end waits for the next call",
       "(I3,:,'x')",
       {{1}, {2}},
       "  1x\n  2\n"},
      {"and stops when that call ends the list", "(I3,:,'x')", {{1}, {}}, "  1\n"},
      {"calls without items in between", "(2I3)", {{}, {1}, {}, {2}}, "  1  2\n"},
  };
  for (const SplitRow& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name = "c" + std::to_string(&r - rows) + ".txt";
    open(name);
    zt::FormatText f(r.format);
    // The block carries the statement from call to call, so all calls of a row must be given the
    // same one.
    zt::StmtBlock b;
    for (size_t c = 0; c < r.calls.size(); ++c) {
      Items it;
      // The reference keeps the item's address inside the row's vector. The address of a loop copy
      // would be dead by the time the list is written below.
      for (const int32_t& v : r.calls[c]) it.ref(T_INT4, &v);
      bool last = c + 1 == r.calls.size();
      // end() closes the item list of the whole statement, end_call() just this call's part of it.
      last ? it.end() : it.end_call();
      // The first call alone names the unit, flags and format; the continuation entry gets the
      // block and the new items.
      int32_t res = c == 0 ? for_write_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT,
                                               f.arg(), nullptr, it.desc(), it.addr())
                           : for_write_seq_fmt_xmit(b.get(), it.desc(), it.addr());
      EXPECT_EQ(res, 0);
      // The block's lub is nonzero while the statement is still open and zero once the call with
      // the final end mark has finished it.
      EXPECT_EQ(b.lub() == 0, last) << "call " << c;
    }
    EXPECT_EQ(closed_contents(name), r.bytes);
  }
}

// Changed between calls, so the repeat count that count_routine yields shows when it was asked
// for.
int32_t g_count = 0;
int32_t count_routine(zr_word context) { return g_count + int32_t(context); }

// A variable format expression is evaluated when the format reaches it. When
// a call has no further item the scan stops in front of the statement's
// first entry with variable expressions and in front of a data descriptor
// with them, so that the next call sees the values the program has set in
// between.
TEST_F(FormattedWrite, VariableExpressionsAreEvaluatedWhenReached) {
  open("v.txt");
  int32_t width = 3;
  // Index 0 holds the address of a variable, index 1 a routine, and index 2 the context value that
  // routine is called with. The slot arrays below refer to this table by index, so the order here
  // must match them.
  const zr_word table[3] = {reinterpret_cast<zr_word>(&width),
                            reinterpret_cast<zr_word>(&count_routine), 1};
  const uint16_t w_slot[4] = {0, 0, 0, 0};
  const uint16_t count_slot[4] = {1, 0, 0, 0};
  zt::CompiledFormat c;
  // The format is a fixed two-wide integer field, an X with a variable repeat count, and an
  // integer field of variable width.
  c.entry(zt::EC_IWM, 1, 2, 1)
      .var_entry(zt::EC_X, ZR_FMT_VAR_REPEAT, count_slot, 0, 0, 0, 0, ZR_FMT_VARREF_ROUTINE)
      .var_entry(zt::EC_IWM, ZR_FMT_VAR_W, w_slot, 1, 0, 1)
      .end();
  const int32_t v[4] = {1, 2, 3, 4};
  zt::StmtBlock b;
  Items first, second, third;
  // At this call width is 3 and g_count 0. If the X or the second field were evaluated already,
  // the gap would come out as one blank and the field three wide, and the bytes checked below
  // would differ.
  first.ref(T_INT4, &v[0]).end_call();
  ASSERT_EQ(
      for_write_seq_fmt(b.get(), kUnit, ctl::IOSTAT, c.arg(), table, first.desc(), first.addr()),
      0);
  g_count = 3;  // X count 3 + context 1
  width = 4;
  // Item 2 gets four blanks and a four-wide field. Item 3 then reverts to the fixed field in a new
  // record, and the scan stops before the X again, so the width of 6 set next applies to item 4.
  second.ref(T_INT4, &v[1]).ref(T_INT4, &v[2]).end_call();
  ASSERT_EQ(for_write_seq_fmt_xmit(b.get(), second.desc(), second.addr()), 0);
  width = 6;
  third.ref(T_INT4, &v[3]).end();
  ASSERT_EQ(for_write_seq_fmt_xmit(b.get(), third.desc(), third.addr()), 0);
  EXPECT_EQ(closed_contents("v.txt"), " 1       2\n 3         4\n");

  // A value out of range fails with error 68.
  open("v2.txt");
  // The first item still fits the fixed field; the second makes the format reach the variable
  // width and fail. Both are needed for the error to arise.
  width = -1;
  Items bad;
  bad.ref(T_INT4, &v[0]).ref(T_INT4, &v[1]).end();
  EXPECT_EQ(for_write_seq_fmt(b.get(), kUnit, ctl::IOSTAT, c.arg(), table, bad.desc(), bad.addr()),
            68);
}

// "$" (and a non-advancing WRITE) ends the record without its line end, so
// that the next WRITE continues the line; on a file the text goes out at
// once.
TEST_F(FormattedWrite, DollarAndNonAdvancingContinueTheLine) {
  open("d.txt");
  const int32_t one = 1, two = 2;
  Items a, b2, c2, d2, e2;
  a.ref(T_INT4, &one).end();
  EXPECT_EQ(write_fmt(kUnit, "(I5,$)", a, ctl::IOSTAT), 0);
  // Read while the unit is still connected, which shows that the text is already in the file and
  // has no line end.
  EXPECT_EQ(zt::read_file(file("d.txt")), "    1");
  b2.ref(T_INT4, &two).end();
  EXPECT_EQ(write_fmt(kUnit, "(I5,\\)", b2, ctl::IOSTAT), 0);
  // With the ADVANCE flag the first item is the specifier's value, not data. Lower case and a
  // trailing blank must be accepted.
  c2.chars("no ", 3).chars("ab", 2).end();
  EXPECT_EQ(write_fmt(kUnit, "(A)", c2, ctl::IOSTAT | ctl::ADVANCE), 0);
  // An advancing WRITE ends the line that the three statements before it left open.
  d2.chars("YES", 3).chars("cd", 2).end();
  EXPECT_EQ(write_fmt(kUnit, "(A)", d2, ctl::IOSTAT | ctl::ADVANCE), 0);
  // An unknown value is refused with 48 and "ef" must not reach the file.
  e2.chars("maybe", 5).chars("ef", 2).end();
  EXPECT_EQ(write_fmt(kUnit, "(A)", e2, ctl::IOSTAT | ctl::ADVANCE), 48);
  EXPECT_EQ(closed_contents("d.txt"), "    1    2abcd\n");
}

// Under FORTRAN carriage control a record ended by "$" goes out as a prompt:
// no carriage return after it, the next record's line feed ends the line.
TEST_F(FormattedWrite, DollarUnderFortranCarriageControl) {
  // The leading blank of both texts is the carriage-control character, so it is missing from the
  // expected bytes.
  open("f.txt", {{K_CARRIAGECONTROL, "FORTRAN"}});
  Items a, b;
  a.chars(" Name?", 6).end();
  EXPECT_EQ(write_fmt(kUnit, "(A,$)", a, ctl::IOSTAT), 0);
  b.chars(" Bob", 4).end();
  EXPECT_EQ(write_fmt(kUnit, "(A)", b, ctl::IOSTAT), 0);
  EXPECT_EQ(closed_contents("f.txt"), "Name?\nBob\r\n");
}

// On the console the record is held open until the next statement: the
// next WRITE continues it.
TEST_F(FormattedWrite, ConsoleHoldsAPromptForTheNextStatement) {
  // Unit 6 is the process's own standard output, so the statements run in a child whose output is
  // captured.
  zt::ChildResult r = zt::run_in_child([] {
    const int32_t one = 1;
    Items a, b;
    a.chars("Value? ", 7).end();
    write_fmt(6, "(A,$)", a);
    b.ref(T_INT4, &one).end();
    write_fmt(6, "(I2)", b);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Value?  1\n");
}

// A failing statement seen from two sides: the number returned under IOSTAT, and the message and
// exit code when the program does not handle the error.
struct ErrorRow {
  const char* name;
  const char* format;
  std::function<void(Items&)> items;
  int32_t iostat;
  std::string message;  // the diagnostic line without IOSTAT (file name appended)
  int exit_code;        // -1: the statement returns (error 63)
};

const float kReal = 1.0f;

// Both error tests run this table. The empty array under "()" is refused here because the
// standard-semantics option is off; with the option, the same statement is a successful row above.
const ErrorRow kErrors[] = {
    {"I on a REAL item", "(I5)", [](Items& i) { i.ref(T_REAL4, &kReal); }, 61,
     "forrtl: severe (61): format/variable-type mismatch, unit 21, file ", 61},
    {"F on an INTEGER item", "(F5.1)", [](Items& i) { i.ref(T_INT4, &k123[0]); }, 61,
     "forrtl: severe (61): format/variable-type mismatch, unit 21, file ", 61},
    {"an empty format and an item", "()", [](Items& i) { i.ref(T_INT4, &k123[0]); }, 60,
     "forrtl: severe (60): infinite format loop, unit 21, file ", 60},
    {"a format without data descriptors and an item", "('x')",
     [](Items& i) { i.ref(T_INT4, &k123[0]); }, 60,
     "forrtl: severe (60): infinite format loop, unit 21, file ", 60},
    {"an empty format and an empty array", "()", [](Items& i) { i.array(T_INT4, kNone, 0); }, 60,
     "forrtl: severe (60): infinite format loop, unit 21, file ", 60},
    {"a descriptor without its numbers", "(F10)", [](Items& i) { i.ref(T_REAL4, &kReal); }, 62,
     "forrtl: severe (62): syntax error in format, unit 21, file ", 62},
    {"a scale factor beyond -128..127", "(200P,F8.2)", [](Items& i) { i.ref(T_REAL4, &kReal); }, 62,
     "forrtl: severe (62): syntax error in format, unit 21, file ", 62},
    {"a field too narrow: the statement finishes, then reports", "(I2,I3)",
     [](Items& i) { i.ref(T_INT4, &k123[2]).ref(T_INT4, &k123[0]); }, 63,
     "forrtl: error (63): output conversion error, unit 21, file ", -1},
};

TEST_F(FormattedWrite, ErrorsReturnTheirNumberAndLeaveTheUnitUsable) {
  // Opened once for all rows, so anything a failed statement leaves behind would show up in the
  // final comparison or upset the next WRITE.
  open("e.txt");
  for (const ErrorRow& r : kErrors) {
    SCOPED_TRACE(r.name);
    Items it;
    r.items(it);
    it.end();
    EXPECT_EQ(write_fmt(kUnit, r.format, it, ctl::IOSTAT), r.iostat);
    // A plain record after each failure proves that the unit accepts a new statement, and its "ok"
    // marks the row's place in the file.
    Items next;
    next.chars("ok", 2).end();
    EXPECT_EQ(write_fmt(kUnit, "(A)", next, ctl::IOSTAT), 0);
  }
  // Only the record of the conversion error was written besides the "ok"s.
  EXPECT_EQ(closed_contents("e.txt"), "ok\nok\nok\nok\nok\nok\nok\n**  1\nok\n");
}

// A field too narrow inside a repeat count: its neighbours are still
// written, and the statement reports the error at its end.
TEST_F(FormattedWrite, NarrowFieldInsideARepeatCount) {
  // In two columns 333 becomes "**", while 22 and -4 fill their fields exactly and leave no blank
  // between neighbours.
  const int32_t values[5] = {1, 22, 333, -4, 5};
  open("n.txt");
  Items it;
  it.array(T_INT4, values, sizeof values).end();
  EXPECT_EQ(write_fmt(kUnit, "(5I2)", it, ctl::IOSTAT), 63);
  EXPECT_EQ(closed_contents("n.txt"), " 122**-4 5\n");
}

TEST_F(FormattedWrite, ErrorsWithoutIostatAreReported) {
  for (const ErrorRow& r : kErrors) {
    SCOPED_TRACE(r.name);
    std::string path = file("m.txt");
    // A severe error ends the process, so each row needs a child of its own.
    zt::ChildResult c = zt::run_in_child([&] {
      open_file(kUnit, path);
      Items it;
      r.items(it);
      it.end();
      int32_t res = write_fmt(kUnit, r.format, it);
      // Reached just when the WRITE returns, which the conversion error alone is expected to do;
      // the text on standard output proves it.
      std::printf("returned %d", res);
    });
    // -1 marks the row whose statement returns; its child then runs to a normal end with exit code
    // 0.
    EXPECT_EQ(c.exit_code, r.exit_code < 0 ? 0 : r.exit_code);
    EXPECT_EQ(zt::first_line(c.err), r.message + path);
    if (r.exit_code < 0) {
      EXPECT_EQ(c.out, "returned 63");
    }
  }
}

// The flag replaces IOSTAT here: the conversion error still comes back as 63, but nothing is
// written to standard error and the program goes on.
TEST_F(FormattedWrite, QuietConversionReturnsWithoutMessage) {
  zt::ChildResult c = zt::run_in_child([&] {
    open_file(kUnit, file("q.txt"));
    Items it;
    it.ref(T_INT4, &k123[2]).end();
    std::printf("%d", write_fmt(kUnit, "(I1)", it, ctl::QUIET_CONVERSION));
  });
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.out, "63");
}

// The connection must suit a formatted sequential WRITE.
TEST_F(FormattedWrite, RefusedConnections) {
  struct Case {
    const char* name;
    std::vector<Keyword> keywords;
    // Can differ from the number in the message: both refused connection kinds return 31 but are
    // reported as 257 and 259.
    int32_t iostat;
    std::string message;
    // Equals the message's number up to 255; 257 and 259 both end the process with 255.
    int exit_code;
  } cases[] = {
      {"read-only",
       {{K_READONLY, 1}},
       47,
       "forrtl: severe (47): write to READONLY file, unit 21, file ",
       47},
      {"unformatted",
       {{K_FORM, "UNFORMATTED"}},
       31,
       "forrtl: severe (257): formatted I/O to unit open for unformatted transfers, unit 21, file ",
       255},
      {"direct access",
       {{K_ACCESS, "DIRECT"}, {K_RECL, 10}},
       31,
       "forrtl: severe (259): sequential-access I/O to unit open for direct access, unit 21, file ",
       255},
      {"a record that may not grow",
       {{K_RECL, 4}},
       66,
       "forrtl: severe (66): output statement overflows record, unit 21, file ",
       66},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string path = file("r.txt");
    zt::write_file(path, "");
    // The OPEN itself must succeed in each case, so that the refusal is known to come from the
    // WRITE.
    ASSERT_EQ(open_file(kUnit, path, k.keywords), 0);
    Items it;
    // I8 makes a record of eight characters: too long for the RECL of 4, but within the 10 of the
    // direct-access case, which must fail for its access mode instead.
    it.ref(T_INT4, &k123[2]).end();
    EXPECT_EQ(write_fmt(kUnit, "(I8)", it, ctl::IOSTAT), k.iostat);
    close_unit(kUnit);
    // Repeats the statement without IOSTAT on a fresh connection, to check the message and the
    // exit code.
    zt::ChildResult c = zt::run_in_child([&] {
      open_file(kUnit, path, k.keywords);
      Items i2;
      i2.ref(T_INT4, &k123[2]).end();
      write_fmt(kUnit, "(I8)", i2);
    });
    EXPECT_EQ(c.exit_code, k.exit_code);
    EXPECT_EQ(zt::first_line(c.err), k.message + path);
  }
}

}  // namespace
