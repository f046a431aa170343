// INQUIRE by unit and by file: the answers for units that do not exist, are
// not connected or are connected in various ways, how answers are stored,
// and the failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "io/inquire_list.h"
#include "io/open_keywords.h"

namespace {

using namespace zt;

constexpr uint32_t CF_STD = ZR_CF_STD_SEMANTICS;
constexpr uint32_t CF_TRUE_ONE = ZR_CF_TRUE_IS_ONE;
// The number is also spelled out elsewhere and must change together with them: in the
// FORT_CONVERT12 environment variable and in the expected "12" for NUMBER.
constexpr int32_t kUnit = 12;

// Gives each test a temporary directory and closes the units the tests connect, so that a test
// stopped halfway by an ASSERT leaves no connection behind for the next one.
class InquireTest : public TempDirTest {
 protected:
  void TearDown() override {
    // Units 12, 13 and 40 are closed whether or not the test connected them, so the results are
    // ignored, and CF_IOSTAT makes a failure come back as a number instead of ending the test
    // program. This comes before the base class's TearDown so that no unit still holds a file of
    // the directory by then. A test that uses another unit must close it itself or add it here.
    for (int32_t u : {kUnit, kUnit + 1, 40}) close_unit(u, CF_IOSTAT);
    TempDirTest::TearDown();
  }
};

// Asks every character specifier, NUMBER, RECL, NEXTREC, BLOCKSIZE and the
// logical ones; returns the answers by code (numbers as decimal text).
std::map<int, std::string> ask_all(int32_t unit, uint32_t flags,
                                   const std::string* file = nullptr) {
  Inquiry q;
  if (file) q.given(Q_FILE, *file);
  // 300 characters leave room for a full path in NAME; a narrower variable would cut the answer
  // and the comparison with the expected name would fail.
  for (int code : kTextSpecifiers) q.text(code, 300);
  for (int code : {Q_NUMBER, Q_RECL, Q_NEXTREC, Q_BLOCKSIZE, Q_EXIST, Q_OPENED, Q_NAMED})
    q.number(code);
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void. After a failed INQUIRE the map is therefore still filled, from whatever the variables
  // hold.
  EXPECT_EQ(q.run(unit, flags), 0);
  std::map<int, std::string> a;
  for (int code : kTextSpecifiers) a[code] = q.trimmed(code);
  for (int code : {Q_NUMBER, Q_RECL, Q_NEXTREC, Q_BLOCKSIZE, Q_EXIST, Q_OPENED, Q_NAMED})
    a[code] = std::to_string(q.num(code));
  return a;
}

// Compares only the specifiers listed in want, so a table row can name just the answers it is
// about and extra entries in got are ignored. The ASSERT leaves this function alone: the calling
// test goes on with its next row.
void expect_answers(const std::map<int, std::string>& got, const std::map<int, std::string>& want) {
  for (const auto& [code, text] : want) {
    auto it = got.find(code);
    ASSERT_NE(it, got.end()) << "specifier " << code;
    EXPECT_EQ(it->second, text) << "specifier " << code;
  }
}

// The answers that every unit without a connection gives in the same way,
// whether the unit table knows the unit or refuses its number.
const std::map<int, std::string> kUnconnectedCommon = {
    {Q_ORGANIZATION, "UNKNOWN"},
    {Q_RECORDTYPE, "UNKNOWN"},
    {Q_SEQUENTIAL, "UNKNOWN"},
    {Q_DIRECT, "UNKNOWN"},
    {Q_KEYED, "UNKNOWN"},
    {Q_FORMATTED, "UNKNOWN"},
    {Q_BINARY, "UNKNOWN"},
    {Q_ACTION, "UNDEFINED"},
    {Q_MODE, "UNKNOWN"},
    {Q_READ, "UNKNOWN"},
    {Q_WRITE, "UNKNOWN"},
    {Q_READWRITE, "UNKNOWN"},
    {Q_DELIM, "UNDEFINED"},
    {Q_PAD, "YES"},
    {Q_POSITION, "UNDEFINED"},
    {Q_SHARE, "UNKNOWN"},
    {Q_CONVERT, "UNKNOWN"},
    {Q_OPENED, "0"},
    {Q_RECL, "0"},
    {Q_NEXTREC, "0"},
    {Q_BLOCKSIZE, "0"},
    {Q_UNFORMATTED, "UNKNOWN"},
    {Q_CARRIAGECONTROL, "UNKNOWN"},
};

TEST_F(InquireTest, UnitsWithoutAConnection) {
  struct Case {
    const char* what;
    int32_t unit;
    uint32_t flags;
    // Holds only what is particular to the row; the answers in kUnconnectedCommon are merged in by
    // the loop below.
    std::map<int, std::string> want;
  } cases[] = {
      {"a unit the table knows",
       99,
       CF_IOSTAT,
       {{Q_EXIST, "-1"},
        {Q_NUMBER, "99"},
        {Q_NAMED, "0"},
        {Q_NAME, ""},
        {Q_ACCESS, "UNKNOWN"},
        {Q_FORM, "UNKNOWN"},
        {Q_BLANK, "UNKNOWN"}}},
      {"the same with the standard-semantics option",
       99,
       CF_IOSTAT | CF_STD,
       {{Q_EXIST, "-1"},
        {Q_NUMBER, "-1"},
        {Q_ACCESS, "UNDEFINED"},
        {Q_FORM, "UNDEFINED"},
        {Q_BLANK, "UNDEFINED"},
        {Q_CARRIAGECONTROL, "UNKNOWN"}}},
      {"the same with the compatibility option",
       99,
       CF_IOSTAT | CF_COMPAT,
       {{Q_NAME, "UNKNOWN"}, {Q_NUMBER, "99"}, {Q_ACCESS, "UNKNOWN"}}},
      {"a refused unit number",
       -7,
       CF_IOSTAT,
       {{Q_EXIST, "0"}, {Q_NUMBER, "0"}, {Q_NAMED, "0"}, {Q_NAME, ""}, {Q_ACCESS, "UNKNOWN"}}},
      {"a refused unit number, standard semantics",
       -7,
       CF_IOSTAT | CF_STD,
       {{Q_EXIST, "0"}, {Q_NUMBER, "-1"}, {Q_FORM, "UNDEFINED"}}},
      {"a refused unit number, compatibility option",
       -7,
       CF_IOSTAT | CF_COMPAT,
       {{Q_NAME, "UNKNOWN"}, {Q_CARRIAGECONTROL, "UNDEFINED"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<int, std::string> want = c.want;
    // insert keeps a key that is already there, so the row's own answer wins over the common one.
    // In the last row CARRIAGECONTROL stays "UNDEFINED" although the common table says "UNKNOWN".
    // Starting from the common table and inserting the row would turn this round.
    want.insert(kUnconnectedCommon.begin(), kUnconnectedCommon.end());
    expect_answers(ask_all(c.unit, c.flags), want);
  }
}

// The flags are 0 here, so a failure would end the program instead of being returned. Unit -7 must
// give 0 as the result and plain false for both logicals.
TEST_F(InquireTest, ARefusedUnitIsNoFailureEvenWithoutIostat) {
  Inquiry q;
  q.number(Q_EXIST).number(Q_OPENED);
  EXPECT_EQ(q.run(-7, 0), 0);
  EXPECT_EQ(q.num(Q_EXIST), 0);
  EXPECT_EQ(q.num(Q_OPENED), 0);
}

// One OPEN and a selection of the answers expected afterwards. The flags are used for the OPEN and
// for the INQUIRE alike, with CF_IOSTAT added by the loop.
struct ConnectedCase {
  const char* what;
  std::vector<Kw> open;
  uint32_t flags;
  std::map<int, std::string> want;
};

// A table of OPEN configurations and what INQUIRE answers for them.
TEST_F(InquireTest, ConnectedUnits) {
  // Written before the loop because several rows connect this file, among them the read-only and
  // the appending one. Files made by a row stay in the directory, so the later rows that name
  // a.dat open the file left by the first.
  write_file(file("old.dat"), std::string(40, 'x'));
  const std::vector<ConnectedCase> cases = {
      {"formatted sequential by default",
       {S(K_FILE, "a.dat")},
       0,
       {{Q_ACCESS, "SEQUENTIAL"},
        {Q_FORM, "FORMATTED"},
        {Q_BLANK, "NULL"},
        {Q_CARRIAGECONTROL, "LIST"},
        {Q_ORGANIZATION, "SEQUENTIAL"},
        {Q_RECORDTYPE, "STREAM_LF"},
        {Q_SEQUENTIAL, "YES"},
        {Q_DIRECT, "NO"},
        {Q_KEYED, "NO"},
        {Q_FORMATTED, "YES"},
        {Q_UNFORMATTED, "NO"},
        {Q_BINARY, "NO"},
        {Q_ACTION, "READWRITE"},
        {Q_MODE, "READWRITE"},
        {Q_READ, "YES"},
        {Q_WRITE, "YES"},
        {Q_READWRITE, "YES"},
        {Q_DELIM, "NONE"},
        {Q_PAD, "NO"},
        {Q_POSITION, "ASIS"},
        {Q_SHARE, "DENYNONE"},
        {Q_CONVERT, "NATIVE"},
        {Q_RECL, "132"},
        {Q_NEXTREC, "0"},
        {Q_BLOCKSIZE, "8192"},
        {Q_NUMBER, "12"},
        {Q_EXIST, "-1"},
        {Q_OPENED, "-1"},
        {Q_NAMED, "-1"}}},
      {"standard semantics: PAD follows it",
       {S(K_FILE, "a.dat")},
       CF_STD,
       {{Q_PAD, "YES"}, {Q_FORM, "FORMATTED"}}},
      {"formatted sequential with the classic-defaults option",
       {S(K_FILE, "a.dat")},
       CF_CLASSIC,
       {{Q_BLANK, "ZERO"}}},
      {"unformatted direct, read-only",
       {S(K_FILE, "old.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"), I(K_RECL, 10),
        S(K_ACTION, "READ")},
       0,
       {{Q_ACCESS, "DIRECT"},
        {Q_FORM, "UNFORMATTED"},
        {Q_BLANK, "UNKNOWN"},
        {Q_CARRIAGECONTROL, "NONE"},
        {Q_RECORDTYPE, "FIXED"},
        {Q_SEQUENTIAL, "NO"},
        {Q_DIRECT, "YES"},
        {Q_FORMATTED, "NO"},
        {Q_UNFORMATTED, "YES"},
        {Q_BINARY, "NO"},
        {Q_ACTION, "READ"},
        {Q_MODE, "READ"},
        {Q_READ, "YES"},
        {Q_WRITE, "NO"},
        {Q_READWRITE, "NO"},
        {Q_DELIM, "UNDEFINED"},
        {Q_POSITION, "UNDEFINED"},
        {Q_RECL, "10"},
        {Q_NEXTREC, "1"}}},
      {"unformatted direct under standard semantics: BLANK is UNDEFINED",
       {S(K_FILE, "old.dat"), S(K_ACCESS, "DIRECT"), I(K_RECL, 4)},
       CF_STD,
       {{Q_BLANK, "UNDEFINED"}, {Q_FORM, "UNFORMATTED"}}},
      {"binary, big-endian, DENYWR, BLOCKSIZE rounded",
       {S(K_FILE, "b.dat"), S(K_FORM, "BINARY"), S(K_CONVERT, "BIG_ENDIAN"), S(K_SHARE, "DENYWR"),
        I(K_BLOCKSIZE, 1000)},
       0,
       {{Q_FORM, "BINARY"},
        {Q_BINARY, "YES"},
        {Q_UNFORMATTED, "NO"},
        {Q_FORMATTED, "NO"},
        {Q_RECORDTYPE, "STREAM"},
        {Q_CONVERT, "BIG_ENDIAN"},
        {Q_SHARE, "DENYWR"},
        {Q_BLOCKSIZE, "1024"},
        {Q_RECL, "65536"},
        {Q_CARRIAGECONTROL, "NONE"}}},
      {"write-only fixed records with FORTRAN carriage control",
       {S(K_FILE, "c.dat"), S(K_ACTION, "WRITE"), S(K_DELIM, "QUOTE"), S(K_BLANK, "ZERO"),
        S(K_CARRIAGECONTROL, "FORTRAN"), S(K_RECORDTYPE, "FIXED"), I(K_RECL, 20),
        S(K_SHARE, "DENYRW")},
       0,
       {{Q_ACTION, "WRITE"},
        {Q_MODE, "WRITE"},
        {Q_READ, "NO"},
        {Q_WRITE, "YES"},
        {Q_READWRITE, "NO"},
        {Q_DELIM, "QUOTE"},
        {Q_BLANK, "ZERO"},
        {Q_CARRIAGECONTROL, "FORTRAN"},
        {Q_RECORDTYPE, "FIXED"},
        {Q_RECL, "20"},
        {Q_SHARE, "DENYRW"}}},
      {"apostrophe delimiter, DENYRD",
       {S(K_FILE, "d.dat"), S(K_DELIM, "APOSTROPHE"), S(K_SHARE, "DENYRD")},
       0,
       {{Q_DELIM, "APOSTROPHE"}, {Q_SHARE, "DENYRD"}}},
      {"appending",
       {S(K_FILE, "old.dat"), S(K_ACCESS, "APPEND")},
       0,
       {{Q_ACCESS, "SEQUENTIAL"}, {Q_POSITION, "APPEND"}, {Q_SEQUENTIAL, "YES"}}},
      {"POSITION='REWIND'",
       {S(K_FILE, "old.dat"), S(K_POSITION, "REWIND")},
       0,
       {{Q_POSITION, "REWIND"}}},
      {"unformatted segmented",
       {S(K_FILE, "s.dat"), S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       0,
       {{Q_RECORDTYPE, "SEGMENTED"},
        {Q_UNFORMATTED, "YES"},
        {Q_CONVERT, "NATIVE"},
        {Q_RECL, "510"}}},
      {"unformatted variable, little-endian",
       {S(K_FILE, "v.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "LITTLE_ENDIAN")},
       0,
       {{Q_RECORDTYPE, "VARIABLE"}, {Q_CONVERT, "NATIVE"}}},
      {"compatible unformatted form",
       {S(K_FILE, "k.dat"), S(K_FORM, "UNFORMATTED")},
       CF_COMPAT_UNF,
       {{Q_FORM, "UNFORMATTED"}, {Q_UNFORMATTED, "YES"}, {Q_RECORDTYPE, "STREAM"}}},
      {"formatted direct under the compatibility option",
       {S(K_FILE, "f.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "FORMATTED"), I(K_RECL, 10)},
       CF_COMPAT,
       {{Q_SEQUENTIAL, "YES"},
        {Q_DIRECT, "YES"},
        {Q_CARRIAGECONTROL, "LIST"},
        {Q_POSITION, "UNDEFINED"}}},
      {"relative organization",
       {S(K_FILE, "r.dat"), S(K_ACCESS, "DIRECT"), S(K_ORGANIZATION, "RELATIVE"), I(K_RECL, 8)},
       0,
       {{Q_ORGANIZATION, "RELATIVE"}, {Q_RECORDTYPE, "FIXED"}}},
      {"conversion kinds by name",
       {S(K_FILE, "m.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "MORD")},
       0,
       {{Q_CONVERT, "MORD"}}},
      {"IBM",
       {S(K_FILE, "i.dat"), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "IBM")},
       0,
       {{Q_CONVERT, "IBM"}}},
  };
  for (const ConnectedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row uses the same unit, so each must start from an unconnected one: the close at the
    // end of the loop body is part of the setup of the next row. If this ASSERT stops the test,
    // TearDown does the closing.
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | c.flags, KeywordList(c.open)), 0);
    // The INQUIRE gets the same options as the OPEN. A row such as PAD, which is "NO" with no
    // option and "YES" under CF_STD, thus shows the combined effect and not which of the two
    // statements brought it about.
    std::map<int, std::string> got = ask_all(kUnit, CF_IOSTAT | c.flags);
    expect_answers(got, c.want);
    // NAME is the connected file's name: its full name, except that the
    // compatibility option keeps a name as it was given.
    std::string name;
    // The expected name is derived from the row's FILE= item. "a.dat" becomes the path in the
    // test's directory, while "f.dat" in the row with CF_COMPAT stays "f.dat".
    for (const Kw& k : c.open)
      if (k.code == K_FILE) name = (c.flags & CF_COMPAT) ? k.text : file(k.text);
    EXPECT_EQ(got[Q_NAME], name);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// The OPEN here has no CONVERT= specifier, so the conversion that INQUIRE reports can only come
// from the environment variable. The form is UNFORMATTED because a formatted unit does not consult
// it.
TEST_F(InquireTest, ConversionFromTheEnvironmentAndOtherKinds) {
  struct Case {
    const char* env;
    const char* want;
  } cases[] = {{"CRAY", "CRAY"}, {"big_endian", "BIG_ENDIAN"}, {"FDX", "FDX"}, {"FGX", "FGX"},
               {"MORG", "MORG"}, {"NATIVE", "NATIVE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    // The digits at the end of the variable's name are the unit number. It has to be set before
    // the OPEN, and its scope is one pass of the loop, so no value carries over to the next case.
    // The lower-case "big_endian" checks that the value is matched without regard to case and
    // answered in capitals.
    ScopedEnv env("FORT_CONVERT12", c.env);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "u.dat"), S(K_FORM, "UNFORMATTED")}), 0);
    Inquiry q;
    q.text(Q_CONVERT, 14);
    ASSERT_EQ(q.run(kUnit), 0);
    EXPECT_EQ(q.trimmed(Q_CONVERT), c.want);
    EXPECT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

TEST_F(InquireTest, StandardUnitsAndScratchFiles) {
  // Unit 6 is connected on first use to standard output under the name
  // CONOUT$; a scratch file has a name but is not NAMED.
  {
    Inquiry q;
    // Ten characters may cut a scratch file's path, which does no harm here: the test only asks
    // that the name is not blank.
    q.text(Q_NAME, 10).number(Q_NAMED).number(Q_OPENED).text(Q_FORM, 12);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_STATUS, "SCRATCH")}), 0);
    ASSERT_EQ(q.run(kUnit), 0);
    EXPECT_EQ(q.num(Q_NAMED), 0);
    EXPECT_EQ(q.num(Q_OPENED), -1);
    EXPECT_NE(q.trimmed(Q_NAME), "");
  }
  {
    ASSERT_EQ(open_unit(6, CF_IOSTAT, {}), 0);
    Inquiry q;
    q.text(Q_NAME, 10).number(Q_NAMED).text(Q_CARRIAGECONTROL, 8);
    ASSERT_EQ(q.run(6), 0);
    // CONOUT$ has seven characters, so three blanks fill the variable of ten. str is used instead
    // of trimmed to make them count.
    EXPECT_EQ(q.str(Q_NAME), "CONOUT$   ");
    EXPECT_EQ(q.num(Q_NAMED), -1);
    // Unit 6 is not among the units that TearDown closes.
    EXPECT_EQ(close_unit(6, CF_IOSTAT), 0);
  }
}

TEST_F(InquireTest, AnswersAreCutOrBlankFilled) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
  Inquiry q;
  // One width for each outcome: FORMATTED has nine letters and gets one blank in ten, SEQUENTIAL
  // is cut to its first four, a variable of length zero receives nothing, and the answer "NO" for
  // PAD is cut to "N". None of these counts as a failure.
  q.text(Q_FORM, 10).text(Q_ACCESS, 4).text(Q_READ, 0).text(Q_PAD, 1);
  ASSERT_EQ(q.run(kUnit), 0);
  EXPECT_EQ(q.str(Q_FORM), "FORMATTED ");
  EXPECT_EQ(q.str(Q_ACCESS), "SEQU");
  EXPECT_EQ(q.str(Q_READ), "");
  EXPECT_EQ(q.str(Q_PAD), "N");
}

TEST_F(InquireTest, NumbersAndLogicalsByTheirVariablesType) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
  // Only this OPEN carries the true-is-one option. The inquiries in the first loop are run in the
  // same way for both units, so a difference between their answers shows that the option is kept
  // with the connection.
  ASSERT_EQ(open_unit(kUnit + 1, CF_IOSTAT | CF_TRUE_ONE, {S(K_FILE, "b.dat")}), 0);
  struct Case {
    int type;
    size_t size;
  } cases[] = {{T_LOG1, 1},  {T_INT1, 1}, {T_UINT1, 1}, {T_LOG2, 2}, {T_INT2, 2},
               {T_UINT2, 2}, {T_LOG4, 4}, {T_LOG4B, 4}, {T_INT4, 4}, {T_UINT4, 4},
               {T_LOG8, 8},  {T_INT8, 8}, {T_UINT8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    for (bool one : {false, true}) {
      Inquiry q;
      q.number(Q_OPENED, c.type).number(Q_EXIST, c.type).number(Q_NUMBER, c.type);
      ASSERT_EQ(q.run(one ? kUnit + 1 : kUnit), 0);
      // True is 1 under the unit's true-is-one option, else -1; false is 0.
      // Only the variable's own bytes are written.
      EXPECT_EQ(q.num(Q_OPENED), one ? 1 : -1);
      // The unit numbers 12 and 13 fit in a single byte, so the same value can be expected for
      // every type in the table.
      EXPECT_EQ(q.num(Q_NUMBER), one ? kUnit + 1 : kUnit);
      // The bytes after the variable must still hold the fill value 0x5A. For a two-byte type that
      // means bytes 2 to 15; a store that is too wide would change them and, in a real program,
      // overwrite the neighbouring variable.
      for (size_t i = c.size; i < 16; ++i) EXPECT_EQ(q.bytes(Q_OPENED)[i], 0x5A) << i;
    }
  }
  // Without a unit connected the statement's own option decides.
  for (uint32_t flags : {0u, CF_TRUE_ONE}) {
    Inquiry q;
    // The file a.dat is in fact connected to unit 12, but EXIST alone makes INQUIRE look for no
    // unit. Asking for OPENED or NUMBER as well would bring in that unit and its own option, and
    // the second pass would no longer test the statement's flag.
    q.given(Q_FILE, "a.dat").number(Q_EXIST, T_LOG4);
    ASSERT_EQ(q.run(-1, CF_IOSTAT | flags), 0);
    EXPECT_EQ(q.num(Q_EXIST), flags ? 1 : -1);
  }
}

TEST_F(InquireTest, ByFile) {
  write_file(file("here.dat"), "x\n");
  // Connected by its full path, while the rows below ask for it by relative names, so a match
  // requires both to be resolved to the same name.
  ASSERT_EQ(open_unit(40, CF_IOSTAT, {S(K_FILE, file("open.dat"))}), 0);
  struct Case {
    const char* what;
    std::string name;  // FILE=
    uint32_t flags;
    bool only_exist;  // EXIST alone (no unit is looked for)
    // The logicals are -1 for true and 0 for false. number is the unit found; when there is none
    // it is 0, or -1 under standard semantics.
    int64_t exist, opened, number, named;
    std::string name_answer;  // NAME
  } cases[] = {
      {"a missing file", "missing.dat", 0, false, 0, 0, 0, -1, file("missing.dat")},
      {"a missing file, standard semantics", "missing.dat", CF_STD, false, 0, 0, -1, -1,
       file("missing.dat")},
      {"a missing file, compatibility option", "missing.dat", CF_COMPAT, false, 0, 0, 0, -1,
       "UNKNOWN"},
      {"an existing file", "here.dat", 0, false, -1, 0, 0, -1, file("here.dat")},
      {"a device", "CON", 0, false, -1, 0, 0, -1, "CON"},
      {"a device with an extension", "nul.txt", 0, false, -1, 0, 0, -1, "nul"},
      {"the file of a unit, by a relative name", "open.dat", 0, false, -1, -1, 40, -1,
       file("open.dat")},
      {"the same file by another spelling", "./sub/../open.dat", 0, false, -1, -1, 40, -1,
       file("open.dat")},
      {"case counts", "OPEN.DAT", 0, false, 0, 0, 0, -1, file("OPEN.DAT")},
      {"trailing blanks do not", "open.dat   ", 0, false, -1, -1, 40, -1, file("open.dat")},
      {"a blank name", "    ", 0, false, 0, 0, 0, 0, ""},
  };
  // No directory "sub" is created, so the system itself could not follow "./sub/../open.dat": that
  // row passes only if the name is simplified as text. The device row "nul.txt" expects the
  // extension to be dropped and the letters kept as given. A blank name is the one row where NAMED
  // is false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Inquiry q;
    q.given(Q_FILE, c.name).number(Q_EXIST).number(Q_OPENED).number(Q_NUMBER).number(Q_NAMED);
    q.text(Q_NAME, 300);
    // All inquiries by file in these tests pass -1 as the unit; the file is identified by the
    // FILE= item alone.
    ASSERT_EQ(q.run(-1, CF_IOSTAT | c.flags), 0);
    EXPECT_EQ(q.num(Q_EXIST), c.exist);
    EXPECT_EQ(q.num(Q_OPENED), c.opened);
    EXPECT_EQ(q.num(Q_NUMBER), c.number);
    EXPECT_EQ(q.num(Q_NAMED), c.named);
    EXPECT_EQ(q.trimmed(Q_NAME), c.name_answer);
  }
}

// The same question is put twice and differs only in whether NUMBER is asked too. That one extra
// specifier starts the search for a connected unit and turns EXIST from 0 to -1.
TEST_F(InquireTest, ByFileForExistenceOnlyLooksForNoUnit) {
  // The unit's file has been removed under it: only a unit found for the
  // name makes it exist.
  ASSERT_EQ(open_unit(40, CF_IOSTAT, {S(K_FILE, "gone.dat")}), 0);
  // Removing the directory entry does not close the unit's descriptor, so unit 40 stays connected
  // to a file that can no longer be found by its name.
  ASSERT_EQ(unlink(file("gone.dat").c_str()), 0);
  Inquiry alone;
  alone.given(Q_FILE, "gone.dat").number(Q_EXIST);
  ASSERT_EQ(alone.run(-1), 0);
  EXPECT_EQ(alone.num(Q_EXIST), 0);
  Inquiry with_number;
  with_number.given(Q_FILE, "gone.dat").number(Q_EXIST).number(Q_NUMBER);
  ASSERT_EQ(with_number.run(-1), 0);
  EXPECT_EQ(with_number.num(Q_EXIST), -1);
  EXPECT_EQ(with_number.num(Q_NUMBER), 40);
}

TEST_F(InquireTest, ByFileNamesAsAConnectionWould) {
  ASSERT_EQ(mkdir(file("d").c_str(), 0755), 0);
  write_file(file("d/x.dat"), "");
  // x.dat exists only inside d, so a lookup that ignored DEFAULTFILE would find neither the file
  // nor the unit.
  ASSERT_EQ(open_unit(40, CF_IOSTAT, {S(K_FILE, "x.dat"), S(K_DEFAULTFILE, file("d"))}), 0);
  // DEFAULTFILE as CHARACTER text, and FILE as a NUL-terminated string.
  Inquiry a;
  // The directory ends in a slash here and had none at the OPEN. Both spellings must give the same
  // full name, with a single slash before x.dat, or unit 40 would not be found.
  a.given(Q_FILE, "x.dat").given(Q_DEFAULTFILE, file("d") + "/").number(Q_NUMBER).text(Q_NAME, 300);
  ASSERT_EQ(a.run(-1), 0);
  EXPECT_EQ(a.num(Q_NUMBER), 40);
  EXPECT_EQ(a.trimmed(Q_NAME), file("d/x.dat"));
  Inquiry b;
  b.given_c(Q_FILE, "x.dat").given_c(Q_DEFAULTFILE, file("d")).number(Q_NUMBER).number(Q_EXIST);
  ASSERT_EQ(b.run(-1), 0);
  EXPECT_EQ(b.num(Q_NUMBER), 40);
  EXPECT_EQ(b.num(Q_EXIST), -1);
  // Without FILE= nothing is resolved and nothing exists.
  Inquiry c;
  // The directory d does exist, which shows that DEFAULTFILE is not taken as the name to inquire
  // about.
  c.given(Q_DEFAULTFILE, file("d")).number(Q_EXIST).number(Q_NAMED).number(Q_NUMBER);
  ASSERT_EQ(c.run(-1), 0);
  EXPECT_EQ(c.num(Q_EXIST), 0);
  EXPECT_EQ(c.num(Q_NAMED), 0);
  EXPECT_EQ(c.num(Q_NUMBER), 0);
}

TEST_F(InquireTest, ConnectedAnswersTheFileAndNotTheUnitThatAsks) {
  // INQUIRE by file answers from the unit connected to the file.
  ASSERT_EQ(open_unit(40, CF_IOSTAT, {S(K_FILE, "w.dat"), S(K_ACTION, "WRITE")}), 0);
  Inquiry q;
  // FORM's nine letters fill their variable exactly, while WRITE leaves four blanks. ACTION is the
  // telling answer: WRITE was given at the OPEN of unit 40 and is nowhere in this INQUIRE.
  q.given(Q_FILE, "w.dat").text(Q_ACTION, 9).text(Q_FORM, 9).number(Q_OPENED);
  ASSERT_EQ(q.run(-1), 0);
  EXPECT_EQ(q.str(Q_ACTION), "WRITE    ");
  EXPECT_EQ(q.str(Q_FORM), "FORMATTED");
  EXPECT_EQ(q.num(Q_OPENED), -1);
}

TEST_F(InquireTest, PositionFollowsTheUnitsMoves) {
  write_file(file("p.dat"), "line\n");
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "p.dat"), S(K_ACCESS, "APPEND")}), 0);
  // Makes a new Inquiry for each call, so that an answer cannot be left over from the call before.
  auto position = [] {
    Inquiry q;
    q.text(Q_POSITION, 9);
    EXPECT_EQ(q.run(kUnit), 0);
    return q.trimmed(Q_POSITION);
  };
  EXPECT_EQ(position(), "APPEND");
  StmtBlock b;
  ASSERT_EQ(for_rewind(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(position(), "REWIND");
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  // The unit was last reported as REWIND. A new OPEN without POSITION= must start again at ASIS,
  // so the position belongs to the connection and not to the unit number.
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "p.dat")}), 0);
  EXPECT_EQ(position(), "ASIS");
  ASSERT_EQ(for_rewind(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(position(), "REWIND");
}

TEST_F(InquireTest, Failures) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
  // An unknown specifier code; IOFOCUS of a connected unit, after which the
  // answers already stored stay; a name that cannot be resolved.
  Inquiry unknown;
  // The valid EXIST item comes first, so the list is already being worked through when the unknown
  // code 3 is met; the whole statement still returns 48.
  unknown.number(Q_EXIST).raw(3);
  EXPECT_EQ(unknown.run(kUnit), 48);
  Inquiry focus;
  // The order of the items matters: ACCESS stands before the failing IOFOCUS and SHARE after it.
  // Answers are stored as the list is read, so ACCESS is filled in and SHARE still holds the
  // marker.
  focus.text(Q_ACCESS, 10).number(Q_IOFOCUS).text(Q_SHARE, 8);
  EXPECT_EQ(focus.run(kUnit), 562);
  EXPECT_EQ(focus.str(Q_ACCESS), "SEQUENTIAL");
  EXPECT_EQ(focus.str(Q_SHARE), std::string(8, Inquiry::kMarker));
  Inquiry unconnected_focus;
  unconnected_focus.number(Q_IOFOCUS);
  // Unit 13 is not connected in this test, and then IOFOCUS is answered with false instead of
  // failing with 562.
  EXPECT_EQ(unconnected_focus.run(kUnit + 1), 0);
  EXPECT_EQ(unconnected_focus.num(Q_IOFOCUS), 0);
  Inquiry name;
  // FILE is a single letter, so it is the default directory of 300 characters that makes the
  // resolution fail. This is an error, 43, and not an answer of false for EXIST.
  name.given(Q_FILE, "x").given(Q_DEFAULTFILE, std::string(300, 'd')).number(Q_EXIST);
  EXPECT_EQ(name.run(-1), 43);
  // The unit is free again after each failure.
  Inquiry again;
  again.number(Q_OPENED);
  // The inquiry that failed with 562 was on this same unit, so a unit left locked by it would show
  // here, as would a connection lost through the failure.
  EXPECT_EQ(again.run(kUnit), 0);
  EXPECT_EQ(again.num(Q_OPENED), -1);
}

TEST_F(InquireTest, FatalFailuresWithoutIostat) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "a.dat")}), 0);
  struct Case {
    const char* what;
    int32_t unit;
    // A process's exit status has only eight bits, so an error number above 255 cannot be passed
    // on as it is: 562 ends the program with 255, while 48 and 43 are used directly.
    int exit_code;
    std::string line;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*build)(Inquiry&);
  } cases[] = {
      {"unknown specifier", kUnit, 48,
       "forrtl: severe (48): invalid argument to FORTRAN Run-Time Library\n",
       [](Inquiry& q) { q.raw(83); }},
      {"IOFOCUS", kUnit, 255, "forrtl: severe (562): IOFOCUS illegal with non-window unit\n",
       [](Inquiry& q) { q.number(Q_IOFOCUS); }},
      {"name resolution", -1, 43,
       "forrtl: severe (43): file name specification error, unit -1, file name\n",
       [](Inquiry& q) { q.given(Q_FILE, "name  ").given(Q_DEFAULTFILE, std::string(256, 'd')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no CF_IOSTAT the failure ends the process, so each case runs in a child. The child
    // starts with unit 12 connected by the OPEN above, which the IOFOCUS row depends on: on an
    // unconnected unit it would not fail.
    ChildResult r = run_in_child([&] {
      Inquiry q;
      c.build(q);
      q.run(c.unit, 0);
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    // The whole of the error output is compared, so an additional line would fail too. In the name
    // resolution row FILE was "name  " and the message shows it without the trailing blanks.
    EXPECT_EQ(r.err, c.line);
  }
}

}  // namespace
