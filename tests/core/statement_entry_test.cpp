// A statement on a unit outside the table, through the entry points: numbers
// the table refuses, and unit words wider than a unit number.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/support.h"
#include "zetrun.h"
#include "zetrun/io.h"

namespace {

using Entry = int32_t (*)(zr_word*, zr_word, uint32_t, const char*, zr_word*);

struct Statement {
  const char* name;
  Entry entry;
};
const Statement kStatements[] = {{"OPEN", for_open}, {"CLOSE", for_close}};

}  // namespace

TEST(StatementEntry, InvalidUnitIsReturnedUnderIostat) {
  for (const Statement& s : kStatements) {
    zt::StmtBlock blk;
    zt::Items kw(zt::Items::kKeywords);
    kw.end();
    EXPECT_EQ(s.entry(blk.get(), -7, 1, kw.desc(), kw.addr()), 32) << s.name;
    EXPECT_EQ(blk.lub(), 0) << s.name;
  }
}

TEST(StatementEntry, InvalidUnitWithoutIostatEndsTheProgram) {
  for (const Statement& s : kStatements) {
    zt::ChildResult r = zt::run_in_child([&] {
      zt::StmtBlock blk;
      zt::Items kw(zt::Items::kKeywords);
      kw.end();
      s.entry(blk.get(), -7, 0, kw.desc(), kw.addr());
    });
    // The exit status is the status code 0xC0000020; the shell sees its low byte.
    EXPECT_EQ(r.exit_code, 0x20) << s.name;
    EXPECT_EQ(r.err, "forrtl: severe (32): invalid logical unit number, unit -7, file unknown\n")
        << s.name;
  }
}

namespace {

constexpr std::string_view kEol = "\n";

// Unit words whose low 32 bits would name a unit: 6 (standard output), 10
// (fort.10), -1 (PRINT's unit, and INQUIRE by file).
constexpr int64_t kWideUnits[] = {(int64_t{1} << 32) + 6,
                                  (int64_t{1} << 32) + 10,
                                  -(int64_t{1} << 32) + 6,
                                  (int64_t{1} << 32) - 1,
                                  INT64_MAX,
                                  INT64_MIN};

using Simple = int32_t (*)(zr_word*, zr_word, uint32_t);
int32_t rewind_entry(zr_word* b, zr_word u, uint32_t f) { return for_rewind(b, u, f); }
int32_t backspace_entry(zr_word* b, zr_word u, uint32_t f) { return for_backspace(b, u, f); }

// Every kind of statement on unit word w, each under IOSTAT: the results in
// order.
std::vector<int32_t> statements_on(zr_word w) {
  std::vector<int32_t> results;
  zt::Items none(zt::Items::kKeywords);
  none.end();
  for (Entry e : {for_open, for_inquire, for_close}) {
    zt::StmtBlock blk;
    results.push_back(e(blk.get(), w, 1, none.desc(), none.addr()));
  }
  int32_t n = 42;
  zt::Items one;
  one.ref(zt::T_INT4, &n).end();
  for (Entry e : {for_write_seq_lis, for_write_seq, for_read_seq_lis, for_read_seq}) {
    zt::StmtBlock blk;
    results.push_back(e(blk.get(), w, 1, one.desc(), one.addr()));
  }
  for (Simple e : {rewind_entry, backspace_entry}) {
    zt::StmtBlock blk;
    results.push_back(e(blk.get(), w, 1));
  }
  return results;
}

class WideUnitWord : public zt::TempDirTest {
 protected:
  void SetUp() override {
    if (sizeof(zr_word) < 8) GTEST_SKIP() << "a unit word has 32 bits here";
    zt::TempDirTest::SetUp();
  }
};

}  // namespace

// A unit word beyond 32 bits is no unit: its low half is never used, so
// nothing reaches standard output and no fort.N file appears.
TEST_F(WideUnitWord, IsAnInvalidUnitForEveryStatement) {
  for (int64_t u : kWideUnits) {
    SCOPED_TRACE(u);
    zt::ChildResult r = zt::run_in_child([&] {
      const std::vector<int32_t> got = statements_on(static_cast<zr_word>(u));
      // INQUIRE answers for a unit that does not exist; the rest refuse it.
      const std::vector<int32_t> want = {32, 0, 32, 32, 32, 32, 32, 32, 32};
      if (got != want) {
        for (int32_t g : got) std::fprintf(stderr, "%d ", g);
        std::exit(1);
      }
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    for (const char* name : {"fort.6", "fort.10", "fort.-1"})
      EXPECT_FALSE(zt::file_exists(name)) << name;
  }
}

TEST_F(WideUnitWord, InquireSaysItDoesNotExist) {
  for (int64_t u : kWideUnits) {
    SCOPED_TRACE(u);
    int32_t exist = 7, opened = 7;
    zt::Items q(zt::Items::kKeywords);
    q.key(27).ref(zt::T_LOG4, &exist).key(35).ref(zt::T_LOG4, &opened).end();  // EXIST=, OPENED=
    zt::StmtBlock blk;
    EXPECT_EQ(for_inquire(blk.get(), static_cast<zr_word>(u), 1, q.desc(), q.addr()), 0);
    EXPECT_EQ(exist, 0);
    EXPECT_EQ(opened, 0);
  }
}

// Without IOSTAT= the message shows the number as the program gave it.
TEST_F(WideUnitWord, MessageShowsTheWholeNumber) {
  struct Case {
    int64_t unit;
    const char* number;
  };
  for (Case c :
       {Case{(int64_t{1} << 32) + 6, "4294967302"}, Case{-(int64_t{1} << 32) + 6, "-4294967290"}}) {
    zt::ChildResult r = zt::run_in_child([&] {
      int32_t n = 1;
      zt::Items one;
      one.ref(zt::T_INT4, &n).end();
      zt::StmtBlock blk;
      for_write_seq_lis(blk.get(), static_cast<zr_word>(c.unit), 0, one.desc(), one.addr());
    });
    EXPECT_EQ(r.exit_code, 32);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "forrtl: severe (32): invalid logical unit number, unit " +
                         std::string(c.number) + ", file unknown" + std::string(kEol));
  }
}
