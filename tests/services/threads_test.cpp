// The generators and the clock called from several threads at once, as the
// loops of a parallel region call them. RANDOM_NUMBER and RANDOM keep one
// sequence for the process: the threads' values together must be exactly
// the first values of that sequence (a draw lost between two threads would
// show as a value drawn twice), and the state afterwards the state after
// them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "services/time_fresh_process.h"
#include "zetrun.h"

namespace {

constexpr int kThreads = 8;
constexpr int kDraws = 20000;

// Runs body(t) on kThreads threads, started together as far as they can be.
template <typename Body>
void on_threads(Body body) {
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t) pool.emplace_back(body, t);
  for (std::thread& p : pool) p.join();
}

// The values each thread drew, in one sorted list.
template <typename T>
std::vector<T> merged(const std::vector<std::vector<T>>& per_thread) {
  std::vector<T> all;
  for (const auto& v : per_thread) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  return all;
}

TEST(GeneratorThreads, RandomNumberHandsOutOneSequenceBetweenTheThreads) {
  const int32_t seeds[2] = {12345, 67890};
  for_random_seed_put(seeds);
  std::vector<std::vector<double>> got(kThreads);
  on_threads([&](int t) {
    got[t].reserve(kDraws);
    for (int i = 0; i < kDraws; ++i) got[t].push_back(for_random_number());
  });

  // The same number of values from the same seeds in one thread.
  for_random_seed_put(seeds);
  std::vector<double> want;
  for (int i = 0; i < kThreads * kDraws; ++i) want.push_back(for_random_number());
  int32_t after_one[2];
  for_random_seed_get(after_one);
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(merged(got) == want);

  for_random_seed_put(seeds);
  on_threads([&](int) {
    for (int i = 0; i < kDraws; ++i) for_random_number();
  });
  int32_t after_all[2];
  for_random_seed_get(after_all);
  EXPECT_EQ(after_all[0], after_one[0]);
  EXPECT_EQ(after_all[1], after_one[1]);
}

TEST(GeneratorThreads, RandomHandsOutOneSequenceBetweenTheThreads) {
  __FFsetseed(42);
  std::vector<std::vector<int32_t>> got(kThreads);
  on_threads([&](int t) {
    got[t].reserve(kDraws);
    for (int i = 0; i < kDraws; ++i) got[t].push_back(__FFirand());
  });
  const int32_t after_all = __FFgetseed();

  __FFsetseed(42);
  std::vector<int32_t> want;
  for (int i = 0; i < kThreads * kDraws; ++i) want.push_back(__FFirand());
  EXPECT_EQ(__FFgetseed(), after_all);
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(merged(got) == want);
  // RANDOM's real form draws from the same sequence.
  __FFsetseed(42);
  on_threads([&](int) {
    for (int i = 0; i < kDraws; ++i) {
      float x;
      RANDOM(&x);
      if (!(x >= 0.0f && x < 1.0f)) ADD_FAILURE() << x;
    }
  });
  EXPECT_EQ(__FFgetseed(), after_all);
}

// Every thread's first SYSTEM_CLOCK count at once: one base for them all,
// the first instant any of them took, so no count is negative or far off.
TEST(ClockThreads, FirstCountsFromEveryThreadShareOneBase) {
  if (!zt::in_fresh_process()) {
    EXPECT_EQ(zt::rerun_fresh("ClockThreads.FirstCountsFromEveryThreadShareOneBase"), 0);
    return;
  }
  std::vector<int64_t> first(kThreads);
  on_threads([&](int t) { first[t] = for_system_clock_count(8); });
  const int64_t later = for_system_clock_count(8);
  for (int64_t c : first) {
    EXPECT_GE(c, 0);
    EXPECT_LE(c, later);
  }
  EXPECT_LT(later, 5 * 1000000);
}

}  // namespace
