// Integer output: cvt_integer_to_text against snprintf("%d") on the same
// values, each into a 12-byte field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "zetrun.h"

namespace {

// Values of every digit count, both signs.
const std::vector<int32_t>& values() {
  static const std::vector<int32_t> v = [] {
    // The fixed seed gives the same values in each run, so results can be compared.
    std::mt19937 rng(12345);
    std::vector<int32_t> out(4096);
    for (auto& x : out) {
      // A random shift of 0 to 31 bits varies the magnitude: shifting by 20 leaves at most 4095,
      // by 31 only 0 or 1. Without it nearly all values would have nine or ten digits.
      int32_t mag = static_cast<int32_t>(rng() >> (rng() % 32));
      x = (rng() & 1) ? -mag : mag;
    }
    return out;
  }();
  return v;
}

void BM_cvt_integer_to_text(benchmark::State& state) {
  const auto& v = values();
  char field[12];
  size_t i = 0;
  for (auto _ : state) {
    cvt_integer_to_text(v[i], 12, 1, 0, field);
    benchmark::DoNotOptimize(field);
    // The mask wraps the index without a division and works because the size, 4096, is a power of
    // two: 4095 + 1 becomes 0.
    i = (i + 1) & (v.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_cvt_integer_to_text);

void BM_snprintf_d(benchmark::State& state) {
  const auto& v = values();
  // One byte more than the 12 columns, for the terminating zero that snprintf writes.
  char field[13];
  size_t i = 0;
  for (auto _ : state) {
    std::snprintf(field, sizeof field, "%12d", v[i]);
    benchmark::DoNotOptimize(field);
    i = (i + 1) & (v.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_snprintf_d);

void BM_cvt_integer64_to_text(benchmark::State& state) {
  const auto& v = values();
  char field[21];
  size_t i = 0;
  for (auto _ : state) {
    // The factor stretches the values to as many as 16 digits. The product stays near 2.1e15 at
    // most, well inside 64 bits and, with its sign, inside 21 columns.
    cvt_integer64_to_text(static_cast<int64_t>(v[i]) * 1000003, 21, 1, 0, field);
    benchmark::DoNotOptimize(field);
    i = (i + 1) & (v.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_cvt_integer64_to_text);

void BM_snprintf_lld(benchmark::State& state) {
  const auto& v = values();
  char field[22];
  size_t i = 0;
  for (auto _ : state) {
    // The cast to long long matches %lld on platforms where int64_t is a plain long.
    std::snprintf(field, sizeof field, "%21lld", static_cast<long long>(v[i]) * 1000003);
    benchmark::DoNotOptimize(field);
    i = (i + 1) & (v.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_snprintf_lld);

}  // namespace
