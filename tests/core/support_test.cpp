// The builders lay out item lists the way compiled code does.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include "support/support.h"

TEST(Support, ItemListLayout) {
  int64_t big = 0x0102030405060708;
  char text[3] = {'a', 'b', 'c'};
  zt::Items it;
  it.value(zt::T_INT8, big).chars(text, 3).end();
  ASSERT_EQ(it.desc_size(), 6u);
  EXPECT_EQ(it.desc()[0], zt::T_INT8);
  EXPECT_EQ(it.desc()[1], zt::F_VALUE);
  EXPECT_EQ(it.desc()[4], zt::T_END);
  // The 8-byte value fills one word where zr_word has 8 bytes and two where it has 4, so the later
  // indexes count from here.
  size_t value_words = sizeof(int64_t) / sizeof(zr_word);
  ASSERT_EQ(it.addr_size(), value_words + 2);
  int64_t back;
  std::memcpy(&back, it.addr(), sizeof back);
  EXPECT_EQ(back, big);
  EXPECT_EQ(it.addr()[value_words], 3);
  EXPECT_EQ(it.addr()[value_words + 1], reinterpret_cast<zr_word>(text));

  zt::Items kw(zt::Items::kKeywords);
  kw.key(7).value(zt::T_INT4, int32_t{10}).end();
  ASSERT_EQ(kw.desc_size(), 8u);
  EXPECT_EQ(kw.desc()[2], 7);
}

TEST(Support, ChildCapturesStreamsAndExitCode) {
  zt::ChildResult r = zt::run_in_child([] {
    std::fputs("out", stdout);
    std::fputs("line one\r\nmore", stderr);
    // Needed because _exit does not flush stdio buffers; text still held there would be lost.
    std::fflush(nullptr);
    _exit(32);
  });
  EXPECT_EQ(r.exit_code, 32);
  EXPECT_EQ(r.out, "out");
  // The result drops the carriage return too, not just the newline and what follows it.
  EXPECT_EQ(zt::first_line(r.err), "line one");
}
