// The move, fill, translation and bit-field primitives of compiled code, each
// through both of its names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zetrun.h"

namespace {

using MoveFn = void (*)(void*, zr_word, const void*);
using MoveMinFn = void (*)(void*, zr_word, const void*, zr_word);

TEST(MovePrimitives, OverlapInBothDirections) {
  for (MoveFn move : {_Kpl_Move, _KplMove}) {
    char up[] = "abcdefgh";
    move(up + 2, 5, up);  // source below destination: must copy from the end
    EXPECT_STREQ(up, "ababcdeh");
    char down[] = "abcdefgh";
    move(down, 5, down + 2);
    EXPECT_STREQ(down, "cdefgfgh");
    char none[] = "abc";
    move(none, 0, "xyz");
    EXPECT_STREQ(none, "abc");
  }
}

TEST(MovePrimitives, MinimumOfTheLengths) {
  for (MoveMinFn move : {_Kpl_Move_Minimum, _KplMove_Minimum}) {
    char dst[] = "........";
    move(dst, 3, "abcdef", 6);
    EXPECT_STREQ(dst, "abc.....");
    move(dst, 8, "XY", 2);
    EXPECT_STREQ(dst, "XYc.....");
    char self[] = "abcdefgh";
    move(self + 1, 7, self, 4);
    EXPECT_STREQ(self, "aabcdfgh");
  }
}

TEST(MovePrimitives, FillAndZero) {
  char a[] = "abcdefgh";
  _Kpl_Fill(a + 1, 3, '*');
  EXPECT_STREQ(a, "a***efgh");
  _KplFill(a, 2, 0x100 | '-');  // only the low byte of the value is stored
  EXPECT_STREQ(a, "--**efgh");
  _Kpl_Fill(a, 0, 'z');
  EXPECT_STREQ(a, "--**efgh");
  _Kpl_Zero(a + 6, 1);
  EXPECT_EQ(std::memcmp(a, "--**ef\0h", 9), 0);
  _KplZero(a, 2);
  EXPECT_EQ(std::memcmp(a, "\0\0**ef\0h", 9), 0);
}

TEST(MovePrimitives, Translate) {
  unsigned char upper[256];
  for (int c = 0; c < 256; ++c) upper[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  upper[0xE9] = 0xC9;
  const char src[] = "ab\xE9z!";
  char dst[6] = "-----";
  _Kpl_String_Translate(dst, 4, src, upper);
  EXPECT_STREQ(dst, "AB\xC9Z-");
  char self[] = "mixed Case";
  _KplString_Translate(self, 10, self, upper);
  EXPECT_STREQ(self, "MIXED CASE");
}

using ExtractFn = uint32_t (*)(const void*, zr_word, zr_word);
using ExtractSignedFn = int32_t (*)(const void*, zr_word, zr_word);
using InsertFn = void (*)(void*, zr_word, zr_word, uint32_t);

// Bit k of a byte buffer, bit 0 being the low bit of byte 0.
bool buffer_bit(const uint8_t* b, int k) { return (b[k / 8] >> (k % 8)) & 1; }

TEST(FieldPrimitives, ExtractAndInsertAgainstBitByBit) {
  uint8_t pattern[12];
  for (int i = 0; i < 12; ++i) pattern[i] = uint8_t(0x9D * (i + 3) ^ 0x5A);
  const ExtractFn extract[2] = {_Kpl_FieldExtractUnsigned, _KplFieldExtractUnsigned};
  const ExtractSignedFn extract_signed[2] = {_Kpl_FieldExtractSigned, _KplFieldExtractSigned};
  const InsertFn insert[2] = {_Kpl_FieldInsert, _KplFieldInsert};
  for (int twin = 0; twin < 2; ++twin)
    for (int pos = 0; pos <= 40; ++pos)
      for (int size = 0; size <= 32; ++size) {
        // Extraction: the field's bits, zero- or sign-extended.
        uint32_t want = 0;
        for (int k = 0; k < size; ++k) want |= uint32_t(buffer_bit(pattern + 2, pos + k)) << k;
        uint32_t want_signed = want;
        if (size > 0 && size < 32 && (want >> (size - 1)) & 1) want_signed |= ~((1u << size) - 1);
        ASSERT_EQ(extract[twin](pattern + 2, pos, size), want) << pos << " " << size;
        ASSERT_EQ(extract_signed[twin](pattern + 2, pos, size), int32_t(want_signed))
            << pos << " " << size;

        // Insertion: the field takes the value's low bits; every other bit
        // of the buffer, including the bytes around it, keeps its value.
        uint8_t buf[12];
        std::memcpy(buf, pattern, 12);
        const uint32_t value = 0xC3A55A3Cu;
        insert[twin](buf + 2, pos, size, value);
        for (int k = 0; k < 96; ++k) {
          int rel = k - 16 - pos;
          bool expect = rel >= 0 && rel < size ? ((value >> rel) & 1) : buffer_bit(pattern, k);
          ASSERT_EQ(buffer_bit(buf, k), expect) << pos << " " << size << " bit " << k;
        }
      }
}

}  // namespace
