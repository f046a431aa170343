// BLANK=, PAD=, DELIM=, SIGN=, DECIMAL= and ROUND= of one READ or WRITE
// (the item of ZR_CF_SPECIFIERS): each overrides the unit's connection for
// its own statement only, in formatted, list-directed and namelist
// transfers on sequential, direct, stream and internal files; statements
// that may not have one, and values outside the tables, are refused.
// Namelists under the decimal comma, and a namelist WRITE into a scalar
// internal file, are here too.
#include <cmath>
#include <cstring>
#include <functional>

#include "support/child.h"
#include "transfer/namelist_fixture.h"
#include "transfer/transfer_fixture.h"

namespace {

using namespace ft;
using zt::T_CHAR;
using zt::T_COMPLEX8;
using zt::T_INT4;
using zt::T_REAL4;
using zt::T_REAL8;

// Says that the item list opens with the INTEGER(4) word of specifiers. Flag and item go together:
// code that sets one must supply the other, and the word comes before a POS= value, an internal
// file, a namelist group and the data.
constexpr uint32_t kSpec = ZR_CF_SPECIFIERS;
constexpr uint32_t kIostat = ctl::IOSTAT;
constexpr uint32_t kStd = ctl::STD;

// Places one specifier's code in its own field of the word, so words for different fields combine
// with |, as in kComma | kPlus. A field that is left out keeps the connection's mode. The result
// is an int32_t because the tests pass it by address as a T_INT4 item.
constexpr int32_t specifier(int field, int code) {
  return static_cast<int32_t>(ZR_SPECIFIER(field, code));
}
constexpr int32_t kComma = specifier(ZR_SPECIFIER_DECIMAL, ZR_OPEN_DECIMAL_COMMA);
constexpr int32_t kPoint = specifier(ZR_SPECIFIER_DECIMAL, ZR_OPEN_DECIMAL_POINT);
constexpr int32_t kPlus = specifier(ZR_SPECIFIER_SIGN, ZR_OPEN_SIGN_PLUS);
// Naming the processor's default is not the same as leaving the field out: on a unit opened with
// SIGN='PLUS' this word takes the plus away, while a word without the field would keep it.
constexpr int32_t kSignDefault = specifier(ZR_SPECIFIER_SIGN, ZR_OPEN_SIGN_PROCESSOR_DEFINED);
constexpr int32_t kUp = specifier(ZR_SPECIFIER_ROUND, ZR_OPEN_ROUND_UP);
constexpr int32_t kDown = specifier(ZR_SPECIFIER_ROUND, ZR_OPEN_ROUND_DOWN);
constexpr int32_t kQuote = specifier(ZR_SPECIFIER_DELIM, ZR_OPEN_DELIM_QUOTE);
constexpr int32_t kApostrophe = specifier(ZR_SPECIFIER_DELIM, ZR_OPEN_DELIM_APOSTROPHE);
constexpr int32_t kZero = specifier(ZR_SPECIFIER_BLANK, ZR_OPEN_BLANK_ZERO);
constexpr int32_t kNull = specifier(ZR_SPECIFIER_BLANK, ZR_OPEN_BLANK_NULL);
constexpr int32_t kPadNo = specifier(ZR_SPECIFIER_PAD, ZR_OPEN_PAD_NO);

// The value tells the rounding modes apart at one decimal: 1.21 lies between 1.2 and 1.3 and
// nearer to 1.2, so ROUND='UP' shows as 1.3 while the mode without a specifier gives 1.2. These
// constants are passed by address, so they live at namespace scope and outlast each item list.
const double kX = 1.21;
const int32_t kI = 5;
// The apostrophe inside the text shows which delimiter is in force: under QUOTE it stands as it
// is, under APOSTROPHE it is doubled, as 'a''b'. Callers pass length 3, which leaves out the
// terminating NUL.
const char kS[] = "a'b";
const double kZ[2] = {1.5, -2.0};

int32_t rewind_unit(int32_t unit) {
  zt::StmtBlock b;
  return for_rewind(b.get(), unit, ctl::IOSTAT);
}

// The statement kinds of the output table.
enum class Kind { Formatted, List, Namelist, Direct, Stream };

// One row yields two statements on the same connection, so its bytes hold both the overridden form
// and the connection's own form. A mode that leaked out of its statement would change the second
// half.
struct OutputRow {
  const char* name;
  Kind kind;
  std::vector<Keyword> open;  // of the unit, besides FILE=
  const char* format;         // formatted kinds
  int32_t word;               // the statement's specifiers
  // A function and not a ready list, because each statement builds its own Items and the word,
  // when there is one, must be in the list before these.
  std::function<void(Items&)> items;
  std::string bytes;  // the file after the statement with its specifiers and then without
};

// Returns the list so that scalars() can go on chaining; used as a row's items function, its
// result is dropped.
Items& xi(Items& it) { return it.ref(T_REAL8, &kX).ref(T_INT4, &kI); }
void scalars(Items& it) { xi(it).chars(kS, 3); }
// The group header comes first and each name directly before its value; the output follows this
// order, X, Z, S.
void group(Items& it) {
  nt::group(it, "g");
  nt::name(it, "x").ref(T_REAL8, &kX);
  nt::name(it, "z").ref(T_COMPLEX8, kZ);
  nt::name(it, "s").chars(kS, 3);
}

// run() picks the entry point from the row's kind, so the table test drives all five kinds with
// one piece of code. The other tests build their own calls, since they put further items between
// the word and the data or expect a failure.
class StatementModes : public FormattedTest {
 protected:
  // One statement of the row's kind on kUnit, with the specifiers item in
  // front when with_word.
  int32_t run(const OutputRow& row, bool with_word, uint32_t flags = kIostat) {
    Items it;
    // The word has to be added before row.items() appends the data, and the flag is set in the
    // same branch so that the two cannot part.
    if (with_word) {
      it.ref(T_INT4, &row.word);
      flags |= kSpec;
    }
    row.items(it);
    it.end();
    zt::StmtBlock b;
    // List and namelist rows have a null format. The "()" keeps FormatText from being built on
    // null, and the calls for those kinds do not receive it.
    zt::FormatText f(row.format ? row.format : "()");
    // Only the calls that pass f.arg() get the runtime-format flag; the list-directed and namelist
    // calls take the plain flags.
    const uint32_t ff = flags | ctl::RUNTIME_FORMAT;
    switch (row.kind) {
      case Kind::Formatted:
      case Kind::Stream:
        return for_write_seq_fmt(b.get(), kUnit, ff, f.arg(), nullptr, it.desc(), it.addr());
      case Kind::List: return for_write_seq_lis(b.get(), kUnit, flags, it.desc(), it.addr());
      case Kind::Namelist: return for_write_seq_nml(b.get(), kUnit, flags, it.desc(), it.addr());
      case Kind::Direct:
        // Record 1 takes the statement with specifiers and record 2 the one without, so the file
        // shows them in the same order as the sequential kinds.
        return for_write_dir_fmt(b.get(), kUnit, ff, it.desc(), it.addr(), with_word ? 1 : 2,
                                 f.arg(), nullptr);
    }
    return -1;
  }
};

TEST_F(StatementModes, OutputSpecifiersHoldForTheirStatementOnly) {
  // The record is longer than the one F6.2 field, so the expected bytes also cover the fill: six
  // characters of number and six blanks in each 12-byte record.
  const std::vector<Keyword> direct = {{K_ACCESS, "DIRECT"}, {K_FORM, "FORMATTED"}, {K_RECL, 12}};
  const std::vector<Keyword> comma = {{ZR_KEY_DECIMAL, "COMMA"}};
  // Each row's bytes put the overridden statement first. For kComma | kDown | kPlus under
  // (F5.1,DP,F5.1) the first field is " +1,2"; DP in the format then overrides the word's comma,
  // so the second is " +1.2", with the sign still from the word. Under the decimal comma the
  // separator between values turns into a semicolon, in complex constants too.
  const OutputRow rows[] = {
      {"DECIMAL='COMMA' on a formatted WRITE",
       Kind::Formatted,
       {},
       "(F6.2,I3)",
       kComma,
       xi,
       "  1,21  5\n  1.21  5\n"},
      {"DECIMAL='POINT' where OPEN said COMMA", Kind::Formatted, comma, "(F6.2)", kPoint,
       [](Items& it) { it.ref(T_REAL8, &kX); }, "  1.21\n  1,21\n"},
      {"SIGN='PLUS'", Kind::Formatted, {}, "(F6.2,I3)", kPlus, xi, " +1.21 +5\n  1.21  5\n"},
      {"SIGN='PROCESSOR_DEFINED' where OPEN said PLUS",
       Kind::Formatted,
       {{ZR_KEY_SIGN, "PLUS"}},
       "(I3)",
       kSignDefault,
       [](Items& it) { it.ref(T_INT4, &kI); },
       "  5\n +5\n"},
      {"ROUND='UP' and ROUND='DOWN'",
       Kind::Formatted,
       {},
       "(F5.1)",
       kUp,
       [](Items& it) { it.ref(T_REAL8, &kX); },
       "  1.3\n  1.2\n"},
      {"several at once, the format's DC still switching",
       Kind::Formatted,
       {},
       "(F5.1,DP,F5.1)",
       kComma | kDown | kPlus,
       [](Items& it) { it.ref(T_REAL8, &kX).ref(T_REAL8, &kX); },
       " +1,2 +1.2\n  1.2  1.2\n"},
      {"a direct-access record", Kind::Direct, direct, "(F6.2)", kComma | kPlus,
       [](Items& it) { it.ref(T_REAL8, &kX); }, " +1,21        1.21      "},
      {"a stream record, the POS= value behind the specifiers",
       Kind::Stream,
       {{K_ACCESS, "STREAM"}, {K_FORM, "FORMATTED"}},
       "(F6.2)",
       kComma,
       [](Items& it) { it.ref(T_REAL8, &kX); },
       "  1,21\n  1.21\n"},
      {"list-directed under the decimal comma",
       Kind::List,
       {},
       nullptr,
       kComma,
       [](Items& it) { it.ref(T_REAL8, &kX).ref(T_COMPLEX8, kZ); },
       "   1,21000000000000      (1,50000000000000;-2,00000000000000)\n"
       "   1.21000000000000      (1.50000000000000,-2.00000000000000)\n"},
      {"list-directed DELIM='QUOTE'",
       Kind::List,
       {},
       nullptr,
       kQuote,
       scalars,
       "   1.21000000000000                5 \"a'b\"\n   1.21000000000000                5 a'b\n"},
      {"namelist DECIMAL='COMMA'",
       Kind::Namelist,
       {},
       nullptr,
       kComma,
       group,
       " &G\n X       =   1,21000000000000     ;\n Z       = "
       "(1,50000000000000;-2,00000000000000);\n"
       " S       =a'b\n /\n"
       " &G\n X       =   1.21000000000000     ,\n Z       = "
       "(1.50000000000000,-2.00000000000000),\n"
       " S       =a'b\n /\n"},
      {"namelist DELIM='QUOTE'",
       Kind::Namelist,
       {},
       nullptr,
       kQuote,
       [](Items& it) {
         nt::group(it, "g");
         nt::name(it, "s").chars(kS, 3);
       },
       " &G\n S       = \"a'b\"\n /\n &G\n S       =a'b\n /\n"},
  };
  for (const OutputRow& row : rows) {
    SCOPED_TRACE(row.name);
    open("out.txt", row.open, kStd);
    if (row.kind == Kind::Stream) {
      // The statement with its specifiers writes at POS=1 what the one
      // before it wrote.
      ASSERT_EQ(run(row, false), 0);
      // Built by hand and not by run(), because the POS= value has to go between the word and the
      // data. The plain record "  1.21\n" fills bytes 1 to 7; this statement goes back to byte 1
      // and covers them with "  1,21\n", which has the same length.
      Items it;
      const int32_t pos = 1;
      // The order is fixed: the specifiers word, then the position, then the data, with kSpec and
      // ZR_CF_POS announcing the first two. Swapped, the 1 would be taken for a word of
      // specifiers.
      it.ref(T_INT4, &row.word).ref(T_INT4, &pos);
      row.items(it);
      it.end();
      zt::FormatText f(row.format);
      zt::StmtBlock b;
      ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, kIostat | kSpec | ZR_CF_POS | ctl::RUNTIME_FORMAT,
                                  f.arg(), nullptr, it.desc(), it.addr()),
                0);
    } else {
      ASSERT_EQ(run(row, true), 0);
    }
    // The same unit without specifiers. For a stream row this carries on behind the record just
    // rewritten, which gives the second line of the expected bytes.
    ASSERT_EQ(run(row, false), 0);
    EXPECT_EQ(closed_contents("out.txt"), row.bytes);
    // The next row opens the same name, perhaps with another access or record length, and must not
    // meet this row's file.
    std::remove(file("out.txt").c_str());
  }
}

// The input table: two READs of the row's kind, the first with the
// specifiers, the second (of the next record) without; each statement k
// fills v[k...] or n[k].
struct InputRow {
  const char* name;
  Kind kind;
  std::vector<Keyword> open;
  std::string text;  // the file
  const char* format;
  int32_t word;
  // Gets both target pointers and uses what its format needs, so one signature serves real,
  // integer and mixed rows.
  std::function<void(Items&, double* v, int32_t* n)> items;
  // Only as many values are compared as the row lists, so an empty vector checks nothing. A target
  // that a failed READ must leave alone is listed with its starting 0.
  std::vector<double> v = {};
  std::vector<int32_t> n = {};
  // Applies to the READ with specifiers only; the second READ must return 0 even where the first
  // one failed.
  int32_t first = 0;  // the first READ's result
};

TEST_F(StatementModes, InputSpecifiersHoldForTheirStatementOnly) {
  auto real = [](Items& it, double* v, int32_t*) { it.ref(T_REAL8, v); };
  auto integer = [](Items& it, double*, int32_t* n) { it.ref(T_INT4, n); };
  // Records of five bytes without line ends: "  1,5  1.5" is "  1,5" as record 1 and "  1.5" as
  // record 2.
  const std::vector<Keyword> direct = {{K_ACCESS, "DIRECT"}, {K_FORM, "FORMATTED"}, {K_RECL, 5}};
  // How the values come about: " 1 2" under I4 is 0102, so 102, when blanks count as zeros, and 12
  // when they are ignored. "12" is two characters short for I4, which PAD='NO' turns into error
  // 67. The double nearest to 0.1 lies just above it, so ROUND='DOWN' must give the next double
  // below, hence the nextafter.
  const InputRow rows[] = {
      {"BLANK='ZERO'", Kind::Formatted, {}, " 1 2\n 1 2\n", "(I4)", kZero, integer, {}, {102, 12}},
      {"BLANK='NULL' where OPEN said ZERO",
       Kind::Formatted,
       {{K_BLANK, "ZERO"}},
       " 1 2\n 1 2\n",
       "(I4)",
       kNull,
       integer,
       {},
       {12, 102}},
      {"PAD='NO' on a short record",
       Kind::Formatted,
       {},
       "12\n12\n",
       "(I4)",
       kPadNo,
       integer,
       {},
       {0, 12},
       67},
      {"DECIMAL='COMMA'", Kind::Formatted, {}, " 1,5\n 1.5\n", "(F4.1)", kComma, real, {1.5, 1.5}},
      {"a point under DECIMAL='COMMA' is an error",
       Kind::Formatted,
       {},
       " 1.5\n 1.5\n",
       "(F4.1)",
       kComma,
       real,
       {0, 1.5},
       {},
       64},
      {"ROUND='DOWN'",
       Kind::Formatted,
       {},
       "0.1\n0.1\n",
       "(F3.1)",
       kDown,
       real,
       {std::nextafter(0.1, 0.0), 0.1},
       {}},
      {"a direct-access record",
       Kind::Direct,
       direct,
       "  1,5  1.5",
       "(F5.1)",
       kComma,
       real,
       {1.5, 1.5}},
      {"list-directed under the decimal comma",
       Kind::List,
       {},
       "1,5;7\n2.5,8\n",
       nullptr,
       kComma,
       [](Items& it, double* v, int32_t* n) { it.ref(T_REAL8, v).ref(T_INT4, n); },
       {1.5, 2.5},
       {7, 8}},
      {"namelist under the decimal comma",
       Kind::Namelist,
       {},
       "&g x=2,5; y=-0,25 /\n&g x=3.5, y=.5 /\n",
       nullptr,
       kComma,
       [](Items& it, double* v, int32_t*) {
         nt::group(it, "g");
         nt::name(it, "x").ref(T_REAL8, v);
         nt::name(it, "y").ref(T_REAL8, v + 1);
       },
       {2.5, -0.25, 3.5, 0.5}},
  };
  for (const InputRow& row : rows) {
    SCOPED_TRACE(row.name);
    open_with("in.txt", row.text, row.open, kStd);
    // Four doubles because a namelist READ fills two of them, x and y, in each of the two
    // statements.
    double v[4] = {};
    int32_t n[2] = {};
    for (int k = 0; k < 2; ++k) {
      Items it;
      uint32_t flags = kIostat;
      // Only the first READ carries the word. The second one reads the next record through the
      // same connection and so shows which modes that connection still has.
      if (k == 0) {
        it.ref(T_INT4, &row.word);
        flags |= kSpec;
      }
      // Keeps the two statements' targets apart. A namelist row uses v[0] and v[1], then v[2] and
      // v[3]; the other kinds use v[k] and n[k].
      row.items(it, v + (row.kind == Kind::Namelist ? 2 * k : k), n + k);
      it.end();
      zt::StmtBlock b;
      zt::FormatText f(row.format ? row.format : "()");
      const uint32_t ff = flags | ctl::RUNTIME_FORMAT;
      // No row expects this value, so a kind that reached no call would fail the check below and
      // not pass as success.
      int32_t r = -99;
      switch (row.kind) {
        case Kind::Formatted:
        case Kind::Stream:
          r = for_read_seq_fmt(b.get(), kUnit, ff, f.arg(), nullptr, it.desc(), it.addr());
          break;
        case Kind::List: r = for_read_seq_lis(b.get(), kUnit, flags, it.desc(), it.addr()); break;
        case Kind::Namelist:
          r = for_read_seq_nml(b.get(), kUnit, flags, it.desc(), it.addr());
          break;
        case Kind::Direct:
          r = for_read_dir_fmt(b.get(), kUnit, ff, it.desc(), it.addr(), k + 1, f.arg(), nullptr);
          break;
      }
      EXPECT_EQ(r, k == 0 ? row.first : 0) << "statement " << k;
    }
    for (size_t i = 0; i < row.v.size(); ++i) EXPECT_EQ(v[i], row.v[i]) << "v[" << i << "]";
    for (size_t i = 0; i < row.n.size(); ++i) EXPECT_EQ(n[i], row.n[i]) << "n[" << i << "]";
    EXPECT_EQ(close_unit(kUnit), 0);
  }
}

// Internal files: the specifiers item comes before the internal file.
struct InternalRow {
  const char* name;
  bool input;
  Kind kind;
  const char* format;
  int32_t word;
  // Its length is also the record length. For a WRITE the text must therefore include the trailing
  // blanks that fill the record, as the two behind 'a''b' do.
  std::string text;  // the internal file: before a READ, after a WRITE
  std::function<void(Items&, double* v, int32_t* n)> items;
  // At most one expected value here and in n, since the loop below offers one double and one
  // integer as targets.
  std::vector<double> v = {};
  std::vector<int32_t> n = {};
  int32_t result = 0;
};

TEST_F(StatementModes, InternalFilesTakeThemToo) {
  auto real = [](Items& it, double* v, int32_t*) { it.ref(T_REAL8, v); };
  auto integer = [](Items& it, double*, int32_t* n) { it.ref(T_INT4, n); };
  // The READ rows start from targets of 0, so the {0} of the PAD='NO' row says that "12" under I6
  // stores nothing when it fails with 67.
  const InternalRow rows[] = {
      {"formatted WRITE, DECIMAL='COMMA' and SIGN='PLUS'", false, Kind::Formatted, "(F6.2)",
       kComma | kPlus, " +1,21", [](Items& it, double*, int32_t*) { it.ref(T_REAL8, &kX); }},
      {"formatted READ, BLANK='ZERO'",
       true,
       Kind::Formatted,
       "(I4)",
       kZero,
       " 1 2",
       integer,
       {},
       {102}},
      {"formatted READ, PAD='NO'",
       true,
       Kind::Formatted,
       "(I6)",
       kPadNo,
       "12",
       integer,
       {},
       {0},
       67},
      {"formatted READ, DECIMAL='COMMA'",
       true,
       Kind::Formatted,
       "(F4.2)",
       kComma,
       "1,25",
       real,
       {1.25}},
      {"list-directed WRITE, DELIM='APOSTROPHE'", false, Kind::List, nullptr, kApostrophe,
       " 'a''b'  ", [](Items& it, double*, int32_t*) { it.chars(kS, 3); }},
      {"list-directed READ, DECIMAL='COMMA'",
       true,
       Kind::List,
       nullptr,
       kComma,
       "1,5;2",
       [](Items& it, double* v, int32_t* n) { it.ref(T_REAL8, v).ref(T_INT4, n); },
       {1.5},
       {2}},
      {"namelist WRITE, DELIM='NONE'", false, Kind::Namelist, nullptr,
       specifier(ZR_SPECIFIER_DELIM, ZR_OPEN_DELIM_NONE), " &G  S       =a'b  /             ",
       [](Items& it, double*, int32_t*) {
         nt::group(it, "g");
         nt::name(it, "s").chars(kS, 3);
       }},
      {"namelist READ, DECIMAL='COMMA'",
       true,
       Kind::Namelist,
       nullptr,
       kComma,
       "&g x=0,5; n=3 /",
       [](Items& it, double* v, int32_t* n) {
         nt::group(it, "g");
         nt::name(it, "x").ref(T_REAL8, v);
         nt::name(it, "n").ref(T_INT4, n);
       },
       {0.5},
       {3}},
  };
  for (const InternalRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A WRITE starts from a buffer full of '?', so a byte that was neither written nor
    // blank-filled shows up in the comparison.
    std::string buf = row.input ? row.text : std::string(row.text.size(), '?');
    double v[1] = {};
    int32_t n[1] = {};
    Items it;
    // The list keeps the address of buf's characters, so buf must not be resized or reassigned
    // before the call has run.
    it.ref(T_INT4, &row.word).chars(buf.data(), buf.size());
    row.items(it, v, n);
    it.end();
    zt::StmtBlock b;
    const uint32_t flags = kIostat | kStd | kSpec;
    zt::FormatText f(row.format ? row.format : "()");
    int32_t r = -99;
    switch (row.kind) {
      case Kind::Formatted:
        // Choosing the function with ?: works only while the READ and WRITE entry points have the
        // same signature; the same holds for the two cases below.
        r = (row.input ? for_read_int_fmt : for_write_int_fmt)(
            b.get(), flags | ctl::RUNTIME_FORMAT, f.arg(), nullptr, it.desc(), it.addr());
        break;
      case Kind::List:
        r = (row.input ? for_read_int_lis : for_write_int_lis)(b.get(), flags, it.desc(),
                                                               it.addr());
        break;
      // Takes the namelist rows. A Direct or Stream row would land here as well, so such kinds do
      // not belong in this table.
      default:
        r = (row.input ? for_read_int_nml : for_write_int_nml)(b.get(), flags, it.desc(),
                                                               it.addr());
        break;
    }
    EXPECT_EQ(r, row.result);
    if (!row.input) {
      EXPECT_EQ(buf, row.text);
    }
    for (size_t i = 0; i < row.v.size(); ++i) EXPECT_EQ(v[i], row.v[i]);
    for (size_t i = 0; i < row.n.size(); ++i) EXPECT_EQ(n[i], row.n[i]);
  }
}

// The statements that may not have a specifier, and values outside the
// tables; the unit is left as it was.
TEST_F(StatementModes, RefusedSpecifiersAndValues) {
  enum Statement { FmtWrite, FmtRead, ListRead, UnfWrite, UnfRead, NmlRead };
  struct Row {
    const char* name;
    Statement statement;
    int32_t word;
    int32_t result;
  };
  // The result depends on the field as well as on the fault. On unformatted statements DECIMAL=
  // gives 48 but DELIM= gives 750 and PAD= 752; past their tables BLANK= gives 573 and PAD= 753,
  // while the others give 48. The last row pairs a valid DECIMAL with a bad SIGN: one bad field
  // refuses the whole word.
  const Row rows[] = {
      {"DELIM= on a formatted WRITE", FmtWrite, kQuote, 48},
      {"DELIM= on a READ", ListRead, kQuote, 48},
      {"BLANK= on a WRITE", FmtWrite, kZero, 48},
      {"PAD= on a WRITE", FmtWrite, kPadNo, 48},
      {"SIGN= on a READ", FmtRead, kPlus, 48},
      {"SIGN= on a namelist READ", NmlRead, kPlus, 48},
      {"DECIMAL= on an unformatted WRITE", UnfWrite, kComma, 48},
      {"DELIM= on an unformatted WRITE", UnfWrite, kQuote, 750},
      {"PAD= on an unformatted READ", UnfRead, kPadNo, 752},
      {"a DECIMAL= value the compiled code could not look up", FmtWrite,
       specifier(ZR_SPECIFIER_DECIMAL, ZR_SPECIFIER_BAD_VALUE), 48},
      {"ROUND= past its table", FmtWrite, specifier(ZR_SPECIFIER_ROUND, 7), 48},
      {"SIGN= past its table", FmtWrite, specifier(ZR_SPECIFIER_SIGN, 4), 48},
      {"BLANK= past its table", FmtRead, specifier(ZR_SPECIFIER_BLANK, 3), 573},
      {"DELIM= past its table", ListRead, specifier(ZR_SPECIFIER_DELIM, 4) | kComma, 48},
      {"PAD= past its table", FmtRead, specifier(ZR_SPECIFIER_PAD, 3), 753},
      {"a good field does not excuse a bad one", FmtWrite, kComma | specifier(ZR_SPECIFIER_SIGN, 9),
       48},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool unformatted = row.statement == UnfWrite || row.statement == UnfRead;
    std::vector<Keyword> kw = {{ZR_KEY_DECIMAL, "POINT"}};
    // Replaces the list and does not add to it, because DECIMAL= belongs to formatted connections
    // only.
    if (unformatted) kw = {{K_FORM, "UNFORMATTED"}};
    open_with("f.dat", unformatted ? std::string(12, '\0') : "1.5\n", kw, kStd);
    // Starts at 0 while the formatted file holds 1.5, so a refused formatted READ that still
    // stored its item would be noticed.
    double x = 0;
    Items it;
    it.ref(T_INT4, &row.word).ref(T_REAL8, row.statement == FmtWrite ? &kX : &x).end();
    zt::StmtBlock b;
    zt::FormatText f("(F4.1)");
    const uint32_t flags = kIostat | kSpec;
    const uint32_t ff = flags | ctl::RUNTIME_FORMAT;
    int32_t r = -99;
    switch (row.statement) {
      case FmtWrite:
        r = for_write_seq_fmt(b.get(), kUnit, ff, f.arg(), nullptr, it.desc(), it.addr());
        break;
      case FmtRead:
        r = for_read_seq_fmt(b.get(), kUnit, ff, f.arg(), nullptr, it.desc(), it.addr());
        break;
      case ListRead: r = for_read_seq_lis(b.get(), kUnit, flags, it.desc(), it.addr()); break;
      case UnfWrite: r = for_write_seq(b.get(), kUnit, flags, it.desc(), it.addr()); break;
      case UnfRead: r = for_read_seq(b.get(), kUnit, flags, it.desc(), it.addr()); break;
      case NmlRead: {
        // A namelist needs its group header between the word and the members, so this case builds
        // its own list and leaves the common one unused.
        Items g;
        g.ref(T_INT4, &row.word);
        nt::group(g, "g");
        nt::name(g, "x").ref(T_REAL8, &x);
        g.end();
        r = for_read_seq_nml(b.get(), kUnit, flags, g.desc(), g.addr());
        break;
      }
    }
    EXPECT_EQ(r, row.result);
    EXPECT_EQ(b.lub(), 0u) << "the unit is released";
    EXPECT_EQ(x, 0.0) << "no item is transferred";
    if (!unformatted) {
      // The connection's modes stand: the file reads as it is.
      Items in;
      // The file has a single record, so this READ gives 1.5 only if the refused statement neither
      // moved past that record nor wrote over it.
      in.ref(T_REAL8, &x).end();
      ASSERT_EQ(read_fmt(kUnit, "(F4.1)", in, kIostat), 0);
      EXPECT_EQ(x, 1.5);
    }
    EXPECT_EQ(close_unit(kUnit), 0);
  }
  // The item must be an INTEGER(4).
  open("f.txt");
  // The flag promises a word of specifiers, but the first item is a REAL(8). The statement must be
  // refused for the item's type, whatever its value.
  const double word = 1;
  Items it;
  it.ref(T_REAL8, &word).ref(T_REAL8, &kX).end();
  zt::StmtBlock b;
  zt::FormatText f("(F4.1)");
  EXPECT_EQ(for_write_seq_fmt(b.get(), kUnit, kIostat | kSpec | ctl::RUNTIME_FORMAT, f.arg(),
                              nullptr, it.desc(), it.addr()),
            48);
}

// A statement that fails after its specifiers took effect, with IOSTAT= or
// through the end-of-file, leaves the connection's modes to the next one.
TEST_F(StatementModes, ModesEndWithAFailedStatement) {
  open("out.txt", {}, kStd);
  const char* text = "x";
  Items bad;
  // The REAL is edited under the comma before the CHARACTER item meets I2 and fails with 61, so
  // the failure comes while the override is in force.
  bad.ref(T_INT4, &kComma).ref(T_REAL8, &kX).chars(text, 1).end();
  EXPECT_EQ(write_fmt(kUnit, "(F5.2,I2)", bad, kIostat | kSpec), 61);
  Items good;
  good.ref(T_REAL8, &kX).end();
  EXPECT_EQ(write_fmt(kUnit, "(F5.2)", good, kIostat), 0);
  // The failed statement's record is not written.
  EXPECT_EQ(closed_contents("out.txt"), " 1.21\n");

  open_with("in.txt", " 1 2\n");
  int32_t n = 0;
  Items first;
  // Both items name n. The format has one I4, so the second item needs a second record, which the
  // file does not have: the first item stores 102 (blanks as zeros) and the end of file leaves it
  // there.
  first.ref(T_INT4, &kZero).ref(T_INT4, &n).ref(T_INT4, &n).end();
  EXPECT_EQ(read_fmt(kUnit, "(I4)", first, kIostat | ctl::END | kSpec), -1);
  EXPECT_EQ(n, 102);
  Items again;
  again.ref(T_INT4, &n).end();
  // The last READ ran into the end of the file. Rewinding lets the same record be read again, and
  // 12 instead of 102 shows that the blanks are ignored once more.
  ASSERT_EQ(rewind_unit(kUnit), 0);
  EXPECT_EQ(read_fmt(kUnit, "(I4)", again, kIostat), 0);
  EXPECT_EQ(n, 12);
}

TEST_F(StatementModes, ABadValueWithoutIostatEndsTheProgram) {
  // Without IOSTAT= the error ends the process, so the statement runs in a child. The _Exit(0) is
  // reached only if the WRITE returns, and exit code 48 rules that out.
  zt::ChildResult r = zt::run_in_child([&] {
    open("out.txt");
    const int32_t word = specifier(ZR_SPECIFIER_DECIMAL, ZR_SPECIFIER_BAD_VALUE);
    Items it;
    it.ref(T_INT4, &word).ref(T_REAL8, &kX).end();
    write_fmt(kUnit, "(F5.2)", it, kSpec);
    std::_Exit(0);
  });
  EXPECT_EQ(r.exit_code, 48);
  EXPECT_EQ(r.err, "forrtl: severe (48): invalid argument to FORTRAN Run-Time Library\n");
}

// Namelists under the decimal comma read back what they write, complex
// values and repeat counts included.
TEST_F(StatementModes, NamelistUnderTheDecimalCommaReadsBack) {
  open("g.nml", {{ZR_KEY_DECIMAL, "COMMA"}}, kStd);
  // The first two elements are equal so that the output uses a repeat count, 2*0,5. All the values
  // here are exact in binary and short in decimal, which is why the bytes can be compared after
  // the round trip.
  const double a[3] = {0.5, 0.5, -1.75};
  const double z[2] = {2.25, -0.125};
  const int32_t k[2] = {4, 5};
  // One function describes the group for both directions, so names, types and order cannot differ
  // between WRITE and READ. The pointers are to const, yet the READ stores through them: pass it
  // only arrays that are not const themselves.
  auto members = [](Items& it, const double* a, const double* z, const int32_t* k) {
    nt::group(it, "g");
    nt::name(it, "a").bounds(T_REAL8, a, {{1, 3, 8}});
    nt::name(it, "z").ref(T_COMPLEX8, z);
    // The last argument is the array's size in bytes, not its number of elements.
    nt::name(it, "k").array(T_INT4, k, 2 * sizeof(int32_t));
  };
  Items out;
  members(out, a, z, k);
  out.end();
  ASSERT_EQ(nt::write_nml(kUnit, out, kIostat), 0);
  // The unit stays open between WRITE and READ, so both run under the same DECIMAL='COMMA'
  // connection; the bytes are compared last, when the file is closed.
  ASSERT_EQ(rewind_unit(kUnit), 0);
  double a2[3] = {}, z2[2] = {};
  int32_t k2[2] = {};
  Items in;
  members(in, a2, z2, k2);
  in.end();
  ASSERT_EQ(nt::read_nml(kUnit, in, kIostat), 0);
  EXPECT_EQ(std::memcmp(a, a2, sizeof a), 0);
  EXPECT_EQ(std::memcmp(z, z2, sizeof z), 0);
  EXPECT_EQ(std::memcmp(k, k2, sizeof k), 0);
  EXPECT_EQ(closed_contents("g.nml"),
            " &G\n A       = 2*0,500000000000000;  -1,75000000000000     ;\n"
            " Z       = (2,25000000000000;-0,125000000000000);\n"
            " K       =           4;           5\n /\n");
}

// A scalar internal file takes the whole group in its one record; what
// does not fit is error 66; the record reads back.
TEST_F(StatementModes, NamelistWriteFillsAScalarInternalFile) {
  const int32_t n = 7;
  const double a[2] = {1.5, -2.0};
  char s[3] = {'a', '\'', 'b'};
  auto members = [](Items& it, const int32_t* n, const double* a, char* s) {
    nt::group(it, "g");
    nt::name(it, "n").ref(T_INT4, n);
    nt::name(it, "a").array(T_REAL8, a, sizeof(double) * 2);
    nt::name(it, "s").chars(s, 3);
  };
  // Longer than the group, and filled with '?' so that the comparison also checks that the rest of
  // the record is blanked.
  std::string one(120, '?');
  Items out;
  out.chars(one.data(), one.size());
  members(out, &n, a, s);
  out.end();
  zt::StmtBlock b;
  ASSERT_EQ(for_write_int_nml(b.get(), kIostat | kStd, out.desc(), out.addr()), 0);
  // Items that take separate records in an external file are here joined in one, two blanks apart.
  // The text comes out delimited, its apostrophe doubled, which lets the READ below restore a'b.
  std::string record =
      " &G  N       =           7,  A       =   1.50000000000000     ,  -2.00000000000000     ,"
      "  S       = 'a''b'  /";
  record.resize(one.size(), ' ');
  EXPECT_EQ(one, record);

  int32_t n2 = 0;
  double a2[2] = {};
  Items in;
  in.chars(one.data(), one.size());
  // Clears the text first, so that finding a'b afterwards proves the READ stored it; s still holds
  // it from the WRITE.
  std::memset(s, ' ', 3);
  members(in, &n2, a2, s);
  in.end();
  ASSERT_EQ(for_read_int_nml(b.get(), kIostat | kStd, in.desc(), in.addr()), 0);
  EXPECT_EQ(n2, n);
  EXPECT_EQ(std::memcmp(a, a2, sizeof a), 0);
  EXPECT_EQ(std::string(s, 3), kS);

  // Every length short of the group is an overflow, never a loop or a
  // write past the record.
  for (size_t len : {1, 3, 30, 60, 99}) {
    SCOPED_TRACE(len);
    // The four '#' behind the record are not part of the length given to the call, so they must
    // survive; a changed one would mean a write beyond len.
    std::string small(len + 4, '#');
    Items it;
    it.chars(small.data(), len);
    members(it, &n, a, s);
    it.end();
    EXPECT_EQ(for_write_int_nml(b.get(), kIostat | kStd, it.desc(), it.addr()), 66);
    EXPECT_EQ(small.substr(len), "####");
  }
}

}  // namespace
