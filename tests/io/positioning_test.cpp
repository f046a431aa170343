// BACKSPACE, REWIND, ENDFILE and the EOF function through their entry
// points. A unit opened with POSITION='APPEND' stands at the end of its file
// with its record number unknown, so BACKSPACE walks back by the record
// layout alone; ENDFILE then cuts the file where the unit stands, and the
// bytes left show where that is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/inquire_list.h"
#include "io/open_keywords.h"
#include "support/format.h"

namespace {

using namespace zt;

constexpr uint32_t CF_RUNTIME_FORMAT = ZR_CF_RUNTIME_FORMAT;
constexpr uint32_t CF_TRUE_ONE = ZR_CF_TRUE_IS_ONE;
// The expected texts in FatalReports spell this number out as "unit 14", so changing it here means
// changing those strings too.
constexpr int32_t kUnit = 14;

// The default flag makes a failure come back as the return value, which the tests compare with the
// error number. FatalReports passes 0 instead, and then the same failure ends the process with a
// message. The three wrappers below work the same way, each with a fresh statement block per call.
int32_t backspace(int32_t unit, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_backspace(b.get(), unit, flags);
}
int32_t rewind_unit(int32_t unit, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_rewind(b.get(), unit, flags);
}
int32_t endfile(int32_t unit, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_endfile(b.get(), unit, flags);
}
int32_t eof(int32_t unit, uint32_t flags = CF_IOSTAT) {
  StmtBlock b;
  return for_eof(b.get(), unit, flags);
}

// READ (unit, '(A)', IOSTAT=) into a CHARACTER variable of 200 bytes: the
// line without its trailing blanks, or "<iostat N>".
std::string read_line(int32_t unit) {
  // The '?' filler shows up in the result if the READ leaves part of the variable unset. Only
  // blanks are stripped at the end, so a short line compares equal to its text only when the READ
  // has padded the rest.
  std::string var(200, '?');
  Items it;
  it.chars(var.data(), var.size()).end();
  FormatText f("(A)");
  StmtBlock b;
  int32_t r = for_read_seq_fmt(b.get(), unit, CF_IOSTAT | CF_RUNTIME_FORMAT, f.arg(), nullptr,
                               it.desc(), it.addr());
  if (r != 0) return "<iostat " + std::to_string(r) + ">";
  while (!var.empty() && var.back() == ' ') var.pop_back();
  return var;
}

// WRITE (unit, '(A)') text.
int32_t write_line(int32_t unit, const std::string& text) {
  Items it;
  it.chars(text.data(), text.size()).end();
  FormatText f("(A)");
  StmtBlock b;
  return for_write_seq_fmt(b.get(), unit, CF_IOSTAT | CF_RUNTIME_FORMAT, f.arg(), nullptr,
                           it.desc(), it.addr());
}

// This is the text that read_line and read_record build for IOSTAT -1, so a test can compare a
// read at the end of file like any other result.
const std::string kEnd = "<iostat -1>";

// Unformatted WRITE (unit) of one CHARACTER item (none for an empty record).
int32_t write_record(int32_t unit, const std::string& data) {
  Items it;
  // An empty record is written with a list holding nothing but its terminator, so the statement
  // still produces a record, one with no data bytes.
  if (!data.empty()) it.chars(data.data(), data.size());
  it.end();
  StmtBlock b;
  return for_write_seq(b.get(), unit, CF_IOSTAT, it.desc(), it.addr());
}

// Unformatted READ (unit, IOSTAT=) of a CHARACTER item of n bytes: what it
// received, or "<iostat N>".
std::string read_record(int32_t unit, size_t n) {
  // A size of 0 reads with an empty item list and still takes up one record. It gives "" when
  // there was a record and kEnd when there was none, so the tests use it both to step over the
  // empty record and to check for the end.
  std::string var(n, '?');
  Items it;
  if (n) it.chars(var.data(), n);
  it.end();
  StmtBlock b;
  int32_t r = for_read_seq(b.get(), unit, CF_IOSTAT, it.desc(), it.addr());
  if (r != 0) return "<iostat " + std::to_string(r) + ">";
  return var;
}

// Building from integers keeps zero bytes, at which a plain C string literal would end, and
// accepts values above 127 such as 130.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// A VARIABLE record: length word, data, length word.
std::string variable(const std::string& data, bool big_endian = false) {
  // The four bytes of the length are the same at both ends, which lets a reader find the start of
  // a record from its end. For "abc" the word is 3 0 0 0, or 0 0 0 3 when big-endian, and the
  // record takes 3 + 8 = 11 bytes.
  uint32_t n = static_cast<uint32_t>(data.size());
  std::string w(4, '\0');
  for (int i = 0; i < 4; ++i)
    w[i] = static_cast<char>((n >> (8 * (big_endian ? 3 - i : i))) & 0xFF);
  return w + data + w;
}

// A SEGMENTED record split into segments of at most max data bytes.
std::string segmented(const std::string& data, size_t max) {
  // The loop body runs at least once, so empty data still gives one segment, with length 2 and
  // control 3. For data that is not empty max must be at least 1, or the position would not
  // advance.
  std::string out;
  size_t at = 0;
  do {
    size_t n = std::min(max, data.size() - at);
    bool first = at == 0, last = at + n == data.size();
    // The control value tells where a segment lies in its record: 3 for the whole record, 1 for
    // the first segment, 0 for one in the middle, 2 for the last. "a longer record" has 15 bytes,
    // so with max 4 it becomes pieces of 4, 4, 4 and 3 bytes with controls 1, 0, 0 and 2.
    int control = first && last ? 3 : first ? 1 : last ? 2 : 0;
    // The length counts the two control bytes and the data, but neither itself nor the padding. It
    // is stored low byte first in two bytes, so n + 2 has to stay below 65536.
    uint32_t m = static_cast<uint32_t>(n + 2);
    out += bytes({static_cast<int>(m & 0xFF), static_cast<int>(m >> 8), control, 0});
    out += data.substr(at, n);
    // Each segment fills an even number of bytes. Three data bytes give length 5, which is odd, so
    // a zero follows and the segment takes 8 bytes; the length word does not show that extra byte.
    if (m & 1) out.push_back('\0');
    at += n;
  } while (at < data.size());
  return out;
}

class PositioningTest : public TempDirTest {
 protected:
  void TearDown() override {
    // Connections belong to the runtime and not to the test object, so a test that stopped at a
    // failed ASSERT would hand its open unit to the next one. They are closed before the base
    // class's own tear-down, and the result is ignored because usually not all three are
    // connected.
    for (int32_t u : {kUnit, kUnit + 1, 77}) close_unit(u, CF_IOSTAT);
    TempDirTest::TearDown();
  }
};

struct BackCase {
  const char* what;
  std::vector<Kw> open;  // besides FILE= and POSITION='APPEND'
  // These flags are added to those of the OPEN only; the BACKSPACE and ENDFILE calls that follow
  // run with the plain IOSTAT flag.
  uint32_t flags;
  std::string before;
  int steps;          // BACKSPACE statements
  std::string after;  // the file after ENDFILE cut it at the unit
};

TEST_F(PositioningTest, BackspaceStepsOverWholeRecordsOfEveryType) {
  // The three records take 11, 8 and 13 bytes, 32 in all. Steps from the end therefore lead to
  // byte 19, then 11, then 0, and the empty record costs a step of its own although it holds no
  // data.
  const std::string v3 = variable("abc"), v0 = variable(""), v5 = variable("hello");
  const std::string long_record(3000, 'L');
  // s1 is one segment of 8 bytes and s2 four segments of 8 bytes each. In s2 + s2 + s1 the first
  // step goes from byte 72 to 64 and the second to 32; stopping at a segment instead of a record
  // would leave 56.
  const std::string s1 = segmented("abc", 100), s2 = segmented("a longer record", 4);
  // The length 1 is smaller than the two control bytes of an ordinary segment, which sets the mark
  // apart from data. Byte 26 follows, then one zero as padding. A single step from behind the mark
  // passes both it and the record before it.
  const std::string eof_mark = bytes({1, 0, 26, 0});
  // Each expected text is the part of the file in front of the unit after the steps. STREAM with
  // RECL has no record ends to look for, so a step is simply RECL bytes back from the current
  // place: with RECL 3 in 8 bytes it goes to 5 and then to 2, which leaves "ab". Reaching the
  // first line of a STREAM_LF file takes the compatibility option; BackspaceFailuresWhileMoving
  // has the same step without it.
  const std::vector<BackCase> cases = {
      {"FIXED", {I(K_RECL, 4), S(K_RECORDTYPE, "FIXED")}, 0, "aaaabbbbcccc", 1, "aaaabbbb"},
      {"FIXED, twice", {I(K_RECL, 4), S(K_RECORDTYPE, "FIXED")}, 0, "aaaabbbbcccc", 2, "aaaa"},
      {"FIXED, past the first record: it stays",
       {I(K_RECL, 4), S(K_RECORDTYPE, "FIXED")},
       0,
       "aaaabbbb",
       3,
       ""},
      {"VARIABLE", {S(K_FORM, "UNFORMATTED")}, 0, v3 + v0 + v5, 1, v3 + v0},
      {"VARIABLE, over an empty record", {S(K_FORM, "UNFORMATTED")}, 0, v3 + v0 + v5, 2, v3},
      {"VARIABLE, to the start", {S(K_FORM, "UNFORMATTED")}, 0, v3 + v0 + v5, 3, ""},
      {"VARIABLE, big-endian length words",
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")},
       0,
       variable("xy", true) + variable("long enough for a test", true),
       1,
       variable("xy", true)},
      {"VARIABLE, a record longer than the buffer",
       {S(K_FORM, "UNFORMATTED")},
       0,
       v3 + variable(long_record),
       1,
       v3},
      {"VARIABLE, before an end-of-file mark",
       {S(K_FORM, "UNFORMATTED")},
       0,
       v3 + v5 + variable("\x1a"),
       1,
       v3},
      {"SEGMENTED", {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")}, 0, s1 + s2, 1, s1},
      {"SEGMENTED, a record of several segments",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       0,
       s2 + s2 + s1,
       2,
       s2},
      {"SEGMENTED, before an end-of-file mark",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       0,
       s1 + s2 + eof_mark,
       1,
       s1},
      {"STREAM_LF", {}, 0, "one\ntwo\nthree\n", 1, "one\ntwo\n"},
      {"STREAM_LF, lines ended by CR LF", {}, 0, "one\r\ntwo\r\n", 1, "one\r\n"},
      {"STREAM_LF, the first line under the compatibility option",
       {},
       CF_COMPAT,
       "one\ntwo\n",
       2,
       ""},
      {"STREAM_LF, an empty line", {}, 0, "one\n\ntwo\n", 2, "one\n"},
      {"STREAM_CR under LIST carriage control: CR LF ends a record",
       {S(K_RECORDTYPE, "STREAM_CR")},
       0,
       "one\r\ntwo\r\n",
       1,
       "one\r\n"},
      {"STREAM_CR without carriage control",
       {S(K_RECORDTYPE, "STREAM_CR"), S(K_CARRIAGECONTROL, "NONE")},
       0,
       "one\rtwo\r",
       1,
       "one\r"},
      {"STREAM with RECL",
       {S(K_RECORDTYPE, "STREAM"), S(K_CARRIAGECONTROL, "NONE"), I(K_RECL, 3)},
       0,
       "abcdefgh",
       2,
       "ab"},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is written anew for each case because the ENDFILE of the case before has cut it.
    write_file(file("b.dat"), c.before);
    std::vector<Kw> kws = c.open;
    kws.push_back(S(K_FILE, "b.dat"));
    kws.push_back(S(K_POSITION, "APPEND"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(kws)), 0);
    // Every step has to return 0, also the third one over two FIXED records, where the unit
    // already stands at the start and has nowhere to go.
    for (int i = 0; i < c.steps; ++i) EXPECT_EQ(backspace(kUnit), 0) << "step " << i;
    EXPECT_EQ(endfile(kUnit), 0);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_EQ(read_file(file("b.dat")), c.after);
  }
}

TEST_F(PositioningTest, BackspaceFailuresWhileMoving) {
  struct Case {
    const char* what;
    std::vector<Kw> open;
    std::string before;
    int steps;  // the last one fails with error 23
  } cases[] = {
      {"formatted STREAM without RECL", {S(K_RECORDTYPE, "STREAM")}, "abcdef", 1},
      {"STREAM_LF: no line ends before the first", {}, "one\ntwo\n", 2},
      {"STREAM_LF: a line longer than the buffer",
       {I(K_BLOCKSIZE, 512)},
       "x\n" + std::string(600, 'y') + "\n",
       1},
      {"VARIABLE: a length word larger than the file",
       {S(K_FORM, "UNFORMATTED")},
       bytes({0, 1, 0, 0, 'a', 0, 1, 0, 0}),
       1},
      {"SEGMENTED: the file does not reach the position",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       bytes({5, 0, 1, 0, 'a', 'b', 'c', 0}),
       1},
  };
  // In the VARIABLE case the length word 0 1 0 0 means 256 bytes, in a file of 9. In the SEGMENTED
  // case control 1 opens a record whose last segment never comes before the end at byte 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(file("b.dat"), c.before);
    std::vector<Kw> kws = c.open;
    kws.push_back(S(K_FILE, "b.dat"));
    kws.push_back(S(K_POSITION, "APPEND"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    // All steps but the last must succeed. With one step the loop does not run and the first
    // BACKSPACE is the failing one.
    for (int i = 0; i + 1 < c.steps; ++i) EXPECT_EQ(backspace(kUnit), 0);
    EXPECT_EQ(backspace(kUnit), 23);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    // No ENDFILE runs here, so the file must be as it was written: a BACKSPACE that fails may not
    // change any bytes.
    EXPECT_EQ(read_file(file("b.dat")), c.before);
  }
}

TEST_F(PositioningTest, BackspaceRefusals) {
  write_file(file("d.dat"), std::string(16, 'd'));
  // The reason for the refusal comes back as 265 or 264 under IOSTAT, whereas FatalReports shows
  // severe error 23 for direct access and the console. The compatibility option lifts the refusal
  // for direct access and appending, but not for relative organization.
  struct Case {
    const char* what;
    int32_t unit;
    std::vector<Kw> open;  // empty: the unit's default connection
    uint32_t flags;
    int32_t result;
  } cases[] = {
      {"direct access", kUnit, {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 1)}, 0, 265},
      {"appending", kUnit, {S(K_FILE, "d.dat"), S(K_ACCESS, "APPEND")}, 0, 265},
      {"relative organization",
       kUnit,
       {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "RELATIVE"), I(K_RECL, 1)},
       CF_COMPAT,
       265},
      {"the console", kUnit, {S(K_FILE, "CON")}, 0, 264},
      {"direct access under the compatibility option",
       kUnit,
       {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 1)},
       CF_COMPAT,
       0},
      {"appending under the compatibility option",
       kUnit,
       {S(K_FILE, "d.dat"), S(K_ACCESS, "APPEND")},
       CF_COMPAT,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(open_unit(c.unit, CF_IOSTAT | c.flags, KeywordList(c.open)), 0);
    EXPECT_EQ(backspace(c.unit), c.result);
    EXPECT_EQ(close_unit(c.unit, CF_IOSTAT), 0);
  }
  // The rows that return 0 use this file as well, so the comparison also shows that a BACKSPACE
  // which is allowed leaves the contents alone.
  EXPECT_EQ(read_file(file("d.dat")), std::string(16, 'd'));
  // An unconnected unit is left alone: nothing is created.
  EXPECT_EQ(backspace(77), 0);
  EXPECT_FALSE(file_exists(file("fort.77")));
}

TEST_F(PositioningTest, BackspaceAtTheStartMovesNothing) {
  write_file(file("s.dat"), "one\ntwo\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "s.dat")}), 0);
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(backspace(kUnit), 0);
  Inquiry q;
  // The position still reads ASIS after two BACKSPACE statements, so they do not count as having
  // moved the unit. The ENDFILE below then leaves an empty file, which places the unit at byte 0.
  q.text(Q_POSITION, 6);
  ASSERT_EQ(q.run(kUnit), 0);
  EXPECT_EQ(q.trimmed(Q_POSITION), "ASIS");
  EXPECT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("s.dat")), "");
}

// Formatted READs between the statements.
TEST_F(PositioningTest, RewindThenReadAgain) {
  write_file(file("r.dat"), "one\ntwo\nthree\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "r.dat")}), 0);
  EXPECT_EQ(read_line(kUnit), "one");
  EXPECT_EQ(read_line(kUnit), "two");
  EXPECT_EQ(rewind_unit(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), "one");
  EXPECT_EQ(read_line(kUnit), "two");
  EXPECT_EQ(read_line(kUnit), "three");
  EXPECT_EQ(read_line(kUnit), kEnd);
  // The READ before this met the end of file. REWIND has to clear that condition as well as move
  // the unit, or the next READ would report the end again.
  EXPECT_EQ(rewind_unit(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), "one");
}

TEST_F(PositioningTest, BackspaceAfterReadsRereadsTheLastRecord) {
  // Lines of 150 bytes through a 512-byte buffer: when the fifth has been
  // read, the fourth lies partly before the buffer.
  std::vector<std::string> lines;
  std::string content;
  // Each line takes 151 bytes with its line feed, so line i starts at byte 151 * (i - 1). The
  // fourth covers bytes 453 to 603 and so crosses the 512-byte boundary. Its own digit and letter
  // make each line recognizable if the unit lands in the wrong place.
  for (int i = 1; i <= 6; ++i) {
    lines.push_back(std::to_string(i) + std::string(149, static_cast<char>('a' + i)));
    content += lines.back() + "\n";
  }
  write_file(file("l.dat"), content);
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "l.dat"), I(K_BLOCKSIZE, 512)}), 0);
  // Right after the first READ, BACKSPACE rewinds.
  EXPECT_EQ(read_line(kUnit), lines[0]);
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), lines[0]);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(read_line(kUnit), lines[i]);
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), lines[4]);
  // The unit stands behind the fifth line, so three steps lead to the front of the third,
  // lines[2], at byte 302. That is well before the block the fifth line was read from.
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), lines[2]);
  EXPECT_EQ(read_line(kUnit), lines[3]);
}

TEST_F(PositioningTest, ReadsAfterEndfile) {
  write_file(file("e.dat"), "one\ntwo\nthree\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "e.dat")}), 0);
  EXPECT_EQ(read_line(kUnit), "one");
  // The cut falls behind the last record the program has read, at byte 4, even if a buffer has
  // already taken in more of the file.
  EXPECT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("e.dat")), "one\n");
  EXPECT_EQ(read_line(kUnit), kEnd);
  EXPECT_EQ(eof(kUnit), -1);
  // A READ that met the end of file leaves the unit after it: BACKSPACE
  // only ends that, and the next READ meets the end again.
  EXPECT_EQ(read_line(kUnit), kEnd);
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), kEnd);
  // After ENDFILE and BACKSPACE a WRITE continues where the file was cut.
  EXPECT_EQ(endfile(kUnit), 0);
  // This BACKSPACE only takes back the end-of-file condition. If it stepped over a record as well,
  // the WRITE would replace "one" and the file would hold just "new".
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(write_line(kUnit, "new"), 0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("e.dat")), "one\nnew\n");
}

TEST_F(PositioningTest, TheClassicEndOfFileMarkReadsAsEndOfFile) {
  write_file(file("m.dat"), "one\ntwo\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | CF_CLASSIC, {S(K_FILE, "m.dat")}), 0);
  EXPECT_EQ(read_line(kUnit), "one");
  // The classic flag was given to the OPEN and this call does not repeat it, so the unit itself
  // remembers to write a mark. The mark takes the place of "two", and the file ends behind it.
  EXPECT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("m.dat")), "one\n\x1a\n");
  EXPECT_EQ(rewind_unit(kUnit), 0);
  EXPECT_EQ(read_line(kUnit), "one");
  EXPECT_EQ(read_line(kUnit), kEnd);
  // The mark counts as a record: BACKSPACE steps back over it, then a WRITE
  // replaces it.
  EXPECT_EQ(backspace(kUnit), 0);
  EXPECT_EQ(write_line(kUnit, "two"), 0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("m.dat")), "one\ntwo\n");
}

// Unformatted records written and read through the transfer statements,
// with BACKSPACE between the READs, in every layout that can step back.
TEST_F(PositioningTest, BackspaceOverUnformattedRecords) {
  // The data alone is 563 bytes, more than the 512-byte buffer of the first layout. The empty
  // record in the middle checks that a record without data still counts, and the differing letters
  // tell the others apart.
  std::vector<std::string> records = {
      "first", "", std::string(300, 'L'), std::string(128, 'x'), std::string(129, 'y'), "z"};
  struct Case {
    const char* what;
    std::vector<Kw> open;
    uint32_t flags;
  } cases[] = {
      {"VARIABLE, through a 512-byte buffer",
       {S(K_FORM, "UNFORMATTED"), I(K_RECL, 100), I(K_BLOCKSIZE, 512)},
       0},
      {"VARIABLE, big-endian", {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")}, 0},
      {"SEGMENTED, records of several segments",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED"), I(K_RECL, 10)},
       0},
      {"the blocked form", {S(K_FORM, "UNFORMATTED")}, CF_COMPAT_UNF},
  };
  const int count = static_cast<int>(records.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Kw> kws = c.open;
    kws.push_back(S(K_FILE, "u.dat"));
    // Every layout starts from an empty file, since what the previous one left could not be read
    // as its own records.
    kws.push_back(S(K_STATUS, "REPLACE"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(kws)), 0);
    for (const std::string& r : records) ASSERT_EQ(write_record(kUnit, r), 0);
    // Right after the WRITEs: the last record is read again.
    ASSERT_EQ(backspace(kUnit), 0);
    EXPECT_EQ(read_record(kUnit, records.back().size()), records.back());
    EXPECT_EQ(read_record(kUnit, 0), kEnd);
    // The two loops try each pair of n records read and k steps back with k <= n, 21 pairs for the
    // six records. The next record must then have index n - k: after four READs and two steps it
    // is records[2], the one of 300 bytes. No READ goes past the last record, so no step is spent
    // on leaving the end of file.
    for (int n = 1; n <= count; ++n) {
      for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE("read " + std::to_string(n) + ", back " + std::to_string(k));
        ASSERT_EQ(rewind_unit(kUnit), 0);
        for (int i = 0; i < n; ++i) ASSERT_EQ(read_record(kUnit, records[i].size()), records[i]);
        for (int i = 0; i < k; ++i) ASSERT_EQ(backspace(kUnit), 0);
        EXPECT_EQ(read_record(kUnit, records[n - k].size()), records[n - k]);
      }
    }
    // A WRITE after BACKSPACE replaces the record and ends the file.
    ASSERT_EQ(rewind_unit(kUnit), 0);
    ASSERT_EQ(read_record(kUnit, 5), "first");
    ASSERT_EQ(read_record(kUnit, 0), "");
    // The unit stands behind the empty second record and steps in front of it. The WRITE puts
    // "new" there, and the four records that followed are gone.
    ASSERT_EQ(backspace(kUnit), 0);
    ASSERT_EQ(write_record(kUnit, "new"), 0);
    ASSERT_EQ(rewind_unit(kUnit), 0);
    EXPECT_EQ(read_record(kUnit, 5), "first");
    EXPECT_EQ(read_record(kUnit, 3), "new");
    EXPECT_EQ(read_record(kUnit, 0), kEnd);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    // Each length stands on both sides of its data. The expected 14 bytes are the whole file, so
    // nothing of the much longer earlier contents may remain behind the end byte.
    if (c.flags & CF_COMPAT_UNF) {
      // 75, "first" in one block, "new" in place of the empty record, the
      // end byte.
      EXPECT_EQ(read_file(file("u.dat")),
                "K" + bytes({5}) + "first" + bytes({5, 3}) + "new" + bytes({3, 130}));
    }
  }
}

struct MarkCase {
  const char* what;
  std::vector<Kw> open;
  uint32_t flags;
  // This is one mark in the layout of the row; the test writes two and expects this text twice.
  std::string mark;
};

TEST_F(PositioningTest, EndfileUnderClassicDefaultsWritesAnEndOfFileMark) {
  // The mark is a record whose only data byte is 26, framed as the layout frames any record. FIXED
  // with RECL 4 fills it up with three blanks. Unformatted direct access fills it with zeros to 8
  // bytes, since RECL 2 counts units of four bytes there. SEGMENTED alone departs from its usual
  // form and leaves out the control bytes.
  const std::vector<MarkCase> cases = {
      {"formatted sequential", {}, 0, "\x1a\n"},
      {"formatted FIXED", {S(K_RECORDTYPE, "FIXED"), I(K_RECL, 4)}, 0, "\x1a   "},
      {"FORTRAN carriage control: the mark stays data",
       {S(K_CARRIAGECONTROL, "FORTRAN")},
       0,
       "\x1a\r\n"},
      {"STREAM_CR", {S(K_RECORDTYPE, "STREAM_CR")}, 0, "\x1a\r\n"},
      {"unformatted VARIABLE", {S(K_FORM, "UNFORMATTED")}, 0, bytes({1, 0, 0, 0, 26, 1, 0, 0, 0})},
      {"unformatted VARIABLE, big-endian",
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")},
       0,
       bytes({0, 0, 0, 1, 26, 0, 0, 0, 1})},
      {"SEGMENTED",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       0,
       bytes({1, 0, 26, 0})},
      {"unformatted direct under the compatibility option",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL, 2)},
       CF_COMPAT,
       bytes({26, 0, 0, 0, 0, 0, 0, 0})},
      {"formatted direct under the compatibility option",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"), I(K_RECL, 4)},
       CF_COMPAT,
       "\x1a   \r\n"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Kw> kws = c.open;
    kws.push_back(S(K_FILE, "m.dat"));
    kws.push_back(S(K_STATUS, "REPLACE"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | CF_CLASSIC | c.flags, KeywordList(kws)), 0);
    EXPECT_EQ(endfile(kUnit), 0);
    // A second mark follows the first; the record number counts both.
    EXPECT_EQ(endfile(kUnit), 0);
    Inquiry q;
    q.text(Q_POSITION, 9).number(Q_NEXTREC);
    ASSERT_EQ(q.run(kUnit), 0);
    // Among these rows only the direct-access ones carry the compatibility flag, so it stands for
    // direct access here; a sequential row with that flag would need another test. Two marks fill
    // records 1 and 2, which makes the next one 3, while sequential units report 0.
    const bool direct = c.flags & CF_COMPAT;
    EXPECT_EQ(q.num(Q_NEXTREC), direct ? 3 : 0);
    EXPECT_EQ(q.trimmed(Q_POSITION), "UNDEFINED");
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_EQ(read_file(file("m.dat")), c.mark + c.mark);
  }
}

TEST_F(PositioningTest, EndfileCutsTheFileWhereTheUnitStands) {
  // The file has 8 bytes. Appending without a REWIND must keep them all, which shows that ENDFILE
  // does not take the last record with it; the other rows stand at the start and lose everything.
  // For relative organization the classic flag is set and still no mark is written.
  struct Case {
    const char* what;
    std::vector<Kw> open;
    uint32_t flags;
    bool rewind_first;
    std::string after;
  } cases[] = {
      {"at the start", {}, 0, false, ""},
      {"at the end", {S(K_POSITION, "APPEND")}, 0, false, "one\ntwo\n"},
      {"after REWIND", {S(K_POSITION, "APPEND")}, 0, true, ""},
      {"relative organization cuts even under classic defaults",
       {S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "RELATIVE"), I(K_RECL, 1)},
       CF_CLASSIC | CF_COMPAT,
       false,
       ""},
      {"direct access under the compatibility option",
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 2)},
       CF_COMPAT,
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(file("c.dat"), "one\ntwo\n");
    std::vector<Kw> kws = c.open;
    kws.push_back(S(K_FILE, "c.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(kws)), 0);
    if (c.rewind_first) {
      ASSERT_EQ(rewind_unit(kUnit), 0);
    }
    EXPECT_EQ(endfile(kUnit), 0);
    EXPECT_EQ(read_file(file("c.dat")), c.after);
    // The unit stands at its end of file.
    EXPECT_EQ(eof(kUnit), -1);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

TEST_F(PositioningTest, BackspaceAfterEndfileStaysAtTheCut) {
  write_file(file("e.dat"), "one\ntwo\nthree\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "e.dat"), S(K_POSITION, "APPEND")}), 0);
  // The file has 14 bytes and the step over "three" leads to byte 8, where ENDFILE then cuts.
  ASSERT_EQ(backspace(kUnit), 0);
  ASSERT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("e.dat")), "one\ntwo\n");
  // BACKSPACE right after ENDFILE only ends the end-of-file condition: the
  // next ENDFILE cuts at the same place.
  ASSERT_EQ(backspace(kUnit), 0);
  ASSERT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("e.dat")), "one\ntwo\n");
  // A second BACKSPACE steps back over "two".
  ASSERT_EQ(backspace(kUnit), 0);
  ASSERT_EQ(backspace(kUnit), 0);
  ASSERT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("e.dat")), "one\n");
}

TEST_F(PositioningTest, EndfileOnAnUnconnectedUnitOpensItForUnformattedOutput) {
  // No OPEN comes before this, so the classic flag has to be passed in the ENDFILE itself, which
  // makes the connection.
  EXPECT_EQ(endfile(77, CF_IOSTAT | CF_CLASSIC), 0);
  Inquiry q;
  // The widths are exactly the lengths of the expected words, so the answers can be compared
  // without trimming.
  q.text(Q_FORM, 11).text(Q_RECORDTYPE, 8);
  ASSERT_EQ(q.run(77), 0);
  EXPECT_EQ(q.str(Q_FORM), "UNFORMATTED");
  EXPECT_EQ(q.str(Q_RECORDTYPE), "VARIABLE");
  EXPECT_EQ(close_unit(77, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("fort.77")), bytes({1, 0, 0, 0, 26, 1, 0, 0, 0}));
  // Without classic defaults the new file is only cut: it stays empty.
  EXPECT_EQ(endfile(77), 0);
  EXPECT_EQ(close_unit(77, CF_IOSTAT), 0);
  EXPECT_EQ(read_file(file("fort.77")), "");
}

TEST_F(PositioningTest, EndfileRefusals) {
  write_file(file("r.dat"), "keep");
  struct Case {
    const char* what;
    std::vector<Kw> open;
    uint32_t flags;
  } cases[] = {
      {"binary", {S(K_FORM, "BINARY")}, 0},
      {"unformatted FIXED", {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL, 1)}, 0},
      {"direct access", {S(K_ACCESS, "DIRECT"), I(K_RECL, 1)}, 0},
      {"the compatible unformatted form", {S(K_FORM, "UNFORMATTED")}, CF_COMPAT_UNF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Kw> kws = c.open;
    kws.push_back(S(K_FILE, "r.dat"));
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(kws)), 0);
    EXPECT_EQ(endfile(kUnit), 33);
    // With the classic flag in the statement the answer is the same 33, and the file below must
    // still hold "keep": neither a mark nor a cut has reached it.
    EXPECT_EQ(endfile(kUnit, CF_IOSTAT | CF_CLASSIC), 33);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_EQ(read_file(file("r.dat")), "keep");
  }
}

TEST_F(PositioningTest, RewindGoesBackToTheStart) {
  write_file(file("w.dat"), "one\ntwo\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "w.dat"), S(K_POSITION, "APPEND")}), 0);
  EXPECT_EQ(eof(kUnit), -1);
  EXPECT_EQ(rewind_unit(kUnit), 0);
  // The unit now has "one" in front of it, so EOF turns from -1 to 0. The ENDFILE that follows
  // empties the file, which confirms that the unit is at byte 0.
  EXPECT_EQ(eof(kUnit), 0);
  EXPECT_EQ(endfile(kUnit), 0);
  EXPECT_EQ(read_file(file("w.dat")), "");
  // REWIND of an unconnected unit does nothing; of a direct-access unit it
  // is refused unless the compatibility option allows it.
  EXPECT_EQ(rewind_unit(77), 0);
  EXPECT_FALSE(file_exists(file("fort.77")));
  // The first unit is still open, so this part uses the next number. The same connection is opened
  // twice, and only the compatibility flag differs between the refusal with 20 and the success.
  ASSERT_EQ(
      open_unit(kUnit + 1, CF_IOSTAT, {S(K_FILE, "x.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 1)}),
      0);
  EXPECT_EQ(rewind_unit(kUnit + 1), 20);
  ASSERT_EQ(close_unit(kUnit + 1, CF_IOSTAT), 0);
  ASSERT_EQ(open_unit(kUnit + 1, CF_IOSTAT | CF_COMPAT,
                      {S(K_FILE, "x.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 1)}),
            0);
  EXPECT_EQ(rewind_unit(kUnit + 1), 0);
}

TEST_F(PositioningTest, EofFunction) {
  write_file(file("full.dat"), "one\n");
  write_file(file("empty.dat"), "");
  struct Case {
    const char* what;
    std::vector<Kw> open;
    uint32_t flags;
    int32_t result;
  } cases[] = {
      {"at the start of a file", {S(K_FILE, "full.dat")}, 0, 0},
      {"at the end of a file", {S(K_FILE, "full.dat"), S(K_POSITION, "APPEND")}, 0, -1},
      {"an empty file", {S(K_FILE, "empty.dat")}, 0, -1},
      {"true-is-one", {S(K_FILE, "empty.dat")}, CF_TRUE_ONE, 1},
  };
  // The true-is-one flag goes to the OPEN and not to the EOF call, yet it changes the answer for
  // an empty file from -1 to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(c.open)), 0);
    EXPECT_EQ(eof(kUnit), c.result);
    // Asking does not move the unit.
    EXPECT_EQ(eof(kUnit), c.result);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
  EXPECT_EQ(read_file(file("full.dat")), "one\n");
  // Under IOSTAT an error number comes back through the same result as the truth value. Callers
  // must tell 606 and 587 from 0, -1 and 1.
  EXPECT_EQ(eof(77), 606);
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "CON")}), 0);
  EXPECT_EQ(eof(kUnit), 587);
}

// The fatal reports, each in a child process: exit status and exact line.
TEST_F(PositioningTest, FatalReports) {
  // The lambdas open the file by its short name, but the reports must show the full path, so the
  // expected texts are put together from this string.
  const std::string d = file("d.dat");
  write_file(d, "0123");
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the bodies use constants
    // and literals and cannot refer to the path above.
    void (*run)();
    // Error numbers up to 255 become the exit status as they are. The larger ones, 606 and 587,
    // must give 255 and not their low byte, which would be 94 and 75.
    int exit_code;
    std::string err;
  } cases[] = {
      {"BACKSPACE of a direct-access unit",
       [] {
         open_unit(kUnit, 0, {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 1)});
         backspace(kUnit, 0);
       },
       23, "forrtl: severe (23): BACKSPACE error, unit 14, file " + d + "\n"},
      {"BACKSPACE of the console",
       [] {
         open_unit(6, 0, {});
         backspace(6, 0);
       },
       23, "forrtl: severe (23): BACKSPACE error, unit 6, file CONOUT$\n"},
      {"BACKSPACE over the first line",
       [] {
         // The file is "0123" without any line feed, so the search backwards finds no line end
         // before the first line, and the step fails once it has begun instead of being refused at
         // once.
         open_unit(kUnit, 0, {S(K_FILE, "d.dat"), S(K_POSITION, "APPEND")});
         backspace(kUnit, 0);
       },
       23, "forrtl: severe (23): BACKSPACE error, unit 14, file " + d + "\n"},
      {"REWIND of a direct-access unit",
       [] {
         open_unit(kUnit, 0, {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 1)});
         rewind_unit(kUnit, 0);
       },
       20, "forrtl: severe (20): REWIND error, unit 14, file " + d + "\n"},
      {"ENDFILE of a binary unit",
       [] {
         open_unit(kUnit, 0, {S(K_FILE, "d.dat"), S(K_FORM, "BINARY")});
         endfile(kUnit, 0);
       },
       33, "forrtl: severe (33): ENDFILE error, unit 14, file " + d + "\n"},
      {"EOF of an unconnected unit", [] { eof(77, 0); }, 255,
       "forrtl: severe (606): unknown unit number\n"},
      {"EOF of the console",
       [] {
         open_unit(6, 0, {});
         eof(6, 0);
       },
       255, "forrtl: severe (587): EOF illegal on terminal device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult r = run_in_child(c.run);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
  }
  // The children work on the same file, so this shows that none of the fatal statements changed it
  // before ending.
  EXPECT_EQ(read_file(d), "0123");
}

// Standard input on a pipe: nothing moves on it.
TEST_F(PositioningTest, PipesCannotBePositioned) {
  const std::string input = "one\ntwo\n";
  struct Case {
    const char* what;
    void (*run)();
    int exit_code;
    std::string err;
  } cases[] = {
      {"REWIND", [] { rewind_unit(5, 0); }, 20,
       "forrtl: Illegal seek\nforrtl: severe (20): REWIND error, unit 5, file CONIN$\n"},
      {"ENDFILE", [] { endfile(5, 0); }, 33,
       "forrtl: Illegal seek\nforrtl: severe (33): ENDFILE error, unit 5, file CONIN$\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult r = run_in_child(
        [&c] {
          ASSERT_EQ(open_unit(5, CF_IOSTAT, {}), 0);
          c.run();
        },
        &input);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
  }
  ChildResult r = run_in_child(
      [] {
        // Each check leaves with its own status from 1 to 4, so the parent's failure message tells
        // which statement gave the wrong number. All four run on one connection, so a refused
        // statement must leave the unit usable for the next.
        open_unit(5, CF_IOSTAT, {});
        // Under IOSTAT the numbers come back; the console is not on disk.
        if (backspace(5) != 264) _exit(1);
        if (rewind_unit(5) != 20) _exit(2);
        if (endfile(5) != 33) _exit(3);
        if (eof(5) != 587) _exit(4);
      },
      &input);
  EXPECT_EQ(r.exit_code, 0);
  // With IOSTAT the failures are reported only through the return values; even the system's
  // message about the seek must not appear.
  EXPECT_EQ(r.err, "");
}

}  // namespace
