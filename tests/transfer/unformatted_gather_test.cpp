// Large VARIABLE records of one numeric item, which go to the file straight
// from the item's storage: every script is run once with the record's bytes
// as one item and once split into two items (which builds the record in the
// buffer), and both runs must leave the same file, read back the same data
// and report the same results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 24;

struct Step {
  char op;      // 'W' WRITE, 'R' READ, 'B' BACKSPACE, 'S' REWIND
  size_t size;  // bytes of the record written or read
  int seed;     // its pattern
  int32_t iostat;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::pair<size_t, int>> file;  // the records the file ends with
  int recl;                                  // RECL in bytes, 0 for none
};

class UnformattedGather : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }

  // Runs the script; split writes every record as two items. Returns the
  // file's bytes.
  std::string run(const Case& c, bool split) {
    const std::string name = split ? "split.dat" : "whole.dat";
    std::vector<Kw> keywords = {S(K_FILE, name.c_str()), S(K_FORM, "UNFORMATTED"),
                                S(K_STATUS, "REPLACE")};
    if (c.recl) keywords.push_back(I(K_RECL, c.recl / 4));
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(keywords)), 0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& s = c.steps[i];
      StmtBlock b;
      switch (s.op) {
        case 'W': {
          const std::string data = pattern(s.size, s.seed);
          Items it;
          if (split) {
            const size_t half = s.size / 16 * 8;
            it.array(T_REAL8, data.data(), half).array(T_REAL8, data.data() + half, s.size - half);
          } else {
            it.array(T_REAL8, data.data(), s.size);
          }
          it.end();
          EXPECT_EQ(write_items(kUnit, it), s.iostat);
          break;
        }
        case 'R': {
          std::vector<double> in(s.size / 8);
          Items it;
          it.array(T_REAL8, in.data(), s.size).end();
          EXPECT_EQ(read_items(kUnit, it), s.iostat);
          if (s.iostat == 0) {
            EXPECT_TRUE(same_bytes(std::string(reinterpret_cast<char*>(in.data()), s.size),
                                   pattern(s.size, s.seed)));
          }
          break;
        }
        case 'B': EXPECT_EQ(for_backspace(b.get(), kUnit, CF_IOSTAT), s.iostat); break;
        case 'S': EXPECT_EQ(for_rewind(b.get(), kUnit, CF_IOSTAT), s.iostat); break;
      }
    }
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    return read_file(file(name));
  }
};

TEST_F(UnformattedGather, SameBytesAsTheBufferedRecord) {
  constexpr size_t kMin = 16 * 1024;
  constexpr size_t kLarge = 1 << 20;
  const std::vector<Case> cases = {
      {"one_large_record", {{'W', kLarge, 1, 0}}, {{kLarge, 1}}, 0},
      // Just at and just below the size from which the item is written
      // from its storage.
      {"smallest_and_below",
       {{'W', kMin, 1, 0}, {'W', kMin - 8, 2, 0}, {'W', kMin, 3, 0}},
       {{kMin, 1}, {kMin - 8, 2}, {kMin, 3}},
       0},
      // Small records wait in the write-behind buffer: they must land first.
      {"after_and_before_small_records",
       {{'W', 8, 1, 0}, {'W', 16, 2, 0}, {'W', 40000, 3, 0}, {'W', 24, 4, 0}},
       {{8, 1}, {16, 2}, {40000, 3}, {24, 4}},
       0},
      {"read_back_after_rewind_and_backspace",
       {{'W', 40000, 1, 0},
        {'W', 8, 2, 0},
        {'W', 70000, 3, 0},
        {'B', 0, 0, 0},
        {'R', 70000, 3, 0},
        {'S', 0, 0, 0},
        {'R', 40000, 1, 0},
        {'R', 8, 2, 0},
        {'R', 70000, 3, 0},
        {'R', 8, 0, -1}},
       {{40000, 1}, {8, 2}, {70000, 3}},
       0},
      // A record written in the middle of the file becomes its last.
      {"truncates_after_rewind",
       {{'W', 40000, 1, 0},
        {'W', 70000, 2, 0},
        {'W', 8, 3, 0},
        {'S', 0, 0, 0},
        {'R', 40000, 1, 0},
        {'W', 20000, 4, 0},
        {'B', 0, 0, 0},
        {'R', 20000, 4, 0},
        {'R', 8, 0, -1}},
       {{40000, 1}, {20000, 4}},
       0},
      {"truncates_after_backspace",
       {{'W', 40000, 1, 0},
        {'W', 8, 2, 0},
        {'W', 70000, 3, 0},
        {'B', 0, 0, 0},
        {'B', 0, 0, 0},
        {'W', 30000, 4, 0},
        {'W', 16, 5, 0}},
       {{40000, 1}, {30000, 4}, {16, 5}},
       0},
      // With RECL a record may not be longer; one that fits is written.
      {"recl_limits", {{'W', 40000, 1, 0}, {'W', 60000, 2, 66}}, {{40000, 1}}, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string want;
    for (const auto& [size, seed] : c.file) want += var_record(pattern(size, seed));
    const std::string whole = run(c, false);
    const std::string split = run(c, true);
    EXPECT_TRUE(same_bytes(split, want));
    EXPECT_TRUE(same_bytes(whole, want));
  }
}

}  // namespace
