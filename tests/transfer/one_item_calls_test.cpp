// A formatted statement whose items come one per continuation call (the
// shape compiled code gives an implied DO) must edit exactly as the same
// items passed in one call: the bytes of a WRITE and the values of a READ
// are compared between the two shapes.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "transfer/transfer_fixture.h"

namespace {

using namespace ft;
using zt::T_CHAR;
using zt::T_COMPLEX4;
using zt::T_INT2;
using zt::T_INT4;
using zt::T_INT8;
using zt::T_LOG4;
using zt::T_REAL4;
using zt::T_REAL8;

constexpr std::string_view kEol = "\n";

// One scalar item: its type, address form and storage.
struct Scalar {
  int type;
  int form;  // F_ADDR, F_ADDR10, F_VALUE or F_LEN_ADDR (CHARACTER)
  std::vector<unsigned char> bytes;
};

template <class T>
Scalar num(int type, T v, int form = zt::F_ADDR) {
  Scalar s{type, form, std::vector<unsigned char>(sizeof(T))};
  std::memcpy(s.bytes.data(), &v, sizeof(T));
  return s;
}
Scalar text(const char* t) {
  return Scalar{T_CHAR, zt::F_LEN_ADDR, std::vector<unsigned char>(t, t + std::strlen(t))};
}

void add(Items& it, Scalar& s) {
  if (s.form == zt::F_LEN_ADDR) {
    it.chars(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
  } else if (s.form == zt::F_VALUE) {
    int64_t v = 0;
    std::memcpy(&v, s.bytes.data(), s.bytes.size());
    if (s.bytes.size() == 8) it.value(s.type, v);
    else it.value(s.type, int32_t(v));
  } else {
    it.ref(s.type, s.bytes.data(), s.form);
  }
}

struct Row {
  const char* name;
  const char* format;
  std::vector<Scalar> items;
  bool input = true;  // minimal widths are an output form only
};

// Formats and item mixes around the places where a call of one item may
// differ from the general walk: the type or form changing under one repeat
// count, complex parts, character lengths, minimal widths, positioning,
// "/" and reversion, a count running out at a call's end.
std::vector<Row> rows() {
  return {
      {"one type under a repeat count, across records",
       "(3ES24.16)",
       {num(T_REAL8, 1.5), num(T_REAL8, -2.0e-300), num(T_REAL8, 3.25), num(T_REAL8, 1e300),
        num(T_REAL8, 0.1), num(T_REAL8, 7.0), num(T_REAL8, -0.0)}},
      {"the type changes under one G count",
       "(5G12.4)",
       {num(T_INT4, int32_t(12)), num(T_REAL8, 2.5), num(T_INT4, int32_t(-7)),
        num(T_LOG4, int32_t(-1)), num(T_REAL4, 0.125f)}},
      {"the size changes with the same kind of type",
       "(4I6)",
       {num(T_INT4, int32_t(1)), num(T_INT8, int64_t(-9000000000LL)), num(T_INT8, int64_t(5)),
        num(T_INT4, int32_t(3))}},
      {"the form changes with the same type",
       "(4I5)",
       {num(T_INT4, int32_t(1)), num(T_INT4, int32_t(2), zt::F_VALUE),
        num(T_INT4, int32_t(3), zt::F_ADDR10), num(T_INT4, int32_t(4))}},
      {"complex scalars take two fields each",
       "(5F7.2)",
       {num(T_COMPLEX4, std::array<float, 2>{1.5f, -2.25f}),
        num(T_COMPLEX4, std::array<float, 2>{3.0f, 4.0f}), num(T_REAL4, 9.5f)}},
      {"character lengths differ under one A", "(3A)", {text("ab"), text("cdef"), text("g")}},
      {"minimal widths",
       "(3I0,2G0)",
       {num(T_INT4, int32_t(5)), num(T_INT4, int32_t(-123456)), num(T_INT4, int32_t(0)),
        num(T_REAL8, 0.5), num(T_INT4, int32_t(77))},
       false},
      {"positioning between fields",
       "(2(I3,2X,I2),T2,I1)",
       {num(T_INT4, int32_t(1)), num(T_INT4, int32_t(2)), num(T_INT4, int32_t(3)),
        num(T_INT4, int32_t(4)), num(T_INT4, int32_t(5))}},
      {"a slash and reversion inside the repeat",
       "(2I3/(3F5.1))",
       {num(T_INT4, int32_t(1)), num(T_INT4, int32_t(2)), num(T_REAL8, 1.0), num(T_REAL8, 2.0),
        num(T_REAL8, 3.0), num(T_REAL8, 4.0), num(T_REAL8, 5.0)}},
      {"a field too narrow for its value",
       "(3I2)",
       {num(T_INT4, int32_t(7)), num(T_INT4, int32_t(1234)), num(T_INT4, int32_t(8))}},
  };
}

class OneItemCalls : public FormattedTest {
 protected:
  // Each item in its own call, or all in one; the file's bytes and the
  // statement's result.
  std::pair<std::string, int32_t> write_in(const std::string& name, Row& r, bool split) {
    open(name);
    zt::FormatText f(r.format);
    zt::StmtBlock b;
    std::vector<Items> calls(split ? r.items.size() : 1);
    for (size_t i = 0; i < r.items.size(); ++i) add(calls[split ? i : 0], r.items[i]);
    int32_t res = 0;
    for (size_t c = 0; c < calls.size(); ++c) {
      c + 1 == calls.size() ? calls[c].end() : calls[c].end_call();
      int32_t k = c == 0 ? for_write_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT,
                                             f.arg(), nullptr, calls[c].desc(), calls[c].addr())
                         : for_write_seq_fmt_xmit(b.get(), calls[c].desc(), calls[c].addr());
      if (k != 0) {
        res = k;
        break;
      }
    }
    return {closed_contents(name), res};
  }
};

TEST_F(OneItemCalls, WriteAsTheSameItemsInOneCall) {
  for (Row& r : rows()) {
    SCOPED_TRACE(r.name);
    auto whole = write_in("w1.txt", r, false);
    auto split = write_in("w2.txt", r, true);
    EXPECT_EQ(split.first, whole.first);
    EXPECT_EQ(split.second, whole.second);
  }
}

// Fixed bytes for the commonest shape, so that both shapes cannot drift
// together.
TEST_F(OneItemCalls, RealsUnderARepeatedDescriptor) {
  Row r{"",
        "(3ES10.2)",
        {num(T_REAL8, 1.5), num(T_REAL8, -2.0), num(T_REAL8, 3.25), num(T_REAL8, 100.0)}};
  auto split = write_in("w.txt", r, true);
  EXPECT_EQ(split.second, 0);
  EXPECT_EQ(split.first, "  1.50E+00 -2.00E+00  3.25E+00" + std::string(kEol) + "  1.00E+02" +
                             std::string(kEol));
}

// Reversion comes back to the same descriptor for an item of another size
// or length: its default width follows each item, in both shapes.
TEST_F(OneItemCalls, ReversionSettlesTheWidthForEachItem) {
  const std::string eol(kEol);
  struct Case {
    Row row;
    std::string want;
  } cases[] = {
      {{"", "(I)", {num(T_INT2, int16_t(5)), num(T_INT8, int64_t(-6)), num(T_INT2, int16_t(7))}},
       "      5" + eol + std::string(21, ' ') + "-6" + eol + "      7" + eol},
      {{"", "(A)", {text("ab"), text("cdef"), text("g")}}, "ab" + eol + "cdef" + eol + "g" + eol},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.row.format);
    for (bool split : {false, true}) {
      auto got = write_in("v.txt", c.row, split);
      EXPECT_EQ(got.second, 0);
      EXPECT_EQ(got.first, c.want) << (split ? "one item per call" : "one call");
    }
  }
}

// The READ of what the one-call WRITE wrote gives the same values in both
// shapes, and the same result (an error included).
TEST_F(OneItemCalls, ReadAsTheSameItemsInOneCall) {
  for (Row& r : rows()) {
    SCOPED_TRACE(r.name);
    if (!r.input) continue;
    auto written = write_in("r.txt", r, false);
    std::vector<std::vector<Scalar>> got;
    std::vector<int32_t> results;
    for (bool split : {false, true}) {
      std::vector<Scalar> items = r.items;
      for (Scalar& s : items) {
        if (s.form == zt::F_VALUE) s.form = zt::F_ADDR;  // a READ item has an address
        std::fill(s.bytes.begin(), s.bytes.end(), 0xA5);
      }
      open_with("r.txt", written.first);
      zt::FormatText f(r.format);
      zt::StmtBlock b;
      std::vector<Items> calls(split ? items.size() : 1);
      for (size_t i = 0; i < items.size(); ++i) add(calls[split ? i : 0], items[i]);
      int32_t res = 0;
      for (size_t c = 0; c < calls.size(); ++c) {
        c + 1 == calls.size() ? calls[c].end() : calls[c].end_call();
        int32_t k = c == 0 ? for_read_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT,
                                              f.arg(), nullptr, calls[c].desc(), calls[c].addr())
                           : for_read_seq_fmt_xmit(b.get(), calls[c].desc(), calls[c].addr());
        if (k != 0) {
          res = k;
          break;
        }
      }
      EXPECT_EQ(close_unit(kUnit), 0);
      got.push_back(items);
      results.push_back(res);
    }
    EXPECT_EQ(results[1], results[0]);
    for (size_t i = 0; i < r.items.size(); ++i)
      EXPECT_EQ(got[1][i].bytes, got[0][i].bytes) << "item " << i;
  }
}

// A field the record's data does not fill, read one item per call with
// the rest of the record padded or missing.
TEST_F(OneItemCalls, ShortRecordsRead) {
  open_with("s.txt", "  1.5  2.5\n  3.5\n");
  double v[4] = {-1, -1, -1, -1};
  zt::FormatText f("(3F5.1)");
  zt::StmtBlock b;
  Items first;
  first.ref(T_REAL8, &v[0]).end_call();
  ASSERT_EQ(for_read_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT, f.arg(), nullptr,
                             first.desc(), first.addr()),
            0);
  for (int i = 1; i < 4; ++i) {
    Items next;
    next.ref(T_REAL8, &v[i]);
    i == 3 ? next.end() : next.end_call();
    ASSERT_EQ(for_read_seq_fmt_xmit(b.get(), next.desc(), next.addr()), 0) << i;
  }
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1.5, 2.5, 0.0, 3.5}));
}

// Fixed text read in both shapes, for the fields and records where a plain
// number is read in one pass and a format of one repeated descriptor
// reverts without the general walk: each value must be the one the text
// says, and must not depend on the shape.
TEST_F(OneItemCalls, ReadFixedTextInBothShapes) {
  struct Case {
    const char* name;
    const char* format;
    const char* text;
    std::vector<int> types;  // T_REAL8 or T_REAL4, one item each
    std::vector<double> want;
    int32_t result = 0;
  } cases[] = {
      {"reversion over three records, the last one short",
       "(2F6.2)",
       "  1.25 -2.50\n  3.75  4.00\n  5.50\n",
       {T_REAL8, T_REAL8, T_REAL8, T_REAL8, T_REAL8},
       {1.25, -2.5, 3.75, 4.0, 5.5}},
      {"commas end fields",
       "(3F8.3)",
       "1.5,2.25,    -3.0\n",
       {T_REAL8, T_REAL8, T_REAL8},
       {1.5, 2.25, -3.0}},
      {"no point, a trailing blank, a blank field",
       "(3F6.2)",
       "    12  1.5       \n",
       {T_REAL8, T_REAL8, T_REAL8},
       {0.12, 1.5, 0.0}},
      {"exponent letters",
       "(3E12.4)",
       "  1.2500D+01   -2.5e-003         7.0\n",
       {T_REAL8, T_REAL8, T_REAL8},
       {12.5, -2.5e-3, 7.0}},
      {"more digits than one pass takes, a subnormal value",
       "(2E26.18)",
       " 0.12345678901234567890123   4.9406564584124654E-324\n",
       {T_REAL8, T_REAL8},
       {0.12345678901234567890123, 4.9406564584124654E-324}},
      {"REAL(4) items, and the type changing at reversion",
       "(2F10.3)",
       "     0.100    -1.500\n     3.100\n",
       {T_REAL4, T_REAL4, T_REAL8},
       {double(0.1f), -1.5, 3.1}},
      {"the file ends at reversion",
       "(2F5.1)",
       "  1.0  2.0\n",
       {T_REAL8, T_REAL8, T_REAL8},
       {1.0, 2.0, 0.0},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool split : {false, true}) {
      SCOPED_TRACE(split ? "one item per call" : "one call");
      std::vector<double> d(c.types.size(), 0.0);
      std::vector<float> f(c.types.size(), 0.0f);
      open_with("x.txt", c.text);
      zt::FormatText fmt(c.format);
      zt::StmtBlock b;
      std::vector<Items> calls(split ? c.types.size() : 1);
      for (size_t i = 0; i < c.types.size(); ++i) {
        Items& it = calls[split ? i : 0];
        if (c.types[i] == T_REAL4) it.ref(T_REAL4, &f[i]);
        else it.ref(T_REAL8, &d[i]);
      }
      int32_t res = 0;
      for (size_t k = 0; k < calls.size() && res == 0; ++k) {
        k + 1 == calls.size() ? calls[k].end() : calls[k].end_call();
        res = k == 0 ? for_read_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT,
                                        fmt.arg(), nullptr, calls[k].desc(), calls[k].addr())
                     : for_read_seq_fmt_xmit(b.get(), calls[k].desc(), calls[k].addr());
      }
      EXPECT_EQ(close_unit(kUnit), 0);
      EXPECT_EQ(res, c.result);
      if (res != 0) continue;
      for (size_t i = 0; i < c.types.size(); ++i)
        EXPECT_EQ(c.types[i] == T_REAL4 ? double(f[i]) : d[i], c.want[i]) << "item " << i;
    }
  }
}

// A statement that ends where its record ends leaves the next record to the
// next statement, after the one-descriptor reversion as after any other.
TEST_F(OneItemCalls, NextStatementReadsTheNextRecord) {
  open_with("n.txt", "  1.0  2.0  3.0\n  4.0  5.0  6.0\n  7.0\n");
  zt::FormatText fmt("(3F5.1)");
  double v[7] = {};
  const int per_statement[] = {4, 1};  // the first reverts once
  int at = 0;
  for (int n : per_statement) {
    zt::StmtBlock b;
    for (int i = 0; i < n; ++i, ++at) {
      Items it;
      it.ref(T_REAL8, &v[at]);
      i + 1 == n ? it.end() : it.end_call();
      ASSERT_EQ(i == 0 ? for_read_seq_fmt(b.get(), kUnit, ctl::RUNTIME_FORMAT | ctl::IOSTAT,
                                          fmt.arg(), nullptr, it.desc(), it.addr())
                       : for_read_seq_fmt_xmit(b.get(), it.desc(), it.addr()),
                0);
    }
  }
  EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{1.0, 2.0, 3.0, 4.0, 7.0}));
}

}  // namespace
