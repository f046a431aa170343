// ADJUSTL, ADJUSTR, TRIM, LEN_TRIM, LEN, CHAR and ICHAR: the bytes that reach
// the result variable, and nothing beyond it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zetrun.h"

namespace {

zr_word len(const std::string& s) { return zr_word(s.size()); }

// A result variable with guard bytes on both sides.
struct Result {
  // The text area starts at offset 8, so eight guard bytes precede it and 56 - n follow it. A
  // length of at most 55 leaves at least one guard byte behind the text.
  char bytes[64];
  zr_word n;
  explicit Result(zr_word length) : n(length) { std::memset(bytes, '#', sizeof bytes); }
  char* data() { return bytes + 8; }
  std::string text() const { return std::string(bytes + 8, size_t(n)); }
  // Everything outside the n text bytes must still hold the fill character. With n = 3 that means
  // bytes 0 to 7 and 11 to 63.
  bool guards_intact() const {
    for (size_t i = 0; i < sizeof bytes; ++i)
      if ((i < 8 || i >= size_t(8 + n)) && bytes[i] != '#') return false;
    return true;
  }
};

TEST(CharAdjust, Table) {
  struct Case {
    const char* s;
    const char* left;
    const char* right;
  };
  // Adjusting only moves blanks from one end to the other, so all three strings of a row have the
  // same length. Blanks inside the text stay: "  ab c " becomes "ab c   " or "   ab c".
  const Case cases[] = {
      {"  ab c ", "ab c   ", "   ab c"},
      {"abc", "abc", "abc"},
      {"    ", "    ", "    "},
      {"", "", ""},
      {" x", "x ", " x"},
      {"x  ", "x  ", "  x"},
  };
  for (const Case& c : cases) {
    std::string s = c.s;
    SCOPED_TRACE("'" + s + "'");
    Result l(len(s)), r(len(s));
    // The return value must be the address of the result variable itself.
    EXPECT_EQ(for_adjustl(l.data(), l.n, s.data(), len(s)), l.data());
    EXPECT_EQ(l.text(), c.left);
    EXPECT_TRUE(l.guards_intact());
    EXPECT_EQ(for_adjustr(r.data(), r.n, s.data(), len(s)), r.data());
    EXPECT_EQ(r.text(), c.right);
    EXPECT_TRUE(r.guards_intact());
  }
}

TEST(CharAdjust, InPlaceAndOtherResultLengths) {
  // Source and result are the same six bytes here, and the second call starts from the "abc   "
  // that the first one left.
  char x[] = "   abc";
  for_adjustl(x, 6, x, 6);
  EXPECT_EQ(std::string(x, 6), "abc   ");
  for_adjustr(x, 6, x, 6);
  EXPECT_EQ(std::string(x, 6), "   abc");

  // A shorter result takes the first characters, a longer one is blank-filled.
  const std::string s = "  abc ";
  // The source has six characters. Left-adjusted it is "abc   ", cut to four; right-adjusted it is
  // "   abc", followed by three blanks to reach nine.
  Result shorter(4), longer(9);
  for_adjustl(shorter.data(), shorter.n, s.data(), len(s));
  EXPECT_EQ(shorter.text(), "abc ");
  EXPECT_TRUE(shorter.guards_intact());
  for_adjustr(longer.data(), longer.n, s.data(), len(s));
  EXPECT_EQ(longer.text(), "   abc   ");
  EXPECT_TRUE(longer.guards_intact());
}

TEST(CharTrim, LengthsAndCopies) {
  struct Case {
    const char* s;
    int trimmed;
  };
  // Only blanks count as trailing: the tab in "a\t " stays, which gives length 2.
  const Case cases[] = {{"abc  ", 3}, {"  a b", 5}, {"     ", 0}, {"", 0}, {"a\t ", 2}};
  for (const Case& c : cases) {
    std::string s = c.s;
    SCOPED_TRACE("'" + s + "'");
    EXPECT_EQ(for_len_trim(s.data(), len(s)), c.trimmed);
    EXPECT_EQ(for_length(s.data(), len(s)), int32_t(s.size()));
    // The guards begin right after the trimmed text, although for_trim is told that the result has
    // len(s) bytes. For "abc  " any blank padding at positions 4 and 5 would therefore overwrite a
    // guard.
    Result r(c.trimmed);
    EXPECT_EQ(for_trim(r.data(), len(s), s.data(), len(s)), zr_word(c.trimmed));
    EXPECT_EQ(r.text(), s.substr(0, size_t(c.trimmed)));
    EXPECT_TRUE(r.guards_intact());  // nothing is written after the copied text
  }
  // A result shorter than the trimmed text receives only what fits.
  Result small(2);
  // The return value is the number of characters copied, 2, and not the trimmed length 4.
  EXPECT_EQ(for_trim(small.data(), 2, "abcd ", 5), 2);
  EXPECT_EQ(small.text(), "ab");
  EXPECT_TRUE(small.guards_intact());
}

TEST(CharCode, CharTakesTheLowByteOfAnyKind) {
  const int8_t i1 = 65;
  const int16_t i2 = 0x1242;
  const int32_t i4 = 0x7FFFFF43;
  const int64_t i8 = -1;
  struct Case {
    const void* value;
    char expect;
  };
  // The call gets an address and no kind, so one result must hold for all four widths: 0x1242
  // gives its low byte 0x42, 'B'.
  const Case cases[] = {{&i1, 'A'}, {&i2, 'B'}, {&i4, 'C'}, {&i8, '\xFF'}};
  for (const Case& c : cases) {
    Result r(1);
    EXPECT_EQ(for_char(r.data(), 1, c.value), r.data());
    EXPECT_EQ(r.text(), std::string(1, c.expect));
    EXPECT_TRUE(r.guards_intact());
  }
}

TEST(CharCode, IcharIsSigned) {
  struct Case {
    unsigned char byte;
    int32_t expect;
  };
  const Case cases[] = {{0x00, 0}, {'A', 65}, {0x7F, 127}, {0x80, -128}, {0xE9, -23}, {0xFF, -1}};
  for (const Case& c : cases) {
    char b = char(c.byte);
    EXPECT_EQ(for_ichar(&b, 1), c.expect) << int(c.byte);
  }
  EXPECT_EQ(for_ichar("ab", 2), 'a');  // the first character decides
}

}  // namespace
