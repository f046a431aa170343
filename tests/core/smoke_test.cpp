/*
 * Checks that a zr_word is as wide as a data pointer.
 */
#include <gtest/gtest.h>
#include "zetrun.h"

TEST(Smoke, WordIsPointerSized) { EXPECT_EQ(sizeof(zr_word), sizeof(void*)); }
