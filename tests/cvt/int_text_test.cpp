// Integer, logical and raw-storage text conversion through the exported
// cvt_ entry points: field layouts, result codes, malformed input, and
// random samples checked against the C library's own conversions.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zetrun.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer slows each memory access, so a build with it runs a tenth of the random rounds.
// Tests that need fewer still divide this number.
constexpr int SAMPLES = 50000;
#else
constexpr int SAMPLES = 500000;
#endif

// ---- Output fields with guard bytes on both sides.

constexpr int GUARD = 8;

// Eight '#' bytes lie on each side of the field and the field itself starts as '#', so the same
// fill reveals both a write outside and a field that was left untouched. Width 5 takes 21 bytes; a
// width of zero or less leaves just the 16 guard bytes.
struct Field {
  std::vector<char> bytes;
  int width;
  explicit Field(int w) : bytes(static_cast<size_t>(w > 0 ? w : 0) + 2 * GUARD, '#'), width(w) {}
  char* data() { return bytes.data() + GUARD; }
  std::string text() const {
    return std::string(bytes.begin() + GUARD, bytes.begin() + GUARD + (width > 0 ? width : 0));
  }
  bool guards_intact() const {
    // Each round looks at one byte from the front and its mirror at the back, so eight rounds
    // cover both guards.
    for (int i = 0; i < GUARD; ++i) {
      if (bytes[static_cast<size_t>(i)] != '#') return false;
      if (bytes[bytes.size() - 1 - static_cast<size_t>(i)] != '#') return false;
    }
    return true;
  }
};

// ---- Input text placed so that its last byte is the last byte before an
// inaccessible page: reading one byte too far faults.

class PageEndText {
 public:
  // Maps two adjacent pages and takes away access to the second. A failure aborts, since without
  // the barrier the over-read checks would pass without testing anything.
  PageEndText() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) std::abort();
    base_ = static_cast<char*>(p);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0) std::abort();
  }
  ~PageEndText() { munmap(base_, 2 * page_); }
  // The destructor unmaps base_, so a copy would unmap the same pages twice.
  PageEndText(const PageEndText&) = delete;
  PageEndText& operator=(const PageEndText&) = delete;

  // With 4096-byte pages a three-byte text starts at offset 4093 and ends at 4095. No terminator
  // follows it, so routines must obey the length they are given. The text must fit in one page,
  // and the returned pointer holds this text just until the next call, which writes to the same
  // page end.
  const char* place(const std::string& s) {
    char* at = base_ + page_ - s.size();
    std::memcpy(at, s.data(), s.size());
    return at;
  }

 private:
  size_t page_ = 0;
  char* base_ = nullptr;
};

PageEndText& guarded() {
  // One mapping serves the whole run; it is made at the first call and reused by each later one.
  static PageEndText text;
  return text;
}

// Makes blanks, tabs, NUL and bytes above 126 visible in failure messages. The loop variable is
// unsigned so that 0xff prints as \xff and not as a sign-extended number.
std::string show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return "'" + out + "'";
}

// ---------------------------------------------------------------------------
// Signed decimal output.

struct IntOutCase {
  // Kept in 64 bits so one table can feed both routines; the 32-bit call narrows it.
  int64_t value;
  int width, min_digits, options;
  const char* expected;  // nullptr: the field must stay untouched
  int result;
};

// The results seen here are 0 for success, 2 for a field filled with stars because the number does
// not fit, 4 for bad options and 6 for a negative width or digit count. The minimum counts digits
// without the sign: -7 with three digits in five positions gives " -007", and -5 with four digits
// needs five positions, so a field of four overflows.
TEST(IntTextOutput, SignedDecimalLayout) {
  const IntOutCase cases[] = {
      {0, 5, 0, 0, "     ", 0},
      {0, 5, 1, 0, "    0", 0},
      {0, 5, 0, 16, "     ", 0},  // zero with no digits drops the plus sign
      {0, 5, 1, 16, "   +0", 0},
      {-7, 5, 3, 0, " -007", 0},
      {7, 5, 3, 16, " +007", 0},
      {123, 3, 0, 0, "123", 0},
      {123, 3, 0, 16, "***", 2},  // exactly full: no room for "+"
      {-123, 3, 0, 0, "***", 2},
      {-123, 4, 0, 0, "-123", 0},
      {123, 2, 0, 0, "**", 2},
      {5, 3, 4, 0, "***", 2},  // more digits wanted than the field holds
      {5, 4, 4, 0, "0005", 0},
      {-5, 4, 4, 0, "****", 2},
      {42, 6, 0, 15, "    42", 0},  // bits other than 16 are accepted and ignored
      {42, 6, 2, 1, "    42", 0},
      {INT32_MIN, 11, 0, 0, "-2147483648", 0},
      {INT32_MIN, 10, 0, 0, "**********", 2},
      {INT32_MAX, 10, 0, 0, "2147483647", 0},
      {INT32_MAX, 10, 0, 16, "**********", 2},
      {INT32_MAX, 12, 0, 16, " +2147483647", 0},
      {1, 1, 0, 0, "1", 0},
      {-1, 1, 0, 0, "*", 2},
      {99, 2, 0, 0, "99", 0},
      {100, 2, 0, 0, "**", 2},
      {42, 1, 0, 0, "*", 2},  // digits come in pairs: none may land left of the field
      {123, 1, 0, 0, "*", 2},
      {12345, 3, 0, 0, "***", 2},
      {0, 1, 0, 16, " ", 0},
      {0, 1, 1, 16, "*", 2},
      // Fields of eight and more positions: inner zeros stay digits,
      // leading ones become blanks, the sign sits just before the digits.
      {0, 8, 0, 0, "        ", 0},
      {0, 8, 1, 16, "      +0", 0},
      {1000000, 8, 1, 0, " 1000000", 0},
      {-1000001, 8, 1, 0, "-1000001", 0},
      {12345678, 8, 1, 0, "12345678", 0},
      {12345678, 8, 1, 16, "********", 2},
      {-12345678, 8, 0, 0, "********", 2},
      {-9, 12, 1, 0, "          -9", 0},
      {99999999, 16, 1, 16, "       +99999999", 0},
      {100000000, 9, 1, 0, "100000000", 0},
      {-100000000, 9, 1, 0, "*********", 2},
      {-100000000, 16, 0, 0, "      -100000000", 0},
      {7, 17, 1, 0, "                7", 0},
      // Invalid arguments leave the field alone.
      {1, -1, 0, 0, nullptr, 6},
      {1, 5, -1, 0, nullptr, 6},
      {1, -1, 0, 99, nullptr, 6},  // width and digits are checked before options
      {1, 5, 0, 17, nullptr, 4},
      {1, 5, 0, -1, nullptr, 4},
      // Width 0: nothing at all is checked or written.
      {1, 0, -1, -5, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "value " << c.value << " w " << c.width << " m "
                                      << c.min_digits << " opt " << c.options);
    Field f(c.width > 0 ? c.width : 0);
    // The values in this table lie within 32 bits, so the cast changes none of them and both
    // routines can be held to the same expectation.
    int r = cvt_integer_to_text(static_cast<int32_t>(c.value), c.width, c.min_digits, c.options,
                                f.data());
    EXPECT_EQ(r, c.result);
    EXPECT_TRUE(f.guards_intact());
    if (c.expected) {
      EXPECT_EQ(f.text(), c.expected);
    } else {
      // A null expectation means the call must not have written, so the original '#' fill has to
      // be there still.
      EXPECT_EQ(f.text(), std::string(static_cast<size_t>(f.width), '#'));
    }
    // The 64-bit routine lays out the same values the same way.
    Field g(c.width > 0 ? c.width : 0);
    EXPECT_EQ(cvt_integer64_to_text(c.value, c.width, c.min_digits, c.options, g.data()), c.result);
    // Comparing with the first field also covers the rows without an expected text.
    EXPECT_EQ(g.text(), f.text());
  }
}

// INT64_MIN has 19 digits and a sign, so 20 positions just hold it and 19 do not. Its magnitude
// does not fit in int64_t, which makes it the value a plain negation would spoil.
TEST(IntTextOutput, SixtyFourBitExtremes) {
  const IntOutCase cases[] = {
      {INT64_MIN, 20, 0, 0, "-9223372036854775808", 0},
      {INT64_MIN, 19, 0, 0, "*******************", 2},
      {INT64_MAX, 19, 0, 0, "9223372036854775807", 0},
      {INT64_MAX, 20, 0, 16, "+9223372036854775807", 0},
      {1234567890123LL, 15, 0, 16, " +1234567890123", 0},
      {-1234567890123LL, 16, 14, 0, " -01234567890123", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Field f(c.width);
    EXPECT_EQ(cvt_integer64_to_text(c.value, c.width, c.min_digits, c.options, f.data()), c.result);
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_TRUE(f.guards_intact());
  }
}

// What the layout rules give, built from the C library's digits.
std::string expected_signed(int64_t value, int width, int min_digits, bool plus, int* result) {
  // Subtracting in unsigned arithmetic is defined for INT64_MIN as well and gives
  // 9223372036854775808, whereas negating the signed value would overflow.
  uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[64];
  // The precision supplies the zero padding, and printf prints nothing for value 0 with precision
  // 0, which is the empty-zero rule the routines follow. The buffer bounds min_digits; the caller
  // stays at 22 or less.
  std::snprintf(digits, sizeof digits, "%.*" PRIu64, min_digits, mag);
  std::string s = digits;
  if (value < 0) {
    s = "-" + s;
  } else if (plus && !(value == 0 && min_digits == 0)) {
    // Reached for zero only when a digit is asked for: zero with a minimum of 0 stays blank and
    // gets no plus.
    s = "+" + s;
  }
  // The sign is already in s, so it counts against the width: "+123" overflows a field of three.
  if (s.size() > static_cast<size_t>(width)) {
    *result = 2;
    return std::string(static_cast<size_t>(width), '*');
  }
  *result = 0;
  // Fields are right-justified, so the unused positions are blanks on the left.
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

int64_t random_magnitude_value(std::mt19937_64& rng) {
  // Spread over every digit count, with the extremes well represented.
  uint64_t bits = rng();
  // A uniform 64-bit number nearly always has 19 or 20 digits. Shifting it right by 0 to 63 bits
  // spreads the samples over short numbers too.
  int shift = static_cast<int>(rng() % 64);
  int64_t v = static_cast<int64_t>(bits >> shift);
  // Four of the sixteen outcomes return a boundary value; the other twelve use the shifted number
  // with a random sign.
  switch (rng() % 16) {
    case 0: return INT64_MIN;
    case 1: return INT64_MAX;
    case 2: return 0;
    case 3: return INT32_MIN;
    default: return (rng() & 1) ? -v : v;
  }
}

TEST(IntTextOutput, RandomSignedAgainstPrintf) {
  // A fixed seed gives the same samples in each run, so a failure can be repeated.
  std::mt19937_64 rng(20240601);
  char buf[40];
  for (int i = 0; i < SAMPLES; ++i) {
    int64_t v = random_magnitude_value(rng);
    int width = 1 + static_cast<int>(rng() % 24);
    // The minimum reaches 22, more than the 19 digits of the largest magnitude, so zero padding
    // and overflow caused by padding alone both occur.
    int m = static_cast<int>(rng() % 23);
    bool plus = rng() & 1;
    int expected_result;
    std::string want = expected_signed(v, width, m, plus, &expected_result);
    int r = cvt_integer64_to_text(v, width, m, plus ? 16 : 0, buf);
    ASSERT_EQ(r, expected_result) << v << " w " << width << " m " << m;
    // The string is built from the width because the routine is not expected to end the field with
    // a NUL; buf may hold leftovers of earlier rounds beyond it.
    ASSERT_EQ(std::string(buf, static_cast<size_t>(width)), want) << v;

    // Keeps the low 32 bits, so large samples become unrelated 32-bit ones: INT64_MAX turns into
    // -1 and INT64_MIN into 0. The expectation is worked out again from the narrowed value.
    int32_t v32 = static_cast<int32_t>(v);
    want = expected_signed(v32, width, m, plus, &expected_result);
    r = cvt_integer_to_text(v32, width, m, plus ? 16 : 0, buf);
    ASSERT_EQ(r, expected_result) << v32 << " w " << width << " m " << m;
    ASSERT_EQ(std::string(buf, static_cast<size_t>(width)), want) << v32;
  }
}

// ---------------------------------------------------------------------------
// Unsigned output in a radix.

struct RadixOutCase {
  uint64_t value;
  int width, radix, min_digits;
  const char* expected;
  int result;
};

// Digits above 9 are upper case, and zero without a minimum is blank. 35 in radix 7 is 5 * 7 + 0,
// so "50"; 10 in radix 3 is 9 + 1, so "101". Radixes outside 2 to 16 give 5, but a negative width
// is reported first as 6, and width 0 succeeds whatever the other arguments are.
TEST(IntTextOutput, UnsignedRadixLayout) {
  const RadixOutCase cases[] = {
      {255, 4, 16, 0, "  FF", 0},
      {0xABCDEF, 6, 16, 0, "ABCDEF", 0},
      {0, 3, 2, 0, "   ", 0},
      {0, 3, 2, 2, " 00", 0},
      {5, 3, 2, 0, "101", 0},
      {5, 2, 2, 0, "**", 2},
      {5, 3, 2, 4, "***", 2},  // as for signed output: m beyond the field overflows
      {10, 4, 3, 0, " 101", 0},
      {35, 3, 7, 0, " 50", 0},
      {511, 3, 8, 0, "777", 0},
      {4294967295u, 10, 10, 0, "4294967295", 0},
      {4294967295u, 32, 2, 0, "11111111111111111111111111111111", 0},
      {4294967295u, 31, 2, 0, "*******************************", 2},
      {1, 5, 16, 5, "00001", 0},
      {1, 5, 1, 0, nullptr, 5},
      {1, 5, 17, 0, nullptr, 5},
      {1, 5, 0, 0, nullptr, 5},
      {1, -2, 99, 0, nullptr, 6},  // width before radix
      {1, 5, 10, -1, nullptr, 6},
      {1, 0, 99, -1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.value << " w " << c.width << " radix " << c.radix << " m " << c.min_digits);
    Field f(c.width > 0 ? c.width : 0);
    // No value in the table exceeds 4294967295, so the narrowing loses nothing.
    EXPECT_EQ(cvt_unsigned_to_text(static_cast<uint32_t>(c.value), c.width, c.radix, c.min_digits,
                                   f.data()),
              c.result);
    EXPECT_TRUE(f.guards_intact());
    std::string want = c.expected ? c.expected : std::string(static_cast<size_t>(f.width), '#');
    EXPECT_EQ(f.text(), want);
    Field g(c.width > 0 ? c.width : 0);
    EXPECT_EQ(cvt_unsigned64_to_text(c.value, c.width, c.radix, c.min_digits, g.data()), c.result);
    EXPECT_EQ(g.text(), want);
  }
  // UINT64_MAX is beyond the 32-bit routine, so it is tried here with the 64-bit one. It has 20
  // decimal and 16 hexadecimal digits, which fit in 20 positions, but 22 octal digits, which do
  // not.
  Field f(20);
  EXPECT_EQ(cvt_unsigned64_to_text(UINT64_MAX, 20, 10, 0, f.data()), 0);
  EXPECT_EQ(f.text(), "18446744073709551615");
  EXPECT_EQ(cvt_unsigned64_to_text(UINT64_MAX, 20, 16, 0, f.data()), 0);
  EXPECT_EQ(f.text(), "    FFFFFFFFFFFFFFFF");
  EXPECT_EQ(cvt_unsigned64_to_text(UINT64_MAX, 20, 8, 0, f.data()), 2);
  EXPECT_EQ(f.text(), std::string(20, '*'));
}

// Every radix, random values: the digits must read back with strtoull in
// that base, be upper case, and carry the zero padding.
TEST(IntTextOutput, RandomRadixReadsBackWithStrtoull) {
  std::mt19937_64 rng(77);
  char buf[80];
  for (int i = 0; i < SAMPLES; ++i) {
    uint64_t v = rng() >> (rng() % 64);
    // Radixes run from 2 to 16 and widths from 1 to 70, so even the 64 binary digits of a full
    // value sometimes fit with blanks to spare.
    int radix = 2 + static_cast<int>(rng() % 15);
    int width = 1 + static_cast<int>(rng() % 70);
    int m = static_cast<int>(rng() % 10);
    int r = cvt_unsigned64_to_text(v, width, radix, m, buf);
    std::string field(buf, static_cast<size_t>(width));
    // Digit count from the definition.
    int ndigits = 0;
    // Zero yields a count of 0 here, matching the blank field the routine writes when no digits
    // are asked for.
    for (uint64_t t = v; t != 0; t /= static_cast<uint64_t>(radix)) ++ndigits;
    // The larger of the two counts decides on overflow: 5 in radix 2 has three digits, but with a
    // minimum of four it needs four positions.
    int needed = ndigits > m ? ndigits : m;
    if (needed > width) {
      ASSERT_EQ(r, 2) << v << " radix " << radix << " w " << width;
      ASSERT_EQ(field, std::string(static_cast<size_t>(width), '*'));
      continue;
    }
    ASSERT_EQ(r, 0);
    size_t first = field.find_first_not_of(' ');
    // An entirely blank field has no first digit, so npos is taken as a digit count of zero.
    ASSERT_EQ(first == std::string::npos ? 0 : field.size() - first, static_cast<size_t>(needed))
        << show(field);
    // A blank field has no digits to read back, and substr would be given npos.
    if (needed == 0) continue;
    std::string digits = field.substr(first);
    // strtoull also accepts lower case, so the case of the letters has to be checked separately.
    for (char c : digits) ASSERT_TRUE(c >= '0' && c <= '9' ? true : (c >= 'A' && c <= 'F'));
    ASSERT_EQ(std::strtoull(digits.c_str(), nullptr, radix), v) << show(field);
  }
}

// ---------------------------------------------------------------------------
// Raw storage output.

struct DataOutCase {
  // Bytes are listed from the least significant up: {0x01, 0x02, 0x03} prints as 30201 in
  // hexadecimal.
  std::vector<uint8_t> storage;
  int width, size, radix, min_digits;
  const char* expected;
  int result;
};

// Here a minimum larger than the field is no overflow, unlike in the integer routines: value 5 in
// three binary positions with a minimum of six still gives "101". Significant digits alone decide:
// {0x00, 0x0F} is F00 and overflows two positions. Radix 10 returns 2 and leaves the field
// untouched, while 1 and 17 return 5.
TEST(IntTextOutput, RawStorageLayout) {
  const DataOutCase cases[] = {
      {{0xFF, 0, 0, 0}, 6, 4, 16, 4, "  00FF", 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 12, 4, 8, 0, " 37777777777", 0},  // INTEGER(4) -1
      {{0xFF, 0xFF, 0xFF, 0xFF}, 11, 4, 8, 0, "37777777777", 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 10, 4, 8, 0, "**********", 2},
      {{0, 0, 0, 0}, 4, 4, 16, 0, "    ", 0},
      {{0, 0, 0, 0}, 4, 4, 16, 2, "  00", 0},
      {{0, 0, 0, 0}, 4, 4, 16, 9, "0000", 0},  // only the zeros that fit
      {{5}, 3, 1, 2, 6, "101", 0},
      {{1}, 3, 1, 2, 0, "  1", 0},
      {{0xFF}, 3, 1, 8, 0, "377", 0},
      {{0xFF}, 2, 1, 8, 0, "**", 2},  // the top partial digit has no room
      {{0x00, 0x0F}, 2, 2, 16, 0, "**", 2},
      {{0x00, 0x0F}, 3, 2, 16, 0, "F00", 0},
      {{0x0F}, 1, 1, 16, 0, "F", 0},
      {{0x01, 0x02, 0x03}, 6, 3, 16, 0, " 30201", 0},
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, 3, 8, 2, 0, "***", 2},
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, 8, 8, 2, 0, "10000000", 0},
      {{0x00, 0x01}, 3, 2, 8, 0, "400", 0},     // digits straddle the byte boundary
      {{1, 2, 3, 4}, 4, 4, 10, 0, nullptr, 2},  // supported radixes are 2, 8, 16 only
      {{1, 2, 3, 4}, 4, 4, 1, 0, nullptr, 5},
      {{1, 2, 3, 4}, 4, 4, 17, 0, nullptr, 5},
      {{1, 2, 3, 4}, 4, 0, 16, 0, nullptr, 6},
      {{1, 2, 3, 4}, -1, 4, 16, 0, nullptr, 6},
      {{1, 2, 3, 4}, 4, 4, 16, -1, nullptr, 6},
      {{1, 2, 3, 4}, 4, 0, 99, 0, nullptr, 6},  // size is checked before radix
      {{1, 2, 3, 4}, 0, 0, 99, -1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "w " << c.width << " size " << c.size << " radix "
                                      << c.radix << " m " << c.min_digits);
    Field f(c.width > 0 ? c.width : 0);
    std::string want = c.expected ? c.expected : std::string(static_cast<size_t>(f.width), '#');
    EXPECT_EQ(cvt_data_to_text(c.storage.data(), c.width, c.size, c.radix, c.min_digits, f.data()),
              c.result);
    EXPECT_EQ(f.text(), want);
    EXPECT_TRUE(f.guards_intact());
    Field g(c.width > 0 ? c.width : 0);
    // The second entry point gets the same bytes and must give the same result and text.
    EXPECT_EQ(
        cvt_data64_to_text(c.storage.data(), c.width, c.size, c.radix, c.min_digits, g.data()),
        c.result);
    EXPECT_EQ(g.text(), want);
  }
}

TEST(IntTextOutput, RawStorageSixteenBytes) {
  uint8_t storage[16];
  // Byte 0 becomes 0x0F, byte 1 0x1E and byte 15 0xF0, all different, so a swapped or skipped byte
  // shows in the text.
  for (int i = 0; i < 16; ++i) storage[i] = static_cast<uint8_t>(0x10 * (i % 16) + 0xF - i);
  // Sixteen bytes make 32 hexadecimal digits; the extra position must come out as a leading blank.
  Field f(33);
  ASSERT_EQ(cvt_data_to_text(storage, 33, 16, 16, 0, f.data()), 0);
  // Most significant byte first in the text.
  EXPECT_EQ(f.text(), " F0E1D2C3B4A5968778695A4B3C2D1E0F");
}

// Up to 8 bytes of random storage against printf's %llo / %llX, and the
// binary digits against the bits themselves.
TEST(IntTextOutput, RandomRawStorageAgainstPrintf) {
  std::mt19937_64 rng(99);
  char buf[80];
  for (int i = 0; i < SAMPLES; ++i) {
    int size = 1 + static_cast<int>(rng() % 8);
    uint64_t v = rng() >> (rng() % 64);
    // Cuts the value down to what the storage holds. Size 8 is left out because shifting a 64-bit
    // number by 64 is undefined.
    if (size < 8) v &= (1ull << (8 * size)) - 1;
    uint8_t storage[8];
    // Lays the value out low byte first by arithmetic, so the test does not depend on the byte
    // order of the machine.
    for (int b = 0; b < 8; ++b) storage[b] = static_cast<uint8_t>(v >> (8 * b));
    const int radixes[] = {2, 8, 16};
    int radix = radixes[rng() % 3];
    int width = 1 + static_cast<int>(rng() % 70);
    int m = static_cast<int>(rng() % 12);
    char digits[80];
    if (radix == 8) {
      std::snprintf(digits, sizeof digits, "%" PRIo64, v);
    } else if (radix == 16) {
      std::snprintf(digits, sizeof digits, "%" PRIX64, v);
    } else {
      int n = 0;
      for (int bit = 63; bit >= 0; --bit) {
        // printf has no portable binary conversion here, so the digits are made bit by bit.
        // Nothing is stored until the first 1 bit, which drops the leading zeros.
        if (n > 0 || ((v >> bit) & 1)) digits[n++] = static_cast<char>('0' + ((v >> bit) & 1));
      }
      if (n == 0) digits[n++] = '0';
      digits[n] = 0;
    }
    // printf and the loop above give "0" for zero, while the routine shows no digit of its own, so
    // zeros then come from the minimum alone.
    std::string d = v == 0 ? "" : digits;
    int r = cvt_data_to_text(storage, width, size, radix, m, buf);
    std::string field(buf, static_cast<size_t>(width));
    // The comparison leaves m out on purpose: padding is cut to the field and does not cause an
    // overflow.
    if (d.size() > static_cast<size_t>(width)) {
      ASSERT_EQ(r, 2);
      ASSERT_EQ(field, std::string(static_cast<size_t>(width), '*'));
      continue;
    }
    ASSERT_EQ(r, 0);
    size_t shown = d.size() < static_cast<size_t>(m) ? static_cast<size_t>(m) : d.size();
    // Value 5 in binary with width 4 and a minimum of 6 is cut to four positions and gives "0101".
    if (shown > static_cast<size_t>(width)) shown = static_cast<size_t>(width);
    std::string want = std::string(static_cast<size_t>(width) - shown, ' ') +
                       std::string(shown - d.size(), '0') + d;
    ASSERT_EQ(field, want) << v << " radix " << radix;
  }
}

// ---------------------------------------------------------------------------
// Logical output.

struct BoolOutCase {
  int64_t value;
  int width, options;
  const char* expected;  // nullptr: untouched
  int result;
};

// The options pick the form: 0 for a digit, 0x4000000 for a letter, 0x2000000 for a word. The
// digit form goes by the low bit, so 2 prints "1" and -1 prints "0". Bit 0x800 widens the letter
// form from the low bit to the whole value: 2 changes from F to T. Width 0 succeeds before the
// options are looked at.
TEST(IntTextOutput, LogicalForms) {
  const BoolOutCase cases[] = {
      // Digit form: 0 stands for true.
      {1, 3, 0, "  0", 0},
      {0, 3, 0, "  1", 0},
      {2, 1, 0, "1", 0},
      {-1, 1, 0, "0", 0},
      // Letter form: the low bit, or any bit under 2048.
      {1, 2, 0x4000000, " T", 0},
      {-1, 1, 0x4000000, "T", 0},
      {2, 1, 0x4000000, "F", 0},
      {2, 1, 0x4000800, "T", 0},
      {0, 1, 0x4000800, "F", 0},
      {1, 2, 0x6000000, " T", 0},  // letter form wins over word form
      // Word form: the whole value.
      {5, 6, 0x2000000, "  TRUE", 0},
      {2, 4, 0x2000000, "TRUE", 0},
      {0, 6, 0x2000000, " FALSE", 0},
      {0, 5, 0x2000000, "FALSE", 0},
      // Too narrow for the word: the leading letters, never past the field.
      {1, 2, 0x2000000, "TR", 0},
      {0, 3, 0x2000000, "FAL", 0},
      // Options naming no form write nothing.
      {1, 3, 2048, nullptr, 0},
      {1, 3, 16, nullptr, 0},
      {1, -1, 0, nullptr, 6},
      {1, 3, -1, nullptr, 4},
      {1, 0, -1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.value << " w " << c.width << " opt " << std::hex << c.options);
    Field f(c.width > 0 ? c.width : 0);
    std::string want = c.expected ? c.expected : std::string(static_cast<size_t>(f.width), '#');
    EXPECT_EQ(cvt_boolean_to_text(static_cast<int32_t>(c.value), c.width, c.options, f.data()),
              c.result);
    EXPECT_EQ(f.text(), want);
    EXPECT_TRUE(f.guards_intact());
    Field g(c.width > 0 ? c.width : 0);
    // The same table holds for 64 bits because sign extension keeps both the low bit and whether
    // the value is zero.
    EXPECT_EQ(cvt_boolean64_to_text(c.value, c.width, c.options, g.data()), c.result);
    EXPECT_EQ(g.text(), want);
  }
  // Only the 64-bit routine sees the high word.
  const int64_t high = int64_t(1) << 40;
  Field f(1);
  // Bit 40 is set and the low word is zero. The widened letter form sees it and gives T, the plain
  // letter form tests the low bit and gives F, and the word form tests the whole value and gives
  // TRUE.
  EXPECT_EQ(cvt_boolean64_to_text(high, 1, 0x4000800, f.data()), 0);
  EXPECT_EQ(f.text(), "T");
  EXPECT_EQ(cvt_boolean64_to_text(high, 1, 0x4000000, f.data()), 0);
  EXPECT_EQ(f.text(), "F");
  Field w(5);
  EXPECT_EQ(cvt_boolean64_to_text(high, 5, 0x2000000, w.data()), 0);
  EXPECT_EQ(w.text(), " TRUE");
}

// ---------------------------------------------------------------------------
// Integer input.

struct IntInCase {
  std::string text;
  // Bit 1 skips tabs, 2 skips blanks, 16 skips underscores and 64 reads a blank after the first
  // digit as a zero: "12 3" becomes 123 with 2 and 1203 with 64.
  int options;
  // 0 is success, 3 a character that does not belong, 4 bad options and 8 overflow.
  int result;
  int64_t value;
};

const std::vector<IntInCase>& signed_input_cases() {
  // Built once and handed out by reference, so callers must not change it. A sign without digits
  // counts as zero, and a second sign is an error. Scanning stops at the first problem: twenty
  // nines followed by x overflow, but with x in front they give 3.
  static const std::vector<IntInCase> cases = {
      {"", 0, 0, 0},
      {"", 4, 4, 0},  // options are checked before an empty text succeeds
      {"123", 0, 0, 123},
      {"  123", 0, 0, 123},  // leading blanks always skipped
      {"\t123", 0, 3, 0},
      {"\t123", 1, 0, 123},
      {" \t 7", 1, 0, 7},
      {"12 3", 0, 3, 0},
      {"12 3", 2, 0, 123},
      {"12 3", 64, 0, 1203},
      {"12 ", 0, 3, 0},
      {"12 ", 2, 0, 12},
      {"12 ", 64, 0, 120},
      {"12 ", 66, 0, 120},  // blank-as-zero wins over skipping
      {"1\t2", 0, 3, 0},
      {"1\t2", 1, 0, 12},
      {"1\t2", 64, 3, 0},
      {"1_000", 0, 3, 0},
      {"1_000", 16, 0, 1000},
      {"_1", 16, 0, 1},
      {"+5", 0, 0, 5},
      {"-5", 0, 0, -5},
      {"+", 0, 0, 0},
      {"-", 0, 0, 0},
      {"   -", 0, 0, 0},
      {"- 5", 0, 0, -5},  // blanks right after the sign are skipped too
      {"-  ", 0, 0, 0},
      {"-\t5", 0, 3, 0},
      {"-\t5", 1, 0, -5},
      {"--5", 0, 3, 0},
      {"+-5", 0, 3, 0},
      {"5-", 0, 3, 0},
      {"5+", 0, 3, 0},
      {"1.0", 0, 3, 0},
      {"1e3", 0, 3, 0},
      {"0x10", 0, 3, 0},
      {"A", 0, 3, 0},
      {"1,2", 0, 3, 0},
      {std::string("1\0"
                   "2",
                   3),
       0, 3, 0},
      {"\xff", 0, 3, 0},
      {"  -0042", 8192, 0, -42},  // 8192 is accepted and changes nothing
      // Digit strings around the lengths where the scan changes its
      // arithmetic (9, 10, 18 and 19 digits).
      {"999999999", 0, 0, 999999999},
      {"-1000000000", 0, 0, -1000000000},
      {"999999999999999999", 0, 0, 999999999999999999},
      {"-1000000000000000000", 0, 0, -1000000000000000000},
      {"00000000000000000000012", 0, 0, 12},
      {"12345678A", 0, 3, 0},
      {"1234567890123456789A", 0, 3, 0},
      {"9223372036854775807", 0, 0, INT64_MAX},
      {"9223372036854775808", 0, 8, 0},
      {"-9223372036854775808", 0, 0, INT64_MIN},
      {"-9223372036854775809", 0, 8, 0},
      {"18446744073709551615", 0, 8, 0},
      {"18446744073709551616", 0, 8, 0},
      {"99999999999999999999999", 0, 8, 0},
      {"0000000000000000000000000000000000009", 0, 0, 9},
      {"99999999999999999999x", 0, 8, 0},  // overflow is found before the stray character
      {"x99999999999999999999", 0, 3, 0},
      {"5", 4, 4, 0},
      {"5", 8, 4, 0},
      {"5", 32, 4, 0},
      {"5", 128, 4, 0},
      {"5", -1, 4, 0},
      {"5", 0x4000, 4, 0},
  };
  return cases;
}

TEST(IntTextInput, SignedDecimal) {
  for (const auto& c : signed_input_cases()) {
    SCOPED_TRACE(::testing::Message() << show(c.text) << " opt " << c.options);
    // The text ends right at the inaccessible page, so a routine that looks one byte past the
    // length faults instead of passing by luck. This is also why the empty rows are worth running.
    const char* text = guarded().place(c.text);
    const int32_t len = static_cast<int32_t>(c.text.size());
    // A start value that no row expects proves that the routine stored something, including the 0
    // it must store on failure.
    int64_t v64 = 0x5A5A5A5A5A5A5A5ALL;
    EXPECT_EQ(cvt_text_to_integer64(text, len, c.options, &v64), c.result);
    EXPECT_EQ(v64, c.value);

    int32_t v32 = 0x5A5A5A5A;
    int want32 = c.result;
    int64_t value32 = c.value;
    // The expectation for 32 bits is derived from the 64-bit one: "-1000000000000000000" is read
    // correctly by the wide routine but must be an overflow with 0 stored here. Other errors carry
    // over as they are.
    if (want32 == 0 && (c.value < INT32_MIN || c.value > INT32_MAX)) {
      want32 = 8;
      value32 = 0;
    }
    EXPECT_EQ(cvt_text_to_integer(text, len, c.options, &v32), want32);
    EXPECT_EQ(v32, value32);
  }
}

// Both limits and their neighbours are tried. 4294967296 and -4294967295 have low words of 0 and
// 1, so a routine that narrowed first and checked afterwards would wrongly accept them.
TEST(IntTextInput, ThirtyTwoBitRange) {
  const IntInCase cases[] = {
      {"2147483647", 0, 0, INT32_MAX}, {"2147483648", 0, 8, 0}, {"-2147483648", 0, 0, INT32_MIN},
      {"-2147483649", 0, 8, 0},        {"4294967296", 0, 8, 0}, {"-4294967295", 0, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v = 0x5A5A5A5A;
    EXPECT_EQ(cvt_text_to_integer(guarded().place(c.text), static_cast<int32_t>(c.text.size()),
                                  c.options, &v),
              c.result);
    EXPECT_EQ(v, c.value);
  }
}

// The negative length is reported before the bad options (4) and the bad radix (99) passed along
// with it, and the result is still set to zero.
TEST(IntTextInput, NegativeLength) {
  int64_t v64 = 1;
  int32_t v32 = 1;
  uint64_t u64 = 1;
  uint32_t u32 = 1;
  EXPECT_EQ(cvt_text_to_integer64("1", -1, 4, &v64), 6);
  EXPECT_EQ(v64, 0);
  EXPECT_EQ(cvt_text_to_integer("1", -1, 0, &v32), 6);
  EXPECT_EQ(v32, 0);
  EXPECT_EQ(cvt_text_to_unsigned64("1", -1, 99, 4, &u64), 6);
  EXPECT_EQ(u64, 0u);
  EXPECT_EQ(cvt_text_to_unsigned("1", -5, 10, 0, &u32), 6);
  EXPECT_EQ(u32, 0u);
}

struct RadixInCase {
  std::string text;
  int radix, options;
  int result;
  uint64_t value;
};

// Checks run in the order options, radix, empty text: options 4 with radix 99 gives 4, and an
// empty text with radix 99 gives 5. Unsigned input takes no sign at all. The overflow rows sit at
// 2 to the power 64: 1 and 64 zeros in binary, 2 and 21 zeros in octal, 18446744073709551616 in
// decimal.
TEST(IntTextInput, UnsignedRadix) {
  const RadixInCase cases[] = {
      {"FF", 16, 0, 0, 255},
      {"ff", 16, 0, 0, 255},
      {"aBc", 16, 0, 0, 0xABC},
      {"G", 16, 0, 3, 0},
      {"8", 8, 0, 3, 0},
      {"777", 8, 0, 0, 511},
      {"101", 2, 0, 0, 5},
      {"2", 2, 0, 3, 0},
      {"A", 10, 0, 3, 0},
      {"21", 3, 0, 0, 7},
      {"+5", 10, 0, 3, 0},  // no sign in unsigned input
      {"-5", 10, 0, 3, 0},
      {"  1A", 16, 0, 0, 26},
      {"1 A", 16, 64, 0, 0x10A},
      {"1 A", 16, 2, 0, 0x1A},
      {"1 A", 16, 0, 3, 0},
      {"1_A", 16, 16, 0, 0x1A},
      {"", 16, 0, 0, 0},
      {"   ", 16, 0, 0, 0},
      {"FFFFFFFFFFFFFFFF", 16, 0, 0, UINT64_MAX},
      {"10000000000000000", 16, 0, 8, 0},
      {"18446744073709551615", 10, 0, 0, UINT64_MAX},
      {"18446744073709551616", 10, 0, 8, 0},
      {"18446744073709551620", 10, 0, 8, 0},
      {"1" + std::string(63, '0'), 2, 0, 0, 1ull << 63},
      {"1" + std::string(64, '0'), 2, 0, 8, 0},
      {"1777777777777777777777", 8, 0, 0, UINT64_MAX},
      {"2000000000000000000000", 8, 0, 8, 0},
      {"5", 1, 0, 5, 0},
      {"5", 17, 0, 5, 0},
      {"5", 0, 0, 5, 0},
      {"", 99, 0, 5, 0},   // the radix is checked before an empty text succeeds
      {"5", 99, 4, 4, 0},  // options before the radix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << show(c.text) << " radix " << c.radix << " opt " << c.options);
    const char* text = guarded().place(c.text);
    const int32_t len = static_cast<int32_t>(c.text.size());
    // Differs from each expected value, so a routine that stores nothing is caught.
    uint64_t u64 = 0xA5A5A5A5A5A5A5A5ull;
    EXPECT_EQ(cvt_text_to_unsigned64(text, len, c.radix, c.options, &u64), c.result);
    EXPECT_EQ(u64, c.value);
    uint32_t u32 = 0xA5A5A5A5u;
    int want32 = c.result;
    uint64_t value32 = c.value;
    // A value that fits in 64 bits but not in 32 must become an overflow with zero stored:
    // "FFFFFFFFFFFFFFFF" succeeds above and gives 8 here.
    if (want32 == 0 && c.value > UINT32_MAX) {
      want32 = 8;
      value32 = 0;
    }
    EXPECT_EQ(cvt_text_to_unsigned(text, len, c.radix, c.options, &u32), want32);
    EXPECT_EQ(u32, value32);
  }
}

// ---------------------------------------------------------------------------
// Raw storage input.

struct DataInCase {
  std::string text;
  int size, radix, options;
  int result;
  // The expected storage, least significant byte first; on failure it is all zero.
  std::vector<uint8_t> bytes;
};

// The last digit goes into the lowest bits of byte 0: octal 777 is 511, so {0xFF, 0x01} in two
// bytes and an overflow in one. Leading zeros beyond the storage do no harm. Unlike integer input,
// a blank before the digits is an error unless option 2 or 64 is given, though a text of blanks
// alone succeeds.
TEST(IntTextInput, RawStorage) {
  const DataInCase cases[] = {
      {"1F", 2, 16, 0, 0, {31, 0}},
      {"100", 1, 16, 0, 8, {0}},
      {"FF", 1, 16, 0, 0, {255}},
      {"00FF", 1, 16, 0, 0, {255}},  // a completed zero byte beyond the storage is dropped
      {"377", 1, 8, 0, 0, {255}},
      {"777", 1, 8, 0, 8, {0}},
      {"777", 2, 8, 0, 0, {0xFF, 0x01}},
      {"11111111", 1, 2, 0, 0, {255}},
      {"111111111", 1, 2, 0, 8, {0}},
      {"111111111", 2, 2, 0, 0, {255, 1}},
      {"   ", 2, 16, 0, 0, {0, 0}},
      {"  \t", 2, 16, 0, 3, {0, 0}},
      {"  \t", 2, 16, 1, 0, {0, 0}},
      {" 1F", 2, 16, 0, 3, {0, 0}},  // leading blanks are read like any other
      {" 1F", 2, 16, 2, 0, {31, 0}},
      {" 1F", 2, 16, 64, 0, {31, 0}},
      {"1 F", 2, 16, 64, 0, {0x0F, 0x01}},
      {"1 F", 2, 16, 2, 0, {0x1F, 0}},
      {"1_F", 2, 16, 16, 0, {0x1F, 0}},
      {"1_F", 2, 16, 0, 3, {0, 0}},
      {"1\tF", 2, 16, 1, 0, {0x1F, 0}},
      {"G1F", 2, 16, 0, 3, {0, 0}},  // a failure clears what was already stored
      {"8", 1, 8, 0, 3, {0}},
      {"2", 1, 2, 0, 3, {0}},
      {"-1", 1, 16, 0, 3, {0}},
      {"FFFFFFFFFFFFFFFF", 8, 16, 0, 0, {255, 255, 255, 255, 255, 255, 255, 255}},
      {"123456789ABCDEF0", 8, 16, 0, 0, {0xF0, 0xDE, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12}},
      {"1F", 2, 16, 83, 0, {31, 0}},
      {"1F", 2, 16, 4, 0, {31, 0}},  // values up to 83 are accepted
      {"1F", 2, 16, 84, 4, {0, 0}},
      {"1F", 2, 16, -1, 4, {0, 0}},
      {"1F", 2, 10, 0, 5, {0, 0}},
      {"1F", 2, 4, 0, 5, {0, 0}},
      {"", 2, 99, -1, 0, {0, 0}},  // empty: cleared, nothing checked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << show(c.text) << " size " << c.size << " radix " << c.radix
                                      << " opt " << c.options);
    const char* text = guarded().place(c.text);
    // Eight extra bytes follow the storage, and the 0xAA fill shows both a byte that was not
    // cleared and a write past the end.
    std::vector<uint8_t> storage(static_cast<size_t>(c.size) + GUARD, 0xAA);
    EXPECT_EQ(cvt_text_to_data(text, static_cast<int32_t>(c.text.size()), c.size, c.radix,
                               c.options, storage.data()),
              c.result);
    EXPECT_EQ(std::vector<uint8_t>(storage.begin(), storage.begin() + c.size), c.bytes);
    for (size_t i = static_cast<size_t>(c.size); i < storage.size(); ++i) {
      EXPECT_EQ(storage[i], 0xAA) << "byte past the storage written";
    }
    // This one has exactly the storage size, without spare bytes behind it.
    std::vector<uint8_t> again(static_cast<size_t>(c.size), 0xAA);
    EXPECT_EQ(cvt_text_to_data64(text, static_cast<int32_t>(c.text.size()), c.size, c.radix,
                                 c.options, again.data()),
              c.result);
    EXPECT_EQ(again, c.bytes);
  }
  uint8_t b[2] = {7, 7};
  // A negative length gives 6 and clears the storage, in contrast to length 0, which clears it and
  // succeeds.
  EXPECT_EQ(cvt_text_to_data("1", -1, 2, 16, 0, b), 6);
  EXPECT_EQ(b[0] | b[1], 0);
}

// Random storage written in each radix reads back to the same bytes.
TEST(IntTextInput, RawStorageRoundTrip) {
  std::mt19937_64 rng(5);
  char field[140];
  // Each round does two conversions over 130 characters, so a quarter of the usual samples is run.
  for (int i = 0; i < SAMPLES / 4; ++i) {
    int size = 1 + static_cast<int>(rng() % 16);
    uint8_t storage[16];
    // Just the lowest top bytes are random and the rest are zero, which gives short values inside
    // wide storage. With top at 0 the value is zero and the field comes out blank.
    int top = static_cast<int>(rng() % static_cast<uint64_t>(size + 1));
    for (int b = 0; b < size; ++b) storage[b] = b < top ? static_cast<uint8_t>(rng()) : 0;
    const int radixes[] = {2, 8, 16};
    int radix = radixes[rng() % 3];
    // Sixteen bytes need at most 128 binary digits, so 130 positions never overflow and leave at
    // least two leading blanks.
    ASSERT_EQ(cvt_data_to_text(storage, 130, size, radix, 0, field), 0);
    uint8_t back[16];
    // Option 2 is needed because the field is right-justified and raw input rejects leading blanks
    // without it.
    ASSERT_EQ(cvt_text_to_data(field, 130, size, radix, 2, back), 0) << std::string(field, 130);
    ASSERT_EQ(std::memcmp(storage, back, static_cast<size_t>(size)), 0);
  }
}

// ---------------------------------------------------------------------------
// Logical input.

struct BoolInCase {
  std::string text;
  int options;
  int result;
  int64_t value;
};

// The two forms store true differently: the digit form stores 1 for "0", the letter form -1 for T.
// The letter form skips blanks, then at most one period, and looks at a single letter; what
// follows is ignored, so "Txyz" is true. A blank text is false in letter form but an error (1) in
// digit form.
TEST(IntTextInput, Logical) {
  const BoolInCase cases[] = {
      // Digit form: "0" is true, stored as 1.
      {"0", 0, 0, 1},
      {"1", 0, 0, 0},
      {"  0", 0, 0, 1},
      {"0abc", 0, 0, 1},  // the first character decides
      {"", 0, 0, 0},
      {"   ", 0, 1, 0},
      {"2", 0, 1, 0},
      {"T", 0, 1, 0},
      {"\t0", 0, 1, 0},  // only blanks are skipped
      // Letter form.
      {"T", 0x4000000, 0, -1},
      {"t", 0x4000000, 0, -1},
      {"F", 0x4000000, 0, 0},
      {"f", 0x4000000, 0, 0},
      {".T.", 0x4000000, 0, -1},
      {"  TRUE", 0x4000000, 0, -1},
      {".FALSE.", 0x4000000, 0, 0},
      {".t", 0x4000000, 0, -1},
      {"Txyz", 0x4000000, 0, -1},
      {"   ", 0x4000000, 0, 0},
      {".X", 0x4000000, 1, 0},
      {".", 0x4000000, 1, 0},
      {"   .", 0x4000000, 1, 0},
      {"X", 0x4000000, 1, 0},
      {"..T", 0x4000000, 1, 0},
      {". T", 0x4000000, 1, 0},
      {"1", 0x4000000, 1, 0},
      {"\tT", 0x4000000, 1, 0},
      {"T", 0x2000000, 0, -1},  // the word-form bit reads letters too
      {".f.", 0x2000000, 0, 0},
      // Options naming no form read nothing.
      {"garbage", 16, 0, 0},
      {"T", 2048, 0, 0},
      {"T", -1, 4, 0},
      {"", -1, 0, 0},  // empty text: success before any check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << show(c.text) << " opt " << std::hex << c.options);
    const char* text = guarded().place(c.text);
    const int32_t len = static_cast<int32_t>(c.text.size());
    int32_t v32 = 0x5A5A5A5A;
    // Rows with options that name no form expect 0, so the result is cleared even though the text
    // is not looked at.
    EXPECT_EQ(cvt_text_to_boolean(text, len, c.options, &v32), c.result);
    EXPECT_EQ(v32, c.value);
    int64_t v64 = 0x5A5A5A5A5A5A5A5ALL;
    EXPECT_EQ(cvt_text_to_boolean64(text, len, c.options, &v64), c.result);
    EXPECT_EQ(v64, c.value);  // -1 sets both words, 1 only the low one
  }
  int32_t v = 9;
  // Valid text and options make the negative length the sole cause of the failure, and false is
  // stored.
  EXPECT_EQ(cvt_text_to_boolean("T", -1, 0x4000000, &v), 6);
  EXPECT_EQ(v, 0);
}

// ---------------------------------------------------------------------------
// Random bytes into every input routine: never a read past the text, a
// result from the documented set, zero stored on failure, and agreement with
// what strtoull makes of the same digits.

std::string random_text(std::mt19937_64& rng) {
  static const char alphabet[] = " \t_+-.0123456789abcdefABCDEFGxzTtFf\0\xff";
  // The alphabet contains a NUL in its middle, so its length comes from sizeof less the final
  // terminator; strlen would stop early and lose the last two characters.
  const size_t n = sizeof alphabet - 1;
  size_t len = rng() % 26;
  std::string s;
  bool digits_only = rng() % 3 == 0;  // plenty of well-formed numbers too
  for (size_t i = 0; i < len; ++i) {
    if (digits_only) {
      // Positions 6 to 27 are the digits and the letters a to f in both cases, so "digits only"
      // means hexadecimal digits. A smaller radix still meets bad characters in such texts.
      s += alphabet[6 + rng() % 22];
    } else {
      s += alphabet[rng() % n];
    }
  }
  return s;
}

// The digits the number rules leave after skipping, as strtoull wants them,
// up to the first character not accepted under the options and the radix;
// false when there is such a character.
bool cleaned_digits(const std::string& s, size_t from, int options, int radix, std::string* out) {
  // Characters accepted before a bad one stay in out even when false is returned; the caller needs
  // them to tell whether the overflow came first.
  out->clear();
  size_t i = from;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
    // Blanks in front are skipped whatever the options say, a tab just with bit 1. This loop also
    // runs first when blanks count as zeros, where leading ones make no difference to the value.
    if (s[i] == '\t' && !(options & 1)) return false;
    ++i;
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\t' && (options & 1)) continue;
    // Tested before bit 2, so with options 66 a blank becomes a zero and is not skipped: "12 "
    // leaves 120.
    if (c == ' ' && (options & 64)) {
      *out += '0';
      continue;
    }
    if (c == ' ' && (options & 2)) continue;
    if (c == '_' && (options & 16)) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // isxdigit has already passed, so a character above '9' is a letter. Setting bit 0x20 makes it
    // lower case: 'A' becomes 'a' and gives 10.
    int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (d >= radix) return false;
    *out += c;
  }
  return true;
}

bool overflows(const std::string& digits, int radix) {
  // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would
  // otherwise be taken for a new one.
  errno = 0;
  (void)std::strtoull(digits.c_str(), nullptr, radix);
  return errno == ERANGE;
}

TEST(IntTextInput, FuzzRandomBytes) {
  std::mt19937_64 rng(424242);
  // The last three choices are rejected as options by the integer routines; the others mix the
  // accepted bits. Choosing from a list keeps most rounds on valid options.
  const int option_choices[] = {0, 1, 2, 3, 16, 18, 19, 64, 66, 67, 83, 8192, 8195, 4, 32, -1};
  for (int i = 0; i < SAMPLES; ++i) {
    std::string s = random_text(rng);
    const char* text = guarded().place(s);
    const int32_t len = static_cast<int32_t>(s.size());
    int options = option_choices[rng() % (sizeof option_choices / sizeof option_choices[0])];
    // Ranges from -1 to 17, so both sides of the valid 2 to 16 are tried.
    int radix = static_cast<int>(rng() % 19) - 1;
    SCOPED_TRACE(::testing::Message() << show(s) << " opt " << options << " radix " << radix);

    int64_t i64 = 77;
    int r64 = cvt_text_to_integer64(text, len, options, &i64);
    // 5 and 6 cannot occur here: this routine takes no radix, and the length is never negative.
    ASSERT_TRUE(r64 == 0 || r64 == 3 || r64 == 4 || r64 == 8);
    if (r64 != 0) {
      ASSERT_EQ(i64, 0);
    }
    int32_t i32 = 77;
    int r32 = cvt_text_to_integer(text, len, options, &i32);
    if (r64 == 0 && i64 >= INT32_MIN && i64 <= INT32_MAX) {
      ASSERT_EQ(r32, 0);
      ASSERT_EQ(i32, i64);
    } else {
      // The narrow routine may add just one failure of its own, overflow of a value the wide one
      // accepted. Otherwise it must report the same code.
      ASSERT_EQ(r32, r64 == 0 ? 8 : r64);
      ASSERT_EQ(i32, 0);
    }

    uint64_t u64 = 77;
    int ru = cvt_text_to_unsigned64(text, len, radix, options, &u64);
    ASSERT_TRUE(ru == 0 || ru == 3 || ru == 4 || ru == 5 || ru == 8);
    if (ru != 0) {
      ASSERT_EQ(u64, 0u);
    }
    uint32_t u32 = 77;
    int ru32 = cvt_text_to_unsigned(text, len, radix, options, &u32);
    // Same rule as for signed input: 8 when the wide value exceeds UINT32_MAX, else the wide
    // routine's own result.
    ASSERT_EQ(ru32, ru == 0 && u64 > UINT32_MAX ? 8 : ru);
    ASSERT_EQ(u32, ru32 == 0 ? u64 : 0u);

    // Agreement with strtoull on the digits that remain after skipping;
    // reading stops at the first overflow or bad character.
    const bool options_ok = options >= 0 && (options & ~(1 | 2 | 16 | 64 | 8192)) == 0;
    if (options_ok && radix >= 2 && radix <= 16) {
      std::string digits;
      // Starts at position 0 because unsigned input has no sign; a plus or minus is simply a bad
      // character.
      bool clean = cleaned_digits(s, 0, options, radix, &digits);
      if (ru == 0) {
        ASSERT_TRUE(clean);
        ASSERT_EQ(u64, digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, radix));
      } else if (ru == 3) {
        ASSERT_FALSE(clean);
        // Result 3 requires that the digits before the bad character still fitted. Had they
        // overflowed, the scan would have stopped there with 8.
        ASSERT_FALSE(overflows(digits, radix));
      } else {
        ASSERT_EQ(ru, 8);
        // Holds whether or not a bad character comes later in the text, so clean is not looked at
        // in this branch.
        ASSERT_TRUE(overflows(digits, radix));
      }
    }
    if (r64 == 0 && options_ok) {
      // The signed value is the unsigned reading of what follows the sign.
      size_t at = s.find_first_not_of(" \t");
      bool neg = false;
      // The sign is taken off here, and cleaned_digits then skips blanks a second time, which
      // matches the routine reading "- 5" as -5.
      if (at != std::string::npos && (s[at] == '+' || s[at] == '-')) {
        neg = s[at] == '-';
        ++at;
      }
      std::string digits;
      ASSERT_TRUE(at == std::string::npos || cleaned_digits(s, at, options, 10, &digits));
      uint64_t mag = digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, 10);
      // Compared as unsigned words so that the lowest value works: a magnitude of
      // 9223372036854775808 subtracted from 0 gives the bit pattern of INT64_MIN.
      ASSERT_EQ(static_cast<uint64_t>(i64), neg ? 0 - mag : mag);
    }

    // Raw storage of 8 bytes holds what unsigned input of the same text
    // gives whenever leading blanks are allowed to mean the same thing.
    int size = static_cast<int>(rng() % 18) - 1;
    // The size runs from -1 to 16. Non-positive sizes still get the eight guard bytes, so a write
    // in spite of the invalid size is seen.
    std::vector<uint8_t> storage(static_cast<size_t>(size > 0 ? size : 0) + GUARD, 0xAA);
    int rd = cvt_text_to_data(text, len, size, radix, options, storage.data());
    // Result 6 is allowed here because the size can be zero or negative.
    ASSERT_TRUE(rd == 0 || rd == 3 || rd == 4 || rd == 5 || rd == 6 || rd == 8);
    for (int b = 0; b < size; ++b) {
      if (rd != 0) {
        // A text that fails late may already have filled some bytes, and these must be cleared
        // again.
        ASSERT_EQ(storage[static_cast<size_t>(b)], 0);
      }
    }
    for (size_t b = static_cast<size_t>(size > 0 ? size : 0); b < storage.size(); ++b) {
      ASSERT_EQ(storage[b], 0xAA);
    }
    // The two routines agree only under these conditions: eight bytes match uint64_t, raw input
    // knows radixes 2, 8 and 16, it rejects option 8192, and without 2 or 64 it refuses leading
    // blanks that integer input skips.
    if (size == 8 && options_ok && (options & 8192) == 0 && (options & 66) != 0 &&
        (radix == 2 || radix == 8 || radix == 16)) {
      ASSERT_EQ(rd == 0, ru == 0);
      if (rd == 0) {
        uint64_t v = 0;
        // Byte 7 is the most significant, so going down from it rebuilds the number on machines of
        // either byte order.
        for (int b = 7; b >= 0; --b) v = (v << 8) | storage[static_cast<size_t>(b)];
        ASSERT_EQ(v, u64);
      }
    }

    int32_t b32 = 77;
    int64_t b64 = 77;
    // Half of the rounds use the digit form, a quarter the letter form and a quarter the number
    // options, which name no logical form or are invalid.
    int lopt = rng() % 2 ? 0 : (rng() % 2 ? 0x4000000 : options);
    int rb = cvt_text_to_boolean(text, len, lopt, &b32);
    ASSERT_TRUE(rb == 0 || rb == 1 || rb == 4 || rb == 6);
    ASSERT_EQ(cvt_text_to_boolean64(text, len, lopt, &b64), rb);
    // 1 comes from the digit form and -1 from the letter form; no other nonzero value may be
    // stored.
    ASSERT_TRUE(b32 == 0 || b32 == 1 || b32 == -1);
    // The narrow result is sign-extended for the comparison, so -1 requires both words of the wide
    // result to be filled.
    ASSERT_EQ(b64, b32);
    if (rb != 0) {
      ASSERT_EQ(b32, 0);
    }
  }
}

}  // namespace
