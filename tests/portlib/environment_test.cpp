// Environment variables, the last error, the configuration query.
#include <cstdlib>

#include "portlib_fixture.h"

namespace {

using pt::Chars;
using pt::len;
using pt::padded;

TEST(Environment, GetFindsUpperCaseNamesAndReturnsTheFullLength) {
  // PATH must be set, since a string cannot be built from null, and must have at least four
  // characters, or the cut value expected in the small buffer would need padding.
  const std::string path = std::getenv("PATH");
  Chars big(path.size() + 5), small(4);
  EXPECT_EQ(GETENVQQ("path  ", 6, big.p(), big.n()), int32_t(path.size()));
  EXPECT_EQ(big.text, padded(path, big.text.size()));
  EXPECT_EQ(GETENVQQ("Path", 4, small.p(), small.n()), int32_t(path.size()));
  EXPECT_EQ(small.text, path.substr(0, 4));

  zt::ScopedEnv empty("ZRT_EMPTY_VALUE", "");
  // An empty value and a missing variable both give length 0. The buffer tells them apart: blanks
  // for the empty value, untouched question marks for the missing one, which also records ENOENT.
  Chars e(3);
  EXPECT_EQ(GETENVQQ("zrt_empty_value", 15, e.p(), e.n()), 0);
  EXPECT_EQ(e.text, "   ");

  zt::ScopedEnv unset("ZRT_NOT_THERE", nullptr);
  Chars u(3);
  errno = 0;
  EXPECT_EQ(GETENVQQ("ZRT_NOT_THERE", 13, u.p(), u.n()), 0);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
  EXPECT_EQ(u.text, "???");
}

// Names are case-sensitive: the name as given wins, the upper-case one is
// the fallback, and a mixed-case name does not match a different mixed case.
TEST(Environment, GetLooksUpTheNameAsGivenFirst) {
  zt::ScopedEnv lower("zrt_proxy", "lower");
  zt::ScopedEnv upper("ZRT_PROXY", "upper");
  zt::ScopedEnv only_lower("zrt_only_lower", "only");
  zt::ScopedEnv mixed("Zrt_Mixed", "mixed");
  struct Case {
    std::string name;
    int32_t length;
    std::string value;
  } cases[] = {
      {"zrt_proxy", 5, "lower"},      {"ZRT_PROXY", 5, "upper"}, {"Zrt_Proxy ", 5, "upper"},
      {"zrt_only_lower", 4, "only "}, {"Zrt_Mixed", 5, "mixed"}, {"zrt_mixed", 0, "?????"},
  };
  for (const Case& c : cases) {
    Chars v(5);
    errno = 0;
    EXPECT_EQ(GETENVQQ(c.name.data(), len(c.name), v.p(), v.n()), c.length) << c.name;
    EXPECT_EQ(v.text, c.value) << c.name;
    // No case here has an empty value, so a length of 0 can stand for "not found" when choosing
    // the expected error.
    EXPECT_EQ(GETLASTERRORQQ(), c.length ? 0 : ENOENT) << c.name;
  }
}

TEST(Environment, SetUpperCasesTheNameAndRemovesWithAnEmptyValue) {
  // The cases share this one variable and depend on their order: "again" is set just before the
  // two malformed texts, so that there is a value for them to leave alone.
  zt::ScopedEnv keep("ZRT_SET_ME", nullptr);
  struct Case {
    std::string text;
    int32_t result;
    const char* value;  // ZRT_SET_ME afterwards, null when unset
    int err;
  } cases[] = {
      {"zrt_set_me=Mixed Case  ", -1, "Mixed Case", 0},
      {"Zrt_Set_Me=a=b", -1, "a=b", 0},
      {"ZRT_SET_ME=", -1, nullptr, 0},
      {"ZRT_SET_ME=again", -1, "again", 0},
      {"no equals sign", 0, "again", EINVAL},
      {"=value", 0, "again", EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(SETENVQQ(c.text.data(), len(c.text)), c.result) << c.text;
    EXPECT_EQ(GETLASTERRORQQ(), c.err) << c.text;
    const char* v = std::getenv("ZRT_SET_ME");
    if (c.value) EXPECT_STREQ(v, c.value) << c.text;
    else EXPECT_EQ(v, nullptr) << c.text;
  }
}

TEST(Environment, FixedAnswers) {
  EXPECT_EQ(GETCONFIGQQ(), 0);
  // Any errno value comes back unchanged, whether or not a library routine set it.
  errno = ERANGE;
  EXPECT_EQ(GETLASTERRORQQ(), ERANGE);
  // The window handle query answers that there is no window.
  const int32_t unit = 6;
  EXPECT_EQ(GETHWNDQQ(&unit), 0);
}

}  // namespace
