// Compiled formats as compiled code lays them out with the public names:
// short entries act as the format text they stand for, operands read from
// the bytes the layout gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/support.h"
#include "zetrun.h"

namespace {

using Bytes = std::vector<uint8_t>;
using AddItems = std::function<void(zt::Items&)>;

Bytes short_entry(uint8_t op, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
  return {op, b1, b2, b3};
}
// Operands of 16 bits go to bytes 2 and 3, low byte first.
Bytes short16(uint8_t op, uint16_t v, uint8_t b1 = 0) {
  return {op, b1, uint8_t(v & 0xFF), uint8_t(v >> 8)};
}

Bytes short_format(std::initializer_list<Bytes> entries) {
  Bytes f = short_entry(ZR_FMT_SHORT_FORMAT_START);
  for (const Bytes& e : entries) f.insert(f.end(), e.begin(), e.end());
  const Bytes end = short_entry(ZR_FMT_SHORT_FORMAT_END);
  f.insert(f.end(), end.begin(), end.end());
  return f;
}

// WRITE (line, format) items; the variable is as long as the expected text.
std::string write_internal(const void* format, uint32_t flags, size_t length, const AddItems& add) {
  std::string line(length, '?');
  zt::Items it;
  it.chars(line.data(), line.size());
  add(it);
  it.end();
  zt::StmtBlock b;
  int32_t r = for_write_int_fmt(b.get(), ZR_CF_ERR_RETURN | flags, format, nullptr, it.desc(),
                                it.addr());
  EXPECT_EQ(r, 0);
  return line;
}

const int32_t kInts[2] = {42, -3};
const double kPi = 3.14159;
const double kBig = 1234.5;
const char kAb[] = "ab";

TEST(CompiledFormat, ShortEntriesActAsTheirText) {
  struct Row {
    const char* text;  // the format text the short entries stand for
    Bytes format;
    AddItems items;
    std::string expect;
  };
  auto ints = [](zt::Items& i) { i.array(ZR_TYPE_INT4, kInts, sizeof kInts); };
  auto pi = [](zt::Items& i) { i.ref(ZR_TYPE_REAL8, &kPi); };
  auto ab = [](zt::Items& i) { i.chars(kAb, 2); };
  const Row rows[] = {
      {"(2I4.1)", short_format({short_entry(ZR_FMT_SHORT_IWM, 2, 4, 1)}), ints, "  42  -3"},
      // Iw, Ow, Zw and Bw have no m operand: they show at least one digit.
      {"(2I3)", short_format({short16(ZR_FMT_SHORT_IW, 3, 2)}), ints, " 42 -3"},
      // Widths past 255 show that w takes both bytes 2 and 3.
      {"(I256)", short_format({short16(ZR_FMT_SHORT_IW, 256, 1)}),
       [](zt::Items& i) { i.ref(ZR_TYPE_INT4, &kInts[0]); }, std::string(254, ' ') + "42"},
      {"(A260)", short_format({short16(ZR_FMT_SHORT_AW, 260, 1)}), ab,
       std::string(258, ' ') + "ab"},
      {"(Z3)", short_format({short16(ZR_FMT_SHORT_ZW, 3, 1)}),
       [](zt::Items& i) { i.ref(ZR_TYPE_INT4, &kInts[0]); }, " 2A"},
      {"(F7.2)", short_format({short_entry(ZR_FMT_SHORT_FWD, 1, 7, 2)}), pi, "   3.14"},
      {"(ES10.3)", short_format({short_entry(ZR_FMT_SHORT_ESWD, 1, 10, 3)}),
       [](zt::Items& i) { i.ref(ZR_TYPE_REAL8, &kBig); }, " 1.235E+03"},
      {"(1P,F7.2)",
       short_format({short16(ZR_FMT_SHORT_P, 1), short_entry(ZR_FMT_SHORT_FWD, 1, 7, 2)}), pi,
       "  31.42"},
      {"(3X,A2)", short_format({short16(ZR_FMT_SHORT_X, 3), short16(ZR_FMT_SHORT_AW, 2, 1)}), ab,
       "   ab"},
      {"(T4,A)", short_format({short16(ZR_FMT_SHORT_T, 4), short16(ZR_FMT_SHORT_A, 1)}), ab,
       "   ab"},
      // A column past 255 shows that both bytes of the operand count.
      {"(T300,A)", short_format({short16(ZR_FMT_SHORT_T, 300), short16(ZR_FMT_SHORT_A, 1)}), ab,
       std::string(299, ' ') + "ab"},
      {"(SP,I3,SS,I3)",
       short_format({short_entry(ZR_FMT_SHORT_SP), short16(ZR_FMT_SHORT_IW, 3, 1),
                     short_entry(ZR_FMT_SHORT_SS), short16(ZR_FMT_SHORT_IW, 3, 1)}),
       ints, "+42 -3"},
      {"(2(I3,1X))",
       short_format({short16(ZR_FMT_SHORT_GROUP_START, 2), short16(ZR_FMT_SHORT_IW, 3, 1),
                     short16(ZR_FMT_SHORT_X, 1), short_entry(ZR_FMT_SHORT_GROUP_END)}),
       ints, " 42  -3 "},
      {"(L3)", short_format({short16(ZR_FMT_SHORT_LW, 3, 1)}),
       [](zt::Items& i) {
         static const int32_t t = -1;
         i.ref(ZR_TYPE_LOG4, &t);
       },
       "  T"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(write_internal(r.format.data(), 0, r.expect.size(), r.items), r.expect) << r.text;
    // The same text compiled at run time gives the same record.
    zt::FormatText text(r.text);
    EXPECT_EQ(write_internal(text.arg(), ZR_CF_RUNTIME_FORMAT, r.expect.size(), r.items), r.expect)
        << r.text;
  }
}

// Long entries built with ZR_FMT_LONG, mixed with short ones, in constant
// storage as a compiler would place them (the example of docs/abi.md).
TEST(CompiledFormat, LongEntriesFromTheInitializerMacro) {
  static const unsigned char f[] = {
      ZR_FMT_LONG(ZR_FMT_FORMAT_START, 0, 0, 1, 0),
      ZR_FMT_LONG(ZR_FMT_IWM, 0, 3, 2, 5), /* 2I5.3 */
      ZR_FMT_SHORT_COLON,
      0,
      0,
      0,                                     /* : */
      ZR_FMT_LONG(ZR_FMT_EWDE, 3, 2, 1, 11), /* E11.2E3 */
      ZR_FMT_LONG(ZR_FMT_FORMAT_END, 0, 0, 1, 0),
  };
  static_assert(sizeof f == 4 * ZR_FMT_LONG_SIZE + ZR_FMT_SHORT_SIZE);
  auto items = [](zt::Items& i) {
    i.array(ZR_TYPE_INT4, kInts, sizeof kInts).ref(ZR_TYPE_REAL8, &kBig);
  };
  EXPECT_EQ(write_internal(f, 0, 21, items), "  042 -003  0.12E+004");
}

}  // namespace
