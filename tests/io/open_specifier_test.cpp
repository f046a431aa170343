// OPEN specifiers: invalid values, inconsistent combinations and keyword
// value lookup, under IOSTAT and as fatal reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/open_keywords.h"

namespace {

using namespace zt;

// The expected lines of the fatal reports contain "unit 10", so they have to change together with
// this number.
constexpr int32_t kUnit = 10;

// One refused OPEN with the status expected in each mode. FILE= is left out of kws because
// run_cases adds it.
struct Case {
  const char* name;
  std::vector<Kw> kws;
  int32_t plain;   // IOSTAT without the compatibility option
  int32_t compat;  // IOSTAT with it; 0: not run
  // Added to the control flags in both modes, for a rule that depends on a further option, such as
  // CF_COMPAT_UNF.
  uint32_t extra_flags = 0;
};

// Checks refused OPENs by their traces: after each one the test directory must be empty and the
// unit usable. Every case therefore has to leave the directory as it found it, or the next one
// fails.
class OpenSpecifierTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Points TMPDIR at the test directory, so that a scratch file left behind there would show up
    // in list_dir. The base SetUp runs first because dir() is needed here.
    tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", dir().c_str());
  }
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    // The override of TMPDIR ends after the unit is closed and before the base class tears down
    // the directory it names.
    tmpdir_.reset();
    TempDirTest::TearDown();
  }

  // A failed OPEN leaves nothing on disk and the unit free and unconnected:
  // it can be opened and closed again at once.
  void expect_unit_unconnected() {
    EXPECT_EQ(list_dir(dir()), std::vector<std::string>{});
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "ok.dat")}), 0);
    EXPECT_TRUE(file_exists(file("ok.dat")));
    // DISPOSE='DELETE' removes the file this check has just created; the next case expects an
    // empty directory.
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
    EXPECT_EQ(list_dir(dir()), std::vector<std::string>{});
  }

  // Runs each case without and then with the compatibility option and compares the status for that
  // mode. ACCESS code 9, for example, must give 48 in the first run and 572 in the second.
  void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::vector<Kw> kws = c.kws;
      kws.push_back(S(K_FILE, "t.dat"));
      for (bool compat : {false, true}) {
        // A compat value of 0 means that the mode is skipped, not that success is expected.
        // ACCESS=APPEND with STATUS=NEW uses it, because that OPEN succeeds with the option and is
        // checked in CombinationsThatAreAllowed.
        if (compat && c.compat == 0) continue;
        SCOPED_TRACE(std::string(c.name) + (compat ? " (compatibility option)" : ""));
        uint32_t flags = CF_IOSTAT | c.extra_flags | (compat ? CF_COMPAT : 0);
        EXPECT_EQ(open_unit(kUnit, flags, KeywordList(kws)), compat ? c.compat : c.plain);
        expect_unit_unconnected();
      }
    }
  }

 private:
  std::unique_ptr<ScopedEnv> tmpdir_;
};

// Without the compatibility option every bad code gives the general status 48. With it most
// keywords have a number of their own, so ACTION gives 749 and MODE 571, while DISPOSE, RECORDTYPE
// and ORGANIZATION stay at 48.
TEST_F(OpenSpecifierTest, InvalidIntegerCodesGiveTheirErrorNumbers) {
  run_cases({
      {"ACCESS", {I(K_ACCESS, 9)}, 48, 572},
      {"STATUS", {I(K_STATUS, 6)}, 48, 570},
      {"FORM", {I(K_FORM, 5)}, 48, 574},
      {"BLANK", {I(K_BLANK, 3)}, 48, 573},
      {"CARRIAGECONTROL", {I(K_CARRIAGECONTROL, 4)}, 48, 754},
      {"DELIM", {I(K_DELIM, 4)}, 48, 751},
      {"PAD", {I(K_PAD, 3)}, 48, 753},
      {"POSITION", {I(K_POSITION, 4)}, 48, 748},
      {"SHARE", {I(K_SHARE, 6)}, 48, 575},
      {"ACTION", {I(K_ACTION, 4)}, 48, 749},
      {"ACTION negative", {I(K_ACTION, -1)}, 48, 749},
      {"MODE", {I(K_MODE, 4)}, 48, 571},
      {"DISPOSE", {I(K_DISPOSE, 7)}, 48, 48},
      {"RECORDTYPE", {I(K_RECORDTYPE, 8)}, 48, 48},
      {"ORGANIZATION", {I(K_ORGANIZATION, 4)}, 48, 48},
  });
}

// Most conflicts give 46 in both modes. Record length problems give 37, or 577 and 581 with the
// compatibility option, which also has its own numbers for DELIM (750) and PAD (752). IOFOCUS and
// TITLE are refused with 562 and 564 in either mode.
TEST_F(OpenSpecifierTest, InconsistentCombinationsAreRefused) {
  run_cases({
      {"READONLY with ACTION=WRITE", {I(K_READONLY, 1), S(K_ACTION, "WRITE")}, 46, 46},
      {"READONLY with ACTION=READWRITE", {I(K_READONLY, 1), S(K_ACTION, "READWRITE")}, 46, 46},
      {"ACTION=READ with MODE=WRITE", {S(K_ACTION, "READ"), S(K_MODE, "WRITE")}, 46, 46},
      {"READONLY with ACCESS=APPEND", {I(K_READONLY, 1), S(K_ACCESS, "APPEND")}, 46, 46},
      {"READONLY with STATUS=NEW", {I(K_READONLY, 1), S(K_STATUS, "NEW")}, 46, 46},
      {"ACTION=READ with STATUS=REPLACE", {S(K_ACTION, "READ"), S(K_STATUS, "REPLACE")}, 46, 46},
      {"ACTION=READ with STATUS=SCRATCH", {S(K_ACTION, "READ"), S(K_STATUS, "SCRATCH")}, 46, 46},
      {"ACCESS=APPEND with STATUS=NEW", {S(K_ACCESS, "APPEND"), S(K_STATUS, "NEW")}, 46, 0},
      {"SCRATCH with DISPOSE=KEEP", {S(K_STATUS, "SCRATCH"), S(K_DISPOSE, "KEEP")}, 46, 46},
      {"SCRATCH with DISPOSE=PRINT", {S(K_STATUS, "SCRATCH"), S(K_DISPOSE, "PRINT")}, 46, 46},
      {"READONLY with DISPOSE=DELETE", {I(K_READONLY, 1), S(K_DISPOSE, "DELETE")}, 46, 46},
      {"READONLY with DISPOSE=SUBMIT/DELETE",
       {I(K_READONLY, 1), S(K_DISPOSE, "SUBMIT/DELETE")},
       46,
       46},
      {"formatted SEGMENTED", {S(K_RECORDTYPE, "SEGMENTED")}, 46, 46},
      {"formatted VARIABLE", {S(K_FORM, "FORMATTED"), S(K_RECORDTYPE, "VARIABLE")}, 46, 46},
      {"direct VARIABLE",
       {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "VARIABLE"),
        I(K_RECL, 10)},
       46,
       46},
      {"keyed SEQUENTIAL organization",
       {S(K_ACCESS, "KEYED"), S(K_ORGANIZATION, "SEQUENTIAL")},
       46,
       46},
      {"direct SEQUENTIAL organization without FIXED",
       {S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "SEQUENTIAL"), I(K_RECL, 10)},
       46,
       46},
      {"keyed RELATIVE organization",
       {S(K_ACCESS, "KEYED"), S(K_ORGANIZATION, "RELATIVE")},
       46,
       46},
      {"direct INDEXED organization",
       {S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "INDEXED"), I(K_RECL, 10)},
       46,
       46},
      {"append INDEXED organization",
       {S(K_ACCESS, "APPEND"), S(K_ORGANIZATION, "INDEXED")},
       46,
       46},
      {"RELATIVE organization with STREAM",
       {S(K_ORGANIZATION, "RELATIVE"), S(K_RECORDTYPE, "STREAM"), I(K_RECL, 10)},
       46,
       46},
      {"VARIABLE with CARRIAGECONTROL=LIST",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "VARIABLE"), S(K_CARRIAGECONTROL, "LIST")},
       46,
       46},
      {"compatible unformatted sequential not STREAM",
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "STREAM_LF")},
       46,
       46,
       CF_COMPAT_UNF},
      {"DELIM on an unformatted unit", {S(K_FORM, "UNFORMATTED"), S(K_DELIM, "QUOTE")}, 46, 750},
      {"PAD on a binary unit", {S(K_FORM, "BINARY"), S(K_PAD, "YES")}, 46, 752},
      {"POSITION with direct access",
       {S(K_ACCESS, "DIRECT"), I(K_RECL, 10), S(K_POSITION, "REWIND")},
       46,
       46},
      {"direct access without RECL", {S(K_ACCESS, "DIRECT")}, 37, 577},
      {"FIXED records without RECL", {S(K_RECORDTYPE, "FIXED")}, 37, 577},
      {"RECL below 1", {I(K_RECL, -5)}, 37, 581},
      {"IOFOCUS", {I(K_IOFOCUS, 1)}, 562, 562},
      {"TITLE", {S(K_TITLE, "window")}, 564, 564},
  });
}

TEST_F(OpenSpecifierTest, CombinationsThatAreAllowed) {
  // Neighbours of the refused combinations, so that a check that refuses too
  // much shows up.
  const std::vector<std::vector<Kw>> lists = {
      {S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "SEQUENTIAL"), S(K_RECORDTYPE, "FIXED"),
       I(K_RECL, 10)},
      {S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "RELATIVE"), I(K_RECL, 10)},
      {S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL_BYTES, 10)},
      {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "VARIABLE")},
      {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED"), I(K_RECL, 20)},
      {S(K_FORM, "FORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL, 20)},
      {S(K_CARRIAGECONTROL, "NONE"), S(K_DELIM, "APOSTROPHE"), S(K_PAD, "NO"), S(K_BLANK, "ZERO")},
      {S(K_ACTION, "READWRITE"), S(K_MODE, "READWRITE"), S(K_SHARE, "DENYWR"), I(K_SHARED, 1)},
      {S(K_STATUS, "SCRATCH"), S(K_DISPOSE, "DELETE")},
      {S(K_POSITION, "APPEND"), S(K_ACCESS, "SEQUENTIAL")},
      {I(K_MAXREC, 5), I(K_BLOCKSIZE, 1000), I(K_BUFFERCOUNT, 2), I(54, 1), I(55, 2), I(56, 3)},
  };
  // The index in the trace counts from 0 and is the only label of a list, so inserting one in the
  // middle renumbers those after it.
  for (size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE("list " + std::to_string(i));
    std::vector<Kw> kws = lists[i];
    kws.push_back(S(K_FILE, "t.dat"));
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kws)), 0);
    // Deleting the file on CLOSE lets the next list start from an empty directory, so no OPEN
    // succeeds just because an earlier one left t.dat behind.
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
    EXPECT_EQ(list_dir(dir()), std::vector<std::string>{});
  }
  // Appending to a new file is refused only in the ordinary mode.
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT | CF_COMPAT,
                      {S(K_ACCESS, "APPEND"), S(K_STATUS, "NEW"), S(K_FILE, "t.dat")}),
            0);
  EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
}

// The rules the table pins down: letter case and trailing blanks are ignored, so "APPEND  "
// matches, but leading blanks count, a tab is no blank, and the whole word must match. "APPEN" and
// "APPENDED" are both refused, and so is an empty or all-blank value.
TEST_F(OpenSpecifierTest, CharacterValuesAreLookedUpByText) {
  struct Lookup {
    int code;
    const char* text;
    int32_t expected;
  };
  const Lookup lookups[] = {
      {K_ACCESS, "append", 0},
      {K_ACCESS, "APPEND  ", 0},
      {K_ACCESS, "Sequential", 0},
      {K_ACCESS, " APPEND", 45},
      {K_ACCESS, "APPENDED", 45},
      {K_ACCESS, "APPEN", 45},
      {K_ACCESS, "", 45},
      {K_ACCESS, " ", 45},
      {K_STATUS, "replace ", 0},
      {K_STATUS, "OLD\t", 45},
      {K_DISPOSE, "save", 0},
      {K_DISPOSE, "PRINT /DELETE", 45},
      {K_SHARE, "denyRW", 0},
      {K_SHARE, "DENY", 45},
      {K_POSITION, "asis", 0},
      {K_BLANK, " ZERO", 45},
      {K_DELIM, "QUOTES", 45},
      {K_PAD, "Y", 45},
      {K_CONVERT, "big_endian", 0},
      {K_CONVERT, "LITTLE", 45},
      {K_MODE, "readwrite", 0},
      {K_CARRIAGECONTROL, "fortran", 0},
      {K_ORGANIZATION, "sequential", 0},
      {K_FORM, "Formatted", 0},
      {K_RECORDTYPE, "stream_cr", 0},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(std::to_string(l.code) + " '" + l.text + "'");
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(l.code, l.text), S(K_FILE, "t.dat")}), l.expected);
    // An accepted value has created t.dat, which is deleted here; a refused one must have left
    // nothing, which the other branch checks.
    if (l.expected == 0) EXPECT_EQ(close_unit(kUnit, CF_IOSTAT, {S(K_DISPOSE, "DELETE")}), 0);
    else expect_unit_unconnected();
  }
}

// The valid FILE= that follows does not rescue the statement: one unknown code is enough for
// status 48, and no file may be created.
TEST_F(OpenSpecifierTest, UnknownKeywordCodesAreInvalidArguments) {
  for (int code : {0, 1, 3, 7, 30, 62, 70, 78, 83, -3, 100}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {I(code, 1), S(K_FILE, "t.dat")}), 48);
    expect_unit_unconnected();
  }
}

// Without IOSTAT a failure ends the program with the message line and the
// status as exit code.
TEST_F(OpenSpecifierTest, FailuresWithoutIostatEndTheProgram) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // OPEN is given "t.dat", but the messages for status 46 and 37 name the file by its full path,
  // so the expected text is built from the current directory.
  const std::string name = std::string(cwd) + "/t.dat";
  struct Fatal {
    std::vector<Kw> kws;
    uint32_t flags;
    // Equals the status where that fits an exit code, as with 48. The larger ones are expected as
    // 255, because an exit code keeps 8 bits and 572 would otherwise appear as 60.
    int exit_code;
    // The expected report without its newline. Some statuses add the unit and file and others,
    // such as 48, do not; the keyword value error 45 reports the file as "Unknown" although FILE=
    // is in the list.
    std::string line;
  };
  const Fatal cases[] = {
      {{I(K_ACCESS, 9)},
       0,
       48,
       "forrtl: severe (48): invalid argument to FORTRAN Run-Time Library"},
      {{I(K_ACCESS, 9)}, CF_COMPAT, 255, "forrtl: severe (572): illegal ACCESS value"},
      {{I(K_READONLY, 1), S(K_STATUS, "NEW")},
       0,
       46,
       "forrtl: severe (46): inconsistent OPEN/CLOSE parameters, unit 10, file " + name},
      {{S(K_ACCESS, "DIRECT")},
       0,
       37,
       "forrtl: severe (37): inconsistent record length, unit 10, file " + name},
      {{S(K_ACCESS, "DIRECT")}, CF_COMPAT, 255, "forrtl: severe (577): illegal record number"},
      {{I(K_RECL, 0x7FFFFFFF), S(K_FORM, "UNFORMATTED")},
       CF_COMPAT,
       255,
       "forrtl: severe (581): illegal RECL value"},
      {{S(K_ACCESS, " APPEND")},
       0,
       45,
       "forrtl: severe (45): keyword value error in OPEN statement, unit 10, file \"Unknown\""},
      {{S(K_FORM, "UNFORMATTED"), S(K_DELIM, "QUOTE")},
       CF_COMPAT,
       255,
       "forrtl: severe (750): DELIM= specifier not allowed for an UNFORMATTED file"},
      {{S(K_FORM, "UNFORMATTED"), S(K_PAD, "NO")},
       CF_COMPAT,
       255,
       "forrtl: severe (752): PAD= specifier not allowed for an UNFORMATTED file"},
      {{I(K_IOFOCUS, 1)}, 0, 255, "forrtl: severe (562): IOFOCUS illegal with non-window unit"},
      {{S(K_TITLE, "w")}, 0, 255, "forrtl: severe (564): TITLE illegal with non-window unit"},
  };
  for (const Fatal& f : cases) {
    SCOPED_TRACE(f.line);
    std::vector<Kw> kws = f.kws;
    kws.push_back(S(K_FILE, "t.dat"));
    KeywordList list(kws);
    // f.flags has no CF_IOSTAT, so the failing OPEN ends the process it runs in, which has to be a
    // child. open_unit takes the list by value, and the copy builds its descriptors anew over its
    // own texts.
    ChildResult r = run_in_child([&] { open_unit(kUnit, f.flags, list); });
    EXPECT_EQ(r.exit_code, f.exit_code);
    EXPECT_EQ(r.err, f.line + "\n");
    // Ending the program must not leave a file behind either, just as with a returned status.
    EXPECT_EQ(list_dir(dir()), std::vector<std::string>{});
  }
}

}  // namespace
