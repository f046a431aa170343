// Long VARIABLE records take memory for what the items take, not for the
// record: files whose long records are holes (sparse files cost no disk)
// are read a few bytes at a time, skipped and backspaced over while the
// largest allocation request of the process is watched. A length word that
// passes the end of the file is damage, found before anything is allocated.

// Offsets beyond 2 GiB in the fixtures also on i386.
#define _FILE_OFFSET_BITS 64
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_hooks.h"
#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 32;
constexpr uint32_t CF_END = 1u << 1;
// What reading any of these records may ask of the allocator at once.
constexpr size_t kMemoryBound = size_t{4} << 20;

// A VARIABLE record as it lies in a sparse file: its length word says
// length data bytes; head and tail are its first and last bytes, the bytes
// between them a hole. A short record is all head.
struct Record {
  uint64_t length;
  std::string head, tail;
};
Record whole(const std::string& data) { return {data.size(), data, ""}; }

std::string word(uint64_t v) {
  std::string w(4, '\0');
  for (int i = 0; i < 4; ++i) w[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return w;
}

// Writes the records; a trailing word may be replaced (bad_trailer) and
// the file may end early (cut bytes before its end).
void write_sparse(const std::string& path, const std::vector<Record>& records, uint64_t cut = 0) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  auto put = [&](uint64_t at, const std::string& bytes) {
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
              static_cast<ssize_t>(bytes.size()));
  };
  uint64_t at = 0;
  for (const Record& r : records) {
    put(at, word(r.length));
    put(at + 4, r.head);
    put(at + 4 + r.length - r.tail.size(), r.tail);
    put(at + 4 + r.length, word(r.length));
    at += r.length + 8;
  }
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(at - cut)), 0);
  close(fd);
}

int32_t unit_statement(int32_t (*entry)(zr_word*, zr_word, uint32_t)) {
  StmtBlock b;
  return entry(b.get(), kUnit, CF_IOSTAT);
}
int32_t rewind_unit() { return unit_statement(for_rewind); }
int32_t backspace_unit() { return unit_statement(for_backspace); }

// The first n bytes of the next record (n = 0: a READ without items).
std::string read_head(size_t n, int32_t want = 0) {
  std::string got;
  EXPECT_EQ(read_bytes(kUnit, n, &got, CF_IOSTAT | CF_END), want) << "reading " << n << " bytes";
  return got;
}

// Under the sanitizer, which owns the allocator, the records are still read
// and checked; only the memory goes unwatched.
void expect_little_memory() {
  if (zt::alloc::kCounting) {
    EXPECT_LT(zt::alloc::largest(), kMemoryBound);
  }
}

class UnformattedMemory : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  int32_t open_file() {
    return open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "long.dat"), S(K_FORM, "UNFORMATTED")});
  }
};

// Half a GiB, the longest record a length word holds less 11, and the
// longest there is: a few bytes read, the record skipped, backspaced over
// and read again, the next record found where it lies.
TEST_F(UnformattedMemory, LongRecordsReadSkippedAndBackspaced) {
  for (uint64_t length : {uint64_t{512} << 20, (uint64_t{1} << 32) - 12, uint64_t{UINT32_MAX}}) {
    SCOPED_TRACE(length);
    write_sparse(
        file("long.dat"),
        {whole("first"), {length, "HEAD-of-record", "end-of-record-TAIL"}, whole("after")});
    ASSERT_EQ(open_file(), 0);
    zt::alloc::reset_largest();

    EXPECT_EQ(read_head(5), "first");
    EXPECT_EQ(read_head(4), "HEAD");
    EXPECT_EQ(read_head(5), "after");
    read_head(1, -1);

    ASSERT_EQ(rewind_unit(), 0);
    EXPECT_EQ(read_head(5), "first");
    read_head(0);  // skips the long record
    EXPECT_EQ(read_head(5), "after");

    ASSERT_EQ(rewind_unit(), 0);
    EXPECT_EQ(read_head(5), "first");
    EXPECT_EQ(read_head(14), "HEAD-of-record");
    ASSERT_EQ(backspace_unit(), 0);
    EXPECT_EQ(read_head(8), "HEAD-of-");
    ASSERT_EQ(backspace_unit(), 0);
    ASSERT_EQ(backspace_unit(), 0);
    EXPECT_EQ(read_head(5), "first");
    read_head(0);
    ASSERT_EQ(backspace_unit(), 0);
    EXPECT_EQ(read_head(4), "HEAD");
    EXPECT_EQ(read_head(5), "after");
    // Back over the record after it and then over the long one.
    ASSERT_EQ(backspace_unit(), 0);
    ASSERT_EQ(backspace_unit(), 0);
    EXPECT_EQ(read_head(14), "HEAD-of-record");
    EXPECT_EQ(read_head(5), "after");

    expect_little_memory();
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// A length word that passes the end of the file is error 39 at once, with
// nothing allocated for what it claims; one that fits is a record, and a
// trailing word that disagrees is error 39 when the record ends.
TEST_F(UnformattedMemory, DamagedLengthWords) {
  const uint64_t kLong = uint64_t{600} << 20;
  struct Case {
    const char* name;
    std::vector<Record> records;
    uint64_t cut;  // bytes missing at the end of the file
    size_t want;   // bytes the second READ asks for
    int32_t iostat;
  };
  const std::vector<Case> cases = {
      {"claims_4_gib_in_a_small_file",
       {whole("first"), {0xFFFFFFF0u, "xxxx", ""}},
       0xFFFFFFF0u - 100,
       1,
       39},
      {"passes_the_end_by_one_byte", {whole("first"), {kLong, "HEAD", "TAIL"}}, 1, 1, 39},
      {"trailer_missing", {whole("first"), {kLong, "HEAD", "TAIL"}}, 4, 4, 39},
      {"ends_where_the_file_ends", {whole("first"), {kLong, "HEAD", "TAIL"}}, 0, 4, 0},
      {"skipped_past_the_end", {whole("first"), {kLong, "HEAD", "TAIL"}}, 2, 0, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_sparse(file("long.dat"), c.records, c.cut);
    ASSERT_EQ(open_file(), 0);
    zt::alloc::reset_largest();
    EXPECT_EQ(read_head(5), "first");
    std::string got;
    EXPECT_EQ(read_bytes(kUnit, c.want, &got), c.iostat);
    expect_little_memory();
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// A trailing length word that disagrees with the leading one, in a record
// read in parts: found when the record ends, and the next record follows.
TEST_F(UnformattedMemory, DisagreeingTrailerOfALongRecord) {
  const uint64_t kLong = uint64_t{600} << 20;
  write_sparse(file("long.dat"), {whole("first"), {kLong, "HEAD", "TAIL"}, whole("after")});
  {
    // The trailer of the long record says one byte less.
    const int fd = open(file("long.dat").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string w = word(kLong - 1);
    ASSERT_EQ(pwrite(fd, w.data(), 4, static_cast<off_t>(13 + 4 + kLong)), 4);
    close(fd);
  }
  ASSERT_EQ(open_file(), 0);
  EXPECT_EQ(read_head(5), "first");
  std::string got;
  EXPECT_EQ(read_bytes(kUnit, 4, &got), 39);
  EXPECT_EQ(got, "HEAD");
  EXPECT_EQ(read_head(5), "after");
}

}  // namespace
