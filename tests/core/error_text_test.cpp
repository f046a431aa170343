// for_error_text: the message text of an error number for IOMSG=.
#include <gtest/gtest.h>

#include <string>

#include "zetrun.h"

namespace {

// The result is the whole buffer of cap characters, padding included, and whole receives the
// length that for_error_text returns.
std::string text(int32_t number, int32_t unit, const char* file, size_t cap, zr_word* whole) {
  // The '?' fill exposes positions that the call leaves unwritten.
  std::string buf(cap, '?');
  *whole = for_error_text(number, unit, file,
                          file ? zr_word(std::char_traits<char>::length(file)) : 0, buf.data(),
                          zr_word(cap));
  return buf;
}

TEST(ErrorText, FillsInsertsPadsAndCuts) {
  struct Case {
    int32_t number, unit;
    const char* file;
    size_t cap;
    const char* want;
    // Length of the full message before padding or cutting: error 32 has 43 characters, though
    // only 12 fit in its buffer.
    zr_word whole;
  } cases[] = {
      {29, 20, "/tmp/missing.txt", 50, "file not found, unit 20, file /tmp/missing.txt    ", 46},
      {24, -3, nullptr, 44, "end-of-file during read, unit -3, file unknown", 46},
      {48, 1, "x", 48, "invalid argument to FORTRAN Run-Time Library    ", 44},
      {32, 7, "f", 12, "invalid logi", 43},
      {9999, 0, nullptr, 12, "error 9999  ", 10},
  };
  for (const Case& c : cases) {
    zr_word whole = 0;
    // This call also sets whole, so it must come before the check of whole.
    EXPECT_EQ(text(c.number, c.unit, c.file, c.cap, &whole), std::string(c.want).substr(0, c.cap))
        << c.number;
    EXPECT_EQ(whole, c.whole) << c.number;
  }
}

}  // namespace
