// Formatted WRITE and READ of 2 million values to and from a file, through
// zetrun (the calls compiled code makes: OPEN, one WRITE or READ statement
// with the whole array as its item, CLOSE) and through the same statements
// in a program built with gfortran in this run. Each zetrun benchmark shows
// its time relative to gfortran's as the counter "vs_gfortran".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "zetrun.h"

namespace {

// Static initialization registers every benchmark before main runs: for each shape the write comes
// before the read, and within each direction gfortran comes before zetrun. A gfortran case runs an
// external program and stores its mean seconds in g_gfortran; the zetrun case that follows looks
// up the same key to form its ratio. Reads open the file that the write case of the same side left
// in the shared directory, so a read depends on its write having run. This count must equal n in
// the Fortran program, or the two sides would move different amounts of data.
constexpr int kCount = 2000000;

// Seconds per case that the gfortran benchmarks measured ("es_w", ...).
std::map<std::string, double> g_gfortran;
constexpr int32_t kUnit = 40;

// Compiled formats as the compiler supplies them: format start, the
// descriptor, format end (12-byte entries).
struct Compiled {
  std::vector<uint8_t> bytes;
  Compiled(uint8_t code, int32_t repeat, int32_t w, uint8_t d) {
    add(ZR_FMT_FORMAT_START, 1, 0, 0);
    add(code, repeat, w, d);
    add(ZR_FMT_FORMAT_END, 1, 0, 0);
  }
  // Appends one entry: code in byte 0, d in byte 3, then repeat and w copied in as 4-byte integers
  // in the machine's byte order. For 5ES24.16 the middle entry holds d = 16, repeat = 5 and w =
  // 24, and the whole format takes three entries, 36 bytes.
  void add(uint8_t code, int32_t repeat, int32_t w, uint8_t d) {
    uint8_t e[ZR_FMT_LONG_SIZE] = {code, 0, 0, d};
    std::memcpy(e + ZR_FMT_AT_REPEAT, &repeat, 4);
    std::memcpy(e + ZR_FMT_AT_W, &w, 4);
    bytes.insert(bytes.end(), e, e + ZR_FMT_LONG_SIZE);
  }
};

// The name builds the file names and the g_gfortran keys, so it must match the prefix of the case
// labels in the Fortran program. The real flag picks which array, element type and byte length
// transfer uses.
struct Shape {
  const char* name;
  Compiled format;
  bool real;
};
const Shape kShapes[] = {
    {"es", Compiled(ZR_FMT_ESWD, 5, 24, 16), true},  // (5ES24.16)
    {"f", Compiled(ZR_FMT_FWD, 10, 12, 4), true},    // (10F12.4)
    {"i", Compiled(ZR_FMT_IWM, 10, 8, 1), false},    // (10I8)
};

// Built on the first call and then shared; a READ case stores into this same array. The first
// value is sin(1) * 1000 + 0.001, about 841.472. Magnitudes stay near 3000 at most, so each value
// fits F12.4.
std::vector<double>& reals() {
  static std::vector<double> v = [] {
    std::vector<double> x(kCount);
    for (int i = 0; i < kCount; ++i) x[i] = std::sin(double(i + 1)) * 1000.0 + (i + 1) * 1e-3;
    return x;
  }();
  return v;
}
std::vector<int32_t>& integers() {
  static std::vector<int32_t> v = [] {
    std::vector<int32_t> k(kCount);
    // The product reaches 2000000 * 7919, about 15.8 billion, so it needs 64 bits. Results run
    // from -1000000 to 999999, and the lowest fills I8 exactly. For i = 0 the value is 7919 -
    // 1000000 = -992081.
    for (int i = 0; i < kCount; ++i) k[i] = int32_t((int64_t(i + 1) * 7919) % 2000000) - 1000000;
    return k;
  }();
  return v;
}

// The directory is made once and its name kept, so that sources, programs and data files of all
// cases meet in one place. The name is copied into a string because mkdtemp returns a pointer into
// the local pattern buffer.
std::string dir() {
  static std::string d = [] {
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? t : "/tmp";
    char pattern[512];
    std::snprintf(pattern, sizeof pattern, "%s/zrbenchXXXXXX", base.c_str());
    return std::string(mkdtemp(pattern));
  }();
  return d;
}

int32_t open_unit(const std::string& path, const char* status) {
  // Keyword list: FILE= and STATUS=, each a CHARACTER value.
  const char desc[] = {ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_FILE,
                       0,
                       ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_STATUS,
                       0,
                       ZR_TYPE_END,
                       0,
                       0,
                       0};
  // Two words per keyword, length and then address, in the order of the descriptors. The lengths
  // leave out the terminating zero, and both texts must outlive the call.
  zr_word addr[4] = {zr_word(path.size()), reinterpret_cast<zr_word>(path.data()),
                     zr_word(std::strlen(status)), reinterpret_cast<zr_word>(status)};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  return for_open(block, kUnit, ZR_CF_ERR_RETURN, desc, addr);
}

int32_t close_unit() {
  // With no keywords the end entry comes first; the single address word is there because a C++
  // array cannot have zero length.
  const char desc[] = {ZR_TYPE_END, 0, 0, 0};
  zr_word addr[1] = {0};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  return for_close(block, kUnit, ZR_CF_ERR_RETURN, desc, addr);
}

// One statement with the whole array as one contiguous array item.
int32_t transfer(const Shape& s, bool input) {
  const char desc[] = {char(s.real ? ZR_TYPE_REAL8 : ZR_TYPE_INT4), ZR_FORM_ARRAY, ZR_TYPE_END, 0};
  void* data = s.real ? static_cast<void*>(reals().data()) : static_cast<void*>(integers().data());
  // The length is in bytes for the whole array: 16000000 for REAL(8), 8000000 for INTEGER(4). The
  // format is reused until the items run out, so 5 values per record give 400000 lines and 10 per
  // record give 200000.
  zr_word addr[2] = {zr_word(kCount * (s.real ? 8 : 4)), reinterpret_cast<zr_word>(data)};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  const uint32_t flags = ZR_CF_ERR_RETURN;
  return input ? for_read_seq_fmt(block, kUnit, flags, s.format.bytes.data(), nullptr, desc, addr)
               : for_write_seq_fmt(block, kUnit, flags, s.format.bytes.data(), nullptr, desc, addr);
}

void zetrun_case(benchmark::State& state, const Shape& s, bool input) {
  std::string path = dir() + "/zetrun_" + s.name + ".txt";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The || chain fixes the order OPEN, transfer, CLOSE and stops at the first nonzero result.
    // OLD makes the read use the file from the write case, while REPLACE starts each write afresh.
    if (open_unit(path, input ? "OLD" : "REPLACE") != 0 || transfer(s, input) != 0 ||
        close_unit() != 0) {
      state.SkipWithError("the statement failed");
      return;
    }
  }
  // No entry exists when the gfortran case failed or was filtered out, and then the counter is
  // left off. As an example, 1.5 s over 3 iterations is 0.5 s each; against a stored 1.0 s the
  // counter shows 0.5.
  auto g = g_gfortran.find(std::string(s.name) + (input ? "_r" : "_w"));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Our time over gfortran's: below 1 is faster.
  if (g != g_gfortran.end() && g->second > 0)
    state.counters["vs_gfortran"] = seconds / double(state.iterations()) / g->second;
  state.SetItemsProcessed(state.iterations() * kCount);
}

// ---- gfortran side.

const char kProgram[] = R"(program bench
  implicit none
  integer, parameter :: n = 2000000
  real(8), allocatable :: x(:)
  integer(4), allocatable :: k(:)
  character(len=16) :: what
  character(len=512) :: path
  integer(8) :: t0, t1, rate
  integer :: i
  call get_command_argument(1, what)
  call get_command_argument(2, path)
  allocate(x(n), k(n))
  do i = 1, n
    x(i) = sin(dble(i)) * 1000d0 + i * 1d-3
    k(i) = int(mod(int(i, 8) * 7919_8, 2000000_8)) - 1000000
  end do
  call system_clock(t0, rate)
  select case (trim(what))
  case ('es_w')
    open(10, file=path, status='replace'); write(10, '(5ES24.16)') x; close(10)
  case ('es_r')
    open(10, file=path, status='old'); read(10, '(5ES24.16)') x; close(10)
  case ('f_w')
    open(10, file=path, status='replace'); write(10, '(10F12.4)') x; close(10)
  case ('f_r')
    open(10, file=path, status='old'); read(10, '(10F12.4)') x; close(10)
  case ('i_w')
    open(10, file=path, status='replace'); write(10, '(10I8)') k; close(10)
  case ('i_r')
    open(10, file=path, status='old'); read(10, '(10I8)') k; close(10)
  end select
  call system_clock(t1)
  write(*, '(ES24.16)') dble(t1 - t0) / dble(rate)
end program bench
)";

bool gfortran_ready() {
  // -1 means not tried yet; after the first call it holds 0 or 1, so the program is compiled at
  // most once per run.
  static int ready = -1;
  if (ready < 0) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // source before the compiler reads it.
    std::ofstream(dir() + "/bench.f90") << kProgram;
    std::string cmd = "cd '" + dir() + "' && gfortran -O2 -o bench bench.f90 2>/dev/null";
    ready = std::system(cmd.c_str()) == 0;
  }
  return ready == 1;
}

// Seconds the gfortran program took for one case (its own clock).
double run_gfortran(const std::string& what) {
  // The suffix is cut off so that "es_w" and "es_r" both use gfortran_es.txt, and the read finds
  // what the write made.
  std::string path = dir() + "/gfortran_" + what.substr(0, what.find('_')) + ".txt";
  std::string cmd = "'" + dir() + "/bench' " + what + " '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  // A negative time marks failure, whether the pipe could not be opened or no number was printed.
  double t = -1;
  if (std::fscanf(p, "%lf", &t) != 1) t = -1;
  pclose(p);
  return t;
}

void gfortran_case(benchmark::State& state, const Shape& s, bool input) {
  if (!gfortran_ready()) {
    state.SkipWithError("gfortran is not installed");
    return;
  }
  std::string what = std::string(s.name) + (input ? "_r" : "_w");
  double total = 0;
  for (auto _ : state) {
    double t = run_gfortran(what);
    if (t < 0) {
      state.SkipWithError("the gfortran program failed");
      return;
    }
    // The program's own clock is reported, which keeps process start and the filling of its arrays
    // out of the result.
    state.SetIterationTime(t);
    total += t;
  }
  // Reached only if all iterations succeeded, so a failed case leaves no mean from this run
  // behind.
  g_gfortran[what] = total / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kCount);
}

void register_all() {
  for (const Shape& s : kShapes) {
    for (bool input : {false, true}) {
      std::string name = std::string(s.name) + (input ? "_read" : "_write");
      benchmark::RegisterBenchmark(("gfortran/" + name).c_str(), gfortran_case, s, input)
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zetrun/" + name).c_str(), zetrun_case, s, input)
          ->UseRealTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The comma expression runs the registration as a side effect of initialization. It must stay
// below kShapes and g_gfortran, since objects in one source file are initialized in order of
// definition.
const int kRegistered = (register_all(), 0);

}  // namespace
