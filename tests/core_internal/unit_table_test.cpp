// The unit table through its internal interface: slots, chains, the
// anonymous stack, holding and the walk.
#include <gtest/gtest.h>
#include <climits>
#include <vector>
#include "core/unit_table.h"
#include "core/format_state.h"
#include "io/file_registry.h"
#include "platform/platform.h"
#include <cstring>
#include "support/support.h"

using namespace zr;

namespace {

LUB* as_lub(zr_word w) { return reinterpret_cast<LUB*>(w); }

// Acquires u without a statement block; fails the test unless it works.
LUB* hold(int32_t u, int kind = SK_INQUIRE) {
  zr_word slot = u;
  EXPECT_EQ(acquire_lub(u, &slot, nullptr, kind), kOk) << "unit " << u;
  return as_lub(slot);
}

void remove_all(std::initializer_list<int32_t> units) {
  for (int32_t u : units) EXPECT_EQ(remove_lub(u), kOk) << "unit " << u;
}

// Every unit the walk returns, releasing each; busy units show as "busy".
std::vector<std::string> walk(int kind = SK_INQUIRE) {
  std::vector<std::string> seen;
  int32_t c = kWalkStart;
  for (int guard = 0; guard < 100; ++guard) {
    LUB* L = nullptr;
    status_t s = next_lub(&L, &c, kind);
    if (s == kRecursiveIo) {
      seen.push_back("busy");
      continue;
    }
    EXPECT_EQ(s, kOk);
    if (c == kWalkStart) return seen;
    seen.push_back(std::to_string(L->id.unit));
    release_lub(L->id.unit);
  }
  ADD_FAILURE() << "walk does not end";
  return seen;
}

}  // namespace

TEST(UnitTable, RefusesUnitsOutsideTheTable) {
  for (int32_t u : {-6, -7, INT_MIN, 2147483643, INT_MAX}) {
    zr_word slot = u;
    EXPECT_EQ(acquire_lub(u, &slot, nullptr, SK_WRITE), 0xC0000020u) << u;
    EXPECT_EQ(slot, u);
    EXPECT_EQ(find_lub(u), nullptr);
  }
  // The largest unit whose u + 5 fits is still a unit.
  LUB* L = hold(kMaxUnit);
  EXPECT_EQ(L->id.unit, kMaxUnit);
  release_lub(kMaxUnit);
  remove_all({kMaxUnit});
}

TEST(UnitTable, NewLubIsZeroExceptUnitAndIsLinkedWithTheBlock) {
  zt::StmtBlock blk;
  zr_word slot = 42;
  ASSERT_EQ(acquire_lub(42, &slot, blk.get(), SK_READ), kOk);
  LUB* L = as_lub(slot);
  EXPECT_EQ(blk.lub(), slot);
  EXPECT_EQ(L->stmt_block, blk.get());
  EXPECT_EQ(L->id.unit, 42);
  EXPECT_EQ(L->stmt_kind, SK_READ);
  EXPECT_EQ(L->flags1 | L->flags2 | L->flags3, 0u);
  EXPECT_EQ(L->conn.handle, 0u);
  EXPECT_EQ(L->format_block, nullptr);
  EXPECT_EQ(find_lub(42), L);
  release_lub(42);
  EXPECT_EQ(blk.lub(), 0);
  EXPECT_EQ(L->stmt_block, nullptr);
  // The kind stays after release until the next acquisition.
  EXPECT_EQ(L->stmt_kind, SK_READ);
  remove_all({42});
}

TEST(UnitTable, SecondHoldIsRecursiveIoAndReleaseEndsIt) {
  struct Case {
    int32_t unit;
    zr_word slot_after_refusal;
  };
  // A direct slot keeps the unit number; a chained unit gets null.
  for (Case c : {Case{7, 7}, Case{1000, 0}}) {
    LUB* first = hold(c.unit);
    zr_word slot = c.unit;
    EXPECT_EQ(acquire_lub(c.unit, &slot, nullptr, SK_WRITE), 0xC0000028u) << c.unit;
    EXPECT_EQ(slot, c.slot_after_refusal);
    release_lub(c.unit);
    EXPECT_EQ(hold(c.unit), first);
    release_lub(c.unit);
    remove_all({c.unit});
  }
}

TEST(UnitTable, ChainIsKeptInAscendingUnitOrder) {
  // 100, 621 and 1142 all fall into bucket 210.
  for (int32_t u : {1142, 100, 621}) {
    hold(u);
    release_lub(u);
  }
  LUB* a = find_lub(100);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->id.next, find_lub(621));
  ASSERT_EQ(a->id.next->id.next, find_lub(1142));
  EXPECT_EQ(a->id.next->id.next->id.next, nullptr);
  EXPECT_EQ(walk(), (std::vector<std::string>{"100", "621", "1142"}));
  // Removing the middle one keeps the chain intact.
  remove_all({621});
  EXPECT_EQ(find_lub(100)->id.next, find_lub(1142));
  remove_all({100, 1142});
  EXPECT_EQ(walk(), std::vector<std::string>{});
}

TEST(UnitTable, AnonymousUnitIsAStackOfFreshLubs) {
  zt::StmtBlock b1, b2;
  zr_word s1 = -5, s2 = -5;
  ASSERT_EQ(acquire_lub(-5, &s1, b1.get(), SK_WRITE), kOk);
  ASSERT_EQ(acquire_lub(-5, &s2, b2.get(), SK_READ), kOk);
  ASSERT_NE(s1, s2);
  for (zr_word s : {s1, s2}) {
    LUB* L = as_lub(s);
    EXPECT_EQ(L->id.unit, -5);
    ASSERT_NE(L->format_block, nullptr);
    EXPECT_EQ(L->format_state, L->format_block);
    EXPECT_EQ(L->format_block->lub, L);
  }
  EXPECT_EQ(as_lub(s2)->id.next, as_lub(s1));
  EXPECT_EQ(b1.lub(), s1);
  EXPECT_EQ(b2.lub(), s2);
  // Release pops the newest, whatever the caller meant.
  release_lub(-5);
  EXPECT_EQ(b2.lub(), 0);
  EXPECT_EQ(b1.lub(), s1);
  release_lub(-5);
  EXPECT_EQ(b1.lub(), 0);
  // The walk never sees anonymous LUBs; removal of -5 leaves nothing behind.
  zr_word s3 = -5;
  ASSERT_EQ(acquire_lub(-5, &s3, nullptr, SK_WRITE), kOk);
  EXPECT_EQ(walk(), std::vector<std::string>{});
  EXPECT_EQ(remove_lub(-5), kOk);
  EXPECT_EQ(as_lub(s3)->id.unit, -5);  // still the caller's, still on the stack
  release_lub(-5);
}

TEST(UnitTable, RemoveOfAHeldUnitFreesItAndTheNextAcquisitionIsFresh) {
  for (int32_t u : {12, 700}) {
    zt::StmtBlock blk;
    zr_word slot = u;
    ASSERT_EQ(acquire_lub(u, &slot, blk.get(), SK_CLOSE), kOk);
    as_lub(slot)->conn.flags = CN_CONNECTED | CN_FORMATTED;
    EXPECT_EQ(remove_lub(u), kOk) << u;
    EXPECT_EQ(blk.lub(), 0);
    EXPECT_EQ(find_lub(u), nullptr);
    LUB* fresh = hold(u);
    EXPECT_EQ(fresh->flags1, 0u);
    release_lub(u);
    remove_all({u});
  }
  // Removing a unit nobody referenced creates and drops it again.
  EXPECT_EQ(remove_lub(55), kOk);
  EXPECT_EQ(find_lub(55), nullptr);
  EXPECT_EQ(remove_lub(-6), 0xC0000020u);
}

TEST(UnitTable, WalkIsInTableOrderAndStepsOverBusyUnits) {
  for (int32_t u : {3, 200, 50}) {
    hold(u);
    release_lub(u);
  }
  EXPECT_EQ(walk(), (std::vector<std::string>{"3", "50", "200"}));
  // A LUB held by an unfinished statement answers busy once; the walk goes on.
  hold(50);
  EXPECT_EQ(walk(), (std::vector<std::string>{"3", "busy", "200"}));
  release_lub(50);
  remove_all({3, 50, 200});
}

TEST(UnitTable, WalkStepsOverBusyChainedUnits) {
  // 300 and 821 share a bucket; 300 heads it.
  for (int32_t u : {300, 821, 5}) {
    hold(u);
    release_lub(u);
  }
  struct Case {
    int32_t busy;
    std::vector<std::string> seen;
  };
  for (const Case& c : {Case{300, {"5", "busy", "821"}}, Case{821, {"5", "300", "busy"}}}) {
    hold(c.busy);
    EXPECT_EQ(walk(), c.seen) << "busy " << c.busy;
    release_lub(c.busy);
  }
  remove_all({5, 300, 821});
}

TEST(UnitTable, WalkHoldsWhatItReturns) {
  hold(9);
  release_lub(9);
  int32_t c = kWalkStart;
  LUB* L = nullptr;
  ASSERT_EQ(next_lub(&L, &c, SK_INQUIRE), kOk);
  EXPECT_EQ(L->id.unit, 9);
  EXPECT_EQ(c, 14);
  zr_word slot = 9;
  EXPECT_EQ(acquire_lub(9, &slot, nullptr, SK_WRITE), 0xC0000028u);
  release_lub(9);
  // Nothing after it: the walk ends and the cursor starts over.
  EXPECT_EQ(next_lub(&L, &c, SK_INQUIRE), kOk);
  EXPECT_EQ(c, kWalkStart);
  remove_all({9});
}

TEST(UnitTable, ReleaseOfAnInvalidUnitIsAnInternalFailure) {
  zt::ChildResult r = zt::run_in_child([] { release_lub(-6); });
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_EQ(zt::first_line(r.err).rfind(
                "forrtl: severe (8): internal consistency check failure, file ", 0),
            0u)
      << r.err;
}

// A formatted unit L whose file has the record of unit O held open.
class PendingRecord : public zt::TempDirTest {
 protected:
  void SetUp() override {
    zt::TempDirTest::SetUp();
    L = hold(21);
    release_lub(21);
    O = hold(22);
    release_lub(22);
    entry.owner = O;
    entry.pending_record = 1;
    entry.ref_count = 2;
    for (LUB* u : {L, O}) {
      u->conn.flags = CN_CONNECTED | CN_FORMATTED;
      u->id.registry = &entry;
    }
    O->pos.flags = PS_AS_OPENED | PS_PENDING_PROMPT;
    O->pos.record_number = 4;
    O->conn.carriage_control = CC_FORTRAN;
    O->conn.record_type = RT_STREAM_LF;
    O->conn.handle = plat::open_file(file("shared.txt").c_str(), plat::ACCESS_WRITE, 0,
                                plat::CREATE_ALWAYS);
    ASSERT_NE(O->conn.handle, plat::kNoHandle);
    O->buf.capacity = 64;
    O->buf.start = buffer;
    std::memcpy(buffer, "      Name? ", 12);
    O->buf.record_start = buffer + 6;
    O->buf.current = buffer + 12;
    O->buf.end = buffer + 63;
    O->conn.record_length = 64;
  }
  void TearDown() override {
    plat::close_file(O->conn.handle);
    // The buffer and the entry are the fixture's; only the records are freed.
    for (LUB* u : {L, O}) {
      u->id.registry = nullptr;
      u->buf.start = nullptr;
    }
    remove_all({21, 22});
    zt::TempDirTest::TearDown();
  }
  RegistryEntry entry{};
  char buffer[64] = {};
  LUB* L = nullptr;
  LUB* O = nullptr;
};

TEST_F(PendingRecord, KindsThatLeaveTheHeldRecordAlone) {
  for (int kind : {4, 22, 23, 26, 27, 29, 36}) {
    zr_word slot = 21;
    ASSERT_EQ(acquire_lub(21, &slot, nullptr, kind), kOk) << kind;
    release_lub(21);
    EXPECT_EQ(entry.pending_record, 1) << kind;
  }
  // A sequential WRITE through the owner continues its own record.
  zr_word slot = 22;
  ASSERT_EQ(acquire_lub(22, &slot, nullptr, SK_WRITE_SEQ), kOk);
  release_lub(22);
  EXPECT_EQ(entry.pending_record, 1);
  EXPECT_EQ(O->pos.record_number, 4);
}

TEST_F(PendingRecord, AnotherUnitsStatementWritesTheHeldPromptFirst) {
  // A held prompt goes out as a line of its own: its carriage control
  // changes to the one that leaves the line open (blank to $, + to NUL).
  struct Case {
    char cc;
    const char* written;
  };
  int32_t record = O->pos.record_number;
  std::string before;
  for (Case c : {Case{' ', "Name? "}, Case{'+', "Name? "}, Case{'1', "\fName? \r"}}) {
    std::memcpy(buffer, "      Name? ", 12);
    buffer[5] = c.cc;
    O->buf.current = buffer + 12;
    entry.pending_record = 1;
    entry.cr_mark = entry.open_line_mark = 0;
    O->pos.flags = PS_AS_OPENED | PS_PENDING_PROMPT;
    zr_word slot = 21;
    ASSERT_EQ(acquire_lub(21, &slot, nullptr, SK_READ), kOk);
    release_lub(21);
    EXPECT_EQ(entry.pending_record, 0);
    EXPECT_EQ(O->pos.flags & (PS_PENDING_PROMPT | PS_AS_OPENED), 0u);
    EXPECT_EQ(O->pos.record_number, ++record);
    std::string now = zt::read_file(file("shared.txt"));
    EXPECT_EQ(now.substr(before.size()), c.written) << "control character " << c.cc;
    before = now;
  }
}

TEST_F(PendingRecord, ImpossibleKindIsAnInternalFailure) {
  for (int kind : {0, 5, 11, 18, 39}) {
    zt::ChildResult r = zt::run_in_child([&] {
      zr_word slot = 21;
      acquire_lub(21, &slot, nullptr, kind);
    });
    EXPECT_EQ(r.exit_code, 8) << kind;
    EXPECT_EQ(
        zt::first_line(r.err).rfind("forrtl: severe (8): internal consistency check failure", 0),
        0u)
        << kind << ": " << r.err;
  }
}
