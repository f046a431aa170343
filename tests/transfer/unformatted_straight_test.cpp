// Large VARIABLE records read straight from the file into the first item:
// records that begin in the bytes read ahead and end in the file, records
// longer and shorter than the item, damaged length words, BACKSPACE over
// such a record, CONVERT applied in place, a statement whose items come in
// later calls, and records too long to hold whole, read in parts from a
// disk file and from a pipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 23;
constexpr uint32_t CF_END = ZR_CF_END_RETURN;

class UnformattedStraight : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  void open_file(const std::string& contents, const char* convert = "NATIVE") {
    write_file(file("rec.dat"), contents);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                        {S(K_FILE, "rec.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, convert)}),
              0);
  }
};

int32_t backspace(int32_t unit) {
  StmtBlock b;
  return for_backspace(b.get(), unit, CF_IOSTAT);
}

// Reads a record into two CHARACTER items of first and second bytes (none
// for a zero size); *got receives both items' bytes.
int32_t read_two(size_t first, size_t second, std::string* got) {
  std::string a(first, '\0'), b(second, '\0');
  Items it;
  if (first) it.chars(a.data(), first);
  if (second) it.chars(b.data(), second);
  it.end();
  const int32_t r = read_items(kUnit, it);
  *got = a + b;
  return r;
}

const std::string kSmall = pattern(10, 1);
const std::string kBig = pattern(40000, 2);
const std::string kHuge = pattern(70000, 3);

// The bytes of the big record with its length words, the trailing one
// replaced by t.
std::string big_with_trailer(uint32_t t) {
  std::string r = var_record(kBig);
  std::memcpy(&r[r.size() - 4], &t, 4);
  return r;
}

TEST_F(UnformattedStraight, RecordsAgainstItems) {
  struct Step {
    char op;        // 'R' READ, 'B' BACKSPACE
    size_t first;   // bytes of the first item
    size_t second;  // bytes of a second item
    int32_t iostat;
    std::string want;  // the bytes the items received, compared up to its size
  };
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Step> steps;
  };
  const std::string files3 = var_record(kSmall) + var_record(kBig) + var_record(kHuge);
  const std::vector<Case> cases = {
      // After the small record the read-ahead holds the start of the big one.
      {"split_between_read_ahead_and_file",
       files3,
       {{'R', 10, 0, 0, kSmall},
        {'R', 40000, 0, 0, kBig},
        {'R', 70000, 0, 0, kHuge},
        {'R', 1, 0, -1, ""}}},
      {"record_longer_than_item",
       files3,
       {{'R', 0, 0, 0, ""},
        {'R', 30000, 0, 0, kBig.substr(0, 30000)},
        {'R', 20000, 50000, 0, kHuge}}},
      {"rest_of_record_in_second_item",
       files3,
       {{'R', 10, 0, 0, kSmall}, {'R', 39999, 1, 0, kBig}, {'R', 69000, 1000, 0, kHuge}}},
      {"record_shorter_than_item",
       files3,
       {{'R', 10, 0, 0, kSmall}, {'R', 50000, 0, 67, kBig}, {'R', 70000, 0, 0, kHuge}}},
      {"second_item_beyond_record",
       files3,
       {{'R', 10, 0, 0, kSmall}, {'R', 40000, 1, 67, kBig}, {'R', 70000, 0, 0, kHuge}}},
      {"first_record_of_file",
       var_record(kBig) + var_record(kSmall),
       {{'R', 40000, 0, 0, kBig}, {'R', 10, 0, 0, kSmall}}},
      {"backspace_after_straight_read",
       files3,
       {{'R', 10, 0, 0, kSmall},
        {'R', 40000, 0, 0, kBig},
        {'B', 0, 0, 0, ""},
        {'R', 40000, 0, 0, kBig},
        {'B', 0, 0, 0, ""},
        {'B', 0, 0, 0, ""},
        {'R', 10, 0, 0, kSmall},
        {'R', 30000, 0, 0, kBig.substr(0, 30000)},
        {'B', 0, 0, 0, ""},
        {'R', 40000, 0, 0, kBig},
        {'R', 70000, 0, 0, kHuge},
        {'B', 0, 0, 0, ""},
        {'R', 70000, 0, 0, kHuge}}},
      {"trailer_differs",
       var_record(kSmall) + big_with_trailer(40001) + var_record(kSmall),
       {{'R', 10, 0, 0, kSmall}, {'R', 40000, 0, 39, ""}}},
      {"trailer_differs_first_record", big_with_trailer(39999), {{'R', 40000, 0, 39, ""}}},
      {"data_cut_short",
       var_record(kSmall) + var_record(kBig).substr(0, 30000),
       {{'R', 10, 0, 0, kSmall}, {'R', 40000, 0, 39, ""}}},
      {"trailer_cut_short",
       var_record(kSmall) + var_record(kBig).substr(0, 40006),
       {{'R', 10, 0, 0, kSmall}, {'R', 40000, 0, 39, ""}}},
      {"rest_beyond_item_cut_short", var_record(kBig).substr(0, 35000), {{'R', 20000, 0, 39, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_file(c.contents);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& s = c.steps[i];
      if (s.op == 'B') {
        EXPECT_EQ(backspace(kUnit), s.iostat);
        continue;
      }
      std::string got;
      EXPECT_EQ(read_two(s.first, s.second, &got), s.iostat);
      EXPECT_TRUE(same_bytes(got.substr(0, s.want.size()), s.want));
    }
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// CONVERT is done in place on what the item received, also when the record
// ends before the item does.
TEST_F(UnformattedStraight, ConvertInPlace) {
  std::vector<int32_t> values(12000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i * 2654435761u);
  std::string be(values.size() * 4, '\0');
  for (size_t i = 0; i < values.size(); ++i)
    for (int k = 0; k < 4; ++k)
      be[4 * i + k] = static_cast<char>(uint32_t(values[i]) >> (24 - 8 * k));
  open_file(var_record("x", true) + var_record(be, true) + var_record(be, true), "BIG_ENDIAN");
  std::string x;
  ASSERT_EQ(read_bytes(kUnit, 1, &x), 0);
  for (size_t n : {size_t{12000}, size_t{12500}}) {
    SCOPED_TRACE(n);
    std::vector<int32_t> in(n, -7);
    Items it;
    it.array(T_INT4, in.data(), n * 4).end();
    EXPECT_EQ(read_items(kUnit, it), n == 12000 ? 0 : 67);
    EXPECT_TRUE(std::equal(values.begin(), values.end(), in.begin()));
  }
}

// Items that come in later calls: the record, and its failure, belong to the
// statement's first call; the item then receives the bytes from the buffer.
TEST_F(UnformattedStraight, ItemsInLaterCalls) {
  open_file(var_record(kBig) + big_with_trailer(7));
  std::string in(40000, '\0');
  Items none, item;
  none.end_call();
  item.chars(in.data(), in.size()).end();
  {
    StmtBlock b;
    EXPECT_EQ(for_read_seq(b.get(), kUnit, CF_IOSTAT, none.desc(), none.addr()), 0);
    EXPECT_EQ(for_read_seq_xmit(b.get(), item.desc(), item.addr()), 0);
    EXPECT_TRUE(same_bytes(in, kBig));
  }
  {
    StmtBlock b;
    EXPECT_EQ(for_read_seq(b.get(), kUnit, CF_IOSTAT, none.desc(), none.addr()), 39);
  }
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  open_file("");
  StmtBlock b;
  EXPECT_EQ(for_read_seq(b.get(), kUnit, CF_IOSTAT | CF_END, none.desc(), none.addr()), -1);
}

// Records longer than the reader holds whole go in parts: small items copy
// from the buffer part by part, large ones read straight from the file, and
// what the items leave is passed over (moved over on a disk file, read
// through on a pipe), the trailing length word compared at the end.
TEST_F(UnformattedStraight, LongRecordsInParts) {
  const std::string a = pattern(3 << 20, 4), b = pattern((3 << 20) + 7, 5);
  // The last record's trailing length word says one byte more.
  std::string damaged = var_record(a);
  damaged[damaged.size() - 4] += 1;
  const std::string contents = var_record(a) + var_record(b) + var_record(kSmall) + damaged;
  // Each READ: the item sizes, then what the items must hold and the IOSTAT.
  struct Step {
    std::vector<size_t> items;
    std::string want;
    int32_t iostat;
  };
  const std::vector<Step> steps = {
      {{1000, 100, a.size() - 1100}, a, 0},
      {{5000, 5000, 5000, 1}, b.substr(0, 15001), 0},
      {{10}, kSmall, 0},
      // Found when the record ends: the item has its bytes.
      {{3}, a.substr(0, 3), 39},
      {{1}, "", -1},
  };
  auto run = [&](std::string* report) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& st = steps[i];
      std::vector<std::string> in;
      for (size_t n : st.items) in.emplace_back(n, '\0');
      Items it;
      for (std::string& x : in) it.chars(x.data(), x.size());
      it.end();
      const int32_t r = read_items(kUnit, it, CF_IOSTAT | CF_END);
      std::string got;
      for (const std::string& x : in) got += x;
      if (r != st.iostat || got.substr(0, st.want.size()) != st.want)
        *report += "step " + std::to_string(i) + ": IOSTAT " + std::to_string(r) + "\n";
    }
  };

  open_file(contents);
  std::string report;
  run(&report);
  EXPECT_EQ(report, "") << "disk file";

  // The same bytes through a pipe, which can only be read on.
  zt::ChildResult r = zt::run_in_child(
      [&] {
        std::string rep;
        if (open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "/dev/stdin"), S(K_FORM, "UNFORMATTED"), S(K_ACTION, "READ")}) !=
            0) {
          rep = "not opened\n";
        } else {
          run(&rep);
        }
        std::fputs(rep.c_str(), stdout);
      },
      &contents);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "") << "pipe";
}

}  // namespace
