// Records that the buffer cannot take: when the memory for growing it runs
// out, the record is written through to the file in pieces and still lies
// there exactly as a buffered record would. The child process that writes
// it runs under an address-space limit (not with the address sanitizer,
// which reserves far more address space than any such limit allows).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 23;
constexpr size_t kPiece = 1 << 20;
constexpr size_t kPieces = 40;
constexpr size_t kHeadroom = 16u << 20;  // far less than the record

// Limits the process's address space to what it uses now plus headroom.
bool limit_address_space() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return false;
  unsigned long pages = 0;
  const bool ok = std::fscanf(f, "%lu", &pages) == 1;
  std::fclose(f);
  if (!ok) return false;
  const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  struct rlimit r = {now + kHeadroom, now + kHeadroom};
  return setrlimit(RLIMIT_AS, &r) == 0;
}

class UnformattedSpanned : public TempDirTest {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit cannot be combined with a sanitizer's shadow memory";
#endif
    TempDirTest::SetUp();
  }
};

// Writes, in a child, one record of kPieces items of one piece each over
// continuation calls, then (when whole is true) one record of a single item
// of all the pieces, then a short record.
ChildResult write_in_child(const std::vector<Kw>& kws, const std::string& piece,
                           const std::string& whole) {
  return run_in_child([&] {
    if (open_unit(kUnit, CF_IOSTAT, KeywordList(kws)) != 0) _exit(90);
    if (!limit_address_space()) _exit(91);
    StmtBlock b;
    Items first;
    first.chars(piece.data(), piece.size()).end_call();
    int32_t r = for_write_seq(b.get(), kUnit, CF_IOSTAT, first.desc(), first.addr());
    for (size_t i = 1; i < kPieces && r == 0; ++i) {
      Items more;
      more.chars(piece.data(), piece.size());
      if (i + 1 < kPieces) more.end_call();
      else more.end();
      r = for_write_seq_xmit(b.get(), more.desc(), more.addr());
    }
    if (r != 0) _exit(92);
    if (!whole.empty() && write_bytes(kUnit, whole) != 0) _exit(93);
    if (write_bytes(kUnit, "z") != 0) _exit(94);
    if (close_unit(kUnit, CF_IOSTAT) != 0) _exit(95);
  });
}

TEST_F(UnformattedSpanned, VariableRecordsWrittenThrough) {
  const std::string piece = pattern(kPiece, 1);
  std::string all;
  for (size_t i = 0; i < kPieces; ++i) all += piece;
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    std::vector<Kw> kws = {S(K_FILE, "span.dat"), S(K_FORM, "UNFORMATTED")};
    if (big) kws.push_back(S(K_CONVERT, "BIG_ENDIAN"));
    // The first record's leading length word is put back once the record is
    // complete; the single-item record knows its length at once.
    ChildResult r = write_in_child(kws, piece, all);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(file("span.dat")),
                           var_record(all, big) + var_record(all, big) + var_record("z", big)));
  }
}

TEST_F(UnformattedSpanned, StreamRecordsWrittenThrough) {
  const std::string piece = pattern(kPiece, 2);
  std::string all;
  for (size_t i = 0; i < kPieces; ++i) all += piece;
  struct Case {
    const char* type;
    const char* end;
  };
  for (const Case& c : {Case{"STREAM_LF", "\r\n"}, Case{"STREAM_CR", "\r"}}) {
    SCOPED_TRACE(c.type);
    ChildResult r = write_in_child(
        {S(K_FILE, "span.dat"), S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, c.type)}, piece, "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(file("span.dat")), all + c.end + "z" + c.end));
  }
}

}  // namespace
