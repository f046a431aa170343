// INDEX, SCAN and VERIFY through their entry points, and the 0-based search
// primitives of compiled code beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zetrun.h"

namespace {

// Lengths travel beside the pointer as signed zr_word values, so the strings need no terminator
// and -1 stays available as an answer.
zr_word len(const std::string& s) { return zr_word(s.size()); }

// Brute-force references, 1-based, 0 for none.
int ref_index(const std::string& s, const std::string& sub, bool back) {
  // Signed sizes matter: with a substring longer than the string, n - m is negative, both loops
  // are skipped and the result is 0.
  int n = int(s.size()), m = int(sub.size());
  if (back) {
    // An empty substring matches at once at i = n, which gives n + 1: 7 for "abcabc".
    for (int i = n - m; i >= 0; --i)
      if (s.compare(size_t(i), size_t(m), sub) == 0) return i + 1;
  } else {
    // An empty substring matches at i = 0, so the result is 1 even for an empty string.
    for (int i = 0; i + m <= n; ++i)
      if (s.compare(size_t(i), size_t(m), sub) == 0) return i + 1;
  }
  return 0;
}

// Every string over {a, b} up to length n.
std::vector<std::string> all_strings(int n) {
  std::vector<std::string> out{""};
  // The vector grows while it is walked, so it is indexed, because push_back may invalidate
  // iterators. For n = 2 the order is "", a, b, aa, ab, ba, bb, and in general there are 2^(n+1) -
  // 1 strings.
  for (size_t k = 0; k < out.size(); ++k)
    if (int(out[k].size()) < n) {
      out.push_back(out[k] + "a");
      out.push_back(out[k] + "b");
    }
  return out;
}

TEST(CharIndex, Table) {
  struct Case {
    const char* s;
    const char* sub;
    int forward, back;
  };
  // Matches may overlap: "aa" in "aaaa" is found at 1 forward and at 3 backward. The last string
  // is split after \xE9 because the following b would otherwise be read as another hex digit.
  const Case cases[] = {
      {"abcabc", "bc", 2, 5},
      {"abcabc", "", 1, 7},
      {"", "", 1, 1},
      {"", "a", 0, 0},
      {"abc", "abcd", 0, 0},
      {"abc", "abc", 1, 1},
      {"aaaa", "aa", 1, 3},
      {"abab", "bab", 2, 2},
      {"xyz", "q", 0, 0},
      {"a\xE9"
       "b\xE9",
       "\xE9", 2, 4},
  };
  for (const Case& c : cases) {
    std::string s = c.s, sub = c.sub;
    SCOPED_TRACE(s + " / " + sub);
    EXPECT_EQ(for_index(s.data(), len(s), sub.data(), len(sub)), c.forward);
    // This form takes both pointers first and then both lengths.
    EXPECT_EQ(for_index_ssll(s.data(), sub.data(), len(s), len(sub)), c.forward);
    EXPECT_EQ(for_index_back(s.data(), len(s), sub.data(), len(sub)), c.back);
    // The last argument selects the direction: 0 searches forward, and both -1 and 1 search
    // backward.
    EXPECT_EQ(for_f90_index(s.data(), len(s), sub.data(), len(sub), 0), c.forward);
    EXPECT_EQ(for_f90_index(s.data(), len(s), sub.data(), len(sub), -1), c.back);
    EXPECT_EQ(for_f90_index(s.data(), len(s), sub.data(), len(sub), 1), c.back);
  }
}

// The backward search keeps a failure table of the reversed substring; every
// pair of short strings over two letters exercises each of its fallbacks.
TEST(CharIndex, AgreesWithBruteForceOnAllShortStrings) {
  // 255 strings against 31 substrings, including pairs where the substring is empty or the longer
  // of the two.
  std::vector<std::string> strings = all_strings(7), subs = all_strings(4);
  for (const std::string& s : strings)
    for (const std::string& sub : subs) {
      // ASSERT ends the test at the first mismatch instead of reporting thousands of pairs.
      ASSERT_EQ(for_index_back(s.data(), len(s), sub.data(), len(sub)), ref_index(s, sub, true))
          << s << " / " << sub;
      ASSERT_EQ(for_index(s.data(), len(s), sub.data(), len(sub)), ref_index(s, sub, false))
          << s << " / " << sub;
      ASSERT_EQ(_Kpl_String_Index(s.data(), len(s), sub.data(), len(sub)),
                zr_word(ref_index(s, sub, false)) - 1)
          << s << " / " << sub;
    }
}

TEST(CharScanVerify, Table) {
  struct Case {
    const char* s;
    const char* set;
    int scan, scan_back, verify, verify_back;
  };
  // SCAN finds a character in the set, VERIFY one outside it. With an empty set nothing can be
  // scanned, while every character fails VERIFY, hence 1 and 7 for "fortran".
  const Case cases[] = {
      {"fortran", "tr", 3, 5, 1, 7},
      {"fortran", "", 0, 0, 1, 7},
      {"", "a", 0, 0, 0, 0},
      {"aaa", "a", 1, 3, 0, 0},
      {"  ab  ", " ", 1, 6, 3, 4},
      {"x\xFFy\x80", "\x80\xFF", 2, 4, 1, 3},  // bytes above 127 are members like any other
  };
  for (const Case& c : cases) {
    std::string s = c.s, set = c.set;
    SCOPED_TRACE("'" + s + "' / '" + set + "'");
    EXPECT_EQ(for_f90_scan(s.data(), len(s), set.data(), len(set), 0), c.scan);
    EXPECT_EQ(for_f90_scan(s.data(), len(s), set.data(), len(set), -1), c.scan_back);
    EXPECT_EQ(for_scan_back(s.data(), len(s), set.data(), len(set)), c.scan_back);
    EXPECT_EQ(for_f90_verify(s.data(), len(s), set.data(), len(set), 0), c.verify);
    EXPECT_EQ(for_f90_verify(s.data(), len(s), set.data(), len(set), -1), c.verify_back);
    EXPECT_EQ(for_verify_back(s.data(), len(s), set.data(), len(set)), c.verify_back);
    // The primitives answer 0-based, -1 for none.
    EXPECT_EQ(_Kpl_String_Search(s.data(), len(s), set.data(), len(set)), zr_word(c.scan) - 1);
    EXPECT_EQ(_KplString_Search(s.data(), len(s), set.data(), len(set)), zr_word(c.scan) - 1);
    // A verify of 0, meaning that all characters are in the set, becomes -1 here.
    EXPECT_EQ(_Kpl_String_Verify(s.data(), len(s), set.data(), len(set)), zr_word(c.verify) - 1);
    EXPECT_EQ(_KplString_Verify(s.data(), len(s), set.data(), len(set)), zr_word(c.verify) - 1);
  }
}

TEST(CharSearchPrimitives, SingleCharacterAndMask) {
  const std::string s = "ab,c;\xE9 ";
  struct Case {
    // An int, so that 0xE9 arrives as 233 and must still match a byte that a signed char holds as
    // negative.
    int c;
    zr_word index, verify;
  };
  // The verify column is the first position holding a different character: 1 for 'a', which starts
  // the string, and 0 for the others.
  const Case cases[] = {{'a', 0, 1}, {';', 4, 0}, {0xE9, 5, 0}, {'z', -1, 0}, {' ', 6, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(_Kpl_String_Index_Char(s.data(), len(s), c.c), c.index) << c.c;
    EXPECT_EQ(_KplString_Index_Char(s.data(), len(s), c.c), c.index) << c.c;
    EXPECT_EQ(_Kpl_String_Search_Char(s.data(), len(s), c.c), c.index) << c.c;
    EXPECT_EQ(_KplString_Search_Char(s.data(), len(s), c.c), c.index) << c.c;
    EXPECT_EQ(_Kpl_StringVerifyChar(s.data(), len(s), c.c), c.verify) << c.c;
  }
  const std::string same = "aaa";
  EXPECT_EQ(_Kpl_StringVerifyChar(same.data(), len(same), 'a'), -1);
  EXPECT_EQ(_KplStringVerifyChar(same.data(), 2, 'b'), 0);
  // A zero length finds nothing, although the pointer addresses an 'a'.
  EXPECT_EQ(_Kpl_String_Index_Char(same.data(), 0, 'a'), -1);

  // A class of punctuation: ',' and ';' and the byte 0xE9.
  unsigned char mask[32] = {};
  // One bit for each byte value, lowest bit first: ',' is 44, so it sets bit 4 of mask[5].
  for (unsigned c : {unsigned(','), unsigned(';'), 0xE9u}) mask[c / 8] |= uint8_t(1u << (c % 8));
  EXPECT_EQ(_Kpl_StringSearchMask(s.data(), len(s), mask), 2);
  // The length of 2 ends the search just before the comma at index 2.
  EXPECT_EQ(_KplStringSearchMask(s.data(), 2, mask), -1);
  EXPECT_EQ(_Kpl_StringVerifyMask(s.data(), len(s), mask), 0);
  EXPECT_EQ(_KplStringVerifyMask(s.data() + 4, 2, mask), -1);  // ";\xE9" all in the class
  // Positions count from the pointer passed in: the space at index 6 of s is 2 from s + 4.
  EXPECT_EQ(_KplStringVerifyMask(s.data() + 4, 3, mask), 2);
}

}  // namespace
