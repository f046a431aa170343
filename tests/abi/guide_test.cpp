// The call sequences of the compiler writer's guide (docs/abi.md), run as
// written: each test calls one sequence of tests/abi/sequences.c and checks
// the bytes it leaves in a file or variable. The last test keeps the guide
// and the sequences the same text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abi/sequences.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

constexpr std::string_view kEol = "\n";

std::string eol_lines(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (std::string_view l : lines) (s += l) += kEol;
  return s;
}

// CLOSE (unit): the sequences leave their units connected, and a file's
// bytes are all there only once its unit is closed.
void close_unit(int32_t unit) {
  zt::StmtBlock blk;
  zt::Items none(zt::Items::kKeywords);
  none.end();
  ASSERT_EQ(for_close(blk.get(), unit, ZR_CF_ERR_RETURN, none.desc(), none.addr()), 0);
}

template <class T>
std::string bytes_of(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

class Guide : public zt::TempDirTest {};

TEST_F(Guide, FormattedWriteWithImpliedDo) {
  struct Row {
    int32_t k[3];
    std::string record;
  };
  const Row rows[] = {
      {{10, 20, 30}, "K:  10  20  30"},
      {{1234, -5, -999}, "K:1234  -5-999"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(seq_write_implied_do(r.k), 0);
    close_unit(10);
    EXPECT_EQ(zt::read_file(file("fort.10")), eol_lines({r.record})) << r.record;
  }
}

TEST_F(Guide, ReadWithEndAndIostat) {
  struct Row {
    const char* input;
    int32_t sum;
    int32_t ios;
  };
  const Row rows[] = {
      {"   12\n   30\n", 42, ZR_IOSTAT_END},
      {"   12\r\n   30\r\n", 42, ZR_IOSTAT_END},
      {"", 0, ZR_IOSTAT_END},
      {"   12\n  1x3\n   30\n", 12, 64},  // input conversion error
  };
  for (const Row& r : rows) {
    zt::write_file(file("fort.11"), r.input);
    int32_t sum = -1;
    EXPECT_EQ(seq_read_until_end(&sum), r.ios) << r.input;
    EXPECT_EQ(sum, r.sum) << r.input;
    close_unit(11);
  }
}

TEST_F(Guide, OpenWithKeywords) {
  const std::string first = eol_lines({"first"});
  zt::write_file(file("log.txt"), first);
  const std::string name = file("log.txt");
  EXPECT_EQ(seq_open_append(name.data(), zr_word(name.size())), 0);
  EXPECT_EQ(zt::read_file(name), first + eol_lines({" appended"}));

  // STATUS='OLD' of a missing file: IOSTAT 29 and nothing created.
  const std::string missing = file("missing.txt");
  EXPECT_EQ(seq_open_append(missing.data(), zr_word(missing.size())), 29);
  EXPECT_FALSE(zt::file_exists(missing));
}

TEST_F(Guide, UnformattedArrayAndSection) {
  const double a[3] = {1.0, 2.0, 3.0};
  const double b[5] = {4.0, 5.0, 6.0, 7.0, 8.0};
  EXPECT_EQ(seq_write_unformatted(a, b), 0);
  close_unit(13);
  const int32_t len = 6 * 8;
  std::string want = bytes_of(len);
  for (double v : {1.0, 2.0, 3.0, 4.0, 6.0, 8.0}) want += bytes_of(v);
  want += bytes_of(len);
  EXPECT_EQ(zt::read_file(file("fort.13")), want);
}

TEST_F(Guide, InternalFile) {
  struct Row {
    int32_t n;
    double x;
    const char* line;
    int32_t ios;
  };
  const Row rows[] = {
      {42, 3.14159, "  42    3.14", 0},
      {-7, -0.005, "  -7   -0.01", 0},
      // Fields too narrow are filled with asterisks; IOSTAT= gets error 63.
      {12345, -1.5, "****   -1.50", 63},
      {-7, 123456.0, "  -7********", 63},
  };
  for (const Row& r : rows) {
    char line[12];
    std::memset(line, '?', sizeof line);
    EXPECT_EQ(seq_write_internal(line, r.n, r.x), r.ios);
    EXPECT_EQ(std::string(line, sizeof line), r.line);
  }
}

TEST_F(Guide, StatementSpecifiers) {
  char line[40];
  std::memset(line, '?', sizeof line);
  EXPECT_EQ(seq_write_specifiers(line, 1.5), 0);
  // The decimal comma, and the quotation marks of DELIM='QUOTE'; the
  // next statement on any unit has neither.
  EXPECT_EQ(std::string(line, sizeof line), "   1,50000000000000      \"ok\"           ");
}

TEST_F(Guide, NamelistGroup) {
  struct Row {
    uint32_t flags;
    std::string text;
  };
  const Row rows[] = {
      {0, eol_lines(
              {" $GRP", " I       =           1,", " X       =   2.50000000000000     ", " $END"})},
      {ZR_CF_STD_SEMANTICS,
       eol_lines({" &GRP", " I       =           1,", " X       =   2.50000000000000     ", " /"})},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(seq_write_namelist(r.flags, 1, 2.5), 0);
    close_unit(14);
    EXPECT_EQ(zt::read_file(file("fort.14")), r.text);
  }
}

TEST_F(Guide, DirectAccessRewrite) {
  EXPECT_EQ(seq_direct_rewrite(), 0);
  std::string want;
  for (int32_t v : {7, 8, 3, 4}) want += bytes_of(v);
  EXPECT_EQ(zt::read_file(file("direct.dat")), want);
}

// ---- The guide shows the sequences as they are ----------------------------

std::string read_source(const char* relative) {
  return zt::read_file(std::string(ZR_SOURCE_DIR) + "/" + relative);
}

// The pieces of sequences.c between "/* ---- name ---- */" and
// "/* ---- end ---- */" lines.
std::vector<std::string> marked_pieces(const std::string& c) {
  std::vector<std::string> out;
  std::istringstream in(c);
  std::string line, piece;
  bool inside = false;
  while (std::getline(in, line)) {
    bool marker = line.rfind("/* ---- ", 0) == 0 && line.size() > 12 &&
                  line.compare(line.size() - 8, 8, " ---- */") == 0;
    if (marker && line == "/* ---- end ---- */") {
      out.push_back(piece);
      inside = false;
    } else if (marker) {
      piece.clear();
      inside = true;
    } else if (inside) {
      (piece += line) += '\n';
    }
  }
  return out;
}

// The fenced ```c blocks of the guide.
std::vector<std::string> c_blocks(const std::string& md) {
  std::vector<std::string> out;
  std::istringstream in(md);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```c") {
      block.clear();
      inside = true;
    } else if (inside && line == "```") {
      out.push_back(block);
      inside = false;
    } else if (inside) {
      (block += line) += '\n';
    }
  }
  return out;
}

TEST(GuideText, ShowsEverySequenceAsCompiled) {
  const std::string md = read_source("docs/abi.md");
  const std::string c = read_source("tests/abi/sequences.c");
  ASSERT_FALSE(md.empty());
  ASSERT_FALSE(c.empty());
  const std::vector<std::string> pieces = marked_pieces(c);
  const std::vector<std::string> blocks = c_blocks(md);
  ASSERT_EQ(pieces.size(), 8u);
  // Every sequence appears in the guide, in order; other C blocks of the
  // guide (fragments that explain a layout) may stand between them.
  size_t next = 0;
  for (const std::string& b : blocks)
    if (next < pieces.size() && b == pieces[next]) ++next;
  EXPECT_EQ(next, pieces.size()) << "first sequence missing or changed in the guide:\n"
                                 << (next < pieces.size() ? pieces[next] : "");
}

}  // namespace
