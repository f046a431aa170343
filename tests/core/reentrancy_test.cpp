// for_set_reentrancy through the shared library.
#include <gtest/gtest.h>
#include "zetrun.h"

TEST(Reentrancy, OnlyOneModeExists) {
  // Every request, the query 3 included, finds mode 0 (I/O from any number
  // of threads) and leaves it so.
  for (int32_t request : {3, 1, 2, 0, -1, 3}) EXPECT_EQ(for_set_reentrancy(&request), 0) << request;
}
