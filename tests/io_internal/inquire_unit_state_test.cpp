// INQUIRE answers for units prepared by DEFINE FILE, before and after a
// statement connects them, and for settings outside their ranges (which no
// statement leaves).
#include <gtest/gtest.h>

#include <string>

#include "core/unit_table.h"
#include "io/inquire_list.h"
#include "io/open_keywords.h"
#include "support/unit_probe.h"

namespace {

using namespace zt;
namespace probe = zt::probe;

constexpr int32_t kUnit = 31;

class InquireUnitState : public TempDirTest {
 protected:
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    // What DEFINE FILE left stays with the unit until the table forgets it.
    EXPECT_EQ(zr::remove_lub(kUnit), zr::kOk);
    TempDirTest::TearDown();
  }
  zr::LUB* lub() {
    zr::LUB* L = zr::find_lub(kUnit);
    EXPECT_NE(L, nullptr);
    return L;
  }
};

TEST_F(InquireUnitState, AUnitPreparedByDefineFile) {
  // Records of 10 bytes (5 two-byte units), at the third.
  StmtBlock b;
  ASSERT_EQ(for_define_file(b.get(), kUnit, CF_IOSTAT, 9, 5, nullptr, 0), 0);
  probe::set_record_number(lub(), 3);

  Inquiry q;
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
      {"carriage control", Q_CARRIAGECONTROL,
       [](zr::LUB* L) { probe::set_carriage_control(L, 4); }},
      {"organization", Q_ORGANIZATION, [](zr::LUB* L) { probe::set_organization(L, 4); }},
      {"record type", Q_RECORDTYPE, [](zr::LUB* L) { probe::set_record_type(L, 8); }},
      {"delimiter", Q_DELIM, [](zr::LUB* L) { probe::set_delimiter(L, '*'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
    zr::LUB* L = lub();
    const uint8_t cc = probe::carriage_control(L), org = probe::organization(L),
                  type = probe::record_type(L), delim = probe::delimiter(L);
    c.spoil(L);
    Inquiry q;
    q.text(Q_ACCESS, 10).text(c.code, 8).text(Q_SHARE, 8);
    EXPECT_EQ(q.run(kUnit), 48);
    // What was answered before the failure stays; nothing after it.
    EXPECT_EQ(q.str(Q_ACCESS), "SEQUENTIAL");
    EXPECT_EQ(q.str(Q_SHARE), std::string(8, Inquiry::kMarker));
    probe::set_carriage_control(L, cc);
    probe::set_organization(L, org);
    probe::set_record_type(L, type);
    probe::set_delimiter(L, delim);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

TEST_F(InquireUnitState, AConnectedDefineFileUnitHasNoName) {
  // FIND connects it to its default file.
  StmtBlock d, f;
  ASSERT_EQ(for_define_file(d.get(), kUnit, CF_IOSTAT, 4, 1, nullptr, 0), 0);
  ASSERT_EQ(for_find(f.get(), kUnit, CF_IOSTAT, 1), 0);
  ASSERT_TRUE(probe::has(lub(), probe::connected | probe::defined));
  Inquiry q;
  q.text(Q_NAME, 6).number(Q_NAMED);
  ASSERT_EQ(q.run(kUnit), 0);
  EXPECT_EQ(q.str(Q_NAME), "      ");
  // It still has a file name, so it is NAMED.
  EXPECT_EQ(q.num(Q_NAMED), -1);
}

}  // namespace
