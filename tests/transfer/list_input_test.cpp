// List-directed input through for_read_seq_lis and for_read_int_lis: the
// value forms, separators, null values and repeat counts, complex and
// character values over record ends, the assignment rules of every item type
// and the syntax errors, each case run from an internal file and from an
// external one.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "transfer/list_fixture.h"

namespace {

using namespace lt;
using zt::Items;

// The items of a case, one letter each: i INTEGER(4), b INTEGER(1),
// k INTEGER(8), d REAL(8), f REAL(4), z COMPLEX(8), l LOGICAL(4),
// m LOGICAL(1), a CHARACTER(3), s CHARACTER(8). Every item starts with a
// value a null value leaves in place: -9, (-9,-9), logical 99, "###".
struct Vars {
  explicit Vars(const std::string& kinds) : kinds(kinds), store(kinds.size()) {
    for (size_t n = 0; n < kinds.size(); ++n) {
      Slot& s = store[n];
      switch (kinds[n]) {
        case 'i': s.i4 = -9; break;
        case 'b': s.i1 = -9; break;
        case 'k': s.i8 = -9; break;
        case 'd': s.d = -9; break;
        case 'f': s.f = -9; break;
        case 'z': s.z[0] = s.z[1] = -9; break;
        case 'l': s.i4 = 99; break;
        case 'm': s.i1 = 99; break;
        case 'a': std::memcpy(s.c, "###", 3); break;
        case 's': std::memcpy(s.c, "########", 8); break;
      }
    }
  }
  void add_to(Items& it) {
    for (size_t n = 0; n < kinds.size(); ++n) {
      Slot& s = store[n];
      switch (kinds[n]) {
        case 'i': it.ref(zt::T_INT4, &s.i4); break;
        case 'b': it.ref(zt::T_INT1, &s.i1); break;
        case 'k': it.ref(zt::T_INT8, &s.i8); break;
        case 'd': it.ref(zt::T_REAL8, &s.d); break;
        case 'f': it.ref(zt::T_REAL4, &s.f); break;
        case 'z': it.ref(zt::T_COMPLEX8, s.z); break;
        case 'l': it.ref(zt::T_LOG4, &s.i4); break;
        case 'm': it.ref(zt::T_LOG1, &s.i1); break;
        case 'a': it.chars(s.c, 3); break;
        case 's': it.chars(s.c, 8); break;
      }
    }
  }
  std::string show() const {
    std::string out;
    char buf[80];
    for (size_t n = 0; n < kinds.size(); ++n) {
      const Slot& s = store[n];
      switch (kinds[n]) {
        case 'i':
        case 'l': std::snprintf(buf, sizeof buf, "%d", s.i4); break;
        case 'b':
        case 'm': std::snprintf(buf, sizeof buf, "%d", s.i1); break;
        case 'k': std::snprintf(buf, sizeof buf, "%" PRId64, s.i8); break;
        case 'd': std::snprintf(buf, sizeof buf, "%.17g", s.d); break;
        case 'f': std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(s.f)); break;
        case 'z': std::snprintf(buf, sizeof buf, "(%.17g,%.17g)", s.z[0], s.z[1]); break;
        case 'a': std::snprintf(buf, sizeof buf, "[%.3s]", s.c); break;
        case 's': std::snprintf(buf, sizeof buf, "[%.8s]", s.c); break;
      }
      if (n) out += ' ';
      out += buf;
    }
    return out;
  }
  union Slot {
    int32_t i4;
    int8_t i1;
    int64_t i8;
    double d;
    float f;
    double z[2];
    char c[8];
  };
  std::string kinds;
  std::vector<Slot> store;
};

struct Outcome {
  int32_t result;
  std::string values;
};

class ListInput : public ListTest {
 public:
  // READ (s, *) from an internal file whose records are the given texts
  // (blank-padded to a common length).
  Outcome read_from_internal(const std::vector<std::string>& records, const std::string& kinds,
                             uint32_t flags = kIostat) {
    size_t width = 1;
    for (const std::string& r : records) width = std::max(width, r.size());
    std::string file_text(width * records.size(), ' ');
    for (size_t n = 0; n < records.size(); ++n)
      file_text.replace(n * width, records[n].size(), records[n]);
    Vars v(kinds);
    Items it;
    it.char_array(file_text.data(), file_text.size(), width);
    v.add_to(it);
    it.end();
    int32_t rc = read_internal(it, flags);
    return {rc, v.show()};
  }
  // READ (kUnit, *) from a file of the given lines, the unit connected by
  // the statement itself.
  Outcome read_from_file(const std::vector<std::string>& records, const std::string& kinds,
                         uint32_t flags = kIostat) {
    std::string text;
    for (const std::string& r : records) text += r + "\n";
    zt::write_file(file("fort.31"), text);
    Vars v(kinds);
    Items it;
    v.add_to(it);
    it.end();
    int32_t rc = read_list(kUnit, it, flags);
    EXPECT_EQ(close_unit(kUnit), 0);
    return {rc, v.show()};
  }
};

struct Case {
  std::vector<std::string> records;
  const char* kinds;
  int32_t result;  // with IOSTAT=: 0, -1 at end of file, or the error number
  const char* values;
  uint32_t flags = 0;
};

// Both the internal and the external form of each case give the same.
void expect_case(ListInput* t, const Case& c, bool internal) {
  std::string name;
  for (const std::string& r : c.records) name += "|" + r;
  SCOPED_TRACE((internal ? "internal " : "external ") + name + "| into " + c.kinds);
  Outcome o = internal ? t->read_from_internal(c.records, c.kinds, kIostat | c.flags)
                       : t->read_from_file(c.records, c.kinds, kIostat | c.flags);
  EXPECT_EQ(o.result, c.result);
  EXPECT_EQ(o.values, c.values);
}

const Case kSeparatorCases[] = {
    {{"1,,3"}, "iii", 0, "1 -9 3"},     {{"1, ,3"}, "iii", 0, "1 -9 3"},
    {{",2"}, "ii", 0, "-9 2"},          {{"  ,  ,", "7"}, "iii", 0, "-9 -9 7"},
    {{"1   ,3"}, "ii", 0, "1 3"},       {{"1 2", "3"}, "iii", 0, "1 2 3"},
    {{"1,", ",2"}, "iii", 0, "1 -9 2"}, {{"1", ",2"}, "ii", 0, "1 2"},
    {{"1", ",,2"}, "iii", 0, "1 -9 2"}, {{"1,,", "5"}, "iii", 0, "1 -9 5"},
    {{"", ",3"}, "ii", 0, "-9 3"},      {{"1/"}, "iii", 0, "1 -9 -9"},
    {{"/"}, "ii", 0, "-9 -9"},          {{"1 , / 7"}, "ii", 0, "1 -9"},
    {{"4\t5"}, "ii", 0, "4 5"},
};

const Case kRepeatCases[] = {
    {{"3*7"}, "iii", 0, "7 7 7"},
    {{"3* 8"}, "iiii", 0, "-9 -9 -9 8"},
    {{"2*", "8"}, "iii", 0, "-9 -9 8"},
    {{"3*,5"}, "iiii", 0, "-9 -9 -9 5"},
    {{"2*/"}, "iii", 0, "-9 -9 -9"},
    {{"0*5 6"}, "ii", 0, "5 6"},
    {{"-1*5 6"}, "ii", 0, "5 6"},
    {{"2*1.5 3"}, "ddi", 0, "1.5 1.5 3"},
    {{"2*(1.25,2.5)"}, "zz", 0, "(1.25,2.5) (1.25,2.5)"},
    {{"2*'xy' 3*T"}, "aalll", 0, "[xy ] [xy ] -1 -1 -1"},
    {{"*5"}, "i", 59, "-9"},
    {{"2*3*4"}, "i", 59, "-9"},
};

const Case kValueCases[] = {
    // Character constants.
    {{"'it''s'"}, "s", 0, "[it's    ]"},
    {{"\"say \"\"hi\"\"\""}, "s", 0, "[say \"hi\"]"},
    {{"'ab", "cd'"}, "s", 0, "[abcd    ]"},
    {{"'ab'  'cd'"}, "ss", 0, "[ab      ] [cd      ]"},
    {{"'abcdef' 'ab'"}, "aa", 0, "[abc] [ab ]"},
    {{"''"}, "a", 0, "[   ]"},
    // Logical values, and logical items given other values.
    {{".TRUE. T tiger .f. false"}, "lllll", 0, "-1 -1 -1 0 0"},
    {{"1 2.9"}, "lm", 0, "1 2"},
    {{"'12'"}, "l", 0, "12"},
    {{"'ab'"}, "l", 64, "99"},
    // Integers: a point or an exponent truncates; T and F are -1 and 0.
    {{"3.7 -3.7 1e3"}, "iii", 0, "3 -3 1000"},
    {{"T F"}, "ii", 0, "-1 0"},
    {{"1e30"}, "k", 0, "-9223372036854775808"},
    {{"300"}, "b", 64, "0"},
    {{"'x'"}, "i", 64, "-9"},
    // Reals.
    {{"1.5 -2.25E+3 3. .5 1d-5 12"}, "dddddd", 0, "1.5 -2250 3 0.5 1.0000000000000001e-05 12"},
    {{"0.1"}, "f", 0, "0.100000001"},
    {{"T f"}, "dd", 0, "-1 0"},
    {{"'1.5'"}, "d", 64, "-9"},
    // Complex values; the parts may lie on different records.
    {{"(1.5,2.5)"}, "z", 0, "(1.5,2.5)"},
    {{"( 1.5 , -2 )"}, "z", 0, "(1.5,-2)"},
    {{"(1.5", ",2.5)"}, "z", 0, "(1.5,2.5)"},
    {{"(", "1.5,", "", "2.5", ")"}, "z", 0, "(1.5,2.5)"},
    {{"1.5"}, "z", 0, "(1.5,-9)"},
    {{"F"}, "z", 0, "(0,-9)"},
    {{"(1.5,2.5) 7"}, "di", 0, "1.5 7"},
    {{"(1.5, 2.5)"}, "d", 59, "1.5"},
    {{"(1.5,2.5e+1)"}, "d", 59, "1.5"},
    // Character items take character constants only.
    {{"abc"}, "a", 59, "[###]"},
    {{"5"}, "a", 59, "[###]"},
    {{"T"}, "a", 59, "[###]"},
    // Values assigned before a failure keep their values.
    {{"1 2 x"}, "iii", 59, "1 2 -9"},
    {{"'a' 5 6"}, "iii", 64, "-9 -9 -9"},
};

// The undelimited constants of the standard-semantics option.
const Case kStandardCases[] = {
    {{"abc/def"}, "aa", 0, "[abc] [###]", kStd},
    {{"3*'xy'"}, "aaa", 0, "[xy ] [xy ] [xy ]", kStd},
    {{"2*xy T .5"}, "aaaa", 0, "[xy ] [xy ] [T  ] [.5 ]", kStd},
    {{"a,b c"}, "aaa", 0, "[a  ] [b  ] [c  ]", kStd},
    {{"(x) 7"}, "ai", 0, "[(x)] 7", kStd},
    {{std::string("ab\0cd", 5)}, "aa", 59, "[ab ] [###]", kStd},
};

TEST_F(ListInput, Separators) {
  for (bool internal : {true, false})
    for (const Case& c : kSeparatorCases) expect_case(this, c, internal);
}

TEST_F(ListInput, RepeatCounts) {
  for (bool internal : {true, false})
    for (const Case& c : kRepeatCases) expect_case(this, c, internal);
}

TEST_F(ListInput, ValuesAndAssignment) {
  for (bool internal : {true, false})
    for (const Case& c : kValueCases) expect_case(this, c, internal);
}

TEST_F(ListInput, UndelimitedCharacterUnderStandardSemantics) {
  for (bool internal : {true, false})
    for (const Case& c : kStandardCases) expect_case(this, c, internal);
}

TEST_F(ListInput, EndOfFile) {
  // Before all items are satisfied: error 24, -1 under IOSTAT= or END=;
  // the items read keep their values.
  for (bool internal : {true, false}) {
    SCOPED_TRACE(internal);
    Outcome o = internal ? read_from_internal({"1 2"}, "iii") : read_from_file({"1 2"}, "iii");
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.values, "1 2 -9");
    o = internal ? read_from_internal({"1 2"}, "iii", kEnd) : read_from_file({"1 2"}, "iii", kEnd);
    EXPECT_EQ(o.result, -1);
    // Inside a delimited constant: end of file externally, a syntax error
    // in an internal file (nothing follows its last record).
    o = internal ? read_from_internal({"'abc"}, "s") : read_from_file({"'abc"}, "s");
    EXPECT_EQ(o.result, internal ? 59 : -1);
    // Inside a complex value.
    o = internal ? read_from_internal({"(1.5,"}, "z") : read_from_file({"(1.5,"}, "z");
    EXPECT_EQ(o.result, -1);
  }
  // An empty file: the first record cannot be read.
  zt::write_file(file("fort.31"), "");
  int32_t a = -9;
  Items it;
  it.ref(zt::T_INT4, &a).end();
  EXPECT_EQ(read_list(kUnit, it, kIostat), -1);
  // A READ without items still reads (and skips) one record.
  zt::write_file(file("fort.31"), "1\n2\n");
  EXPECT_EQ(close_unit(kUnit), 0);
  Items none;
  none.end();
  EXPECT_EQ(read_list(kUnit, none, kIostat), 0);
  EXPECT_EQ(read_list(kUnit, it, kIostat), 0);
  EXPECT_EQ(a, 2);
}

TEST_F(ListInput, AnErrorLeavesTheNextRecordUnread) {
  // Each failing READ stops inside its record: the next READ reads the
  // record after it.
  const struct {
    const char* record;
    const char* kinds;
    int32_t result;
  } cases[] = {
      {"12a 5", "ii", 59},  {"1.2.3", "d", 59},     {"E5", "d", 59},     {"(1.5,/)", "z", 59},
      {"(/", "z", 59},      {"(1.5 2.5)", "z", 59}, {")", "i", 59},      {"(1.5,2.5 x)", "z", 59},
      {"1+", "i", 64},      {"++1", "i", 64},       {"'x' 4", "ii", 64}, {"5*3*2", "i", 59},
      {"(1.5,T)", "z", 59}, {"(T,1)", "z", 59},     {"1.5(", "d", 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    zt::write_file(file("fort.31"), std::string(c.record) + "\n42\n");
    Vars v(c.kinds);
    Items it;
    v.add_to(it);
    it.end();
    EXPECT_EQ(read_list(kUnit, it, kIostat), c.result);
    int32_t next = -9;
    Items again;
    again.ref(zt::T_INT4, &next).end();
    EXPECT_EQ(read_list(kUnit, again, kIostat), 0);
    EXPECT_EQ(next, 42);
    EXPECT_EQ(close_unit(kUnit), 0);
  }
}

TEST_F(ListInput, LongValuesAndRecords) {
  // Character constants of up to 2049 characters, also over records.
  std::string longest(2049, 'q');
  char item[2049];
  for (const std::vector<std::string>& records :
       {std::vector<std::string>{"'" + longest + "'"},
        std::vector<std::string>{"'" + longest.substr(0, 1000), longest.substr(1000) + "'"}}) {
    std::string text;
    for (const std::string& r : records) text += r + "\n";
    zt::write_file(file("fort.31"), text);
    std::memset(item, ' ', sizeof item);
    Items it;
    it.chars(item, sizeof item).end();
    EXPECT_EQ(read_list(kUnit, it, kIostat), 0);
    EXPECT_EQ(std::string(item, sizeof item), longest);
    EXPECT_EQ(close_unit(kUnit), 0);
  }
  // One more is a syntax error.
  EXPECT_EQ(read_from_file({"'" + longest + "q'"}, "a").result, 59);
  EXPECT_EQ(read_from_internal({"'" + longest + "q'"}, "a").result, 59);
  EXPECT_EQ(read_from_file({std::string(3000, 'x')}, "a", kIostat | kStd).result, 59);
  // A long record of many values is read in full.
  std::string many;
  for (int n = 0; n < 5000; ++n) many += std::to_string(n) + (n % 7 ? " " : " , ");
  zt::write_file(file("fort.31"), many + "\n");
  std::vector<int32_t> got(5000, -1);
  Items all;
  all.array(zt::T_INT4, got.data(), got.size() * 4).end();
  EXPECT_EQ(read_list(kUnit, all, kIostat), 0);
  for (int n = 0; n < 5000; ++n) ASSERT_EQ(got[n], n);
}

TEST_F(ListInput, ArraysAndContinuationCalls) {
  // A contiguous complex array (walked part by part), a bounded array with a
  // stride, and a repeat count whose copies reach into the next call.
  zt::write_file(file("fort.31"), "(1,2) (3,4)\n 5 6 3*7 8\n");
  double z[4] = {0, 0, 0, 0};
  int32_t m[6] = {0, 0, 0, 0, 0, 0};
  int32_t a = 0, b = 0, c = 0;
  Items first;
  first.array(zt::T_COMPLEX8, z, sizeof z).bounds(zt::T_INT4, m, {{1, 3, 8}}).end_call();
  Items second;
  second.ref(zt::T_INT4, &a).ref(zt::T_INT4, &b).ref(zt::T_INT4, &c).end();
  zt::StmtBlock blk;
  ASSERT_EQ(for_read_seq_lis(blk.get(), kUnit, kIostat, first.desc(), first.addr()), 0);
  ASSERT_EQ(for_read_seq_lis_xmit(blk.get(), second.desc(), second.addr()), 0);
  EXPECT_EQ(blk.lub(), 0);
  EXPECT_EQ(std::vector<double>(z, z + 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<int32_t>(m, m + 6), (std::vector<int32_t>{5, 0, 6, 0, 7, 0}));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 8);

  // An internal file that is read into itself is read from its copy: the
  // first value overwrites the second's text in the variable, not in the
  // records being read.
  std::string s = "'ab' 'cd'";
  char t[3];
  Items it;
  it.chars(s.data(), s.size()).chars(s.data() + 5, 4).chars(t, 3).end();
  EXPECT_EQ(read_internal(it), 0);
  EXPECT_EQ(s, "'ab' ab  ");
  EXPECT_EQ(std::string(t, 3), "cd ");
  // A strided internal file: its records in array element order.
  char recs[3][4] = {{'1', ' ', ' ', ' '}, {'x', 'x', 'x', 'x'}, {' ', '2', ' ', ' '}};
  int32_t p = 0, q = 0;
  Items strided;
  strided.bounds_len(zt::T_CHAR, recs, 4, {{1, 2, 8}})
      .ref(zt::T_INT4, &p)
      .ref(zt::T_INT4, &q)
      .end();
  EXPECT_EQ(read_internal(strided), 0);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(q, 2);
}

TEST_F(ListInput, FailureMessages) {
  // Without IOSTAT= a syntax error ends the program with its message.
  zt::ChildResult r = zt::run_in_child([] {
    std::string rec = "12a";
    int32_t a = 0;
    Items it;
    it.chars(rec.data(), rec.size()).ref(zt::T_INT4, &a).end();
    read_internal(it, 0);
  });
  EXPECT_EQ(r.exit_code, 59);
  EXPECT_EQ(r.err,
            "forrtl: severe (59): list-directed I/O syntax error, unit -5, file Internal "
            "List-Directed Read\n");
  zt::write_file(file("fort.31"), "1\n");
  const std::string path = file("fort.31");
  r = zt::run_in_child([] {
    int32_t a = 0, b = 0;
    Items it;
    it.ref(zt::T_INT4, &a).ref(zt::T_INT4, &b).end();
    read_list(kUnit, it, 0);
  });
  EXPECT_EQ(r.exit_code, 24);
  EXPECT_EQ(r.err, "forrtl: severe (24): end-of-file during read, unit 31, file " + path + "\n");
  // Unformatted connections are refused (message 257, IOSTAT 31).
  open("u.bin", {{K_FORM, "UNFORMATTED"}});
  int32_t a = 0;
  Items it;
  it.ref(zt::T_INT4, &a).end();
  EXPECT_EQ(read_list(kUnit, it, kIostat), 31);
}

TEST_F(ListInput, RandomInputNeverFailsOtherwise) {
  // Random texts from the characters that matter, read into a mix of items:
  // every outcome is a value, a syntax or conversion error, or end of file.
  std::mt19937 rng(20240611);
  std::string alphabet = "0123456789+-.eEdDq*,,,/  ()''\"\"TtFfx\t\n";
  alphabet += '\0';
  const std::string kinds = "idzlsfbakm";
  for (int n = 0; n < 3000; ++n) {
    std::vector<std::string> records(1 + rng() % 3);
    for (std::string& r : records) {
      size_t len = rng() % 24;
      for (size_t k = 0; k < len; ++k) r += alphabet[rng() % alphabet.size()];
    }
    std::string items;
    for (size_t k = 0, m = 1 + rng() % 6; k < m; ++k) items += kinds[rng() % kinds.size()];
    const uint32_t flags = kIostat | ((rng() & 1) ? kStd : 0);
    Outcome o = (n % 4) ? read_from_internal(records, items, flags)
                        : read_from_file(records, items, flags);
    EXPECT_TRUE(o.result == 0 || o.result == -1 || o.result == 59 || o.result == 64)
        << o.result << " from " << records[0] << " into " << items;
  }
}

}  // namespace
