// Sequential record input: records by record type from files, pipes and
// sockets, the read-ahead kept between calls, buffer growth, end of file and
// the end-of-file marks, and read failures.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <string>
#include <vector>
#include "support/support.h"
#include "tests/io_internal/record_unit.h"

using namespace zr;
using rt::File;
using rt::Unit;

namespace {

// The length is passed separately because binary records contain zero bytes, at which a string
// built from the bare literal would stop.
std::string S(const char* p, size_t n) { return std::string(p, n); }

class RecordInput : public zt::TempDirTest {};

// Reads records until a status other than 0; returns the records.
std::vector<std::string> read_all(Unit& u, status_t* last) {
  std::vector<std::string> out;
  // The bound turns a reader that never reports an end into a failed comparison instead of a hang:
  // after 20 records *last is kOk, which no row of RecordsByRecordType expects.
  for (int i = 0; i < 20; ++i) {
    status_t s = read_record(&u.L);
    if (s != kOk) {
      *last = s;
      return out;
    }
    // The text is copied first, because record() gives the bytes from current onward and the next
    // line leaves none.
    out.push_back(u.record());
    u.L.buf.current = u.L.buf.end;  // the transfer consumes the record
  }
  *last = kOk;
  return out;
}

struct Case {
  const char* name;
  uint8_t type;
  // Counts framing as well as data: formatted_compat_direct_fixed passes 6 for four characters
  // plus CR and LF.
  uint32_t reclen;
  bool unformatted, big_endian, compat;
  std::string contents;
  // What must come back before the status in last ends the reading; a record cut short does not
  // appear here.
  std::vector<std::string> records;
  status_t last;
};

TEST_F(RecordInput, RecordsByRecordType) {
  // In the segmented row the first length, 4, covers two control bytes and AB; the second, 3, is
  // odd, so a padding byte follows C and is not returned. The same nine bytes around 0x1a are an
  // end-of-file mark for RT_VARIABLE4 but an ordinary one-byte record for RT_VARIABLE. A partial
  // length field, as in variable_header_cut, counts as end of file, while a complete one followed
  // by too little data, as in variable_cut_short, is a read error.
  const Case cases[] = {
      {"lf", RT_STREAM_LF, 81, false, false, false, "AB\nCD\n", {"AB", "CD"}, kEndOfFile},
      {"crlf", RT_STREAM_LF, 81, false, false, false, "AB\r\nCD\r\n", {"AB", "CD"}, kEndOfFile},
      {"empty_lines", RT_STREAM_LF, 81, false, false, false, "\n\r\n", {"", ""}, kEndOfFile},
      {"no_final_line_end", RT_STREAM_LF, 81, false, false, false, "AB\nCD", {"AB"}, kEndOfFile},
      {"no_final_line_end_compat",
       RT_STREAM_LF,
       81,
       false,
       false,
       true,
       "AB\nCD",
       {"AB", "CD"},
       kEndOfFile},
      {"stream_cr", RT_STREAM_CR, 81, false, false, false, "AB\rCD\r", {"AB", "CD"}, kEndOfFile},
      {"empty_lf", RT_STREAM_LF, 81, false, false, false, "", {}, kEndOfFile},
      {"empty_fixed", RT_FIXED, 4, true, false, false, "", {}, kEndOfFile},
      {"empty_variable", RT_VARIABLE, 88, true, false, false, "", {}, kEndOfFile},
      {"empty_segmented", RT_SEGMENTED, 84, true, false, false, "", {}, kEndOfFile},
      {"empty_stream", RT_STREAM, 80, true, false, false, "", {}, kEndOfFile},
      {"fixed", RT_FIXED, 4, true, false, false, "AAAABBBB", {"AAAA", "BBBB"}, kEndOfFile},
      {"fixed_cut_short", RT_FIXED, 4, true, false, false, "AAAABB", {"AAAA"}, kReadError},
      {"variable",
       RT_VARIABLE,
       88,
       true,
       false,
       false,
       S("\5\0\0\0HELLO\5\0\0\0\2\0\0\0AB\2\0\0\0", 23),
       {"HELLO", "AB"},
       kEndOfFile},
      {"variable_big_endian",
       RT_VARIABLE,
       88,
       true,
       true,
       false,
       S("\0\0\0\5HELLO\0\0\0\5", 13),
       {"HELLO"},
       kEndOfFile},
      {"variable_cut_short",
       RT_VARIABLE,
       88,
       true,
       false,
       false,
       S("\5\0\0\0HEL", 7),
       {},
       kReadError},
      {"variable_header_cut", RT_VARIABLE, 88, true, false, false, S("\5\0", 2), {}, kEndOfFile},
      {"variable4_eof_mark",
       RT_VARIABLE4,
       88,
       true,
       false,
       false,
       S("\1\0\0\0\x1a\1\0\0\0", 9),
       {},
       kEndOfFile},
      {"variable2_no_mark",
       RT_VARIABLE,
       88,
       true,
       false,
       false,
       S("\1\0\0\0\x1a\1\0\0\0", 9),
       {"\x1a"},
       kEndOfFile},
      {"segmented",
       RT_SEGMENTED,
       84,
       true,
       false,
       false,
       S("\4\0\3\0AB\3\0\3\0C\0", 12),
       {S("\3\0AB", 4), S("\3\0C", 3)},
       kEndOfFile},
      {"segmented_eof_mark",
       RT_SEGMENTED,
       84,
       true,
       false,
       false,
       S("\4\0\3\0AB\1\0\x1a\0", 10),
       {S("\3\0AB", 4)},
       kEndOfFile},
      {"formatted_compat_direct_fixed",
       RT_FIXED,
       6,
       false,
       false,
       true,
       "ABCD\r\nEFGH\r\n",
       {"ABCD", "EFGH"},
       kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f(file(c.name), c.contents);
    Unit u(f.handle(), c.type, CC_NONE, c.reclen);
    if (c.unformatted) u.unformatted();
    if (c.big_endian) u.L.conn.flags |= CN_BIG_ENDIAN;
    if (c.compat) u.L.conn.options |= OPT_COMPAT_RECORDS;
    // Only formatted_compat_direct_fixed meets this condition; its records end in CR LF inside the
    // fixed length, and both bytes must be stripped.
    if (c.type == RT_FIXED && !c.unformatted && c.compat) u.L.conn.flags |= CN_DIRECT;
    // Needs no initial value, since read_all assigns it on both of its ways out.
    status_t last;
    EXPECT_EQ(read_all(u, &last), c.records);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(u.L.pos.record_excess, 0u);
  }
}

// The mark is a line holding only 0x1a. It is consumed, counted as a record and reported as end of
// file, so the following call finds NEXT.
TEST_F(RecordInput, EndOfFileMarkAdvancesTheRecordNumberAndReadingGoesOn) {
  File f(file("ctrlz"), "\x1a\nNEXT\n");
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  u.L.pos.record_number = 5;
  // Set by hand so that the check below can see the read clear it.
  u.L.pos.flags |= PS_AS_OPENED;
  EXPECT_EQ(read_record(&u.L), kEndOfFile);
  EXPECT_EQ(u.L.pos.record_number, 6);
  EXPECT_EQ(u.L.pos.flags & PS_AS_OPENED, 0u);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "NEXT");
}

TEST_F(RecordInput, SegmentedEndOfFileMarkStaysInTheReadAhead) {
  File f(file("segmark"), S("\1\0\x1a\0", 4));
  Unit u(f.handle(), RT_SEGMENTED, CC_NONE, 84);
  u.unformatted();
  EXPECT_EQ(read_record(&u.L), kEndOfFile);
  EXPECT_EQ(u.L.pos.record_number, 1);
  // The mark was not consumed, so the same four bytes give end of file again, unlike the 0x1a line
  // of the stream test. The record number still goes up with each call.
  EXPECT_EQ(read_record(&u.L), kEndOfFile);
  EXPECT_EQ(u.L.pos.record_number, 2);
}

// ---- Buffer growth.

TEST_F(RecordInput, LineLongerThanTheBufferDoublesIt) {
  std::string line(30, 'x');
  File f(file("long"), line + "\nY\n");
  // Record length and capacity both start at 8. The line needs 31 bytes with its line feed, so
  // doubling goes 8, 16, 32 and stops there.
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 8, 8);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), line);
  EXPECT_EQ(u.L.buf.capacity, 32u);
  EXPECT_EQ(u.L.conn.record_length, 32u);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "Y");
  EXPECT_EQ(u.L.buf.capacity, 32u) << "the grown size stays";
}

TEST_F(RecordInput, VariableRecordGrowsTheBufferSegmentedDoesNot) {
  std::string data(100, 'd');
  File v(file("var"), S("\x64\0\0\0", 4) + data + S("\x64\0\0\0", 4));
  Unit uv(v.handle(), RT_VARIABLE, CC_NONE, 32, 32);
  uv.unformatted();
  ASSERT_EQ(read_record(&uv.L), kOk);
  EXPECT_EQ(uv.record(), data);
  // Large enough for the 100 data bytes and the two 4-byte counts around them, 108 in all.
  EXPECT_EQ(uv.L.buf.capacity, 112u);
  EXPECT_EQ(uv.L.conn.record_length, 112u);

  // The length 0x64 is 100: two control bytes and 98 of data. It exceeds the 32-byte buffer, which
  // is not grown for this type, so the read is refused.
  File s(file("seg"), S("\x64\0\3\0", 4) + std::string(98, 's'));
  Unit us(s.handle(), RT_SEGMENTED, CC_NONE, 32, 32);
  us.unformatted();
  EXPECT_EQ(read_record(&us.L), kRecordTooLong);
  EXPECT_EQ(error_number(kRecordTooLong), 22u);
}

// ---- Read-ahead.

TEST_F(RecordInput, ShortRecordsComeFromOneReadAndTheRestIsGivenBack) {
  File f(file("ahead"), "A\nB\nC\n");
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "A");
  EXPECT_EQ(rt::position_of(f.handle()), 6) << "the whole file came in one read";
  EXPECT_EQ(u.L.pos.read_ahead_count, 4u);
  EXPECT_NE(u.L.pos.flags & PS_RECORD_HELD, 0u);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "B");
  // A write after reading moves the file back to the unit's position.
  u.L.conn.flags |= CN_DISK_FILE;
  ASSERT_EQ(sync_position(&u.L, 0), kOk);
  // C and its line feed are still unread, so the position is 6 - 2 = 4.
  EXPECT_EQ(rt::position_of(f.handle()), 4);
}

TEST_F(RecordInput, UnterminatedLastLineUnderCompatibilityKeepsThePositionExact) {
  File f(file("compat"), "AB\nCD");
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  u.L.conn.options |= OPT_COMPAT_RECORDS;
  u.L.conn.flags |= CN_DISK_FILE;
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "AB");
  EXPECT_EQ(u.L.pos.read_ahead_count, 2u) << "CD, and no added terminator";
  ASSERT_EQ(sync_position(&u.L, 0), kOk);
  // Five bytes were read and two are given back. Counting an added terminator would give 5 - 3 =
  // 2, and the line feed after AB would be read again.
  EXPECT_EQ(rt::position_of(f.handle()), 3);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "CD");
  EXPECT_EQ(rt::position_of(f.handle()), 5);
  EXPECT_EQ(read_record(&u.L), kEndOfFile);
}

TEST_F(RecordInput, RecordsArrivingInPiecesFromASocket) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);  // every read returns one piece
  // Record ends and piece ends do not coincide: ABC needs two reads, and the D left over from the
  // second must be kept and joined to E.
  for (const char* piece : {"AB", "C\nD", "E\n"})
    ASSERT_GT(send(sv[1], piece, strlen(piece), 0), 0);
  // The split falls inside the data, so the reader has to keep the count 5 and the bytes HE while
  // it waits for the rest.
  std::string var = S("\5\0\0\0HE", 6), rest = S("LLO\5\0\0\0", 7);
  Unit u(rt::handle_of(sv[0]), RT_STREAM_LF, CC_LIST, 81);
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "ABC");
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "DE");

  ASSERT_GT(send(sv[1], var.data(), var.size(), 0), 0);
  ASSERT_GT(send(sv[1], rest.data(), rest.size(), 0), 0);
  // A second unit can take over the socket because the first has used up all it read; bytes left
  // in its read-ahead would be lost to this one.
  Unit v(rt::handle_of(sv[0]), RT_VARIABLE, CC_NONE, 88);
  v.unformatted();
  ASSERT_EQ(read_record(&v.L), kOk);
  EXPECT_EQ(v.record(), "HELLO");
  // The sending end must be closed before the next read, which would otherwise block waiting for
  // data instead of seeing the end.
  close(sv[1]);
  EXPECT_EQ(read_record(&v.L), kEndOfFile);
  close(sv[0]);
}

TEST_F(RecordInput, StreamRecordIsHeldUntilConsumed) {
  File f(file("stream"), "ABCDEFGH");
  Unit u(f.handle(), RT_STREAM, CC_NONE, 4, 4);
  u.unformatted();
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "ABCD");
  // Consumes only AB, so the next call has to leave the record alone and return with CD still
  // available.
  u.L.buf.current += 2;
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "CD") << "nothing is read while the record lasts";
  u.L.buf.current = u.L.buf.end;
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.record(), "EFGH");
  u.L.buf.current = u.L.buf.end;
  EXPECT_EQ(read_record(&u.L), kEndOfFile);
}

TEST_F(RecordInput, FixedRecordStraightIntoTheItem) {
  File f(file("item"), "12345678abcdefgh");
  Unit u(f.handle(), RT_FIXED, CC_NONE, 8, 8);
  u.unformatted();
  // Exactly one record long, which lets the read deliver straight into it.
  char item[8];
  u.L.item_direct = 1;
  u.L.item_address = item;
  u.L.item_size = 8;
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.L.item_direct_done, 1);
  EXPECT_EQ(std::string(item, 8), "12345678");
  EXPECT_EQ(std::string(u.L.buf.start, 8), std::string(8, '?')) << "the buffer is bypassed";

  // A smaller item goes through the buffer.
  u.L.item_direct_done = 0;
  u.L.item_size = 4;
  ASSERT_EQ(read_record(&u.L), kOk);
  EXPECT_EQ(u.L.item_direct_done, 0);
  EXPECT_EQ(u.record(), "abcdefgh");
}

// ---- Failures and the owed line end.

TEST_F(RecordInput, ReadFailureIsError39WithTheSystemError) {
  // The file is opened for writing only, so the read itself fails. A readable empty file would
  // give end of file instead.
  File f(file("wo"), "", O_WRONLY | O_CREAT | O_TRUNC);
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  EXPECT_EQ(read_record(&u.L), kReadError);
  EXPECT_EQ(error_number(kReadError), 39u);
  EXPECT_EQ(u.L.conn.last_sys_error, plat::ERR_INVALID_HANDLE);
}

TEST_F(RecordInput, OwedLineFeedIsPaidBeforeTheRead) {
  File out(file("out"));
  File in(file("in"), "X\n");
  Unit w(out.handle(), RT_STREAM_LF, CC_FORTRAN, 86);
  Unit r(in.handle(), RT_STREAM_LF, CC_LIST, 81);
  // Sharing the entry is what lets the reader see the line feed that the writer owes on a
  // different file.
  r.share(w);
  ASSERT_EQ(w.put(" Q"), kOk);
  r.entry().line_start = 1;
  ASSERT_EQ(read_record(&r.L), kOk);
  // The put wrote Q and CR; the line feed was added by the read, through the writer's handle.
  EXPECT_EQ(zt::read_file(out.path), "Q\r\n");
  EXPECT_EQ(r.entry().cr_mark, 0);
  EXPECT_EQ(r.entry().line_start, 0);

  // The line feed cannot be written: error 38, nothing read.
  File full("/dev/full", "", O_WRONLY);
  Unit wf(full.handle(), RT_STREAM_LF, CC_FORTRAN, 86);
  r.share(wf);
  // The debt is set up by hand, because a put on this device would itself fail before leaving one.
  wf.entry().cr_mark = 1;
  wf.entry().last_writer = &wf.L;
  EXPECT_EQ(read_record(&r.L), kWriteError);
  EXPECT_EQ(r.L.conn.last_sys_error, plat::ERR_DISK_FULL);
}

}  // namespace
