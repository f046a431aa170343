// Real output conversion against the C library's printf, same values, same
// number of significant digits: E24.16 against "%24.15E", F20.6 against
// "%20.6f", G15.7 against "%15.7G".
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "zetrun.h"

namespace {

// Cycles through a fixed table of 4096 doubles and converts one per iteration, either with
// cvt_ieee_t_to_text or with snprintf. Two shared runners hold the loops, and the small benchmark
// functions only choose width, digits and option or the matching printf format. The table is built
// once from a fixed seed, so both sides convert identical values in the same order.
const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> expo(-3, 9);
    std::vector<double> out(4096);
    for (double& x : out) {
      // Magnitudes run from 0.001 to about 10^10. The largest needs a sign, 10 digits, a point and
      // 6 decimals, 18 columns, and so fits F20.6.
      x = mant(rng) * std::pow(10.0, expo(rng));
      if (rng() & 1) x = -x;
    }
    return out;
  }();
  return v;
}

void run_cvt(benchmark::State& state, int w, int d, int options) {
  const std::vector<double>& v = values();
  char field[64];
  size_t i = 0;
  for (auto _ : state) {
    cvt_ieee_t_to_text(&v[i], w, 0, d, options == 2 || options == 0 ? w : 0, 0, options, field);
    benchmark::DoNotOptimize(field);
    // Makes the compiler assume memory was read and changed, so the stores into field cannot be
    // dropped or merged across iterations.
    benchmark::ClobberMemory();
    i = (i + 1) & (v.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void run_printf(benchmark::State& state, const char* format) {
  const std::vector<double>& v = values();
  char field[64];
  size_t i = 0;
  for (auto _ : state) {
    std::snprintf(field, sizeof field, format, v[i]);
    benchmark::DoNotOptimize(field);
    benchmark::ClobberMemory();
    i = (i + 1) & (v.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void E24_16_cvt(benchmark::State& s) { run_cvt(s, 24, 16, 1); }
// 15 decimals plus the digit before the point make 16 significant digits, as many as E24.16 gives
// after its leading zero.
void E24_16_snprintf(benchmark::State& s) { run_printf(s, "%24.15E"); }
void F20_6_cvt(benchmark::State& s) { run_cvt(s, 20, 6, 2); }
void F20_6_snprintf(benchmark::State& s) { run_printf(s, "%20.6f"); }
void G15_7_cvt(benchmark::State& s) { run_cvt(s, 15, 7, 0); }
void G15_7_snprintf(benchmark::State& s) { run_printf(s, "%15.7G"); }

BENCHMARK(E24_16_cvt);
BENCHMARK(E24_16_snprintf);
BENCHMARK(F20_6_cvt);
BENCHMARK(F20_6_snprintf);
BENCHMARK(G15_7_cvt);
BENCHMARK(G15_7_snprintf);

}  // namespace
