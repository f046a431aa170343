// The version a program was compiled against (the header's macros) and the
// one it runs with (zetrun_version) agree, and the three spellings of it in
// the header say the same thing.
#include <gtest/gtest.h>

#include <string>

#include "zetrun.h"

TEST(Version, RunningLibraryMatchesHeader) {
  ASSERT_NE(zetrun_version(), nullptr);
  EXPECT_STREQ(zetrun_version(), ZETRUN_VERSION_STRING);
  const std::string parts = std::to_string(ZETRUN_VERSION_MAJOR) + "." +
                            std::to_string(ZETRUN_VERSION_MINOR) + "." +
                            std::to_string(ZETRUN_VERSION_PATCH);
  EXPECT_EQ(parts, ZETRUN_VERSION_STRING);
  EXPECT_EQ(ZETRUN_VERSION,
            ZETRUN_VERSION_MAJOR * 10000 + ZETRUN_VERSION_MINOR * 100 + ZETRUN_VERSION_PATCH);
}
