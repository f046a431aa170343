// List-directed transfer speed: READ (u, *) of REAL(8) values from a file
// that holds them 5 to a line, and WRITE (u, *) of the same values 5 per
// statement, through zetrun (the calls compiled code makes) and through an
// equivalent gfortran program timed in the same run.
//
// The value count is ZR_LIST_BENCH_COUNT (default 5000000, rounded down to
// a multiple of 5). The gfortran benchmarks are left out when gfortran is
// not installed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/stmt.h"
#include "zetrun.h"

namespace {

// Times list-directed reads and writes of one shared data set on both sides. The first benchmark
// to call data() creates a temporary directory, generates the values, writes them as text and as
// raw bytes, and compiles the Fortran program; later benchmarks reuse all of it. The zetrun
// benchmarks call the library in this process and time themselves, while the gfortran ones start
// the program and take the seconds it prints. The input text comes from data() and not from a
// write benchmark, so the four can run in any order or alone.
constexpr int32_t kUnit = 77;
// The Fortran loops have this 5 written into their step and slices, so both must change together.
constexpr int kPerLine = 5;

struct Data {
  std::string dir;
  std::vector<double> values;
  // This and the next member hold the paths of the files, not their contents.
  std::string input;   // the values, 5 to a line
  std::string binary;  // the values' bytes, for the gfortran program
  // True only if the compiler ran and returned success; the gfortran benchmarks are skipped
  // otherwise.
  bool gfortran = false;
  std::string program;
};

size_t value_count() {
  const char* e = std::getenv("ZR_LIST_BENCH_COUNT");
  size_t n = e ? std::strtoull(e, nullptr, 10) : 5000000;
  // Whole lines only, as each statement takes a full group: 12 becomes 10. A count below 5, or
  // text that is not a number and so parses as 0, ends up as 5.
  n -= n % kPerLine;
  return n < kPerLine ? kPerLine : n;
}

// Arguments are the mode, the text file, the value count and, used for writing only, the file of
// raw values. Those values are loaded before the clock starts. The elapsed seconds are the only
// output, which the caller parses from the pipe.
const char kFortran[] =
    "program list_bench\n"
    "  implicit none\n"
    "  integer :: n, i\n"
    "  real(8), allocatable :: v(:)\n"
    "  character(len=512) :: mode, path, arg\n"
    "  integer(8) :: t0, t1, rate\n"
    "  call get_command_argument(1, mode)\n"
    "  call get_command_argument(2, path)\n"
    "  call get_command_argument(3, arg)\n"
    "  read (arg, *) n\n"
    "  allocate (v(n))\n"
    "  if (mode == 'write') then\n"
    "    call get_command_argument(4, arg)\n"
    "    open (12, file=arg, access='stream', form='unformatted', status='old')\n"
    "    read (12) v\n"
    "    close (12)\n"
    "    open (11, file=path, status='replace')\n"
    "    call system_clock(t0, rate)\n"
    "    do i = 1, n, 5\n"
    "      write (11, *) v(i:i+4)\n"
    "    end do\n"
    "    close (11)\n"
    "    call system_clock(t1)\n"
    "  else\n"
    "    open (10, file=path, status='old')\n"
    "    call system_clock(t0, rate)\n"
    "    do i = 1, n, 5\n"
    "      read (10, *) v(i:i+4)\n"
    "    end do\n"
    "    close (10)\n"
    "    call system_clock(t1)\n"
    "  end if\n"
    "  print '(ES24.16)', real(t1 - t0, 8) / real(rate, 8)\n"
    "end program list_bench\n";

bool write_bytes(const std::string& path, const void* p, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(p, 1, n, f) == n;
  // The file is closed even after a short write, and a failed close counts as failure, because
  // buffered bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

Data& data() {
  static Data d = [] {
    Data x;
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/zr_list_bench_XXXXXX";
    x.dir = mkdtemp(tmpl);
    // The files take some hundred megabytes: they go when the run ends.
    static std::string cleanup_dir = x.dir;
    // atexit takes a plain function pointer, so the lambda cannot capture and reads the path from
    // a static. That static is constructed before the handler is registered, so it is still alive
    // when the handler runs. The error code overload keeps a failed removal from throwing during
    // exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(cleanup_dir, ec);
    });
    x.input = x.dir + "/input.txt";
    x.binary = x.dir + "/values.bin";
    const size_t n = value_count();
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> exp(-30, 30);
    x.values.resize(n);
    std::string text;
    // The longest value takes 23 characters, such as a sign, 17 digits, a point and a
    // four-character exponent; with its separator that is 24, so the text never has to grow.
    text.reserve(n * 25);
    char buf[64];
    for (size_t k = 0; k < n; ++k) {
      // Scaling by powers of two from -30 to 30 mixes small and large magnitudes, all below 2^30,
      // so the text has both fixed and exponent forms.
      x.values[k] = std::ldexp(mant(rng), exp(rng));
      // 17 significant digits identify a double exactly, which the bitwise comparison after the
      // read benchmark relies on.
      std::snprintf(buf, sizeof buf, "%.17g", x.values[k]);
      text += buf;
      text += (k % kPerLine == kPerLine - 1) ? "\n" : " ";
    }
    write_bytes(x.input, text.data(), text.size());
    write_bytes(x.binary, x.values.data(), n * sizeof(double));
    const std::string src = x.dir + "/list_bench.f90";
    // The size without the string's terminating zero, which must not end up in the source file.
    write_bytes(src, kFortran, sizeof kFortran - 1);
    x.program = x.dir + "/list_bench_gf";
    const std::string cc = "gfortran -O2 -o '" + x.program + "' '" + src + "' >/dev/null 2>&1";
    x.gfortran = std::system(cc.c_str()) == 0;
    return x;
  }();
  return d;
}

void open_unit(const std::string& path) {
  zt::Items kw(zt::Items::kKeywords);
  // Only FILE= is given, because this one function opens both the existing input and the output
  // file.
  kw.key(ZR_KEY_FILE).chars(path.data(), path.size()).end();
  zt::StmtBlock b;
  for_open(b.get(), kUnit, 0, kw.desc(), kw.addr());
}

void close_unit() {
  zt::Items kw(zt::Items::kKeywords);
  kw.end();
  zt::StmtBlock b;
  for_close(b.get(), kUnit, 0, kw.desc(), kw.addr());
}

// One statement per 5 values, with the descriptor list built once and the
// array's address word changed per statement, as compiled code does.
void BM_zetrun_list_read(benchmark::State& state) {
  Data& d = data();
  // A separate array, so that the values read can be compared with the originals.
  std::vector<double> got(d.values.size());
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    open_unit(d.input);
    zt::Items it;
    it.array(zt::T_REAL8, got.data(), kPerLine * sizeof(double)).end();
    zt::StmtBlock b;
    for (size_t k = 0; k < got.size(); k += kPerLine) {
      // Word 0 keeps the length of 40 bytes and only the address in word 1 moves: at k = 5 it
      // points to element 5. The descriptors are not rebuilt, which keeps that cost out of the
      // loop.
      it.addr()[1] = reinterpret_cast<zr_word>(&got[k]);
      for_read_seq_lis(b.get(), kUnit, 0, it.desc(), it.addr());
    }
    close_unit();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // Checked after the timed part. Comparing bytes demands that every bit matches, so a rounding
  // error in the last place fails the benchmark.
  if (std::memcmp(got.data(), d.values.data(), got.size() * sizeof(double)) != 0)
    state.SkipWithError("values read differ from the values written");
  state.SetItemsProcessed(state.iterations() * int64_t(got.size()));
}

void BM_zetrun_list_write(benchmark::State& state) {
  Data& d = data();
  const std::string out = d.dir + "/out_zetrun.txt";
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    open_unit(out);
    zt::Items it;
    it.array(zt::T_REAL8, d.values.data(), kPerLine * sizeof(double)).end();
    zt::StmtBlock b;
    for (size_t k = 0; k < d.values.size(); k += kPerLine) {
      it.addr()[1] = reinterpret_cast<zr_word>(&d.values[k]);
      for_write_seq_lis(b.get(), kUnit, 0, it.desc(), it.addr());
    }
    // The close is inside the timed span, so output still buffered is counted; the Fortran program
    // also closes before its second clock reading.
    close_unit();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(d.values.size()));
}

// Runs the gfortran program; its own clock times the loop of statements.
void run_gfortran(benchmark::State& state, const char* mode) {
  Data& d = data();
  if (!d.gfortran) {
    state.SkipWithError("gfortran is not installed");
    return;
  }
  const std::string out = d.dir + "/out_gfortran.txt";
  // Reading uses the same input file as zetrun, while writing goes to a file of its own.
  const std::string path = std::string(mode) == "read" ? d.input : out;
  const std::string cmd = "'" + d.program + "' " + mode + " '" + path + "' " +
                          std::to_string(d.values.size()) + " '" + d.binary + "'";
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    // The null test comes first, so fscanf never sees a missing stream. Any failure becomes -1,
    // which no real timing gives.
    if (p == nullptr || std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
    if (p) pclose(p);
    if (seconds < 0) {
      state.SkipWithError("the gfortran program failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(d.values.size()));
}

void BM_gfortran_list_read(benchmark::State& state) { run_gfortran(state, "read"); }
void BM_gfortran_list_write(benchmark::State& state) { run_gfortran(state, "write"); }

// One iteration is a full pass over the file, a million statements at the default count, so a
// single pass is long enough to time.
BENCHMARK(BM_zetrun_list_read)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gfortran_list_read)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zetrun_list_write)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gfortran_list_write)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
