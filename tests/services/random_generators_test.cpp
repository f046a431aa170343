// The random-number generators through their entry points. Every expected
// value is computed here from the generator's definition in 64-bit
// arithmetic (or by the standard library's own minimal-standard engine), so
// that a slip in the library's 32-bit decomposition shows as a different
// sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "services/time_fresh_process.h"
#include "zetrun.h"

namespace {

// RANDOM_NUMBER's two generators and their combination.
struct Combined {
  int64_t s1, s2;
  double next() {
    s1 = 40014 * s1 % 2147483563;
    s2 = 40692 * s2 % 2147483399;
    int64_t z = s1 - s2;
    if (z < 1) z += 2147483562;
    return double(z) * 4.656613057391769e-10;
  }
};

void put_seeds(int32_t a, int32_t b) {
  const int32_t seeds[2] = {a, b};
  for_random_seed_put(seeds);
}

TEST(RandomNumber, SequencesFromGivenSeeds) {
  const int32_t seeds[][2] = {
      {1, 1}, {12345, 67890}, {2147483562, 2147483398}, {53668, 52774}, {999999999, 7}};
  for (const auto& s : seeds) {
    put_seeds(s[0], s[1]);
    Combined ref{s[0], s[1]};
    for (int i = 0; i < 2000; ++i) {
      double want = ref.next();
      double got = for_random_number();
      ASSERT_EQ(got, want) << s[0] << "," << s[1] << " value " << i;
      ASSERT_GE(got, 0.0);
      ASSERT_LT(got, 1.0);
    }
    int32_t now[2];
    for_random_seed_get(now);
    EXPECT_EQ(now[0], ref.s1);
    EXPECT_EQ(now[1], ref.s2);
  }
  EXPECT_EQ(for_random_seed_bit_size(), 64);
}

TEST(RandomNumber, SeedsAreBroughtIntoRange) {
  // A seed above the largest starting value (taken as unsigned) is folded
  // back by that value when the difference is below the modulus, and
  // otherwise moved on by a small step (172, 500) modulo 2^32.
  struct Case {
    uint32_t in1, in2;
    int32_t s1, s2;
  };
  const Case cases[] = {
      {0, 0, 2147483562, 2147483398},
      {1, 1, 1, 1},
      {2147483562u, 2147483398u, 2147483562, 2147483398},
      {2147483563u, 2147483399u, 1, 1},
      {3000000000u, 3000000000u, 852516438, 852516602},
      {4294967124u, 4294966796u, 2147483562, 2147483398},  // largest difference kept
      {4294967125u, 4294966797u, 1, 1},                    // first one stepped instead
      {4294967200u, 4294967000u, 76, 204},
      {4294967295u, 4294967295u, 171, 499},
  };
  for (const Case& c : cases) {
    put_seeds(int32_t(c.in1), int32_t(c.in2));
    int32_t got[2];
    for_random_seed_get(got);
    EXPECT_EQ(got[0], c.s1) << c.in1;
    EXPECT_EQ(got[1], c.s2) << c.in2;
  }
}

TEST(RandomNumber, SeedsFromTheClockAreInRange) {
  for (int i = 0; i < 3; ++i) {
    for_random_seed_put(nullptr);
    int32_t s[2];
    for_random_seed_get(s);
    EXPECT_GE(s[0], 1);
    EXPECT_LE(s[0], 2147483562);
    EXPECT_GE(s[1], 1);
    EXPECT_LE(s[1], 2147483398);
    double x = for_random_number();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

TEST(Ran, LinearCongruential) {
  const int32_t starts[] = {0, 1, -1, 123456789, int32_t(0x80000000u)};
  for (int32_t start : starts) {
    int32_t seed = start;
    uint32_t ref = uint32_t(start);
    for (int i = 0; i < 1000; ++i) {
      ref = uint32_t((uint64_t(ref) * 69069u + 1u) & 0xFFFFFFFFu);
      float want = float(double(ref >> 8) / 16777216.0);
      ASSERT_EQ(for_ran_(&seed), want) << start << " value " << i;
      ASSERT_EQ(uint32_t(seed), ref);
    }
  }
}

struct RanduRef {
  uint32_t state;
  float next() {
    if ((state & 0xFFFF) == 0) state = (((state >> 16) + 1) & 0xFFFF) << 16 | 3;
    else state = uint32_t(uint64_t(state) * 65539u % 2147483648u);
    return float(double(state) * 4.6566129e-10);
  }
};

TEST(Randu, StateInTwoHalves) {
  int16_t i1 = 0, i2 = 0;
  float x = -1;
  for_randu_(&i1, &i2, &x);
  EXPECT_EQ(i1, 1);  // state 0x00010003
  EXPECT_EQ(i2, 3);
  EXPECT_EQ(x, float(65539.0 * 4.6566129e-10));

  const int16_t starts[][2] = {{0, 0}, {0, 1}, {0x1234, 0x5678}, {-1, -1}, {int16_t(0x8000), 1}};
  for (const auto& s : starts) {
    int16_t a = s[0], b = s[1], c = s[0], d = s[1], e = s[0], f = s[1];
    RanduRef ref{uint32_t(uint16_t(s[0])) << 16 | uint16_t(s[1])};
    for (int i = 0; i < 1000; ++i) {
      float want = ref.next();
      ASSERT_LT(want, 1.0f);
      for_randu_(&a, &b, &x);
      ASSERT_EQ(x, want) << s[0] << "," << s[1] << " value " << i;
      ASSERT_EQ(uint16_t(a), ref.state >> 16);
      ASSERT_EQ(uint16_t(b), ref.state & 0xFFFF);
      // The function forms run the same code.
      ASSERT_EQ(for_iran2_(&c, &d), want);
      ASSERT_EQ(for_jran2_(&e, &f), want);
    }
  }
}

TEST(Randu, ValuesStayBelowOne) {
  // The largest states round up to 1.0 in single precision; the value stays
  // below one.
  int16_t i1 = 0x7FFF, i2 = 0;  // state 0x80000003
  float x;
  for_randu_(&i1, &i2, &x);
  EXPECT_LT(x, 1.0f);
  EXPECT_EQ(x, std::nextafter(1.0f, 0.0f));
}

TEST(RandomCompat, MinimalStandardSequence) {
  const int32_t seeds[] = {1, 42, 2147483646, -5};
  for (int32_t seed : seeds) {
    __FFsetseed(seed);
    int64_t ref = seed;
    for (int i = 0; i < 3000; ++i) {
      // 48271 * seed mod (2^31 - 1), written out in 64 bits; a negative seed
      // is stepped by the same split as the library's 32-bit form.
      if (ref > 0) ref = 48271 * ref % 2147483647;
      else {
        ref = 48271 * (ref % 44488) - 3399 * (ref / 44488);
        if (ref <= 0) ref += 2147483647;
      }
      ASSERT_EQ(__FFirand(), ref) << seed << " value " << i;
    }
    EXPECT_EQ(__FFgetseed(), ref);
    __FFresetseed();
    EXPECT_EQ(__FFgetseed(), seed);
  }
  // The standard library's engine is the same generator: its 10000th value
  // from seed 1 is the well-known check value.
  __FFsetseed(1);
  std::minstd_rand engine(1);
  int32_t last = 0;
  for (int i = 0; i < 10000; ++i) {
    last = __FFirand();
    ASSERT_EQ(uint32_t(last), engine());
  }
  EXPECT_EQ(last, 399268537);
}

TEST(RandomCompat, RealFormsAndSeed) {
  const int32_t s = 777;
  SEED(&s);
  EXPECT_EQ(__FFgetseed(), 777);
  int64_t ref = 777;
  for (int i = 0; i < 500; ++i) {
    ref = 48271 * ref % 2147483647;
    float want_f = float(double(ref) / 2147483648.0);
    if (want_f >= 1.0f) want_f = std::nextafter(1.0f, 0.0f);
    float x = -1;
    if (i % 3 == 0) RANDOM(&x);
    else if (i % 3 == 1) x = __FFfrand();
    else {
      double d = __FFdrand();
      ASSERT_EQ(d, double(ref) / 2147483647.0) << i;
      continue;
    }
    ASSERT_EQ(x, want_f) << i;
  }
  __FFresetseed();  // SEED saved its value
  EXPECT_EQ(__FFgetseed(), 777);

  // Zero is stepped as -1.
  __FFsetseed(0);
  EXPECT_EQ(__FFirand(), 2147483647 - 48271);

  __FFsetseed(1);
  const int32_t clock_seed = -1;
  SEED(&clock_seed);
  __FFresetseed();
  EXPECT_EQ(__FFgetseed(), 1);  // a seed from the clock is not saved
}

TEST(RandomCompat, FloatBelowOneAtTheTop) {
  // The seed whose successor is 2^31 - 2, the generator's largest value,
  // which single precision rounds to 1.0: 2^31 - 2 times the inverse of
  // 48271 (48271^(m-2) mod m).
  const int64_t m = 2147483647;
  int64_t inv = 1, base = 48271;
  for (int64_t e = m - 2; e > 0; e >>= 1, base = base * base % m)
    if (e & 1) inv = inv * base % m;
  int64_t pre = (m - 1) * inv % m;
  ASSERT_EQ(48271 * pre % m, m - 1);
  __FFsetseed(int32_t(pre));
  float x = __FFfrand();
  EXPECT_EQ(x, std::nextafter(1.0f, 0.0f));
  __FFsetseed(int32_t(pre));
  double d = __FFdrand();
  EXPECT_EQ(d, double(m - 1) / double(m));
}

TEST(RandomStart, InitialStates) {
  if (!zt::in_fresh_process()) {
    EXPECT_EQ(zt::rerun_fresh("RandomStart.InitialStates"), 0);
    return;
  }
  int32_t s[2];
  for_random_seed_get(s);
  EXPECT_EQ(s[0], 2147483562);
  EXPECT_EQ(s[1], 2147483398);
  Combined ref{2147483562, 2147483398};
  double first = for_random_number();
  EXPECT_EQ(first, ref.next());
  // RANDOM_SEED(PUT=[0, 0]) starts the same sequence again.
  put_seeds(0, 0);
  EXPECT_EQ(for_random_number(), first);

  EXPECT_EQ(__FFgetseed(), 1);
  EXPECT_EQ(__FFirand(), 48271);
  __FFresetseed();
  EXPECT_EQ(__FFgetseed(), 1);
}

}  // namespace
