// List-directed output through for_write_seq_lis and for_write_int_lis: the
// field of every type under both editing tables, line splitting, separators,
// delimiters, internal files and the failures, checked on the bytes written.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "transfer/list_fixture.h"

namespace {

using namespace lt;
using zt::Items;

// One value: its type code and its bytes (the characters of type 56).
struct Value {
  int type;
  std::vector<uint8_t> bytes;
};

template <class T>
Value val(int type, T v) {
  Value x{type, std::vector<uint8_t>(sizeof(T))};
  std::memcpy(x.bytes.data(), &v, sizeof(T));
  return x;
}
template <class T>
Value cplx(int type, T re, T im) {
  T both[2] = {re, im};
  Value x{type, std::vector<uint8_t>(sizeof both)};
  std::memcpy(x.bytes.data(), both, sizeof both);
  return x;
}
Value text(const std::string& s) {
  return Value{zt::T_CHAR, std::vector<uint8_t>(s.begin(), s.end())};
}

// Foreign real forms, made by the library's own conversions.
Value mor_f(float f) {
  uint32_t m;
  cvt_ieee_single_to_mor_f(&f, 0, &m);
  return val(zt::T_REAL4_F, m);
}
Value mor_f_complex(float re, float im) {
  uint32_t m[2];
  cvt_ieee_single_to_mor_f(&re, 0, &m[0]);
  cvt_ieee_single_to_mor_f(&im, 0, &m[1]);
  return cplx(zt::T_COMPLEX4_F, m[0], m[1]);
}
Value mor_d(int type, double d) {
  uint64_t m;
  cvt_ieee_double_to_mor_d(&d, 0, &m);
  return val(type, m);
}
Value mor_g(int type, double d) {
  uint64_t m;
  cvt_ieee_double_to_mor_g(&d, 0, &m);
  return val(type, m);
}
Value mor_complex(int type, bool g, double re, double im) {
  uint64_t m[2];
  if (g) {
    cvt_ieee_double_to_mor_g(&re, 0, &m[0]);
    cvt_ieee_double_to_mor_g(&im, 0, &m[1]);
  } else {
    cvt_ieee_double_to_mor_d(&re, 0, &m[0]);
    cvt_ieee_double_to_mor_d(&im, 0, &m[1]);
  }
  return cplx(type, m[0], m[1]);
}

void add(Items& it, Value& v) {
  if (v.type == zt::T_CHAR) it.chars(reinterpret_cast<char*>(v.bytes.data()), v.bytes.size());
  else it.ref(v.type, v.bytes.data());
}

class ListOutput : public ListTest {
 protected:
  // WRITE (kUnit, *) values, with the unit connected by the statement itself
  // (so that flags' connection options apply); returns the file's bytes.
  std::string written(std::vector<Value> values, uint32_t flags = 0, int32_t* result = nullptr) {
    Items it;
    for (Value& v : values) add(it, v);
    it.end();
    int32_t r = write_list(kUnit, it, flags);
    if (result) *result = r;
    else EXPECT_EQ(r, 0);
    EXPECT_EQ(close_unit(kUnit), 0);
    std::string bytes = zt::read_file(file("fort.31"));
    std::remove(file("fort.31").c_str());
    return bytes;
  }
};

struct FieldCase {
  const char* name;
  uint32_t flags;
  Value value;
  std::string record;  // without the line end
};

TEST_F(ListOutput, EveryTypeGetsTheFieldOfItsTableRow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const FieldCase cases[] = {
      {"INTEGER(1) I5", 0, val<int8_t>(zt::T_INT1, -100), " -100"},
      {"unsigned 1-byte I5", 0, val<uint8_t>(zt::T_UINT1, 255), "  255"},
      {"INTEGER(2) I7", 0, val<int16_t>(zt::T_INT2, -32768), " -32768"},
      {"unsigned 2-byte I7", 0, val<uint16_t>(zt::T_UINT2, 65535), "  65535"},
      {"INTEGER(4) I12", 0, val<int32_t>(zt::T_INT4, 1), "           1"},
      {"unsigned 4-byte I12", 0, val<uint32_t>(zt::T_UINT4, 4294967295u), "  4294967295"},
      {"INTEGER(8) I22", 0, val<int64_t>(zt::T_INT8, INT64_MIN), "  -9223372036854775808"},
      {"unsigned 8-byte I22", 0, val<uint64_t>(zt::T_UINT8, UINT64_MAX), "  18446744073709551615"},
      {"LOGICAL(4) true", 0, val<int32_t>(zt::T_LOG4, -1), " T"},
      {"LOGICAL(4) second code", 0, val<int32_t>(zt::T_LOG4B, 0), " F"},
      {"LOGICAL(1) false", 0, val<int8_t>(zt::T_LOG1, 0), " F"},
      {"LOGICAL(2) true", 0, val<int16_t>(zt::T_LOG2, -1), " T"},
      {"LOGICAL(8) true", 0, val<int64_t>(zt::T_LOG8, -1), " T"},
      {"REAL(4) F form", 0, val<float>(zt::T_REAL4, 1.0f), "   1.000000    "},
      {"REAL(4) negative below 1", 0, val<float>(zt::T_REAL4, -0.5f), " -0.5000000    "},
      {"REAL(4) zero takes the E form", 0, val<float>(zt::T_REAL4, 0.0f), "  0.0000000E+00"},
      {"REAL(4) large", 0, val<float>(zt::T_REAL4, 1e10f), "  0.1000000E+11"},
      {"REAL(4) NaN", 0, val<float>(zt::T_REAL4, nan), " NaN           "},
      {"REAL(4) -Infinity", 0, val<float>(zt::T_REAL4, -inf), " -Infinity     "},
      {"REAL(4) MOR F", 0, mor_f(1.0f), "   1.000000    "},
      {"REAL(8)", 0, val<double>(zt::T_REAL8, 3.141592653589793), "   3.14159265358979     "},
      {"REAL(8) three exponent digits", 0, val<double>(zt::T_REAL8, 1e300),
       "  0.100000000000000E+301"},
      {"REAL(8) MOR D", 0, mor_d(zt::T_REAL8_D, 1.0), "   1.000000000000000    "},
      {"REAL(8) MOR G", 0, mor_g(zt::T_REAL8_G, 1.0), "   1.00000000000000     "},
      {"COMPLEX(4)", 0, cplx<float>(zt::T_COMPLEX4, 1.0f, 2.0f), " (1.000000,2.000000)"},
      {"COMPLEX(4) second code", 0, cplx<float>(zt::T_COMPLEX4B, -1.5f, 0.0f),
       " (-1.500000,0.0000000E+00)"},
      {"COMPLEX(4) MOR F", 0, mor_f_complex(1.0f, 2.0f), " (1.000000,2.000000)"},
      {"COMPLEX(8)", 0, cplx<double>(zt::T_COMPLEX8, 1.5, -2.25e-10),
       " (1.50000000000000,-.225000000000000E-009)"},
      {"COMPLEX(8) second code G23.16E3", 0, cplx<double>(zt::T_COMPLEX8B, 1.5, 1e100),
       " (1.500000000000000,.1000000000000000E+101)"},
      {"COMPLEX(8) MOR D", 0, mor_complex(zt::T_COMPLEX8_D, false, 1.0, 2.0),
       " (1.000000000000000,2.000000000000000)"},
      {"COMPLEX(8) MOR G", 0, mor_complex(zt::T_COMPLEX8_G, true, 1.0, 2.0),
       " (1.00000000000000,2.00000000000000)"},
      {"CHARACTER", 0, text("abc"), " abc"},
      {"CHARACTER of length 0", 0, text(""), ""},
      // The second table widens small integers and the IEEE reals, which
      // also take the F form by magnitude.
      {"second table INTEGER(1)", kSecondTable, val<int8_t>(zt::T_INT1, 5), "           5"},
      {"second table INTEGER(2)", kSecondTable, val<int16_t>(zt::T_INT2, -7), "          -7"},
      {"second table REAL(4)", kSecondTable, val<float>(zt::T_REAL4, 1.0f), "        1.000000"},
      {"second table REAL(4) large", kSecondTable, val<float>(zt::T_REAL4, 1e10f),
       "    0.100000E+11"},
      {"second table REAL(8)", kSecondTable, val<double>(zt::T_REAL8, 1.0),
       "        1.000000000000000"},
      {"second table COMPLEX(8) fills 2w+2 columns", kSecondTable,
       cplx<double>(zt::T_COMPLEX8, 1.0, 2.0),
       "               (1.000000000000000,2.000000000000000)"},
      {"second table COMPLEX(4) G14.7E2", kSecondTable, cplx<float>(zt::T_COMPLEX4, 2.0f, 3.0f),
       "         (2.0000000,3.0000000)"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written({c.value}, c.flags), c.record + "\n");
  }
}

TEST_F(ListOutput, FieldsFillLinesOfEightyColumns) {
  // Six 12-column fields fill 72 columns; the seventh starts a new line.
  std::vector<Value> seven;
  for (int32_t i = 1; i <= 7; ++i) seven.push_back(val<int32_t>(zt::T_INT4, i));
  std::string line1;
  for (int i = 1; i <= 6; ++i) line1 += "           " + std::to_string(i);
  EXPECT_EQ(written(seven), line1 + "\n           7\n");

  EXPECT_EQ(written({val<int32_t>(zt::T_INT4, 1), val<int32_t>(zt::T_INT4, -2)}),
            "           1          -2\n");

  // Five fields leave 20 columns, exactly what (1.000000,2.000000) with its
  // blank needs; after six it goes to the next line.
  std::vector<Value> five(5, val<int32_t>(zt::T_INT4, 0));
  five.push_back(cplx<float>(zt::T_COMPLEX4, 1.0f, 2.0f));
  EXPECT_EQ(written(five),
            "           0           0           0           0           0"
            " (1.000000,2.000000)\n");
  std::vector<Value> six(6, val<int32_t>(zt::T_INT4, 0));
  six.push_back(cplx<float>(zt::T_COMPLEX4, 1.0f, 2.0f));
  EXPECT_EQ(written(six),
            "           0           0           0           0           0           0"
            "\n (1.000000,2.000000)\n");
}

TEST_F(ListOutput, CharacterValuesAreJoinedAndSplit) {
  // A blank at the line start only; consecutive character values touch.
  EXPECT_EQ(written({text("AB"), text("CD")}), " ABCD\n");
  // A character value after a number gets one blank, unless bit 26 asks
  // for none.
  EXPECT_EQ(written({val<int32_t>(zt::T_INT4, 1), text("xyz")}), "           1 xyz\n");
  EXPECT_EQ(written({val<int32_t>(zt::T_INT4, 1), text("xyz")}, kNoBlankBeforeChar),
            "           1xyz\n");
  // A number after a character value carries its own blanks.
  EXPECT_EQ(written({text("xyz"), val<int32_t>(zt::T_INT4, 1)}), " xyz           1\n");

  // Longer than a line: split, every line starting with a blank.
  const std::string x(200, 'x');
  EXPECT_EQ(written({text(x)}),
            " " + x.substr(0, 79) + "\n " + x.substr(79, 79) + "\n " + x.substr(158) + "\n");
  // Longer than the rest of a line that holds something: to the next line
  // (the separating blank stays at the end of the first).
  const std::string y(75, 'y');
  EXPECT_EQ(written({val<int32_t>(zt::T_INT4, 1), text(y)}), "           1 \n " + y + "\n");
  // Under the second table the rest of the line is filled first.
  EXPECT_EQ(written({val<int32_t>(zt::T_INT4, 1), text(y)}, kSecondTable),
            "           1 " + y.substr(0, 67) + "\n " + y.substr(67) + "\n");
}

TEST_F(ListOutput, FortranCarriageControlLinesHoldSeventyNineColumns) {
  // The blank that starts each line is the carriage-control character: it
  // is not written and takes no column.
  open("f.txt", {{K_CARRIAGECONTROL, "FORTRAN"}});
  const std::string x(100, 'x');
  int32_t v[7] = {1, 2, 3, 4, 5, 6, 7};
  Items chars;
  chars.chars(x.data(), x.size()).end();
  EXPECT_EQ(write_list(kUnit, chars), 0);
  Items numbers;
  numbers.array(zt::T_INT4, v, sizeof v).end();
  EXPECT_EQ(write_list(kUnit, numbers), 0);
  EXPECT_EQ(closed_contents("f.txt"),
            x.substr(0, 79) + "\r\n" + x.substr(79) + "\r\n" +
                "          1           2           3           4           5           6\r\n"
                "          7\r\n");
}

TEST_F(ListOutput, DelimitedUnderTheStandardSemanticsOption) {
  struct Case {
    const char* delim;
    uint32_t open_flags;
    std::vector<std::string> values;
    std::string record;
  };
  const Case cases[] = {
      {"APOSTROPHE", kIostat | kStd, {"O'K"}, " 'O''K'"},
      {"QUOTE", kIostat | kStd, {"say \"hi\""}, " \"say \"\"hi\"\"\""},
      {"APOSTROPHE", kIostat | kStd, {"A", "B"}, " 'A' 'B'"},
      {"NONE", kIostat | kStd, {"O'K"}, " O'K"},
      {"APOSTROPHE", kIostat, {"O'K"}, " O'K"},  // without the option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.delim) + " " + c.values[0]);
    open("d.txt", {{K_DELIM, c.delim}}, c.open_flags);
    Items it;
    for (const std::string& v : c.values) it.chars(v.data(), v.size());
    it.end();
    EXPECT_EQ(write_list(kUnit, it), 0);
    EXPECT_EQ(closed_contents("d.txt"), c.record + "\n");
    std::remove(file("d.txt").c_str());
  }
}

TEST_F(ListOutput, EmptyStatementsAndEmptyArrays) {
  EXPECT_EQ(written({}), "\n");
  EXPECT_EQ(written({}, kSecondTable), " \n");
  // An empty contiguous array writes nothing; under the standard-semantics
  // option the record is then not written at all.
  for (uint32_t flags : {0u, kStd}) {
    int32_t none[1] = {0};
    Items it;
    it.array(zt::T_INT4, none, 0).end();
    EXPECT_EQ(write_list(kUnit, it, flags), 0);
    EXPECT_EQ(close_unit(kUnit), 0);
    EXPECT_EQ(zt::read_file(file("fort.31")), flags ? "" : "\n");
    std::remove(file("fort.31").c_str());
  }
}

TEST_F(ListOutput, ArraysAndContinuationCalls) {
  // A complex array of form 5 (walked part by part), a bounded array with a
  // stride, and a statement spread over two calls whose line continues.
  float c[4] = {1, 2, 3, 4};
  int32_t m[6] = {1, 2, 3, 4, 5, 6};
  Items first;
  first.array(zt::T_COMPLEX4, c, sizeof c).end_call();
  Items second;
  second.bounds(zt::T_INT4, m, {{1, 3, 8}}).end();
  zt::StmtBlock b;
  ASSERT_EQ(for_write_seq_lis(b.get(), kUnit, 0, first.desc(), first.addr()), 0);
  EXPECT_NE(b.lub(), 0);
  ASSERT_EQ(for_write_seq_lis_xmit(b.get(), second.desc(), second.addr()), 0);
  EXPECT_EQ(b.lub(), 0);
  EXPECT_EQ(closed_contents("fort.31"),
            " (1.000000,2.000000) (3.000000,4.000000)           1           3           5\n");
}

TEST_F(ListOutput, InternalFiles) {
  // A scalar: one record, blank beyond the values.
  {
    std::string rec(30, '?');
    int32_t a = 1, b = 2;
    Items it;
    it.chars(rec.data(), rec.size()).ref(zt::T_INT4, &a).ref(zt::T_INT4, &b).end();
    EXPECT_EQ(write_internal(it), 0);
    EXPECT_EQ(rec, "           1           2      ");
  }
  // A complex value wider than the record is split after its comma.
  {
    char recs[2][12];
    std::memset(recs, '?', sizeof recs);
    float z[2] = {1, 2};
    Items it;
    it.char_array(&recs[0][0], sizeof recs, 12).ref(zt::T_COMPLEX4, z).end();
    EXPECT_EQ(write_internal(it), 0);
    EXPECT_EQ(std::string(&recs[0][0], sizeof recs), " (1.000000,  2.000000)  ");
  }
  // Two records of 20 take one I12 field each; a third value overflows
  // (error 66), and what was written is stored, the second record starting
  // blank whatever it held.
  {
    char recs[2][20];
    std::memset(recs, 'z', sizeof recs);
    int32_t v[3] = {1, 2, 3};
    Items it;
    it.char_array(&recs[0][0], sizeof recs, 20).array(zt::T_INT4, v, sizeof v).end();
    EXPECT_EQ(write_internal(it, kIostat), 66);
    EXPECT_EQ(std::string(&recs[0][0], sizeof recs), "           1                   2        ");
  }
  // An internal file of no elements fails at its first item.
  {
    char none[1] = {'q'};
    int32_t a = 1;
    Items it;
    it.char_array(none, 0, 8).ref(zt::T_INT4, &a).end();
    EXPECT_EQ(write_internal(it, kIostat), 27);
    Items empty;
    empty.char_array(none, 0, 8).end();
    EXPECT_EQ(write_internal(empty, kIostat), 0);
  }
}

TEST_F(ListOutput, ConnectionsThatRefuseListOutput) {
  zt::write_file(file("in.txt"), "x\n");
  struct Case {
    const char* name;
    std::vector<Keyword> keywords;
    int32_t iostat;
  };
  const Case cases[] = {
      {"read-only", {{K_ACTION, "READ"}}, 47},
      {"unformatted", {{K_FORM, "UNFORMATTED"}}, 31},
      {"direct access", {{K_ACCESS, "DIRECT"}, {K_FORM, "FORMATTED"}, {K_RECL, "20"}}, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("in.txt", c.keywords);
    int32_t a = 1;
    Items it;
    it.ref(zt::T_INT4, &a).end();
    EXPECT_EQ(write_list(kUnit, it, kIostat), c.iostat);
    // The unit was released: the next statement on it runs.
    Items again;
    again.ref(zt::T_INT4, &a).end();
    EXPECT_EQ(write_list(kUnit, again, kIostat), c.iostat);
    EXPECT_EQ(close_unit(kUnit), 0);
  }
}

TEST_F(ListOutput, FailureMessages) {
  // Without IOSTAT= the message names the more specific error; a severe one
  // ends the program with it.
  const std::string path = file("u.bin");
  zt::ChildResult r = zt::run_in_child([&] {
    open_file(kUnit, path, {{K_FORM, "UNFORMATTED"}});
    int32_t a = 1;
    Items it;
    it.ref(zt::T_INT4, &a).end();
    write_list(kUnit, it);
  });
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err,
            "forrtl: severe (257): formatted I/O to unit open for unformatted transfers, unit 31, "
            "file " +
                path + "\n");

  // An output conversion error is kept to the end of the statement: the
  // record is written (asterisks in the field), then error 63 is reported
  // and the program goes on.
  float big[2] = {1234567.0f, 1.0f};
  zt::ChildResult e = zt::run_in_child([&] {
    Items it;
    it.ref(zt::T_COMPLEX4, big).end();
    int32_t rc = write_list(kUnit, it, kSecondTable);
    close_unit(kUnit);
    std::printf("rc=%d", rc);
  });
  EXPECT_EQ(e.exit_code, 0);
  EXPECT_EQ(e.out, "rc=63");
  EXPECT_EQ(e.err,
            "forrtl: error (63): output conversion error, unit 31, file " + file("fort.31") + "\n");
  EXPECT_EQ(zt::read_file(file("fort.31")), "    (**************,1.0000000)\n");
  // With the quiet-conversion bit the number comes back without a message.
  int32_t rc;
  written({cplx<float>(zt::T_COMPLEX4, 1234567.0f, 1.0f)}, kSecondTable | kQuiet, &rc);
  EXPECT_EQ(rc, 63);
}

}  // namespace
