// Character access to units: handles and names, byte positions, moving,
// reading and writing bytes through the unit's buffer, COMMITQQ.
#include "portlib_fixture.h"

namespace {

using pt::Chars;
using pt::Keyword;

constexpr int32_t kUnit = 31;

class UnitAccessTest : public zt::TempDirTest {
 protected:
  void TearDown() override {
    for (int32_t u = kUnit; u < kUnit + 3; ++u) pt::close_unit(u);
    zt::TempDirTest::TearDown();
  }
  void open_with(int32_t unit, const std::string& name, const std::string& bytes,
                 std::vector<Keyword> kw = {}) {
    zt::write_file(file(name), bytes);
    kw.push_back(Keyword{pt::K_STATUS, "OLD"});
    ASSERT_EQ(pt::open_file(unit, file(name), kw), 0);
  }
};

TEST_F(UnitAccessTest, ReadGivesLinesWithLineFeedsAndTracksThePosition) {
  // A last line without its line end is no record, as for READ.
  open_with(kUnit, "r.txt", "ab\r\ncd\n\nlast");
  EXPECT_EQ(__msportlib_d_curpos(kUnit), 0);
  struct Step {
    int32_t byte;
    long position;
  } steps[] = {{'a', 1}, {'b', 2}, {'\n', 4}, {'c', 5}, {'d', 6}, {'\n', 7}, {'\n', 8}, {-2, 8}};
  for (const Step& s : steps) {
    EXPECT_EQ(__msportlib_d_readchar(kUnit), s.byte) << s.position;
    EXPECT_EQ(__msportlib_d_curpos(kUnit), s.position) << char(s.byte);
  }
  EXPECT_EQ(pt::errsns().first, 0xFFFE);  // end of file
}

TEST_F(UnitAccessTest, SeekMovesFromStartCurrentAndEnd) {
  open_with(kUnit, "r.txt", "ab\r\ncd\nlast\n");
  struct Step {
    long offset;
    int32_t origin, result, next;
  } steps[] = {
      {4, 0, 0, 'c'}, {-1, 1, 0, 'c'}, {1, 1, 0, '\n'},     {-5, 2, 0, 'l'},
      {0, 0, 0, 'a'}, {0, 3, -1, 'b'}, {-100, 1, -1, '\n'},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(__msportlib_d_fseek(kUnit, s.offset, s.origin), s.result) << s.offset;
    EXPECT_EQ(__msportlib_d_readchar(kUnit), s.next) << s.offset;
  }
}

TEST_F(UnitAccessTest, AReadStatementContinuesTheRecordBytesWereTakenFrom) {
  open_with(kUnit, "r.txt", "first\nsecond\n");
  EXPECT_EQ(__msportlib_d_readchar(kUnit), 'f');
  Chars rest(6);
  EXPECT_EQ(pt::read_text(kUnit, rest), 0);
  EXPECT_EQ(rest.text, "irst  ");
  EXPECT_EQ(__msportlib_d_readchar(kUnit), 's');
}

TEST_F(UnitAccessTest, HandleAndNameOfAConnectedUnit) {
  open_with(kUnit, "h.txt", "");
  const std::string name = file("h.txt");
  Chars buf(100, '#');
  int32_t length = 100;
  int32_t h = __msportlib_d_gethandle(kUnit, buf.p(), &length);
  EXPECT_GT(h, 0);
  EXPECT_EQ(length, int32_t(name.size()));
  EXPECT_EQ(std::string(buf.p()), name);

  // A buffer without room for the name and its NUL gets nothing.
  Chars small(name.size(), '#');
  length = int32_t(name.size());
  EXPECT_EQ(__msportlib_d_gethandle(kUnit, small.p(), &length), h);
  EXPECT_EQ(length, int32_t(name.size()));
  EXPECT_EQ(small.text, std::string(name.size(), '#'));
}

TEST_F(UnitAccessTest, AnUnconnectedUnitIsRefused) {
  const int32_t none = kUnit + 2;
  int32_t length = 10;
  char buf[10];
  EXPECT_EQ(__msportlib_d_gethandle(none, buf, &length), -1);
  EXPECT_EQ(__msportlib_d_curpos(none), -1);
  EXPECT_EQ(__msportlib_d_fseek(none, 0, 0), -1);
  EXPECT_EQ(__msportlib_d_readchar(none), -1);
  EXPECT_EQ(__msportlib_d_writechar(none, 'x'), -1);
  EXPECT_EQ(pt::errsns().first, 0xFFFF);
  EXPECT_EQ(COMMITQQ(&none), 0);
  EXPECT_EQ(__msportlib_d_readchar(-7), -1);  // no such unit number
  EXPECT_FALSE(zt::file_exists(file("fort.33")));
}

TEST_F(UnitAccessTest, WrittenBytesCollectInTheRecordUntilALineFeed) {
  ASSERT_EQ(pt::open_file(kUnit, file("w.txt"), {{pt::K_STATUS, "NEW"}}), 0);
  for (char c : std::string("hi\nxy")) EXPECT_EQ(__msportlib_d_writechar(kUnit, c), c);
  EXPECT_EQ(__msportlib_d_curpos(kUnit), 5);  // "hi" and its line end, then "xy"
  // A WRITE statement continues the record.
  EXPECT_EQ(pt::write_text(kUnit, "z"), 0);
  // COMMITQQ writes held bytes out; the next byte starts a new record.
  EXPECT_EQ(__msportlib_d_writechar(kUnit, 'q'), 'q');
  EXPECT_EQ(COMMITQQ(&kUnit), -1);
  EXPECT_EQ(zt::read_file(file("w.txt")), "hi\nxyz\nq");
  // Closing writes a held record out as it stands.
  EXPECT_EQ(__msportlib_d_writechar(kUnit, 'r'), 'r');
  EXPECT_EQ(pt::close_unit(kUnit), 0);
  EXPECT_EQ(zt::read_file(file("w.txt")), "hi\nxyz\nqr");
}

// A full record buffer goes out without a line end and the record goes on.
TEST_F(UnitAccessTest, AFullRecordIsWrittenOutWithoutBreakingTheLine) {
  ASSERT_EQ(pt::open_file(kUnit, file("s.txt"), {{pt::K_STATUS, "NEW"}, {pt::K_RECL, 4}}), 0);
  for (char c : std::string("abcdefghij\nk\n")) EXPECT_EQ(__msportlib_d_writechar(kUnit, c), c);
  EXPECT_EQ(pt::close_unit(kUnit), 0);
  EXPECT_EQ(zt::read_file(file("s.txt")), "abcdefghij\nk\n");
}

TEST_F(UnitAccessTest, BinaryUnitsGiveAndTakeBytesAsTheyAre) {
  open_with(kUnit, "b.bin", std::string("\x01\r\n\x00\xff", 5), {{pt::K_FORM, "BINARY"}});
  for (int32_t b : {1, 13, 10, 0, 255, -2}) EXPECT_EQ(__msportlib_d_readchar(kUnit), b);
  EXPECT_EQ(__msportlib_d_fseek(kUnit, 0, 2), 0);
  for (char c : std::string("\n\r")) EXPECT_EQ(__msportlib_d_writechar(kUnit, c), c);
  EXPECT_EQ(__msportlib_d_curpos(kUnit), 7);
  EXPECT_EQ(pt::close_unit(kUnit), 0);
  EXPECT_EQ(zt::read_file(file("b.bin")), std::string("\x01\r\n\x00\xff\n\r", 7));
}

TEST_F(UnitAccessTest, CommitIsTrueForAReadOnlyUnit) {
  open_with(kUnit, "ro.txt", "x\n", {{58, "READ"}});
  EXPECT_EQ(COMMITQQ(&kUnit), -1);
  EXPECT_EQ(__msportlib_d_writechar(kUnit, 'y'), -1);
}

// Units 5 and 6 connect themselves to the standard input and output.
TEST(UnitAccessConsole, StandardUnitsConnectThemselves) {
  std::string input = "hi\n";
  zt::ChildResult r = zt::run_in_child(
      [] {
        for (int32_t b : {int32_t('h'), int32_t('i'), int32_t('\n'), -2}) {
          if (__msportlib_d_readchar(5) != b) std::printf("[read %d]", b);
        }
        for (char c : std::string("ab\nc")) __msportlib_d_writechar(6, c);
        const int32_t six = 6;
        if (COMMITQQ(&six) != -1) std::printf("[commit]");
      },
      &input);
  EXPECT_EQ(r.out, "ab\nc");
}

}  // namespace
