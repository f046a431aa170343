// Formatted transfers allocate nothing per record or per statement once the
// unit's buffer has grown: every malloc, calloc and realloc of the process is
// counted while many records go through one unit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "allocation_hooks.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

constexpr int32_t kUnit = 31;

// Unused where the sanitizer skips the test.
[[maybe_unused]] int32_t open_file(const std::string& path) {
  zt::Items kw(zt::Items::kKeywords);
  kw.key(ZR_KEY_FILE).chars(path.data(), path.size()).end();
  zt::StmtBlock b;
  return for_open(b.get(), kUnit, zt::ctl::IOSTAT, kw.desc(), kw.addr());
}

[[maybe_unused]] int32_t close_unit() {
  zt::Items kw(zt::Items::kKeywords);
  kw.end();
  zt::StmtBlock b;
  return for_close(b.get(), kUnit, zt::ctl::IOSTAT, kw.desc(), kw.addr());
}

class FormattedMemory : public zt::TempDirTest {};

TEST_F(FormattedMemory, NothingIsAllocatedPerRecordOrStatement) {
#ifdef ZT_SANITIZER_ALLOCATOR
  GTEST_SKIP() << "the sanitizer owns the allocator";
#else
  ASSERT_EQ(open_file(file("m.txt")), 0);
  // (5ES24.16) and (I8,2X,F12.4) as the compiler supplies them.
  zt::CompiledFormat five;
  five.entry(zt::EC_ESWD, 5, 24, 16).end();
  zt::CompiledFormat mixed;
  mixed.entry(zt::EC_IWM, 1, 8, 1).entry(zt::EC_X, 2).entry(zt::EC_FWD, 1, 12, 4).end();
  static double values[100000];
  for (int i = 0; i < 100000; ++i) values[i] = i * 1.25e-3 + 1.0 / (i + 1);
  zt::StmtBlock b;
  zt::Items row;
  row.array(zt::T_REAL8, values, 5 * sizeof(double)).end();
  zt::Items all;
  all.array(zt::T_REAL8, values, sizeof values).end();
  int32_t n = 0;
  zt::Items pair;
  pair.ref(zt::T_INT4, &n).ref(zt::T_REAL8, &values[7]).end();

  // The first statements grow what they need.
  ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, 0, five.arg(), nullptr, row.desc(), row.addr()), 0);
  ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, 0, mixed.arg(), nullptr, pair.desc(), pair.addr()),
            0);

  // The count sees the library's allocations: an internal WRITE takes a
  // work copy of its file.
  unsigned long before = zt::alloc::count();
  char text[8];
  zt::Items internal;
  internal.chars(text, sizeof text).ref(zt::T_INT4, &n).end();
  zt::CompiledFormat eight;
  eight.entry(zt::EC_IWM, 1, 8, 1).end();
  ASSERT_EQ(for_write_int_fmt(b.get(), 0, eight.arg(), nullptr, internal.desc(), internal.addr()),
            0);
  ASSERT_GT(zt::alloc::count() - before, 0u);

  before = zt::alloc::count();
  for (n = 0; n < 20000; ++n) {
    ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, 0, five.arg(), nullptr, row.desc(), row.addr()), 0);
    ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, 0, mixed.arg(), nullptr, pair.desc(), pair.addr()),
              0);
  }
  // One statement of 20000 records.
  ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, 0, five.arg(), nullptr, all.desc(), all.addr()), 0);
  EXPECT_EQ(zt::alloc::count() - before, 0u) << "allocations while writing 60001 records";
  ASSERT_EQ(close_unit(), 0);

  // Reading them back.
  ASSERT_EQ(open_file(file("m.txt")), 0);
  static double back[100000];
  zt::Items in_row;
  in_row.array(zt::T_REAL8, back, 5 * sizeof(double)).end();
  zt::Items in_all;
  in_all.array(zt::T_REAL8, back, sizeof back).end();
  zt::Items in_pair;
  in_pair.ref(zt::T_INT4, &n).ref(zt::T_REAL8, &back[7]).end();
  ASSERT_EQ(for_read_seq_fmt(b.get(), kUnit, 0, five.arg(), nullptr, in_row.desc(), in_row.addr()),
            0);
  ASSERT_EQ(
      for_read_seq_fmt(b.get(), kUnit, 0, mixed.arg(), nullptr, in_pair.desc(), in_pair.addr()), 0);
  before = zt::alloc::count();
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(
        for_read_seq_fmt(b.get(), kUnit, 0, five.arg(), nullptr, in_row.desc(), in_row.addr()), 0);
    ASSERT_EQ(
        for_read_seq_fmt(b.get(), kUnit, 0, mixed.arg(), nullptr, in_pair.desc(), in_pair.addr()),
        0);
    ASSERT_EQ(n, i);
  }
  ASSERT_EQ(for_read_seq_fmt(b.get(), kUnit, 0, five.arg(), nullptr, in_all.desc(), in_all.addr()),
            0);
  EXPECT_EQ(zt::alloc::count() - before, 0u) << "allocations while reading 60001 records";
  EXPECT_EQ(back[99999], values[99999]);
  EXPECT_EQ(back[12345], values[12345]);
  ASSERT_EQ(close_unit(), 0);
#endif
}

}  // namespace
