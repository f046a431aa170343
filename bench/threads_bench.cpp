// I/O from several threads at once, through zetrun and through the same
// loops in an OpenMP program built with gfortran in this run:
//   file:     each thread writes 1 million REAL(8) values to a file of its
//             own, one WRITE (u, '(ES24.16)') x per value;
//   internal: each thread does 1 million WRITE (label, '(I12)') i.
// and, as the machine's own ceiling for the file case, each thread writing
// the same bytes to a file of its own with nothing but the system calls the
// library makes for it (64 KiB writes to a file opened and emptied first):
//   ceiling/copy:     the records' text copied from a table made beforehand,
//                     so that only the file system's work is left;
//   ceiling/snprintf: each record made by snprintf("%24.16E"), about as much
//                     processor work per record as the formatted WRITE.
// For 1, 2, 4 and 8 threads; the counter "scaling" is the throughput over
// the one-thread throughput of the same side (8 threads that never wait for
// each other give 8), and "cpus" the processor time over the elapsed time:
// the cores the side kept busy. On a machine whose other work leaves fewer
// cores free than there are threads, "cpus" stays below the thread count and
// "scaling" with it; time spent waiting for locks shows as "scaling" below
// "cpus".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "zetrun.h"

namespace {

constexpr int kValues = 1000000;
constexpr int kThreadCounts[] = {1, 2, 4, 8};

// Seconds per case of each side at one thread, for the scaling counter.
std::map<std::string, double> g_one_thread;

// Compiled formats as the compiler supplies them: format start, the
// descriptor, format end (12-byte entries).
struct Compiled {
  std::vector<uint8_t> bytes;
  Compiled(uint8_t code, int32_t w, uint8_t d) {
    add(1, 1, 0, 0);
    add(code, 1, w, d);
    add(2, 1, 0, 0);
  }
  void add(uint8_t code, int32_t repeat, int32_t w, uint8_t d) {
    uint8_t e[12] = {code, 0, 0, d};
    std::memcpy(e + 4, &repeat, 4);
    std::memcpy(e + 8, &w, 4);
    bytes.insert(bytes.end(), e, e + 12);
  }
};
const Compiled kEs(50, 24, 16);  // (ES24.16)
const Compiled kI(37, 12, 1);    // (I12)

std::string dir() {
  static std::string d = [] {
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? t : "/tmp";
    char pattern[512];
    std::snprintf(pattern, sizeof pattern, "%s/zrthreadsXXXXXX", base.c_str());
    // The files take some hundred megabytes: they go when the run ends.
    static std::string made = mkdtemp(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return made;
  }();
  return d;
}

// OPEN (unit, FILE=path, STATUS='REPLACE'), the value loop, CLOSE.
bool write_file(int t) {
  const int32_t unit = 40 + t;
  const std::string path = dir() + "/zetrun_" + std::to_string(t) + ".txt";
  const char status[] = "REPLACE";
  const char open_desc[] = {56, 4, 13, 0, 56, 4, 26, 0, 1, 0, 0, 0};
  zr_word open_addr[4] = {zr_word(path.size()), reinterpret_cast<zr_word>(path.data()),
                          zr_word(sizeof status - 1), reinterpret_cast<zr_word>(status)};
  zr_word block[2] = {0, 0};
  if (for_open(block, unit, 1, open_desc, open_addr) != 0) return false;
  const char desc[] = {48, 3, 1, 0};
  bool ok = true;
  for (int i = 1; i <= kValues && ok; ++i) {
    double x = std::sin(double(i)) * 1000.0;
    zr_word addr[1] = {reinterpret_cast<zr_word>(&x)};
    ok = for_write_seq_fmt(block, unit, 1, kEs.bytes.data(), nullptr, desc, addr) == 0;
  }
  const char close_desc[] = {1, 0, 0, 0};
  zr_word close_addr[1] = {0};
  return for_close(block, unit, 1, close_desc, close_addr) == 0 && ok;
}

bool write_labels(int) {
  char label[12];
  const char desc[] = {56, 4, 9, 3, 1, 0};
  zr_word block[2] = {0, 0};
  unsigned sink = 0;
  for (int32_t i = 1; i <= kValues; ++i) {
    zr_word addr[3] = {zr_word(sizeof label), reinterpret_cast<zr_word>(label),
                       reinterpret_cast<zr_word>(&i)};
    if (for_write_int_fmt(block, 1, kI.bytes.data(), nullptr, desc, addr) != 0) return false;
    sink += static_cast<unsigned char>(label[11]);
  }
  benchmark::DoNotOptimize(sink);
  return true;
}

// ---- The ceiling: the same file traffic without the library.

// Text of the first kCopyRecords records, for ceiling/copy.
constexpr int kCopyRecords = 4096;
constexpr int kRecord = 25;  // 24 columns and the line feed
const std::string& record_table() {
  static const std::string t = [] {
    std::string r(size_t(kCopyRecords) * kRecord, ' ');
    char b[64];
    for (int i = 1; i <= kCopyRecords; ++i) {
      std::snprintf(b, sizeof b, "%24.16E\n", std::sin(double(i)) * 1000.0);
      std::memcpy(&r[size_t(i - 1) * kRecord], b, kRecord);
    }
    return r;
  }();
  return t;
}

bool write_plain(int t, bool format) {
  const std::string path = dir() + "/plain_" + std::to_string(t) + ".txt";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string& table = record_table();
  static constexpr size_t kBuffer = 64 * 1024;
  std::vector<char> buf(kBuffer);
  size_t used = 0;
  bool ok = true;
  char rec[64];
  for (int i = 1; i <= kValues && ok; ++i) {
    const char* r;
    if (format) {
      std::snprintf(rec, sizeof rec, "%24.16E\n", std::sin(double(i)) * 1000.0);
      r = rec;
    } else {
      r = &table[size_t((i - 1) % kCopyRecords) * kRecord];
    }
    if (used + kRecord > kBuffer) {
      ok = write(fd, buf.data(), used) == ssize_t(used);
      used = 0;
    }
    std::memcpy(buf.data() + used, r, kRecord);
    used += kRecord;
  }
  if (ok && used) ok = write(fd, buf.data(), used) == ssize_t(used);
  return close(fd) == 0 && ok;
}

double process_cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double children_cpu_seconds() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void record_scaling(benchmark::State& state, const std::string& key, int threads, double seconds,
                    double cpu_seconds) {
  if (seconds > 0) state.counters["cpus"] = cpu_seconds / seconds;
  if (threads == 1) g_one_thread[key] = seconds;
  auto one = g_one_thread.find(key);
  if (one != g_one_thread.end() && seconds > 0)
    state.counters["scaling"] = one->second * threads / seconds;
  state.SetItemsProcessed(state.iterations() * threads * int64_t(kValues));
}

// kind: 0 zetrun internal, 1 zetrun file, 2 ceiling/copy, 3 ceiling/snprintf.
void zetrun_case(benchmark::State& state, int kind, int threads) {
  double total = 0;
  const double cpu_start = process_cpu_seconds();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    std::vector<char> ok(threads, 0);
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        ok[t] = kind == 0 ? write_labels(t) : kind == 1 ? write_file(t) : write_plain(t, kind == 3);
      });
    for (std::thread& p : pool) p.join();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (char k : ok) {
      if (!k) {
        state.SkipWithError("a statement failed");
        return;
      }
    }
    state.SetIterationTime(s);
    total += s;
  }
  const double n = double(state.iterations());
  static const char* const kKeys[] = {"zetrun_internal", "zetrun_file", "ceiling_copy",
                                      "ceiling_snprintf"};
  record_scaling(state, kKeys[kind], threads, total / n, (process_cpu_seconds() - cpu_start) / n);
}

// ---- gfortran side.

const char kProgram[] = R"(program tbench
  use omp_lib
  implicit none
  integer, parameter :: n = 1000000
  character(len=16) :: what, arg
  character(len=512) :: dir
  character(len=600) :: path
  character(len=12) :: label
  integer :: nt, t, i, u, sink
  integer(8) :: t0, t1, rate
  real(8) :: x
  call get_command_argument(1, what)
  call get_command_argument(2, arg)
  read(arg, *) nt
  call get_command_argument(3, dir)
  call omp_set_num_threads(nt)
  sink = 0
  call system_clock(t0, rate)
  if (trim(what) == 'file') then
    !$omp parallel do private(u, i, x, path) schedule(static, 1)
    do t = 1, nt
      u = 100 + t
      write(path, '(A,A,I0,A)') trim(dir), '/gfortran_', t, '.txt'
      open(u, file=trim(path), status='replace')
      do i = 1, n
        x = sin(dble(i)) * 1000d0
        write(u, '(ES24.16)') x
      end do
      close(u)
    end do
    !$omp end parallel do
  else
    !$omp parallel do private(i, label) reduction(+:sink) schedule(static, 1)
    do t = 1, nt
      do i = 1, n
        write(label, '(I12)') i
        sink = sink + ichar(label(12:12))
      end do
    end do
    !$omp end parallel do
  end if
  call system_clock(t1)
  write(*, '(ES24.16)') dble(t1 - t0) / dble(rate)
  if (sink < 0) print *, sink
end program tbench
)";

bool gfortran_ready() {
  static int ready = -1;
  if (ready < 0) {
    std::ofstream(dir() + "/tbench.f90") << kProgram;
    std::string cmd = "cd '" + dir() +
                      "' && gfortran -O2 -fopenmp -o tbench tbench.f90 2>/dev/null";
    ready = std::system(cmd.c_str()) == 0;
  }
  return ready == 1;
}

void gfortran_case(benchmark::State& state, bool file, int threads) {
  if (!gfortran_ready()) {
    state.SkipWithError("gfortran with OpenMP is not installed");
    return;
  }
  char cmd[1200];
  std::snprintf(cmd, sizeof cmd, "'%s/tbench' %s %d '%s'", dir().c_str(),
                file ? "file" : "internal", threads, dir().c_str());
  double total = 0;
  const double cpu_start = children_cpu_seconds();
  for (auto _ : state) {
    FILE* p = popen(cmd, "r");
    double t = -1;
    if (!p || std::fscanf(p, "%lf", &t) != 1) t = -1;
    if (p) pclose(p);
    if (t < 0) {
      state.SkipWithError("the gfortran program failed");
      return;
    }
    state.SetIterationTime(t);
    total += t;
  }
  const double n = double(state.iterations());
  record_scaling(state, file ? "gfortran_file" : "gfortran_internal", threads, total / n,
                 (children_cpu_seconds() - cpu_start) / n);
}

void register_all() {
  for (bool file : {true, false}) {
    const std::string kind = file ? "file" : "internal";
    for (int threads : kThreadCounts) {
      const std::string name = kind + "/threads:" + std::to_string(threads);
      benchmark::RegisterBenchmark(("gfortran/" + name).c_str(), gfortran_case, file, threads)
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("zetrun/" + name).c_str(), zetrun_case, file ? 1 : 0, threads)
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
      if (!file) continue;
      for (int kind : {2, 3}) {
        const std::string side = kind == 2 ? "ceiling/copy/" : "ceiling/snprintf/";
        benchmark::RegisterBenchmark((side + "threads:" + std::to_string(threads)).c_str(),
                                     zetrun_case, kind, threads)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

const int kRegistered = (register_all(), 0);

}  // namespace
