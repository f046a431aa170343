// Bit intrinsics on INTEGER(2) and INTEGER(4) against bit-by-bit references,
// and floating-point classification by bit pattern.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "zetrun.h"

namespace {

// The values every sweep runs over: patterns with both halves and the sign
// bit set in different ways.
const int32_t kValues32[] = {
    0, 1, -1, 0x12345678, int32_t(0x80000001u), int32_t(0xA5A5A5A5u), 0x7FFFFFFF};
const int16_t kValues16[] = {0, 1, -1, 0x1234, int16_t(0x8001), int16_t(0xA5A5), 0x7FFF};

template <typename T>
constexpr int kBits = int(sizeof(T) * 8);

// Widening a negative value to 64 bits repeats its sign bit, which does not disturb the positions
// below the width of T. k must lie in 0 to 63 for the shift to be defined.
template <typename T>
bool bit(T v, int k) {
  return (uint64_t(v) >> k) & 1u;
}

template <typename T>
T with_bit(T v, int k, bool on) {
  uint64_t u = uint64_t(v);
  u = on ? (u | (uint64_t(1) << k)) : (u & ~(uint64_t(1) << k));
  // The conversion cuts the 64-bit work value back to the width of T, so setting the top bit
  // yields a negative number.
  return T(u);
}

// References, one bit at a time.
template <typename T>
T ref_ibits(T i, int pos, int len) {
  // An invalid field returns the whole value unchanged, whereas a valid field of length 0 falls
  // through to the loop and returns 0. For a valid one, 0x1234 with pos 4 and len 8 gives 0x23.
  if (pos < 0 || len < 0 || pos >= kBits<T> || len > kBits<T> || pos + len > kBits<T>) return i;
  T r = 0;
  for (int k = 0; k < len; ++k) r = with_bit(r, k, bit(i, pos + k));
  return r;
}

template <typename T>
T ref_ishft(T i, int shift) {
  T r = 0;
  for (int k = 0; k < kBits<T>; ++k) {
    // Result bit k comes from bit k - shift, so a positive shift moves left and a negative one
    // right. Sources outside the value leave a zero, which makes right shifts logical: -1 shifted
    // by -1 is 0x7FFFFFFF, not -1.
    int from = k - shift;
    if (from >= 0 && from < kBits<T>) r = with_bit(r, k, bit(i, from));
  }
  return r;
}

template <typename T>
T ref_ishftc(T i, int shift, int size) {
  if (size <= 0 || size > kBits<T>) return i;
  // Starting from i keeps the bits at and above size. The loop then overwrites each of the low
  // size bits once, reading from i and not from the partly rotated r.
  T r = i;
  for (int k = 0; k < size; ++k) {
    // The remainder of a negative number is negative in C++, hence the added size and second
    // remainder: k = 0, shift = -1, size = 5 gives -1, then 4. The 64-bit sum keeps k + shift from
    // overflowing when shift is INT32_MAX.
    int to = int(((int64_t(k) + shift) % size + size) % size);
    r = with_bit(r, to, bit(i, k));
  }
  return r;
}

// There is no range check here, so callers must pass fields that fit both values. Taking both
// values as copies leaves the caller's destination untouched.
template <typename T>
T ref_mvbits(T from, int frompos, int len, T to, int topos) {
  for (int k = 0; k < len; ++k) to = with_bit(to, topos + k, bit(from, frompos + k));
  return to;
}

TEST(BitIntrinsics, IbitsSweep) {
  // The bounds run from one below the valid range to one past the width, so invalid positions and
  // lengths are compared as well as the full-width field.
  for (int32_t v : kValues32)
    for (int32_t pos = -1; pos <= 33; ++pos)
      for (int32_t n = -1; n <= 33; ++n)
        ASSERT_EQ(for_jibits(&v, &pos, &n), ref_ibits(v, pos, n)) << v << " " << pos << " " << n;
  for (int16_t v : kValues16)
    for (int16_t pos = -1; pos <= 17; ++pos)
      for (int16_t n = -1; n <= 17; ++n)
        ASSERT_EQ(for_iibits(&v, &pos, &n), ref_ibits(v, pos, n)) << v << " " << pos << " " << n;
  int16_t i = 0x7ABC, pos = 10, n = 8;
  EXPECT_EQ(for_iibits(&i, &pos, &n), 0x7ABC);  // 10 + 8 > 16: unchanged
}

TEST(BitIntrinsics, SetClearTest) {
  for (int32_t v : kValues32)
    for (int32_t pos = -2; pos <= 33; ++pos) {
      // Outside the value, set and clear both return 0 rather than the unchanged argument, and the
      // bit tests report false.
      bool in = pos >= 0 && pos < 32;
      ASSERT_EQ(for_jibset(&v, &pos), in ? with_bit(v, pos, true) : 0) << v << " " << pos;
      ASSERT_EQ(for_jibclr(&v, &pos), in ? with_bit(v, pos, false) : 0) << v << " " << pos;
      // True is -1 from the plain form and 1 from the _msf form; false is 0 in both.
      ASSERT_EQ(for_bjtest(&v, &pos), in && bit(v, pos) ? -1 : 0) << v << " " << pos;
      ASSERT_EQ(for_bjtest_msf(&v, &pos), in && bit(v, pos) ? 1 : 0) << v << " " << pos;
    }
  for (int16_t v : kValues16)
    for (int16_t pos = -2; pos <= 17; ++pos) {
      bool in = pos >= 0 && pos < 16;
      ASSERT_EQ(for_iibset(&v, &pos), in ? with_bit(v, pos, true) : 0) << v << " " << pos;
      ASSERT_EQ(for_iibclr(&v, &pos), in ? with_bit(v, pos, false) : 0) << v << " " << pos;
      ASSERT_EQ(for_bitest(&v, &pos), in && bit(v, pos) ? -1 : 0) << v << " " << pos;
      ASSERT_EQ(for_bitest_msf(&v, &pos), in && bit(v, pos) ? 1 : 0) << v << " " << pos;
    }
}

TEST(BitIntrinsics, Shifts) {
  struct Case {
    int32_t i, shift, expect;
  };
  const Case cases[] = {
      {-1, -1, 2147483647}, {1, 32, 0}, {1, 31, int32_t(0x80000000u)},        {-1, -31, 1},
      {-1, -32, 0},         {5, 0, 5},  {0x40000000, 1, int32_t(0x80000000u)}};
  for (const Case& c : cases)
    EXPECT_EQ(for_jishft(&c.i, &c.shift), c.expect) << c.i << " " << c.shift;
  for (int32_t v : kValues32)
    for (int32_t s = -33; s <= 33; ++s)
      ASSERT_EQ(for_jishft(&v, &s), ref_ishft(v, s)) << v << " " << s;
  for (int16_t v : kValues16)
    for (int16_t s = -17; s <= 17; ++s)
      ASSERT_EQ(for_iishft(&v, &s), ref_ishft(v, s)) << v << " " << s;
}

TEST(BitIntrinsics, CircularShifts) {
  // Sizes -1, 0 and 33 must return the value unchanged. Shifts up to 70 either way exceed twice
  // the largest size, so every valid size also sees more than one full turn.
  for (int32_t v : kValues32)
    for (int32_t size = -1; size <= 33; ++size)
      for (int32_t s = -70; s <= 70; ++s) {
        int32_t want = ref_ishftc(v, s, size);
        ASSERT_EQ(for_jishftc(&v, &s, &size), want) << v << " " << s << " " << size;
        ASSERT_EQ(ishftc(&v, &s, &size), want) << v << " " << s << " " << size;
      }
  // The extreme shifts rotate by their magnitude modulo size too; the most
  // negative one has no positive counterpart of its own kind.
  const int32_t far32[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX};
  for (int32_t v : kValues32)
    for (int32_t size = 1; size <= 32; ++size)
      for (int32_t s : far32) {
        int32_t want = ref_ishftc(v, s, size);
        ASSERT_EQ(for_jishftc(&v, &s, &size), want) << v << " " << s << " " << size;
        ASSERT_EQ(ishftc(&v, &s, &size), want) << v << " " << s << " " << size;
      }
  // 2^31 mod 5 = 3: a right rotation of the low five bits by three.
  const int32_t one = 1, most_negative = INT32_MIN, five = 5;
  // Bit 0 moved right by three places within five bits wraps to bit 2, which is the value 4.
  EXPECT_EQ(for_jishftc(&one, &most_negative, &five), 4);
  const int16_t far16[] = {INT16_MIN, INT16_MIN + 1, INT16_MAX};
  for (int16_t v : kValues16)
    for (int16_t size = -1; size <= 17; ++size) {
      for (int16_t s = -40; s <= 40; ++s)
        ASSERT_EQ(for_iishftc(&v, &s, &size), ref_ishftc(v, s, size))
            << v << " " << s << " " << size;
      for (int16_t s : far16)
        ASSERT_EQ(for_iishftc(&v, &s, &size), ref_ishftc(v, s, size))
            << v << " " << s << " " << size;
    }
}

TEST(BitIntrinsics, Mvbits) {
  const int32_t from = int32_t(0xDEADBEEFu);
  for (int32_t to0 : kValues32)
    for (int32_t fp = 0; fp < 32; fp += 3)
      for (int32_t tp = 0; tp < 32; tp += 5)
        for (int32_t n = 0; fp + n <= 32 && tp + n <= 32; ++n) {
          // The call updates its destination in place, so each round starts from a fresh copy
          // while to0 stays available for the reference.
          int32_t to = to0;
          for_jmvbits(&from, &fp, &n, &to, &tp);
          ASSERT_EQ(to, ref_mvbits(from, fp, n, to0, tp)) << fp << " " << n << " " << tp;
        }
  const int16_t from16 = int16_t(0xBEEF);
  for (int16_t fp = 0; fp < 16; ++fp)
    for (int16_t tp = 0; tp < 16; ++tp)
      for (int16_t n = 0; fp + n <= 16 && tp + n <= 16; ++n) {
        int16_t to = 0x1234;
        for_imvbits(&from16, &fp, &n, &to, &tp);
        // The template argument is spelled out because the literal 0x1234 is an int and would
        // conflict with the int16_t deduced from from16.
        ASSERT_EQ(to, ref_mvbits<int16_t>(from16, fp, n, 0x1234, tp))
            << fp << " " << n << " " << tp;
      }
  // A field reaching past either value moves nothing.
  int32_t to = 77, fp = 30, n = 4, tp = 0;
  // Bits 30 to 33 of the source would be needed, two more than it has.
  for_jmvbits(&from, &fp, &n, &to, &tp);
  EXPECT_EQ(to, 77);
}

// The bytes are copied because a conversion would change the number's representation: 0x3F800000
// must become 1.0, not 1065353216.
float f32(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double f64(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

TEST(FpClass, Single) {
  struct Case {
    uint32_t bits;
    int32_t cls;
  };
  // The classes are 0 signaling NaN, 1 quiet NaN, 2 and 3 positive and negative infinity, 4 and 5
  // normal, 6 and 7 denormal, 8 and 9 zero. The top fraction bit separates the two NaN classes
  // whatever the sign: it is clear in 0xFFA00000 and set in 0x7FC00000. 0x007FFFFF and 0x00800000
  // are neighbours on either side of the denormal limit.
  const Case cases[] = {
      {0x7F800001u, 0}, {0xFFA00000u, 0}, {0x7FC00000u, 1}, {0xFFFFFFFFu, 1}, {0x7F800000u, 2},
      {0xFF800000u, 3}, {0x3F800000u, 4}, {0x00800000u, 4}, {0xC2280000u, 5}, {0x00000001u, 6},
      {0x007FFFFFu, 6}, {0x80000001u, 7}, {0x00000000u, 8}, {0x80000000u, 9},
  };
  for (const Case& c : cases) {
    float x = f32(c.bits);
    EXPECT_EQ(for_fp_class_s_(&x), c.cls) << std::hex << c.bits;
    EXPECT_EQ(for_is_nan_s_(&x), c.cls <= 1 ? -1 : 0) << std::hex << c.bits;
  }
}

TEST(FpClass, Double) {
  struct Case {
    uint64_t bits;
    int32_t cls;
  };
  const Case cases[] = {
      {0x7FF0000000000001ull, 0}, {0x7FF8000000000000ull, 1}, {0xFFF8000000000001ull, 1},
      {0x7FF0000000000000ull, 2}, {0xFFF0000000000000ull, 3}, {0x3FF0000000000000ull, 4},
      {0xBFF0000000000000ull, 5}, {0x0000000000000001ull, 6}, {0x800FFFFFFFFFFFFFull, 7},
      {0x0000000000000000ull, 8}, {0x8000000000000000ull, 9},
  };
  for (const Case& c : cases) {
    double x = f64(c.bits);
    EXPECT_EQ(for_fp_class_t_(&x), c.cls) << std::hex << c.bits;
    EXPECT_EQ(for_is_nan_t_(&x), c.cls <= 1 ? -1 : 0) << std::hex << c.bits;
  }
}

TEST(FpClass, Quad) {
  // Low and high 64-bit halves of a 128-bit real.
  struct Case {
    // Both halves matter: with lo = 1, a high half that alone would read as infinity is a NaN, and
    // one that would read as zero is a denormal.
    uint64_t lo, hi;
    int32_t cls;
  };
  const Case cases[] = {
      {1, 0x7FFF000000000000ull, 0},  // only the lowest fraction bit: signaling
      {0, 0x7FFF000000000001ull, 0}, {0, 0x7FFF800000000000ull, 1}, {0, 0x7FFF000000000000ull, 2},
      {0, 0xFFFF000000000000ull, 3}, {0, 0x3FFF000000000000ull, 4}, {0, 0xC000000000000000ull, 5},
      {1, 0x0000000000000000ull, 6}, {0, 0x8000800000000000ull, 7}, {0, 0x0000000000000000ull, 8},
      {0, 0x8000000000000000ull, 9},
  };
  for (const Case& c : cases) {
    // The low half comes first in memory, matching little-endian order for a 128-bit value.
    uint64_t x[2] = {c.lo, c.hi};
    EXPECT_EQ(for_fp_class_x_(x), c.cls) << std::hex << c.hi << " " << c.lo;
    EXPECT_EQ(for_is_nan_x_(x), c.cls <= 1 ? -1 : 0) << std::hex << c.hi << " " << c.lo;
  }
}

TEST(FpClass, FromArithmetic) {
  // Negative zero compares equal to zero, so only its sign bit can lead to class 9 instead of 8.
  float z = -0.0f, tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(for_fp_class_s_(&z), 9);
  EXPECT_EQ(for_fp_class_s_(&tiny), 6);
  double qnan = std::numeric_limits<double>::quiet_NaN(),
         inf = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(for_fp_class_t_(&qnan), 1);
  EXPECT_EQ(for_fp_class_t_(&inf), 3);
}

}  // namespace
