// Real input conversion speed: cvt_text_to_ieee_t against the C library's
// strtod on the same texts, 1 to 17 significant digits over the whole range
// of doubles, in plain and fixed-point forms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zetrun.h"

namespace {

const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> out;
    std::mt19937_64 rng(42);
    while (out.size() < 10000) {
      uint64_t b = rng() & 0x7FFFFFFFFFFFFFFFull;
      if ((b >> 52) == 0x7FF) continue;
      double v;
      std::memcpy(&v, &b, 8);
      if (out.size() % 2) v = double(rng() % 100000000) / 1000.0;  // everyday magnitudes
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*g", 1 + int(rng() % 17), v);
      out.push_back(buf);
    }
    return out;
  }();
  return t;
}

void BM_cvt_text_to_ieee_t(benchmark::State& state) {
  const auto& t = texts();
  double sink = 0;
  for (auto _ : state) {
    for (const std::string& s : t) {
      double v;
      cvt_text_to_ieee_t(s.data(), int32_t(s.size()), 0, 0, 0, &v);
      sink += v;
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_cvt_text_to_ieee_t);

void BM_strtod(benchmark::State& state) {
  const auto& t = texts();
  double sink = 0;
  for (auto _ : state) {
    for (const std::string& s : t) sink += std::strtod(s.c_str(), nullptr);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_strtod);

}  // namespace
