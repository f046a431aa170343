// Unformatted sequential transfers: writing and reading back records of
// 1 MiB of REAL(8) values, natively and with CONVERT='BIG_ENDIAN', through
// zetrun and through a gfortran program doing the same, against plain
// write(2) and read(2) of the same file bytes.
//
// The total is ZR_UNF_BENCH_MB megabytes (1024 by default). Files go to
// $TMPDIR (else /tmp). Without gfortran its rows are skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zetrun.h"

// Each benchmark moves the same record pattern through one path and hands its own wall-clock time
// to the library, with a rate counted from payload bytes. Write rows first remove the file and
// sync outside the timed span, while read rows call ensure_file so that they can also run alone.
// The paths share two data files per process, one for each byte order, and g_cleanup removes them
// at exit. A failed transfer aborts the raw and zetrun rows, whereas a gfortran failure marks just
// its own row as an error.
extern char** environ;

namespace {

constexpr size_t kRecordBytes = 1 << 20;
// 1048576 / 8 = 131072 values, which must stay equal to n in kPeerSource, or the Fortran program
// would transfer records of another size.
constexpr size_t kDoubles = kRecordBytes / 8;

size_t total_records() {
  const char* mb = std::getenv("ZR_UNF_BENCH_MB");
  long n = mb ? std::atol(mb) : 1024;
  // A record is 1 MiB, so the megabyte count is also the record count. Zero, a negative number or
  // text that atol reads as 0 gives one record.
  return n > 0 ? static_cast<size_t>(n) : 1;
}

std::string dir() {
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return (t && *t) ? t : "/tmp";
}

std::string data_file(bool big) {
  // The process id keeps the files of benchmarks running side by side apart.
  return dir() + "/zr_unf_bench_" + std::to_string(getpid()) + (big ? "_be.dat" : "_le.dat");
}

std::vector<double>& record_values() {
  static std::vector<double> v = [] {
    std::vector<double> d(kDoubles);
    // Multiples of 0.25 in this range are exact in a double (d[0] is -1000, d[4] is -999), so
    // BM_ZetrunRead can compare bytes and the Fortran program can test with /=.
    for (size_t i = 0; i < kDoubles; ++i) d[i] = static_cast<double>(i) * 0.25 - 1000.0;
    return d;
  }();
  return v;
}

// The bytes of one record as it lies in the file.
std::vector<char> file_record(bool big) {
  // The 8 extra bytes are a 4-byte length before the payload and the same length after it.
  std::vector<char> r(kRecordBytes + 8);
  const uint32_t n = kRecordBytes;
  for (int i = 0; i < 4; ++i) {
    // For n = 0x00100000 the marker bytes are 00 10 00 00 when big and 00 00 10 00 otherwise.
    const char b = static_cast<char>((n >> (big ? 8 * (3 - i) : 8 * i)) & 0xFF);
    r[i] = b;
    r[kRecordBytes + 4 + i] = b;
  }
  std::memcpy(r.data() + 4, record_values().data(), kRecordBytes);
  if (big) {
    // Reverses the 8 bytes of each value in place, starting past the leading marker. The markers
    // are already in the wanted order and stay untouched.
    for (size_t i = 0; i < kDoubles; ++i) std::reverse(r.data() + 4 + 8 * i, r.data() + 12 + 8 * i);
  }
  return r;
}

// Writes back the dirty pages of earlier runs before a timed write, so that
// no run is slowed down by the writeback that an earlier one caused.
void settle() { ::sync(); }

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---- Plain system calls.

void write_raw(const std::string& path, bool big) {
  const std::vector<char> rec = file_record(big);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (size_t i = 0; i < total_records(); ++i) {
    // A short write counts as a failure and is not resumed, unlike the loop in BM_RawRead.
    if (::write(fd, rec.data(), rec.size()) != static_cast<ssize_t>(rec.size())) std::abort();
  }
  ::close(fd);
}

void BM_RawWrite(benchmark::State& state) {
  const std::string path = data_file(false);
  for (auto _ : state) {
    ::unlink(path.c_str());
    // Runs before t0, so neither the unlink nor the writeback is part of the measured time.
    settle();
    auto t0 = std::chrono::steady_clock::now();
    // The time covers building the one record, the open and the close as well as the writes.
    write_raw(path, false);
    state.SetIterationTime(seconds_since(t0));
  }
  // Counts the payload without the 8 marker bytes per record, as the other rows do, so that the
  // rates compare.
  state.SetBytesProcessed(int64_t(state.iterations()) * total_records() * kRecordBytes);
}

// Keeps a file that an earlier write row left if its size fits, and writes a new one if it is
// absent or of another size. With 1024 records the size must be 1024 * 1048584 = 1073750016 bytes;
// the contents are not compared.
void ensure_file(bool big) {
  struct stat st {};
  const std::string path = data_file(big);
  if (::stat(path.c_str(), &st) != 0 ||
      static_cast<size_t>(st.st_size) != total_records() * (kRecordBytes + 8))
    write_raw(path, big);
}

void BM_RawRead(benchmark::State& state) {
  ensure_file(false);
  std::vector<char> buf(kRecordBytes + 8);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    int fd = ::open(data_file(false).c_str(), O_RDONLY);
    for (size_t i = 0; i < total_records(); ++i) {
      size_t have = 0;
      // read may return fewer bytes than asked for, so the loop goes on until the record is whole.
      // End of file inside a record aborts just like an error.
      while (have < buf.size()) {
        ssize_t r = ::read(fd, buf.data() + have, buf.size() - have);
        if (r <= 0) std::abort();
        have += static_cast<size_t>(r);
      }
    }
    ::close(fd);
    state.SetIterationTime(seconds_since(t0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * total_records() * kRecordBytes);
}

// ---- zetrun, driven as compiled code drives it.

constexpr int32_t kUnit = 40;

// OPEN (unit, FILE=path, FORM='UNFORMATTED', CONVERT=...): keyword entries
// of 4 bytes (a CHARACTER value's descriptor, keyword code, unused).
void zr_open(const std::string& path, bool big) {
  static const char form[] = "UNFORMATTED";
  const char* conv = big ? "BIG_ENDIAN" : "NATIVE";
  const char desc[] = {ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_FILE,
                       0,
                       ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_FORM,
                       0,
                       ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_CONVERT,
                       0,
                       ZR_TYPE_END,
                       0,
                       0,
                       0};
  // Two words for each CHARACTER entry, length then address, in the order of desc; the end entry
  // takes none. A keyword added to one array needs its counterpart at the same place in the other.
  // The literal's length leaves out its terminating null, giving 11 for FORM.
  zr_word addr[] = {static_cast<zr_word>(path.size()),       reinterpret_cast<zr_word>(path.data()),
                    static_cast<zr_word>(sizeof form - 1),   reinterpret_cast<zr_word>(form),
                    static_cast<zr_word>(std::strlen(conv)), reinterpret_cast<zr_word>(conv)};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  if (for_open(block, kUnit, ZR_CF_ERR_RETURN, desc, addr) != 0) std::abort();
}

void zr_close() {
  const char desc[] = {ZR_TYPE_END, 0, 0, 0};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  // The list holds just the end entry, so this word merely gives the call a valid address.
  zr_word none = 0;
  for_close(block, kUnit, ZR_CF_ERR_RETURN, desc, &none);
}

// One contiguous REAL(8) array item (total length, address).
void BM_ZetrunWrite(benchmark::State& state) {
  const bool big = state.range(0) != 0;
  const std::string path = data_file(big);
  std::vector<double>& v = record_values();
  // A single item describes the whole record, so each for_write_seq call below writes one complete
  // record.
  const char desc[] = {ZR_TYPE_REAL8, ZR_FORM_ARRAY, ZR_TYPE_END, 0};
  zr_word addr[] = {static_cast<zr_word>(kRecordBytes), reinterpret_cast<zr_word>(v.data())};
  for (auto _ : state) {
    ::unlink(path.c_str());
    settle();
    auto t0 = std::chrono::steady_clock::now();
    zr_open(path, big);
    for (size_t i = 0; i < total_records(); ++i) {
      // Every statement starts with a fresh, zeroed block.
      zr_word block[ZR_BLOCK_WORDS] = {0, 0};
      if (for_write_seq(block, kUnit, ZR_CF_ERR_RETURN, desc, addr) != 0) std::abort();
    }
    zr_close();
    state.SetIterationTime(seconds_since(t0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * total_records() * kRecordBytes);
}

void BM_ZetrunRead(benchmark::State& state) {
  const bool big = state.range(0) != 0;
  ensure_file(big);
  std::vector<double> in(kDoubles);
  const char desc[] = {ZR_TYPE_REAL8, ZR_FORM_ARRAY, ZR_TYPE_END, 0};
  zr_word addr[] = {static_cast<zr_word>(kRecordBytes), reinterpret_cast<zr_word>(in.data())};
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    zr_open(data_file(big), big);
    for (size_t i = 0; i < total_records(); ++i) {
      zr_word block[ZR_BLOCK_WORDS] = {0, 0};
      if (for_read_seq(block, kUnit, ZR_CF_ERR_RETURN, desc, addr) != 0) std::abort();
    }
    zr_close();
    state.SetIterationTime(seconds_since(t0));
  }
  // Checked outside the timed span. Each READ overwrote the array, so this tests the last record,
  // and for the big-endian file it also shows that the values came back in native order.
  if (std::memcmp(in.data(), record_values().data(), kRecordBytes) != 0)
    state.SkipWithError("bad data");
  state.SetBytesProcessed(int64_t(state.iterations()) * total_records() * kRecordBytes);
}

// ---- gfortran, the same work in a program of its own.

const char kPeerSource[] = R"(program bench
  implicit none
  character(len=16) :: mode, endian, count
  character(len=1024) :: fname
  integer, parameter :: n = 131072
  real(8) :: d(n)
  integer :: u, i, k, nrec
  call get_command_argument(1, mode)
  call get_command_argument(2, fname)
  call get_command_argument(3, endian)
  call get_command_argument(4, count)
  read (count, *) nrec
  do i = 1, n
    d(i) = (i - 1) * 0.25d0 - 1000.0d0
  end do
  if (trim(endian) == 'big') then
    open (newunit=u, file=fname, form='unformatted', access='sequential', convert='big_endian')
  else
    open (newunit=u, file=fname, form='unformatted', access='sequential', convert='native')
  end if
  if (trim(mode) == 'write') then
    do k = 1, nrec
      write (u) d
    end do
  else
    do k = 1, nrec
      read (u) d
    end do
    if (d(n) /= (n - 1) * 0.25d0 - 1000.0d0) stop 3
  end if
  close (u)
end program bench
)";

// The compiled program's path, empty without gfortran; made on first use.
std::string g_peer_path;
// Remembers the attempt and not its success, so a missing compiler or a failed compilation is not
// tried again for the next row.
bool g_peer_tried = false;

const std::string& peer() {
  if (g_peer_tried) return g_peer_path;
  g_peer_tried = true;
  if (std::system("command -v gfortran >/dev/null 2>&1") != 0) return g_peer_path;
  const std::string base = dir() + "/zr_unf_bench_peer_" + std::to_string(getpid());
  FILE* f = std::fopen((base + ".f90").c_str(), "w");
  if (!f) return g_peer_path;
  std::fputs(kPeerSource, f);
  std::fclose(f);
  const std::string cmd = "gfortran -O2 -o '" + base + "' '" + base + ".f90'";
  // The path is set only once the compiler has succeeded, so every failure leaves it empty, which
  // callers take as a reason to skip. The source is deleted in both cases.
  if (std::system(cmd.c_str()) == 0) g_peer_path = base;
  std::remove((base + ".f90").c_str());
  return g_peer_path;
}

bool run_peer(const char* mode, const std::string& path, bool big) {
  const std::string count = std::to_string(total_records());
  // The order must match get_command_argument 1 to 4 in kPeerSource: mode, file, byte order,
  // record count.
  const char* argv[] = {peer().c_str(),         mode,          path.c_str(),
                        big ? "big" : "little", count.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return false;
  int st = 0;
  // True only for a normal exit with status 0, so the program's own data check, which ends in stop
  // 3, is reported as a failure.
  return waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

void BM_GfortranWrite(benchmark::State& state) {
  // The first call to peer() compiles the program, here and so before any timing starts.
  if (peer().empty()) {
    state.SkipWithError("gfortran is not available");
    return;
  }
  const bool big = state.range(0) != 0;
  const std::string path = data_file(big);
  for (auto _ : state) {
    ::unlink(path.c_str());
    settle();
    auto t0 = std::chrono::steady_clock::now();
    // The time includes starting the process and filling its array, besides the transfers.
    if (!run_peer("write", path, big)) state.SkipWithError("the gfortran program failed");
    state.SetIterationTime(seconds_since(t0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * total_records() * kRecordBytes);
}

void BM_GfortranRead(benchmark::State& state) {
  if (peer().empty()) {
    state.SkipWithError("gfortran is not available");
    return;
  }
  const bool big = state.range(0) != 0;
  // Makes the file with write_raw if needed, so the program may read records that it did not write
  // itself.
  ensure_file(big);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!run_peer("read", data_file(big), big)) state.SkipWithError("the gfortran program failed");
    state.SetIterationTime(seconds_since(t0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * total_records() * kRecordBytes);
}

// Argument 0: native; 1: CONVERT='BIG_ENDIAN'.
BENCHMARK(BM_RawWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZetrunWrite)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_GfortranWrite)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The read rows are registered after the write rows, so a full run normally finds files of the
// right size and ensure_file has nothing to write.
BENCHMARK(BM_RawRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZetrunRead)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_GfortranRead)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Removes the data files when the run ends.
struct Cleanup {
  // Runs during static destruction. g_peer_path is defined earlier in this file and is therefore
  // destroyed later, so it can still be read here.
  ~Cleanup() {
    std::remove(data_file(false).c_str());
    std::remove(data_file(true).c_str());
    if (!g_peer_path.empty()) std::remove(g_peer_path.c_str());
  }
} g_cleanup;

}  // namespace
