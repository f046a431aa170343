// The random-number generators: RANDOM_NUMBER with RANDOM_SEED, RAN, RANDU,
// and RANDOM with SEED. Each keeps its state in static words; the sequences
// are fixed by their definitions, since programs rely on repeating them.
//
// Threads: RANDOM_NUMBER and RANDOM each have one sequence for the process,
// as they have for a program of one thread: a seed set before a parallel
// region governs the values drawn inside it, and threads drawing at once
// take the values of the one sequence between them, each value whole and
// none twice (which thread gets which is up to the timing). A draw moves the
// state with one compare-and-swap of the whole state, so no lock is taken
// and nothing waits. RAN and RANDU keep their state in the caller's
// variables.
#include <atomic>
#include <cmath>

#include "platform/time.h"
#include "zetrun/services_time.h"

namespace zr {
namespace {

// RANDOM_NUMBER: two multiplicative congruential generators combined.
struct Lehmer {
  int32_t multiplier, modulus, quotient, remainder;  // quotient, remainder of modulus / multiplier
};
constexpr Lehmer kFirst = {40014, 2147483563, 53668, 12211};
constexpr Lehmer kSecond = {40692, 2147483399, 52774, 3791};
constexpr int32_t kFirstStart = 2147483562, kSecondStart = 2147483398;

// RANDOM_NUMBER's two seeds in one word, the first in the low half, so that
// both move together.
constexpr uint64_t pack(int32_t a, int32_t b) {
  return uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32;
}
constexpr int32_t first_of(uint64_t w) { return int32_t(uint32_t(w)); }
constexpr int32_t second_of(uint64_t w) { return int32_t(uint32_t(w >> 32)); }
std::atomic<uint64_t> g_seeds{pack(kFirstStart, kSecondStart)};

// seed * multiplier mod modulus by Schrage's decomposition, which keeps
// every product inside 32 bits.
int32_t lehmer_step(int32_t seed, const Lehmer& g) {
  int32_t k = seed / g.quotient;
  int32_t s = g.multiplier * (seed - k * g.quotient) - k * g.remainder;
  if (s < 0) s += g.modulus;
  return s;
}

// Brings a seed into 1 .. start: 0 becomes start, and a value above it
// (unsigned) is folded back.
int32_t settle_seed(uint32_t s, uint32_t start, uint32_t modulus, uint32_t step) {
  if (s == 0) return int32_t(start);
  if (s > start) {
    uint32_t d = s - start;
    s = d < modulus ? d : s + step;
  }
  return int32_t(s);
}

uint32_t rotate16(uint32_t v) { return (v << 16) | (v >> 16); }
uint32_t rotate_left4(uint32_t v) { return (v << 4) | (v >> 28); }

// RANDOM: the minimal standard generator (multiplier 48271, modulus 2^31 - 1).
std::atomic<int32_t> ff_seed{1}, ff_saved_seed{1};

// A REAL(4) generator value that rounds up to 1.0 is held just below it, so
// that every value stays in [0, 1).
float below_one(float x) { return x < 1.0f ? x : std::nextafter(1.0f, 0.0f); }

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API double for_random_number(void) {
  uint64_t seeds = g_seeds.load(std::memory_order_relaxed);
  int32_t s1, s2;
  do {
    s1 = lehmer_step(first_of(seeds), kFirst);
    s2 = lehmer_step(second_of(seeds), kSecond);
  } while (!g_seeds.compare_exchange_weak(seeds, pack(s1, s2), std::memory_order_relaxed));
  int32_t z = s1 - s2;
  if (z < 1) z += 2147483562;
  return double(z) * 4.656613057391769e-10;
}

ZR_API int32_t for_random_seed_bit_size(void) { return 64; }

ZR_API void for_random_seed_put(const int32_t* seeds) {
  uint32_t a, b;
  if (seeds) {
    a = uint32_t(seeds[0]);
    b = uint32_t(seeds[1]);
  } else {
    a = rotate16(plat::clock_plus_time());
    b = rotate_left4(a);
  }
  g_seeds.store(pack(settle_seed(a, uint32_t(kFirstStart), uint32_t(kFirst.modulus), 172),
                     settle_seed(b, uint32_t(kSecondStart), uint32_t(kSecond.modulus), 500)),
                std::memory_order_relaxed);
}

ZR_API void for_random_seed_get(int32_t* seeds) {
  const uint64_t w = g_seeds.load(std::memory_order_relaxed);
  seeds[0] = first_of(w);
  seeds[1] = second_of(w);
}

ZR_API float for_ran_(int32_t* seed) {
  uint32_t s = uint32_t(*seed) * 69069u + 1u;
  *seed = int32_t(s);
  return float(s >> 8) * 0x1p-24f;
}

ZR_API void for_randu_(int16_t* i1, int16_t* i2, float* x) {
  uint32_t high = uint16_t(*i1), low = uint16_t(*i2);
  uint32_t state;
  if (low == 0) state = ((high + 1) << 16) | 3u;
  else state = (((high << 16) | low) * 65539u) & 0x7FFFFFFFu;
  *x = below_one(float(double(state) * 4.6566129e-10));
  *i1 = int16_t(uint16_t(state >> 16));
  *i2 = int16_t(uint16_t(state));
}

ZR_API float for_iran2_(int16_t* i1, int16_t* i2) {
  float x;
  for_randu_(i1, i2, &x);
  return x;
}

ZR_API float for_jran2_(int16_t* i1, int16_t* i2) {
  float x;
  for_randu_(i1, i2, &x);
  return x;
}

ZR_API int32_t __FFirand(void) {
  int32_t old = ff_seed.load(std::memory_order_relaxed);
  int32_t s;
  do {
    s = old == 0 ? -1 : old;
    s = 48271 * (s % 44488) - 3399 * (s / 44488);
    if (s <= 0) s += 2147483647;
  } while (!ff_seed.compare_exchange_weak(old, s, std::memory_order_relaxed));
  return s;
}

ZR_API float __FFfrand(void) { return below_one(float(double(__FFirand()) * 0x1p-31)); }

ZR_API double __FFdrand(void) { return double(__FFirand()) / 2147483647.0; }

ZR_API int32_t __FFgetseed(void) { return ff_seed.load(std::memory_order_relaxed); }

ZR_API void __FFsetseed(int32_t seed) {
  ff_seed.store(seed, std::memory_order_relaxed);
  ff_saved_seed.store(seed, std::memory_order_relaxed);
}

ZR_API void __FFresetseed(void) {
  ff_seed.store(ff_saved_seed.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

ZR_API void RANDOM(float* x) { *x = __FFfrand(); }

ZR_API void SEED(const int32_t* seed) {
  if (*seed == -1)
    ff_seed.store(int32_t(rotate16(plat::clock_plus_time())), std::memory_order_relaxed);
  else __FFsetseed(*seed);
}
