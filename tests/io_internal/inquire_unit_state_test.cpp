// INQUIRE answers for unit states that no statement of the tests can set up
// yet: a unit prepared by DEFINE FILE, and settings outside their ranges.
#include <gtest/gtest.h>

#include <string>

#include "core/unit_table.h"
#include "io/inquire_list.h"
#include "io/open_keywords.h"

namespace {

using namespace zt;

// Edits the LUB of a unit directly and checks how INQUIRE by unit number answers for it. A test
// first brings the LUB into being, by an inquiry or by OPEN, then changes flags or settings in it
// and runs an Inquiry that collects the answers. Changes made by hand have to be undone before the
// unit is used again, partly in the tests and partly in TearDown.
constexpr int32_t kUnit = 31;

class InquireUnitState : public TempDirTest {
 protected:
  void TearDown() override {
    // The status is ignored because a test may have closed the unit already or not connected it.
    // The LUB can stay in the table after that, so fields filled in by hand are zeroed.
    close_unit(kUnit, CF_IOSTAT);
    if (zr::LUB* L = zr::find_lub(kUnit)) {
      L->flags1 = 0;
      L->conn.recl = 0;
      L->pos.record_number = 0;
    }
    TempDirTest::TearDown();
  }
  zr::LUB* lub() {
    zr::LUB* L = zr::find_lub(kUnit);
    EXPECT_NE(L, nullptr);
    return L;
  }
};

TEST_F(InquireUnitState, AUnitPreparedByDefineFile) {
  // Make the LUB exist, then give it what DEFINE FILE leaves.
  Inquiry first;
  first.number(Q_OPENED);
  ASSERT_EQ(first.run(kUnit), 0);
  zr::LUB* L = lub();
  L->conn.flags = zr::CN_DEFINED | zr::CN_DIRECT | zr::CN_UNFORMATTED;
  L->conn.recl = 10;
  L->pos.record_number = 3;

  Inquiry q;
  // The answers are four characters wide, so YES gets a trailing blank and UNKNOWN is cut to UNKN.
  for (int code : {Q_DIRECT, Q_KEYED, Q_FORMATTED, Q_UNFORMATTED, Q_SEQUENTIAL, Q_NAME})
    q.text(code, 4);
  q.number(Q_RECL).number(Q_NEXTREC).number(Q_OPENED).number(Q_NAMED);
  ASSERT_EQ(q.run(kUnit), 0);
  EXPECT_EQ(q.str(Q_DIRECT), "YES ");
  EXPECT_EQ(q.str(Q_KEYED), "NO  ");
  EXPECT_EQ(q.str(Q_FORMATTED), "NO  ");
  EXPECT_EQ(q.str(Q_UNFORMATTED), "YES ");
  EXPECT_EQ(q.str(Q_SEQUENTIAL), "UNKN");
  EXPECT_EQ(q.str(Q_NAME), "    ");
  EXPECT_EQ(q.num(Q_RECL), 10);
  EXPECT_EQ(q.num(Q_NEXTREC), 3);
  EXPECT_EQ(q.num(Q_OPENED), 0);
  EXPECT_EQ(q.num(Q_NAMED), 0);
}

TEST_F(InquireUnitState, SettingsOutsideTheirRangesAreRefused) {
  struct Case {
    const char* what;
    int code;
    void (*spoil)(zr::LUB*);
  } cases[] = {
      {"carriage control", Q_CARRIAGECONTROL, [](zr::LUB* L) { L->conn.carriage_control = 4; }},
      {"organization", Q_ORGANIZATION, [](zr::LUB* L) { L->conn.organization = 4; }},
      {"record type", Q_RECORDTYPE, [](zr::LUB* L) { L->conn.record_type = 8; }},
      {"delimiter", Q_DELIM, [](zr::LUB* L) { L->modes.delimiter = '*'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
    zr::LUB* L = lub();
    const zr::LUB saved = *L;
    c.spoil(L);
    Inquiry q;
    // The spoiled item stands between two good ones, so the order of the list shows where
    // answering stopped.
    q.text(Q_ACCESS, 10).text(c.code, 8).text(Q_SHARE, 8);
    EXPECT_EQ(q.run(kUnit), 48);
    // What was answered before the failure stays; nothing after it.
    EXPECT_EQ(q.str(Q_ACCESS), "SEQUENTIAL");
    EXPECT_EQ(q.str(Q_SHARE), std::string(8, Inquiry::kMarker));
    // All four settings are put back, whichever one the case spoiled, so that the close does not
    // meet the bad value.
    L->conn.carriage_control = saved.conn.carriage_control;
    L->conn.organization = saved.conn.organization;
    L->conn.record_type = saved.conn.record_type;
    L->modes.delimiter = saved.modes.delimiter;
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

TEST_F(InquireUnitState, AConnectedDefineFileUnitHasNoName) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "d.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 2)}),
            0);
  lub()->conn.flags |= zr::CN_DEFINED;
  Inquiry q;
  q.text(Q_NAME, 6).number(Q_NAMED);
  ASSERT_EQ(q.run(kUnit), 0);
  EXPECT_EQ(q.str(Q_NAME), "      ");
  // It still has a file name, so it is NAMED.
  EXPECT_EQ(q.num(Q_NAMED), -1);
  lub()->conn.flags &= ~zr::CN_DEFINED;
}

}  // namespace
