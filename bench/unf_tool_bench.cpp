// zetrun-unf on a large VARIABLE file of 1 MiB records of REAL(8): info and
// dump against `cat FILE > /dev/null` of the same bytes, and convert of the
// big-endian file to native against the run-time's own READ with
// CONVERT='BIG_ENDIAN' and WRITE of every record in one process.
//
// The total is ZR_UNF_BENCH_MB megabytes (1024 by default); files go to
// $TMPDIR (else /tmp). Each row is one run of a whole command.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zetrun.h"

extern char** environ;

namespace {

constexpr size_t kRecordBytes = 1 << 20;
constexpr size_t kDoubles = kRecordBytes / 8;

size_t total_records() {
  const char* mb = std::getenv("ZR_UNF_BENCH_MB");
  long n = mb ? std::atol(mb) : 1024;
  return n > 0 ? static_cast<size_t>(n) : 1;
}

std::string dir() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? t : "/tmp";
}

std::string file(const char* what) {
  return dir() + "/zr_unf_tool_bench_" + std::to_string(getpid()) + what;
}

// Keyword list of OPEN (4-byte descriptors: type, form, keyword, 0).
struct Open {
  std::vector<uint8_t> desc;
  std::vector<zr_word> addr;
  std::vector<std::string> texts;
  Open() { texts.reserve(8); }
  Open& text(uint8_t key, const std::string& v) {
    texts.push_back(v);
    desc.insert(desc.end(), {56, 4, key, 0});
    addr.push_back(static_cast<zr_word>(texts.back().size()));
    addr.push_back(reinterpret_cast<zr_word>(texts.back().data()));
    return *this;
  }
  int32_t run(int unit) {
    desc.insert(desc.end(), {1, 0, 0, 0});
    zr_word block[2] = {0, 0};
    return for_open(block, unit, 1, reinterpret_cast<const char*>(desc.data()), addr.data());
  }
};

int32_t open_file(int unit, const std::string& path, const char* convert, const char* status) {
  return Open().text(13, path).text(15, "UNFORMATTED").text(52, convert).text(26, status).run(unit);
}

void close_file(int unit) {
  uint8_t desc[4] = {1, 0, 0, 0};
  zr_word addr[1] = {0}, block[2] = {0, 0};
  for_close(block, unit, 1, reinterpret_cast<const char*>(desc), addr);
}

// One REAL(8) array item of the record's size (form 5), then the end.
int32_t transfer(bool write, int unit, double* v) {
  uint8_t desc[4] = {48, 5, 1, 0};
  zr_word addr[2] = {static_cast<zr_word>(kRecordBytes), reinterpret_cast<zr_word>(v)};
  zr_word block[2] = {0, 0};
  const char* d = reinterpret_cast<const char*>(desc);
  return write ? for_write_seq(block, unit, 1, d, addr) : for_read_seq(block, unit, 1, d, addr);
}

void make_file(const std::string& path, const char* convert) {
  std::vector<double> v(kDoubles);
  for (size_t i = 0; i < kDoubles; ++i) v[i] = static_cast<double>(i) * 0.25 - 1000.0;
  if (open_file(40, path, convert, "REPLACE") != 0) std::abort();
  for (size_t r = 0; r < total_records(); ++r)
    if (transfer(true, 40, v.data()) != 0) std::abort();
  close_file(40);
}

struct Files {
  std::string le = file("_le.dat"), be = file("_be.dat"), out = file("_out.dat");
  Files();
  ~Files() {
    std::remove(le.c_str());
    std::remove(be.c_str());
    std::remove(out.c_str());
  }
};

// Runs argv with standard output on /dev/null; the seconds it took.
double run(std::vector<std::string> args);

Files::Files() {
  make_file(le, "NATIVE");
  make_file(be, "BIG_ENDIAN");
  // Every row reads the files from the page cache.
  run({"cat", le});
  run({"cat", be});
}

Files& files() {
  static Files f;
  return f;
}

double run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) std::abort();
  int status;
  waitpid(pid, &status, 0);
  const auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::chrono::duration<double>(t1 - t0).count();
}

void report(benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  state.SetBytesProcessed(static_cast<int64_t>(total_records() * kRecordBytes));
}

void BM_Cat(benchmark::State& state) {
  for (auto _ : state) report(state, run({"cat", files().le}));
}

void BM_Info(benchmark::State& state) {
  for (auto _ : state) report(state, run({ZR_UNF_TOOL, "info", files().le}));
}

void BM_DumpHex(benchmark::State& state) {
  for (auto _ : state) report(state, run({ZR_UNF_TOOL, "dump", files().le}));
}

void BM_DumpReals(benchmark::State& state) {
  for (auto _ : state) report(state, run({ZR_UNF_TOOL, "dump", files().le, "--as", "*R8"}));
}

void BM_ConvertBigEndianToNative(benchmark::State& state) {
  for (auto _ : state)
    report(state, run({ZR_UNF_TOOL, "convert", files().be, files().out, "--as", "*R8",
                       "--to-convert", "NATIVE"}));
}

// The same work done by a program: READ each record with CONVERT='BIG_ENDIAN'
// into an array, WRITE it to a native file.
void BM_RunTimeReadWrite(benchmark::State& state) {
  std::vector<double> v(kDoubles);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (open_file(41, files().be, "BIG_ENDIAN", "OLD") != 0 ||
        open_file(42, files().out, "NATIVE", "REPLACE") != 0)
      std::abort();
    for (size_t r = 0; r < total_records(); ++r)
      if (transfer(false, 41, v.data()) != 0 || transfer(true, 42, v.data()) != 0) std::abort();
    close_file(41);
    close_file(42);
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

BENCHMARK(BM_Cat)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Info)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpHex)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpReals)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunTimeReadWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBigEndianToNative)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
