// BACKSPACE, REWIND, ENDFILE and EOF on units that have been read, for the
// cases the transfer statements cannot set up exactly: every pairing of
// records read and steps back through a small buffer, records read only in
// part, STREAM records, the blocked form's walk from a chosen point. Units
// are connected by OPEN and moved by the statements' entry points; the
// READs and WRITEs in between do what a transfer statement does to its unit
// (the record reader or writer, the record count, IOSTAT's end-of-file
// condition).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/unit_table.h"
#include "io/open_keywords.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"

namespace {

using namespace zt;

constexpr int32_t kUnit = 21;
const std::string kEof = "<end of file>";

zr::LUB* hold(int32_t u, int kind) {
  zr_word slot = u;
  EXPECT_EQ(zr::acquire_lub(u, &slot, nullptr, kind), 0u);
  return reinterpret_cast<zr::LUB*>(slot);
}

// A sequential READ of the next record with IOSTAT=: returns its data, of
// which the items take `take` bytes (all by default), or kEof, or the error
// number of another failure.
std::string read_next(int32_t u = kUnit, size_t take = std::string::npos) {
  zr::LUB* L = hold(u, zr::SK_READ);
  L->control.err_return = true;
  zr::status_t s = zr::read_record(L);
  if (s != 0) {
    int32_t r = zr::report_unit_failure(zr::ACT_RELEASE, s, s, L);
    return r == -1 ? kEof : "<error " + std::to_string(r) + ">";
  }
  size_t n = static_cast<size_t>(L->buf.end - L->buf.current);
  std::string data(L->buf.current, n);
  if (take > n) take = n;
  L->buf.current += take;
  if (L->conn.record_type == zr::RT_STREAM) data.resize(take);
  L->pos.record_number++;
  L->pos.flags &= ~zr::PS_AS_OPENED;
  L->control.err_return = false;
  zr::release_lub(u);
  return data;
}

// A formatted sequential WRITE of one record.
void write_line(const std::string& text, int32_t u = kUnit) {
  zr::LUB* L = hold(u, zr::SK_WRITE_SEQ);
  ASSERT_EQ(zr::start_output_record(L), 0u);
  std::memcpy(L->buf.current, text.data(), text.size());
  L->buf.current += text.size();
  ASSERT_EQ(zr::put_record(L), 0u);
  L->pos.record_number++;
  L->pos.flags &= ~zr::PS_AS_OPENED;
  zr::release_lub(u);
}

int32_t backspace(int32_t u = kUnit) {
  StmtBlock b;
  return for_backspace(b.get(), u, CF_IOSTAT);
}
int32_t rewind_unit(int32_t u = kUnit) {
  StmtBlock b;
  return for_rewind(b.get(), u, CF_IOSTAT);
}
int32_t endfile(int32_t u = kUnit) {
  StmtBlock b;
  return for_endfile(b.get(), u, CF_IOSTAT);
}
int32_t eof(int32_t u = kUnit) {
  StmtBlock b;
  return for_eof(b.get(), u, CF_IOSTAT);
}

// The unit's logical position: the file position less what is read ahead.
int64_t logical_position(int32_t u = kUnit) {
  zr::LUB* L = zr::find_lub(u);
  int64_t at = zr::plat::seek_file(L->conn.handle, 0, 1);
  if ((L->pos.flags & zr::PS_RECORD_HELD) && L->conn.record_type == zr::RT_STREAM)
    return at - (L->buf.end - L->buf.current);
  return at - L->pos.read_ahead_count;
}

std::string variable(const std::string& data) {
  uint32_t n = static_cast<uint32_t>(data.size());
  std::string w(4, '\0');
  for (int i = 0; i < 4; ++i) w[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return w + data + w;
}

// Records of the blocked form: blocks of at most 128 bytes, 129 between the
// blocks of one record.
std::string blocked(const std::string& data) {
  std::string out;
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(128, data.size() - at);
    bool more = at + n < data.size();
    char b = static_cast<char>(more ? 129 : n);
    out += b + data.substr(at, n) + b;
    at += n;
  } while (at < data.size());
  return out;
}

class PositioningReadTest : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  // Opens the file with the given content and keywords.
  void open_with(const std::string& content, std::vector<Kw> kws, uint32_t flags = 0) {
    write_file(file("f.dat"), content);
    kws.push_back(S(K_FILE, "f.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | flags, KeywordList(kws)), 0);
  }
  // Reads n records, steps back k, and reads again: the record n - k + 1
  // comes back, for every n and k, with the unit reopened in between. Each
  // READ takes `take` bytes of its record (all by default).
  void walk_back(const std::string& content, std::vector<Kw> kws,
                 const std::vector<std::string>& records, size_t take = std::string::npos) {
    write_file(file("f.dat"), content);
    kws.push_back(S(K_FILE, "f.dat"));
    const int count = static_cast<int>(records.size());
    for (int n = 1; n <= count; ++n) {
      for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE("read " + std::to_string(n) + ", back " + std::to_string(k));
        ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
        for (int i = 0; i < n; ++i) ASSERT_EQ(read_next(kUnit, take), records[i]);
        for (int i = 0; i < k; ++i) ASSERT_EQ(backspace(), 0);
        EXPECT_EQ(read_next(kUnit, take), records[n - k]);
        // The next one follows.
        EXPECT_EQ(read_next(kUnit, take), n - k + 1 < count ? records[n - k + 1] : kEof);
        ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
      }
    }
  }
};

// Lines of 100 bytes through a 512-byte buffer: the line before the one
// just read is sometimes still in the buffer and sometimes not.
TEST_F(PositioningReadTest, StreamLfLinesAcrossTheBuffer) {
  std::vector<std::string> lines;
  std::string content;
  for (int i = 1; i <= 9; ++i) {
    lines.push_back("line " + std::to_string(i) + std::string(93, static_cast<char>('a' + i)));
    content += lines.back() + (i % 2 ? "\n" : "\r\n");
  }
  walk_back(content, {I(K_BLOCKSIZE, 512)}, lines);
}

TEST_F(PositioningReadTest, StreamLfLastLineWithoutEnd) {
  // Under the compatibility option a last line without its line feed is a
  // record; it is read again after BACKSPACE.
  open_with("one\ntwo", {}, CF_COMPAT);
  EXPECT_EQ(read_next(), "one");
  EXPECT_EQ(read_next(), "two");
  EXPECT_EQ(read_next(), kEof);
  EXPECT_EQ(backspace(), 0);  // ends the end-of-file condition only
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(read_next(), "two");
}

TEST_F(PositioningReadTest, FixedRecordsAcrossTheBuffer) {
  std::vector<std::string> records;
  std::string content;
  for (int i = 0; i < 12; ++i) {
    records.push_back(std::string(100, static_cast<char>('A' + i)));
    content += records.back();
  }
  walk_back(content, {S(K_RECORDTYPE, "FIXED"), I(K_RECL, 100), I(K_BLOCKSIZE, 512)}, records);
}

TEST_F(PositioningReadTest, FixedRecordsPartlyRead) {
  // However much of the record the READ took, BACKSPACE goes back to its
  // start.
  for (size_t take : {size_t{0}, size_t{1}, size_t{3}, size_t{4}}) {
    SCOPED_TRACE(take);
    open_with("aaaabbbbcccc", {S(K_RECORDTYPE, "FIXED"), I(K_RECL, 4)});
    EXPECT_EQ(read_next(kUnit, take), "aaaa");
    EXPECT_EQ(read_next(kUnit, take), "bbbb");
    EXPECT_EQ(read_next(kUnit, take), "cccc");
    EXPECT_EQ(backspace(), 0);
    EXPECT_EQ(logical_position(), 8);
    EXPECT_EQ(read_next(), "cccc");
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

TEST_F(PositioningReadTest, StreamRecordsOfTheRecordLength) {
  walk_back("aaaabbbbccccdddd",
            {S(K_RECORDTYPE, "STREAM"), S(K_CARRIAGECONTROL, "NONE"), I(K_RECL, 4)},
            {"aaaa", "bbbb", "cccc", "dddd"}, 4);
}

TEST_F(PositioningReadTest, BinaryWithoutReclUnderTheCompatibilityOption) {
  // One default record length back, or to the start when that is nearer.
  open_with("abcdefghij", {S(K_FORM, "BINARY")}, CF_COMPAT);
  EXPECT_EQ(read_next(kUnit, 3), "abc");
  EXPECT_EQ(read_next(kUnit, 3), "def");
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(logical_position(), 0);
  EXPECT_EQ(read_next(kUnit, 3), "abc");
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);

  open_with(std::string(1500, 'x') + "tail", {S(K_FORM, "BINARY")}, CF_COMPAT);
  EXPECT_EQ(read_next(kUnit, 1400).size(), 1024u);  // one buffer load
  EXPECT_EQ(read_next(kUnit, 1400).size(), 480u);
  EXPECT_EQ(logical_position(), 1504);
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(logical_position(), 1504 - 1024);
}

class BlockedFormTest : public PositioningReadTest {
 protected:
  // Records "abc", 300 bytes, "yz" and the end byte.
  void SetUp() override {
    PositioningReadTest::SetUp();
    content_ = "K" + blocked("abc") + blocked(std::string(300, 'm')) + blocked("yz") + "\x82";
    starts_ = {1, 6, 1 + 5 + 306, 1 + 5 + 306 + 4};  // record starts, then the end byte
    open_with(content_, {S(K_FORM, "UNFORMATTED")}, CF_COMPAT_UNF);
  }
  // Leaves the unit just after record i (0-based), as a READ of it would:
  // the buffer holds what was read, the position is after the record.
  void read_through(size_t i) {
    zr::LUB* L = hold(kUnit, zr::SK_READ);
    ASSERT_EQ(zr::read_record(L), 0u);
    L->buf.current = L->buf.start + starts_[i + 1];
    L->pos.record_number++;
    zr::release_lub(kUnit);
  }
  std::string content_;
  std::vector<int64_t> starts_;
};

TEST_F(BlockedFormTest, BackspaceWalksBackOverTheBlocks) {
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rewind_unit(), 0);
    read_through(i);
    EXPECT_EQ(backspace(), 0);
    EXPECT_EQ(logical_position(), starts_[i]);
    // Again: one record further back, but never before the leading byte.
    EXPECT_EQ(backspace(), 0);
    EXPECT_EQ(logical_position(), starts_[i == 0 ? 0 : i - 1]);
  }
}

TEST_F(BlockedFormTest, TheEndByteIsSteppedOver) {
  // At the very end (after the end byte) BACKSPACE steps over it and the
  // last record.
  zr::LUB* L = hold(kUnit, zr::SK_READ);
  ASSERT_EQ(zr::read_record(L), 0u);
  L->buf.current = L->buf.end;
  L->pos.record_number = 5;
  zr::release_lub(kUnit);
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(logical_position(), starts_[2]);
}

TEST_F(BlockedFormTest, AfterEndOfFileTheEndByteIsMetAgain) {
  // A READ that met the end byte leaves the end-of-file condition:
  // BACKSPACE clears it and stops just before the end byte.
  zr::LUB* L = hold(kUnit, zr::SK_READ);
  ASSERT_EQ(zr::read_record(L), 0u);
  L->buf.current = L->buf.end;
  L->pos.record_number = 5;
  L->pos.flags |= zr::PS_EOF_CONDITION;
  zr::release_lub(kUnit);
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(logical_position(), starts_[3]);
  EXPECT_EQ(zr::find_lub(kUnit)->pos.flags & zr::PS_EOF_CONDITION, 0u);
}

TEST_F(BlockedFormTest, ARecordInProgressIsFinishedFirst) {
  // A WRITE left its record without the end byte: BACKSPACE writes it,
  // then steps back over it and the record.
  const int64_t end = static_cast<int64_t>(content_.size()) - 1;
  zr::LUB* L = hold(kUnit, zr::SK_WRITE);
  ASSERT_EQ(zr::plat::seek_file(L->conn.handle, end, 0), end);
  L->pos.flags |= zr::PS_BLOCKED_RECORD;
  L->pos.flags &= ~zr::PS_BLOCKED_START;
  L->pos.record_number = 4;
  zr::release_lub(kUnit);
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(logical_position(), starts_[2]);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("f.dat")), content_);
}

TEST_F(BlockedFormTest, NothingPrecedesTheLeadingByte) {
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(logical_position(), 0);
}

TEST_F(PositioningReadTest, EndOfFileConditionAfterARead) {
  open_with("one\ntwo\n", {});
  EXPECT_EQ(read_next(), "one");
  EXPECT_EQ(read_next(), "two");
  EXPECT_EQ(read_next(), kEof);
  // Still at the end: the first BACKSPACE only ends the condition.
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(read_next(), kEof);
  EXPECT_EQ(eof(), -1);
  EXPECT_EQ(backspace(), 0);
  EXPECT_EQ(read_next(), "two");
}

TEST_F(PositioningReadTest, EofCountsTheBytesReadAhead) {
  // The whole file is read ahead at the first READ; EOF looks at the unit's
  // position, not the file's.
  open_with("one\ntwo\n", {});
  EXPECT_EQ(eof(), 0);
  EXPECT_EQ(read_next(), "one");
  EXPECT_EQ(eof(), 0);
  EXPECT_EQ(read_next(), "two");
  EXPECT_EQ(eof(), -1);
  EXPECT_EQ(logical_position(), 8);
}

TEST_F(PositioningReadTest, WriteAfterBackspaceReplacesTheRecord) {
  open_with("one\ntwo\nthree\nfour\n", {});
  EXPECT_EQ(read_next(), "one");
  EXPECT_EQ(read_next(), "two");
  EXPECT_EQ(read_next(), "three");
  EXPECT_EQ(backspace(), 0);
  write_line("THREE");
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("f.dat")), "one\ntwo\nTHREE\n");
}

TEST_F(PositioningReadTest, ReadAheadIsGivenBackBeforeTheFileIsCut) {
  // ENDFILE after a READ cuts the file after that record, not after what
  // the reader had read ahead.
  open_with(variable("ab") + variable("cdef") + variable("g"), {S(K_FORM, "UNFORMATTED")});
  EXPECT_EQ(read_next(), "ab");
  EXPECT_EQ(endfile(), 0);
  EXPECT_EQ(read_file(file("f.dat")), variable("ab"));
}

}  // namespace
