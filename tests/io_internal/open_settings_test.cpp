// What OPEN and the implicit open leave in the unit: access, form, record
// type, carriage control, record length and RECL with their defaults, the
// file kind, blank/pad/delimiter handling, sharing, dispositions, the
// associated variable, and the conversion settings from CONVERT=, the
// compiled default and FORT_CONVERTn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/lub.h"
#include "core/unit_table.h"
#include "io/open.h"
#include "io/open_keywords.h"
#include "io/open_request.h"
#include "platform/platform.h"

namespace {

using namespace zr;
using zt::I;
using zt::Kw;
using zt::S;

// Runs OPEN, implicit_open and a repeated OPEN, then reads the resulting settings straight from
// the unit's LUB. Three tests are tables: a case gives keywords and compile flags, open() connects
// the unit on an empty file, the fields are compared, and reopen_clean() closes the unit and
// deletes the file before the next case. ImplicitOpen takes the LUB with acquire_lub instead, and
// gives it back before a statement uses the unit by number. The second fixture opens one file
// twice, where the LUB and the file handle must stay the same.
constexpr int32_t kUnit = 20;
constexpr uint32_t CF_STD = ZR_CF_STD_SEMANTICS;

class OpenSettings : public zt::TempDirTest {
 protected:
  void TearDown() override {
    // The status is ignored, since the table tests have closed the unit by the time this runs.
    zt::close_unit(kUnit, zt::CF_IOSTAT, {S(zt::K_DISPOSE, "DELETE")});
    zt::TempDirTest::TearDown();
  }
  // Opens kUnit on t.dat with the keywords and returns its LUB.
  LUB* open(std::vector<Kw> kws, uint32_t flags = 0) {
    zt::write_file(file("t.dat"), "");  // read-only units open existing files only
    // kws is this function's own copy, so adding FILE= leaves the caller's table entry unchanged.
    kws.push_back(S(zt::K_FILE, "t.dat"));
    int32_t r = zt::open_unit(kUnit, zt::CF_IOSTAT | flags, zt::KeywordList(kws));
    // ASSERT_EQ cannot be used in a function that returns a value. The failure is recorded here
    // and null is returned, on which the callers stop with ASSERT_NE.
    EXPECT_EQ(r, 0);
    return r == 0 ? find_lub(kUnit) : nullptr;
  }
  // Despite the name nothing is opened here: the close deletes t.dat, and the next open() writes
  // it again. Without this the next OPEN would meet a unit that is still connected to the same
  // file, where most keywords have no effect.
  void reopen_clean() { zt::close_unit(kUnit, zt::CF_IOSTAT, {S(zt::K_DISPOSE, "DELETE")}); }
};

TEST_F(OpenSettings, RecordLayoutByFormAccessAndRecordType) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    uint32_t flags;
    uint8_t record_type, carriage_control;
    // record_length is in bytes and includes what the layout adds, while recl keeps the number in
    // the statement's own units. RECL=10 for unformatted VARIABLE gives 10 * 4 + 8 = 48, the 8
    // being a 4-byte length before and after the data. SEGMENTED with RECL=20 gives 20 * 4 + 4 =
    // 84, and direct access with RECL=10 gives a plain 40.
    uint32_t record_length, recl, file_kind;
    // True when no RECL was given. recl is filled in all the same, so the flag is what tells a
    // default of 132 from RECL=132.
    bool defaulted;
    uint32_t form;
  };
  // The default lengths follow the same sums where there is one: unformatted sequential has 510 *
  // 4 + 8 = 2048, and formatted has 132 + 1, plus one more for the line end of STREAM_LF. BINARY
  // is different: its default recl of 65536 and its record_length of 1024 are independent, though
  // a given RECL=7 sets both to 7.
  const Case cases[] = {
      // Formatted sequential: STREAM_LF with a line end, STREAM without one.
      {"formatted", {}, 0, RT_STREAM_LF, CC_LIST, 133 + 1, 132, FK_FMT_SEQ, true, CN_FORMATTED},
      {"formatted CARRIAGECONTROL=NONE",
       {S(zt::K_CARRIAGECONTROL, "NONE")},
       0,
       RT_STREAM,
       CC_NONE,
       133,
       132,
       FK_FMT_SEQ,
       true,
       CN_FORMATTED},
      {"formatted, compatibility option",
       {},
       zt::CF_COMPAT,
       RT_STREAM_LF,
       CC_LIST,
       1024 + 1,
       1024,
       FK_FMT_SEQ,
       true,
       CN_FORMATTED},
      {"formatted STREAM_CR RECL=20 NONE",
       {S(zt::K_RECORDTYPE, "STREAM_CR"), S(zt::K_CARRIAGECONTROL, "NONE"), I(zt::K_RECL, 20)},
       0,
       RT_STREAM_CR,
       CC_NONE,
       21,
       20,
       FK_FMT_SEQ,
       false,
       CN_FORMATTED},
      {"formatted direct",
       {S(zt::K_ACCESS, "DIRECT"), S(zt::K_FORM, "FORMATTED"), I(zt::K_RECL, 20)},
       0,
       RT_FIXED,
       CC_NONE,
       20,
       20,
       FK_FMT_DIRECT,
       false,
       CN_FORMATTED},
      {"formatted direct, compatibility option",
       {S(zt::K_ACCESS, "DIRECT"), S(zt::K_FORM, "FORMATTED"), I(zt::K_RECL, 20)},
       zt::CF_COMPAT,
       RT_FIXED,
       CC_LIST,
       20 + 2,
       20,
       FK_FMT_DIRECT,
       false,
       CN_FORMATTED},
      {"formatted RELATIVE",
       {S(zt::K_ORGANIZATION, "RELATIVE"), I(zt::K_RECL, 12)},
       0,
       RT_FIXED,
       CC_NONE,
       12,
       12,
       FK_FMT_SEQ,
       false,
       CN_FORMATTED},
      // Unformatted RECL counts 4-byte units unless given in bytes.
      {"unformatted sequential",
       {S(zt::K_FORM, "UNFORMATTED")},
       0,
       RT_VARIABLE4,
       CC_NONE,
       2048,
       510,
       FK_UNF_SEQ,
       true,
       CN_UNFORMATTED},
      {"unformatted VARIABLE RECL=10",
       {S(zt::K_FORM, "UNFORMATTED"), I(zt::K_RECL, 10)},
       0,
       RT_VARIABLE4,
       CC_NONE,
       48,
       10,
       FK_UNF_SEQ,
       false,
       CN_UNFORMATTED},
      {"unformatted SEGMENTED RECL=20",
       {S(zt::K_FORM, "UNFORMATTED"), S(zt::K_RECORDTYPE, "SEGMENTED"), I(zt::K_RECL, 20)},
       0,
       RT_SEGMENTED,
       CC_NONE,
       84,
       20,
       FK_UNF_SEQ,
       false,
       CN_UNFORMATTED},
      {"unformatted direct RECL=10",
       {S(zt::K_ACCESS, "DIRECT"), I(zt::K_RECL, 10)},
       0,
       RT_FIXED,
       CC_NONE,
       40,
       10,
       FK_UNF_DIRECT,
       false,
       CN_UNFORMATTED},
      {"unformatted direct RECL=10 in bytes",
       {S(zt::K_ACCESS, "DIRECT"), I(zt::K_RECL_BYTES, 10)},
       0,
       RT_FIXED,
       CC_NONE,
       10,
       10,
       FK_UNF_DIRECT,
       false,
       CN_UNFORMATTED},
      {"keyed",
       {S(zt::K_ACCESS, "KEYED"), I(zt::K_RECL, 5)},
       0,
       RT_FIXED,
       CC_NONE,
       20,
       5,
       FK_UNF_KEYED,
       false,
       CN_UNFORMATTED},
      {"keyed formatted",
       {S(zt::K_ACCESS, "KEYED"), S(zt::K_FORM, "FORMATTED"), I(zt::K_RECL, 5)},
       0,
       RT_FIXED,
       CC_NONE,
       5,
       5,
       FK_FMT_KEYED,
       false,
       CN_FORMATTED},
      {"binary",
       {S(zt::K_FORM, "BINARY")},
       0,
       RT_STREAM,
       CC_NONE,
       1024,
       65536,
       FK_BIN_SEQ,
       true,
       CN_BINARY},
      {"binary as integer 3",
       {I(zt::K_FORM, 3), I(zt::K_RECL, 7)},
       0,
       RT_STREAM,
       CC_NONE,
       7,
       7,
       FK_BIN_SEQ,
       false,
       CN_BINARY},
      {"binary direct",
       {S(zt::K_FORM, "BINARY"), S(zt::K_ACCESS, "DIRECT"), I(zt::K_RECL, 7)},
       0,
       RT_FIXED,
       CC_NONE,
       7,
       7,
       FK_BIN_DIRECT,
       false,
       CN_BINARY},
      {"compatible unformatted",
       {S(zt::K_FORM, "UNFORMATTED")},
       zt::CF_COMPAT_UNF,
       RT_STREAM,
       CC_NONE,
       1024,
       65536,
       FK_COMPAT_SEQ,
       true,
       CN_COMPAT_FORM},
      {"compatible unformatted direct",
       {S(zt::K_ACCESS, "DIRECT"), I(zt::K_RECL, 3)},
       zt::CF_COMPAT_UNF,
       RT_FIXED,
       CC_NONE,
       3,
       3,
       FK_UNF_DIRECT,
       false,
       CN_COMPAT_FORM},
      {"integer RECORDTYPE 4 is VARIABLE",
       {S(zt::K_FORM, "UNFORMATTED"), I(zt::K_RECORDTYPE, 4)},
       0,
       RT_VARIABLE4,
       CC_NONE,
       2048,
       510,
       FK_UNF_SEQ,
       true,
       CN_UNFORMATTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LUB* L = open(c.kws, c.flags);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->conn.record_type, c.record_type);
    EXPECT_EQ(L->conn.carriage_control, c.carriage_control);
    EXPECT_EQ(L->conn.record_length, c.record_length);
    EXPECT_EQ(L->conn.recl, c.recl);
    EXPECT_EQ(L->conn.file_kind, c.file_kind);
    EXPECT_EQ((L->conn.flags & CN_RECL_DEFAULTED) != 0, c.defaulted);
    // Masking with all four form bits checks that the expected one is set and that the other three
    // are clear.
    EXPECT_EQ(L->conn.flags & (CN_FORMATTED | CN_UNFORMATTED | CN_BINARY | CN_COMPAT_FORM), c.form);
    // The expectation is taken partly from the case's name: an unformatted case counts RECL in
    // 4-byte units unless its name contains "bytes". Renaming a case, or adding one with RECL in
    // bytes, has to respect that. The compatible form is not counted in words, which is why its
    // RECL=3 gives a record length of 3.
    EXPECT_EQ((L->conn.flags & CN_RECL_WORDS) != 0,
              c.form == CN_UNFORMATTED && std::string(c.name).find("bytes") == std::string::npos);
    reopen_clean();
  }
}

TEST_F(OpenSettings, AccessOrganizationAndUnitFlags) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    uint32_t flags;
    // Bits that must be set in flags1, bits that must be clear in flags1, and bits that must be
    // set in flags3. A bit listed in none of them is not checked, so a case names just what its
    // keywords are meant to decide.
    uint32_t f1_set, f1_clear, f3_set;
    uint8_t organization, delimiter;
  };
  // An empty mask makes its check pass for whatever the unit holds, so it means "not examined",
  // not "no flags set".
  constexpr uint32_t none = 0;
  // Some cases differ by a single bit on purpose. READONLY sets CN_READONLY_GIVEN besides
  // CN_READ_ONLY, while ACTION=READ must leave it clear. Keyed access without ORGANIZATION= ends
  // up as ORG_INDEXED, and a delimiter of 0 stands for none.
  const Case cases[] = {
      {"defaults",
       {},
       0,
       MD_BLANK_NULL,
       CN_DIRECT | CN_KEYED | CN_APPEND | MD_PAD | CN_READ_ONLY | CN_WRITE_ONLY | CN_SHARED,
       CN_SHARE_COMPAT,
       ORG_SEQUENTIAL,
       0},
      {"classic defaults keep blanks as zeros",
       {},
       zt::CF_CLASSIC,
       none,
       MD_BLANK_NULL,
       none,
       ORG_SEQUENTIAL,
       0},
      {"BLANK=NULL under classic defaults",
       {S(zt::K_BLANK, "NULL")},
       zt::CF_CLASSIC,
       MD_BLANK_NULL,
       none,
       none,
       ORG_SEQUENTIAL,
       0},
      {"BLANK=ZERO", {S(zt::K_BLANK, "ZERO")}, 0, none, MD_BLANK_NULL, none, ORG_SEQUENTIAL, 0},
      {"append", {S(zt::K_ACCESS, "APPEND")}, 0, CN_APPEND, CN_DIRECT, none, ORG_SEQUENTIAL, 0},
      {"keyed",
       {S(zt::K_ACCESS, "KEYED"), I(zt::K_RECL, 4)},
       0,
       CN_KEYED,
       CN_DIRECT,
       none,
       ORG_INDEXED,
       0},
      {"direct RELATIVE",
       {S(zt::K_ACCESS, "DIRECT"), S(zt::K_ORGANIZATION, "RELATIVE"), I(zt::K_RECL, 4)},
       0,
       CN_DIRECT,
       CN_KEYED,
       none,
       ORG_RELATIVE,
       0},
      {"DELIM=QUOTE", {S(zt::K_DELIM, "QUOTE")}, 0, none, none, none, ORG_SEQUENTIAL, '"'},
      {"DELIM=APOSTROPHE",
       {S(zt::K_DELIM, "APOSTROPHE")},
       0,
       none,
       none,
       none,
       ORG_SEQUENTIAL,
       '\''},
      // The pad flag follows the standard-semantics option unless PAD='NO'.
      {"PAD absent, standard semantics", {}, CF_STD, MD_PAD, none, none, ORG_SEQUENTIAL, 0},
      {"PAD=YES, standard semantics",
       {S(zt::K_PAD, "YES")},
       CF_STD,
       MD_PAD,
       none,
       none,
       ORG_SEQUENTIAL,
       0},
      {"PAD=YES", {S(zt::K_PAD, "YES")}, 0, none, MD_PAD, none, ORG_SEQUENTIAL, 0},
      {"PAD=NO, standard semantics",
       {S(zt::K_PAD, "NO")},
       CF_STD,
       none,
       MD_PAD,
       none,
       ORG_SEQUENTIAL,
       0},
      {"READONLY",
       {I(zt::K_READONLY, 1)},
       0,
       CN_READ_ONLY | CN_READONLY_GIVEN,
       CN_WRITE_ONLY,
       none,
       ORG_SEQUENTIAL,
       0},
      {"ACTION=READ",
       {S(zt::K_ACTION, "READ")},
       0,
       CN_READ_ONLY,
       CN_READONLY_GIVEN | CN_WRITE_ONLY,
       none,
       ORG_SEQUENTIAL,
       0},
      {"MODE=WRITE",
       {S(zt::K_MODE, "WRITE")},
       0,
       CN_WRITE_ONLY,
       CN_READ_ONLY,
       none,
       ORG_SEQUENTIAL,
       0},
      {"SHARED", {I(zt::K_SHARED, 1)}, 0, CN_SHARED, none, CN_SHARE_COMPAT, ORG_SEQUENTIAL, 0},
      {"compatibility option shares", {}, zt::CF_COMPAT, CN_SHARED, none, none, ORG_SEQUENTIAL, 0},
      {"SHARE=DENYRW",
       {S(zt::K_SHARE, "DENYRW")},
       0,
       none,
       none,
       CN_SHARE_DENYRW,
       ORG_SEQUENTIAL,
       0},
      {"SHARE=DENYNONE",
       {S(zt::K_SHARE, "DENYNONE")},
       0,
       none,
       none,
       CN_SHARE_COMPAT,
       ORG_SEQUENTIAL,
       0},
      {"DISPOSE=PRINT/DELETE",
       {S(zt::K_DISPOSE, "PRINT/DELETE")},
       0,
       none,
       none,
       CN_DISP_DELETE | CN_DISP_PRINT,
       ORG_SEQUENTIAL,
       0},
      {"DISPOSE=SUBMIT",
       {S(zt::K_DISPOSE, "SUBMIT")},
       0,
       none,
       none,
       CN_DISP_SUBMIT,
       ORG_SEQUENTIAL,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LUB* L = open(c.kws, c.flags);
    ASSERT_NE(L, nullptr);
    // Comparing with the mask itself requires all of its bits; a test for nonzero would pass with
    // one of several.
    EXPECT_EQ(L->flags1 & c.f1_set, c.f1_set);
    EXPECT_EQ(L->flags1 & c.f1_clear, 0u);
    EXPECT_EQ(L->flags3 & c.f3_set, c.f3_set);
    EXPECT_EQ(L->conn.organization, c.organization);
    EXPECT_EQ(L->modes.delimiter, c.delimiter);
    // Dispositions other than DELETE would run commands at close.
    L->conn.flags &= ~(CN_DISP_PRINT | CN_DISP_SUBMIT);
    reopen_clean();
  }
}

TEST_F(OpenSettings, MaxrecAndAssociatedVariable) {
  int32_t var = 0;
  // The keyword list is built by hand and passed to for_open directly, because the associated
  // variable must be passed by reference. The lengths given to chars() are those of the literals,
  // and end() has to come before the list is used.
  zt::Items kw(zt::Items::kKeywords);
  kw.key(zt::K_FILE).chars("t.dat", 5);
  kw.key(zt::K_ACCESS).chars("DIRECT", 6);
  kw.key(zt::K_RECL).value(zt::T_INT4, int32_t{4});
  kw.key(zt::K_MAXREC).value(zt::T_INT4, int32_t{9});
  // The variable is an int32_t but is described as T_INT2. The checks below show that the unit
  // keeps the type from the keyword list along with the address.
  kw.key(zt::K_ASSOCVAR).ref(zt::T_INT2, &var);
  kw.end();
  zt::StmtBlock b;
  ASSERT_EQ(for_open(b.get(), kUnit, zt::CF_IOSTAT, kw.desc(), kw.addr()), 0);
  LUB* L = find_lub(kUnit);
  EXPECT_EQ(L->conn.max_record, 9u);
  EXPECT_EQ(L->conn.assoc_var, &var);
  EXPECT_EQ(L->conn.assoc_type, zt::T_INT2);
  // The unit has to be closed before the second for_open, or that would be a repeated OPEN of a
  // connected file.
  reopen_clean();

  // Code 4: the value is the variable's address.
  zt::Items kw4(zt::Items::kKeywords);
  kw4.key(zt::K_FILE).chars("t.dat", 5);
  kw4.key(zt::K_ASSOCVAR_ADDR).value(zt::T_INT4, reinterpret_cast<zr_word>(&var));
  kw4.end();
  ASSERT_EQ(for_open(b.get(), kUnit, zt::CF_IOSTAT, kw4.desc(), kw4.addr()), 0);
  L = find_lub(kUnit);
  EXPECT_EQ(L->conn.assoc_var, &var);
  EXPECT_EQ(L->conn.assoc_type, zt::T_INT4);
}

TEST_F(OpenSettings, ConversionFromConvertDefaultAndEnvironment) {
  struct Case {
    const char* name;
    std::vector<Kw> kws;
    uint32_t flags;   // compiled default: kind byte in bits 8..15, big-endian bit 16
    const char* env;  // FORT_CONVERT20, or null
    bool convert, big_endian;
    uint8_t kind;
  };
  constexpr uint32_t kBig = ZR_CF_BIG_ENDIAN;
  auto kind = [](uint32_t k) { return ZR_CF_CONVERT_KIND(k); };
  // FORT_CONVERT20 wins over CONVERT=, which wins over the compiled default. CONVERT= adjusts the
  // default and may keep parts of it: MORG over a big-endian default stays big-endian, and NATIVE
  // turns conversion off but leaves the big-endian flag set. So CN_BIG_ENDIAN alone does not show
  // that data is converted. The variable starts afresh instead: morg over the same default gives
  // big_endian false. Its value is accepted in either case of letters.
  const Case cases[] = {
      {"no conversion", {}, 0, nullptr, false, false, CK_IEEE},
      {"compiled big-endian", {}, kBig, nullptr, true, true, CK_IEEE},
      {"compiled kind", {}, kind(CK_MORD), nullptr, true, false, CK_MORD},
      {"compiled kind 255 is none", {}, kind(255), nullptr, false, false, CK_IEEE},
      {"BIG_ENDIAN keeps the kind",
       {S(zt::K_CONVERT, "BIG_ENDIAN")},
       kind(CK_IBM),
       nullptr,
       true,
       true,
       CK_IBM},
      {"LITTLE_ENDIAN",
       {S(zt::K_CONVERT, "LITTLE_ENDIAN")},
       kBig | kind(CK_CRAY),
       nullptr,
       false,
       false,
       CK_IEEE},
      {"MORD", {S(zt::K_CONVERT, "MORD")}, 0, nullptr, true, false, CK_MORD},
      {"MORG keeps big-endian", {S(zt::K_CONVERT, "MORG")}, kBig, nullptr, true, true, CK_MORG},
      {"IBM", {S(zt::K_CONVERT, "IBM")}, 0, nullptr, true, true, CK_IBM},
      {"CRAY", {S(zt::K_CONVERT, "CRAY")}, 0, nullptr, true, true, CK_CRAY},
      {"FDX", {S(zt::K_CONVERT, "FDX")}, 0, nullptr, true, false, CK_FDX},
      {"FGX", {S(zt::K_CONVERT, "FGX")}, 0, nullptr, true, false, CK_FGX},
      {"NATIVE", {S(zt::K_CONVERT, "NATIVE")}, kBig, nullptr, false, true, CK_IEEE},
      {"integer 0 is NATIVE", {I(zt::K_CONVERT, 0)}, kind(CK_FDX), nullptr, false, false, CK_FDX},
      {"variable overrides CONVERT",
       {S(zt::K_CONVERT, "IBM")},
       0,
       "big_endian",
       true,
       true,
       CK_IEEE},
      {"variable NATIVE", {S(zt::K_CONVERT, "CRAY")}, kBig, "Native", false, false, CK_IEEE},
      {"variable LITTLE_ENDIAN", {}, kBig, "little_endian", false, false, CK_IEEE},
      {"variable MORG", {}, kBig, "morg", true, false, CK_MORG},
      {"variable CRAY", {}, 0, "CRAY", true, true, CK_CRAY},
      {"variable FGX", {}, 0, "fgx", true, false, CK_FGX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable's name ends in the unit number, so it must change together with kUnit. It is
    // set before the OPEN that reads it and lasts for this pass of the loop.
    zt::ScopedEnv env("FORT_CONVERT20", c.env);
    std::vector<Kw> kws = c.kws;
    kws.push_back(S(zt::K_FORM, "UNFORMATTED"));
    LUB* L = open(kws, c.flags);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ((L->conn.flags & CN_CONVERT) != 0, c.convert);
    EXPECT_EQ((L->conn.flags & CN_BIG_ENDIAN) != 0, c.big_endian);
    EXPECT_EQ(L->conn.convert_kind, c.kind);
    reopen_clean();
  }
  // Only the first 20 characters of the value count.
  zt::ScopedEnv env("FORT_CONVERT20", "BIG_ENDIAN          x");
  EXPECT_EQ(
      zt::open_unit(kUnit, zt::CF_IOSTAT, {S(zt::K_FILE, "t.dat"), S(zt::K_FORM, "UNFORMATTED")}),
      46);
}

// The statements that connect a unit themselves.
TEST_F(OpenSettings, ImplicitOpen) {
  // acquire_lub stores the LUB's address here as a plain word, which is cast back to a pointer
  // after each call.
  zr_word slot = 0;
  // An unformatted sequential WRITE: records that may grow.
  ASSERT_EQ(acquire_lub(kUnit, &slot, nullptr, SK_WRITE), 0u);
  LUB* L = reinterpret_cast<LUB*>(slot);
  ASSERT_EQ(implicit_open(L, ACC_SEQUENTIAL, STAT_UNKNOWN, FORM_UNFORMATTED), 0u);
  // With no FILE= the name is made from the unit number, here 20.
  EXPECT_TRUE(zt::file_exists(file("fort.20")));
  EXPECT_EQ(L->conn.record_type, RT_VARIABLE4);
  EXPECT_EQ(L->conn.record_length, 2048u);
  EXPECT_EQ(L->conn.recl, 510u);
  EXPECT_TRUE(L->conn.flags & CN_RECL_DEFAULTED);
  // The hold is given up before reopen_clean() runs a CLOSE on the same unit.
  release_lub(kUnit);
  reopen_clean();

  // A direct-access READ of a unit nobody opened: no RECL, nothing created.
  ASSERT_EQ(acquire_lub(kUnit, &slot, nullptr, SK_READ), 0u);
  L = reinterpret_cast<LUB*>(slot);
  const status_t st = implicit_open(L, ACC_DIRECT, STAT_OLD, FORM_UNFORMATTED);
  EXPECT_EQ(st, severe(37));
  EXPECT_FALSE(zt::file_exists(file("fort.20")));
  // As the statement does: the failure resets the unit and releases it.
  L->control.err_return = true;
  EXPECT_EQ(report_unit_failure(ACT_RESET, st, st, L), 37);
  reopen_clean();

  // A unit prepared as DEFINE FILE leaves it: RECL in bytes as given, the
  // record count and the associated variable. OPEN of such a unit fails.
  int32_t var = 0;
  ASSERT_EQ(acquire_lub(kUnit, &slot, nullptr, SK_DEFINE_FILE), 0u);
  L = reinterpret_cast<LUB*>(slot);
  L->conn.flags |= CN_DEFINED | CN_DIRECT | CN_UNFORMATTED;
  L->conn.recl = 20;
  L->conn.max_record = 7;
  L->conn.assoc_var = &var;
  L->conn.assoc_type = zt::T_INT4;
  // Released without being connected, so that the OPEN below finds a unit that has only its DEFINE
  // FILE settings.
  release_lub(kUnit);
  EXPECT_EQ(zt::open_unit(kUnit, zt::CF_IOSTAT, {S(zt::K_FILE, "t.dat")}), 21);
  EXPECT_FALSE(zt::file_exists(file("t.dat")));
  // The refused OPEN must leave the prepared settings in place, since the implicit open below
  // takes its record length, record count and variable from them.
  ASSERT_EQ(acquire_lub(kUnit, &slot, nullptr, SK_FIND), 0u);
  L = reinterpret_cast<LUB*>(slot);
  ASSERT_EQ(implicit_open(L, ACC_DIRECT, STAT_UNKNOWN, FORM_UNFORMATTED), 0u);
  EXPECT_EQ(L->conn.record_type, RT_FIXED);
  // The 20 is already in bytes and is not multiplied by 4, unlike RECL in an OPEN for unformatted
  // direct access, where 10 gives 40.
  EXPECT_EQ(L->conn.record_length, 20u);
  EXPECT_EQ(L->conn.recl, 20u);
  EXPECT_EQ(L->conn.max_record, 7u);
  EXPECT_EQ(L->conn.assoc_var, &var);
  EXPECT_FALSE(L->conn.flags & CN_RECL_DEFAULTED);
  release_lub(kUnit);
}

}  // namespace

namespace {

using namespace zr;
using zt::I;
using zt::S;

// Uses unit 21 and, unlike OpenSettings, closes it without deleting the file, since a test here
// works on one connection throughout.
class OpenConnected : public zt::TempDirTest {
 protected:
  void TearDown() override {
    zt::close_unit(21, zt::CF_IOSTAT);
    zt::TempDirTest::TearDown();
  }
};

// A second OPEN of the same file changes BLANK, DELIM and PAD only: the file
// position and every other setting stay.
TEST_F(OpenConnected, SameFileChangesOnlyBlankDelimAndPad) {
  zt::write_file(file("s.dat"), "0123456789\n");
  ASSERT_EQ(zt::open_unit(21, zt::CF_IOSTAT, {S(zt::K_FILE, "s.dat"), S(zt::K_POSITION, "APPEND")}),
            0);
  LUB* L = find_lub(21);
  const plat::handle_t h = L->conn.handle;
  // Moving by 0 from the current position returns that position. The file has ten digits and a
  // line feed, so APPEND leaves it at 11.
  ASSERT_EQ(plat::seek_file(h, 0, 1), 11);
  EXPECT_TRUE(L->modes.flags & MD_BLANK_NULL);
  // Mixes the three keywords that may take effect with three that must not. REWIND would move the
  // position to 0, FORTRAN would replace CC_LIST, and RECL=7 would replace the default 132.
  ASSERT_EQ(zt::open_unit(21, zt::CF_IOSTAT | ZR_CF_STD_SEMANTICS,
                          {S(zt::K_FILE, "s.dat"), S(zt::K_BLANK, "ZERO"), S(zt::K_DELIM, "QUOTE"),
                           S(zt::K_PAD, "YES"), S(zt::K_POSITION, "REWIND"),
                           S(zt::K_CARRIAGECONTROL, "FORTRAN"), I(zt::K_RECL, 7)}),
            0);
  // The same LUB and the same handle show that the file was not closed and opened again, which the
  // position alone would not prove.
  EXPECT_EQ(find_lub(21), L);
  EXPECT_EQ(L->conn.handle, h);
  EXPECT_EQ(plat::seek_file(h, 0, 1), 11);
  EXPECT_FALSE(L->modes.flags & MD_BLANK_NULL);
  EXPECT_EQ(L->modes.delimiter, '"');
  EXPECT_TRUE(L->modes.flags & MD_PAD);  // PAD='YES' follows the statement's standard semantics
  EXPECT_EQ(L->conn.carriage_control, CC_LIST);
  EXPECT_EQ(L->conn.recl, 132u);
  // Turns the three settings back the other way, so that both directions of the change are covered
  // on one connection.
  ASSERT_EQ(zt::open_unit(21, zt::CF_IOSTAT,
                          {S(zt::K_FILE, "s.dat"), S(zt::K_BLANK, "NULL"), S(zt::K_DELIM, "NONE"),
                           S(zt::K_PAD, "NO")}),
            0);
  EXPECT_TRUE(L->modes.flags & MD_BLANK_NULL);
  EXPECT_EQ(L->modes.delimiter, 0);
  EXPECT_FALSE(L->modes.flags & MD_PAD);
}

// The conversion a unit was connected with survives a second OPEN of its
// file by a statement compiled with another default.
TEST_F(OpenConnected, SameFileKeepsTheConversion) {
  ASSERT_EQ(zt::open_unit(
                21, zt::CF_IOSTAT,
                {S(zt::K_FILE, "u.dat"), S(zt::K_FORM, "UNFORMATTED"), S(zt::K_CONVERT, "IBM")}),
            0);
  // Neither CONVERT= nor a compiled default is given here. On a fresh unit that means no
  // conversion and CK_IEEE, so the IBM settings found below can only come from the first OPEN.
  ASSERT_EQ(
      zt::open_unit(21, zt::CF_IOSTAT, {S(zt::K_FILE, "u.dat"), S(zt::K_FORM, "UNFORMATTED")}), 0);
  LUB* L = find_lub(21);
  EXPECT_TRUE(L->conn.flags & CN_CONVERT);
  EXPECT_TRUE(L->conn.flags & CN_BIG_ENDIAN);
  EXPECT_EQ(L->conn.convert_kind, CK_IBM);
}

}  // namespace
