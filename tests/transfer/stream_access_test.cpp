// ACCESS='STREAM': unformatted stream files are the items' bytes with no
// record marks, formatted ones lines ended by a line feed; POS= on READ and
// WRITE, INQUIRE POS=, and what REWIND, BACKSPACE and ENDFILE do to them.
// The bytes are compared exactly, and with gfortran's in both directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "io/inquire_list.h"
#include "io/open_keywords.h"
#include "support/format.h"

namespace {

using namespace zt;

// The tests share this unit; the position-error test also connects kUnit + 1 and closes it itself.
constexpr int32_t kUnit = 21;
// The line end of a formatted stream record.
constexpr std::string_view kEol = "\n";
// With this flag the first item of the list is taken as the POS= value and not as data, so each
// helper adds the position before the caller's items.
constexpr uint32_t kPosFlag = ZR_CF_POS;

class StreamTest : public TempDirTest {
 protected:
  // The unit is closed before the base class tears down, so a test that stopped at a failed ASSERT
  // does not leave kUnit connected for the next one.
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  // Without a FORM keyword in more, the tests use the unit as unformatted. The ASSERT returns only
  // from this helper, so after a failed OPEN the calling test still runs on.
  void open_stream(const char* name, std::vector<Kw> more = {}) {
    std::vector<Kw> kw = {S(K_FILE, name), S(K_ACCESS, "STREAM")};
    kw.insert(kw.end(), more.begin(), more.end());
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kw)), 0);
  }
};

// Unformatted WRITE of the items, with POS= first when pos > 0.
template <class Build>
int32_t write_unf(int64_t pos, Build build, int32_t unit = kUnit) {
  Items it;
  // WRITE passes POS= as a 4-byte integer while read_unf passes 8 bytes, so both kinds get
  // exercised. Positions given here must fit 32 bits.
  int32_t p = static_cast<int32_t>(pos);
  if (pos != 0) it.ref(T_INT4, &p);
  build(it);
  it.end();
  StmtBlock b;
  return for_write_seq(b.get(), unit, CF_IOSTAT | (pos != 0 ? kPosFlag : 0), it.desc(), it.addr());
}

// The counterpart of write_unf; pos 0 again means no POS=. With ZR_CF_END_RETURN set, the tests
// expect the end of the file to come back as -1.
template <class Build>
int32_t read_unf(int64_t pos, Build build, int32_t unit = kUnit) {
  Items it;
  int64_t p = pos;
  if (pos != 0) it.ref(T_INT8, &p);
  build(it);
  it.end();
  StmtBlock b;
  return for_read_seq(b.get(), unit, CF_IOSTAT | ZR_CF_END_RETURN | (pos != 0 ? kPosFlag : 0),
                      it.desc(), it.addr());
}

// The position counts from 1 and names the next byte to transfer: 1 after REWIND, 13 after twelve
// bytes. A failed INQUIRE is reported, but a value is still returned.
int64_t inquire_pos(int32_t unit = kUnit) {
  Inquiry q;
  q.number(ZR_KEY_POS, T_INT8);
  EXPECT_EQ(q.run(unit), 0);
  return q.num(ZR_KEY_POS);
}

// Takes integers so that a byte above 127 needs no cast at the call, and appends one at a time so
// that zero bytes stay in the string.
std::string bytes_of(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST_F(StreamTest, UnformattedItemsAreTheFileBytes) {
  open_stream("u.bin");
  int32_t n = 0x01020304;
  double x = 2.5;
  char text[3] = {'a', 'b', 'c'};
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.ref(T_INT4, &n).ref(T_REAL8, &x); }), 0);
  // 4 bytes of integer and 8 of real fill positions 1 to 12, so the next is 13; the three
  // characters then move it to 16.
  EXPECT_EQ(inquire_pos(), 13);
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.chars(text, 3); }), 0);
  EXPECT_EQ(inquire_pos(), 16);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  // The integer's low byte is expected first, and the real is compared in the host's own byte
  // order, so the expectation assumes a little-endian host.
  std::string want = bytes_of({4, 3, 2, 1});
  want.append(reinterpret_cast<const char*>(&x), 8);
  want += "abc";
  EXPECT_EQ(read_file("u.bin"), want);

  // Reading takes exactly the items' bytes, statement after statement.
  open_stream("u.bin", {S(K_STATUS, "OLD")});
  int32_t m = 0;
  double y = 0;
  char got[3] = {};
  // The two items came from one WRITE but are read by two statements, which works because nothing
  // in the file marks where a statement ended.
  ASSERT_EQ(read_unf(0, [&](Items& it) { it.ref(T_INT4, &m); }), 0);
  ASSERT_EQ(read_unf(0, [&](Items& it) { it.ref(T_REAL8, &y); }), 0);
  EXPECT_EQ(inquire_pos(), 13);
  ASSERT_EQ(read_unf(0, [&](Items& it) { it.chars(got, 2); }), 0);
  EXPECT_EQ(m, n);
  EXPECT_EQ(y, x);
  EXPECT_EQ(std::string(got, 2), "ab");
  ASSERT_EQ(read_unf(0, [&](Items& it) { it.chars(got, 1); }), 0);
  EXPECT_EQ(got[0], 'c');
  // All 15 bytes have been taken, so the unit stands at 16, one past the last byte, and one more
  // character meets the end of the file.
  EXPECT_EQ(read_unf(0, [&](Items& it) { it.chars(got, 1); }), -1);
}

TEST_F(StreamTest, PosAddressesBytesAndWritesReplaceThem) {
  open_stream("p.bin");
  char ten[] = "ABCDEFGHIJ";
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.chars(ten, 10); }), 0);
  char q = 'Q';
  // Byte 9 is the 'I'. Only that byte changes and the unit then stands at 10, not at the end of
  // the file.
  ASSERT_EQ(write_unf(9, [&](Items& it) { it.chars(&q, 1); }), 0);
  EXPECT_EQ(inquire_pos(), 10);
  // REWIND and a write at the start keep the rest of the file.
  StmtBlock b;
  ASSERT_EQ(for_rewind(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(inquire_pos(), 1);
  char xy[] = "xy";
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.chars(xy, 2); }), 0);
  // The unit is still connected, so its output is flushed before the file is read through another
  // path.
  ASSERT_EQ(for_flush(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("p.bin"), "xyCDEFGHQJ");

  // Reading at a position; a position just past the end is the end of file.
  char got[4] = {};
  // Bytes 4 to 7 are "DEFG", which leaves the unit at 8.
  ASSERT_EQ(read_unf(4, [&](Items& it) { it.chars(got, 4); }), 0);
  EXPECT_EQ(std::string(got, 4), "DEFG");
  EXPECT_EQ(inquire_pos(), 8);
  // The file holds 10 bytes, so 11 is size + 1: a valid position with nothing to read, hence -1.
  // One position further would be an error, as BadPositionsAreErrors checks.
  EXPECT_EQ(read_unf(11, [&](Items& it) { it.chars(got, 1); }), -1);
  // Appending at size + 1.
  char z = 'z';
  ASSERT_EQ(write_unf(11, [&](Items& it) { it.chars(&z, 1); }), 0);
  ASSERT_EQ(for_flush(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("p.bin"), "xyCDEFGHQJz");

  // An unformatted stream file has no records to BACKSPACE over.
  EXPECT_EQ(for_backspace(b.get(), kUnit, CF_IOSTAT), 23);

  // ENDFILE ends the file where the unit stands.
  ASSERT_EQ(read_unf(6, [&](Items& it) { it.chars(got, 1); }), 0);
  // Reading byte 6 left the unit at 7, so bytes 1 to 6 stay and "GHQJz" is cut off.
  ASSERT_EQ(for_endfile(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(inquire_pos(), 7);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("p.bin"), "xyCDEF");
}

TEST_F(StreamTest, BadPositionsAreErrors) {
  open_stream("e.bin");
  char four[] = "abcd";
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.chars(four, 4); }), 0);
  struct Case {
    const char* what;
    // The file has 4 bytes, so 5 would still be accepted as the place to append; 6 is the first
    // position refused.
    int64_t pos;
    int32_t iostat;
  } cases[] = {{"zero", 0, 25}, {"negative", -3, 25}, {"beyond the end", 6, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char ch = 0;
    // pos 0 means "no POS=" in the helpers: the item is built here.
    Items it;
    int64_t p = c.pos;
    it.ref(T_INT8, &p).chars(&ch, 1).end();
    StmtBlock b;
    // ZR_CF_END_RETURN is left out here: a bad position has to come back as error 25, not as an
    // end of file.
    EXPECT_EQ(for_read_seq(b.get(), kUnit, CF_IOSTAT | kPosFlag, it.desc(), it.addr()), c.iostat);
    Items w;
    w.ref(T_INT8, &p).chars(&ch, 1).end();
    EXPECT_EQ(for_write_seq(b.get(), kUnit, CF_IOSTAT | kPosFlag, w.desc(), w.addr()), c.iostat);
  }
  EXPECT_EQ(read_file("e.bin"), "abcd") << "a refused POS= writes nothing";

  // POS= on a unit without stream access, and a POS= that is no integer.
  ASSERT_EQ(open_unit(kUnit + 1, CF_IOSTAT, {S(K_FILE, "seq.bin"), S(K_FORM, "UNFORMATTED")}), 0);
  char ch = 'x';
  // Position 1 would be fine on a stream unit, so the 31 comes from the sequential access alone.
  EXPECT_EQ(write_unf(
                1, [&](Items& it) { it.chars(&ch, 1); }, kUnit + 1),
            31);
  close_unit(kUnit + 1, CF_IOSTAT);
  Items bad;
  // The value 1 would be in range; it is the REAL(8) type of the item that is refused.
  double d = 1;
  bad.ref(T_REAL8, &d).chars(&ch, 1).end();
  StmtBlock b;
  EXPECT_EQ(for_write_seq(b.get(), kUnit, CF_IOSTAT | kPosFlag, bad.desc(), bad.addr()), 48);

  // Without IOSTAT= the program ends with the message.
  ChildResult fatal = run_in_child([&] {
    // Runs in a child process because the statement has no CF_IOSTAT and ends the program; the
    // error number becomes the exit code.
    Items it;
    int32_t p = 0;
    it.ref(T_INT4, &p).chars(&ch, 1).end();
    StmtBlock blk;
    for_write_seq(blk.get(), kUnit, kPosFlag, it.desc(), it.addr());
  });
  EXPECT_EQ(fatal.exit_code, 25);
  EXPECT_EQ(fatal.err, "forrtl: severe (25): record number outside range, unit 21, file " + dir() +
                           "/e.bin\n");
}

TEST_F(StreamTest, ConvertAppliesToStreamItems) {
  open_stream("be.bin", {S(K_CONVERT, "BIG_ENDIAN")});
  // All six bytes differ, so the result shows each item reversed within its own size: 1 2 3 4,
  // then 5 6.
  int32_t n = 0x01020304;
  int16_t h = 0x0506;
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.ref(T_INT4, &n).ref(T_INT2, &h); }), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("be.bin"), bytes_of({1, 2, 3, 4, 5, 6}));
}

// ---- Formatted stream -----------------------------------------------------------

int32_t write_fmt(int64_t pos, const std::string& text, const char* format = "(A)") {
  FormatText f(format);
  Items it;
  int64_t p = pos;
  if (pos != 0) it.ref(T_INT8, &p);
  // The whole text is one character item, so under the default "(A)" each call writes one record.
  it.chars(text.data(), text.size()).end();
  StmtBlock b;
  return for_write_seq_fmt(b.get(), kUnit, CF_IOSTAT | ZR_CF_RUNTIME_FORMAT | (pos ? kPosFlag : 0),
                           f.arg(), nullptr, it.desc(), it.addr());
}

// The length of *text is the length of the CHARACTER variable read into, so the caller sizes it
// first. A shorter record is padded with blanks: "line3" read into 8 characters gives "line3   ".
int32_t read_fmt(int64_t pos, std::string* text) {
  FormatText f("(A)");
  Items it;
  int64_t p = pos;
  if (pos != 0) it.ref(T_INT8, &p);
  it.chars(text->data(), text->size()).end();
  StmtBlock b;
  return for_read_seq_fmt(
      b.get(), kUnit, CF_IOSTAT | ZR_CF_END_RETURN | ZR_CF_RUNTIME_FORMAT | (pos ? kPosFlag : 0),
      f.arg(), nullptr, it.desc(), it.addr());
}

TEST_F(StreamTest, FormattedRecordsEndInLineFeeds) {
  const std::string eol(kEol);
  open_stream("f.txt", {S(K_FORM, "FORMATTED")});
  ASSERT_EQ(write_fmt(0, "line1"), 0);
  ASSERT_EQ(write_fmt(0, "line2"), 0);
  ASSERT_EQ(write_fmt(0, "line3"), 0);
  // Each record takes five characters and a line feed, so three of them fill 18 bytes.
  EXPECT_EQ(inquire_pos(), 19);
  StmtBlock b;
  ASSERT_EQ(for_flush(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("f.txt"), "line1" + eol + "line2" + eol + "line3" + eol);

  // Reading from a position gives the rest of that record.
  std::string got(8, ' ');
  // "line2" starts at 7, so 9 is its 'n'. The rest of the record ends with the line feed at 12,
  // which puts the unit at 13.
  ASSERT_EQ(read_fmt(9, &got), 0);
  EXPECT_EQ(got, "ne2     ");
  EXPECT_EQ(inquire_pos(), 13);
  ASSERT_EQ(read_fmt(0, &got), 0);
  EXPECT_EQ(got, "line3   ");
  EXPECT_EQ(read_fmt(0, &got), -1);

  // BACKSPACE steps back over a record of a formatted stream file.
  ASSERT_EQ(for_rewind(b.get(), kUnit, CF_IOSTAT), 0);
  // Two reads bring the unit to 13, the start of "line3"; BACKSPACE then returns to the start of
  // "line2" at 7.
  ASSERT_EQ(read_fmt(0, &got), 0);
  ASSERT_EQ(read_fmt(0, &got), 0);
  ASSERT_EQ(for_backspace(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(inquire_pos(), 7);

  // A record written at a position becomes the last of the file.
  ASSERT_EQ(write_fmt(3, "ZZ"), 0);
  // "ZZ" and its line feed take bytes 3 to 5. Everything after them is dropped, whereas an
  // unformatted write at a position keeps the rest of the file.
  EXPECT_EQ(inquire_pos(), 6);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("f.txt"), "liZZ" + eol);
}

// ---- Interchange with gfortran ------------------------------------------------

// gfortran writes the stream files that zetrun must write byte for byte,
// and reads back what zetrun wrote, printing what it found.
constexpr char kPeerSource[] = R"(program peer
  implicit none
  integer :: u, n
  integer(2) :: h
  real(8) :: x
  character(5) :: c
  character(20) :: line
  call get_command_argument(1, line)
  if (line == 'write') then
    open(newunit=u, file='peer_u.bin', access='stream', status='replace')
    write(u) 7_4, 2.5_8, 'hello'
    write(u) -3_2
    write(u, pos=2) 9_1
    close(u)
    open(newunit=u, file='peer_be.bin', access='stream', status='replace', convert='big_endian')
    write(u) 258_4, 1.0_8
    close(u)
    open(newunit=u, file='peer_f.txt', access='stream', form='formatted', status='replace')
    write(u, '(a)') 'alpha', 'beta'
    write(u, '(i4,f6.2)') 42, 3.25_8
    close(u)
  else
    open(newunit=u, file='ours_u.bin', access='stream', status='old')
    read(u) n, x, c
    read(u, pos=18) h
    print '(i0,1x,f4.2,1x,a,1x,i0)', n, x, c, h
    close(u)
    open(newunit=u, file='ours_f.txt', access='stream', form='formatted', status='old')
    read(u, '(a)') line
    print '(a)', trim(line)
    read(u, '(a)', pos=7) line
    print '(a)', trim(line)
    close(u)
  end if
end program
)";

// Path of the compiled peer program; it stays empty when gfortran is missing or the compilation
// fails, and SetUp then skips the test.
std::string g_peer;

class StreamPeerTest : public StreamTest {
 protected:
  // Compiles the peer once for the whole suite. The process id in the name keeps test processes
  // running at the same time from overwriting each other's files.
  static void SetUpTestSuite() {
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) return;
    const std::string base = ::testing::TempDir() + "zr_stream_peer_" + std::to_string(getpid());
    std::ofstream(base + ".f90") << kPeerSource;
    const std::string cmd = "gfortran -O1 -o '" + base + "' '" + base + ".f90' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) g_peer = base;
  }
  // The base SetUp comes before the skip because TearDown runs for a skipped test too.
  void SetUp() override {
    StreamTest::SetUp();
    if (g_peer.empty()) GTEST_SKIP() << "gfortran is not available";
  }
  // The peer opens its files by relative names, so it must run in the directory where open_stream
  // puts the test's files. Error output also goes to peer.out, which is shown if the run fails.
  std::string run_peer(const char* arg) {
    const std::string cmd = "'" + g_peer + "' " + arg + " > peer.out 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file("peer.out");
    return read_file("peer.out");
  }
};

TEST_F(StreamPeerTest, SameBytesAsThePeer) {
  run_peer("write");
  const std::string eol(kEol);
  open_stream("ours_u.bin", {S(K_STATUS, "REPLACE")});
  int32_t n = 7;
  double x = 2.5;
  char hello[] = "hello";
  int16_t h = -3;
  int8_t nine = 9;
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.ref(T_INT4, &n).ref(T_REAL8, &x).chars(hello, 5); }),
            0);
  // The first statement filled 4 + 8 + 5 = 17 bytes, so this integer lies at 18, where the peer
  // reads it with pos=18.
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.ref(T_INT2, &h); }), 0);
  // Replaces the second byte of the integer 7, making it 7 + 9 * 256 = 2311, the number the peer
  // prints later.
  ASSERT_EQ(write_unf(2, [&](Items& it) { it.ref(T_INT1, &nine); }), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("ours_u.bin"), read_file("peer_u.bin"));

  open_stream("ours_be.bin", {S(K_STATUS, "REPLACE"), S(K_CONVERT, "BIG_ENDIAN")});
  // 258 is 0x0102, so its bytes in the file, 0 0 1 2, reveal a wrong order.
  int32_t k = 258;
  double one = 1.0;
  ASSERT_EQ(write_unf(0, [&](Items& it) { it.ref(T_INT4, &k).ref(T_REAL8, &one); }), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("ours_be.bin"), read_file("peer_be.bin"));

  open_stream("ours_f.txt", {S(K_STATUS, "REPLACE"), S(K_FORM, "FORMATTED")});
  ASSERT_EQ(write_fmt(0, "alpha"), 0);
  ASSERT_EQ(write_fmt(0, "beta"), 0);
  {
    // Built by hand because write_fmt passes only one character item. I4 gives "  42" and F6.2
    // gives "  3.25".
    FormatText f("(I4,F6.2)");
    Items it;
    int32_t v = 42;
    double d = 3.25;
    it.ref(T_INT4, &v).ref(T_REAL8, &d).end();
    StmtBlock b;
    ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, CF_IOSTAT | ZR_CF_RUNTIME_FORMAT, f.arg(), nullptr,
                                it.desc(), it.addr()),
              0);
  }
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("ours_f.txt"), read_file("peer_f.txt"));
  EXPECT_EQ(read_file("ours_f.txt"), "alpha" + eol + "beta" + eol + "  42  3.25" + eol);

  // What we wrote, the peer reads: items in sequence, POS= on both kinds.
  EXPECT_EQ(run_peer("read"), "2311 2.50 hello -3\nalpha\nbeta\n");

  // And we read the peer's files.
  open_stream("peer_u.bin", {S(K_STATUS, "OLD")});
  int32_t rn = 0;
  double rx = 0;
  char rc[5] = {};
  int16_t rh = 0;
  ASSERT_EQ(read_unf(0, [&](Items& it) { it.ref(T_INT4, &rn).ref(T_REAL8, &rx).chars(rc, 5); }), 0);
  ASSERT_EQ(read_unf(0, [&](Items& it) { it.ref(T_INT2, &rh); }), 0);
  EXPECT_EQ(rn, 7 + (9 << 8));
  EXPECT_EQ(rx, 2.5);
  EXPECT_EQ(std::string(rc, 5), "hello");
  EXPECT_EQ(rh, -3);
}

}  // namespace
