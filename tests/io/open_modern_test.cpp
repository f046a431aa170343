// OPEN's DECIMAL=, ROUND=, SIGN=, ENCODING=, ASYNCHRONOUS= and
// ACCESS='STREAM' as INQUIRE answers them, NEWUNIT=, IOMSG= (in the
// keyword lists and through for_iomsg), FLUSH, and INQUIRE's SIZE=, POS=,
// PENDING= and ID=.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "io/inquire_list.h"
#include "io/open_keywords.h"
#include "support/format.h"

namespace {

using namespace zt;

// The number is part of the expected texts too ("unit 12" in the IOMSG= test), and kUnit + 1
// serves as a unit that is not connected in the SIZE= test, so a change here has to be carried
// through those places.
constexpr int32_t kUnit = 12;
constexpr int Q_DECIMAL = ZR_KEY_DECIMAL, Q_ROUND = ZR_KEY_ROUND, Q_SIGN = ZR_KEY_SIGN,
              Q_ENCODING = ZR_KEY_ENCODING, Q_ASYNC = ZR_KEY_ASYNCHRONOUS, Q_STREAM = ZR_KEY_STREAM,
              Q_POS = ZR_KEY_POS, Q_SIZE = ZR_KEY_SIZE, Q_PENDING = ZR_KEY_PENDING,
              Q_ID = ZR_KEY_ID;
// ask_modes asks for all of these in one INQUIRE. A specifier named in an expected map has to be
// in this list, or expect_eq_map finds no answer for it.
const std::vector<int> kModeSpecifiers = {Q_ACCESS,  Q_FORM,       Q_SEQUENTIAL, Q_STREAM,
                                          Q_DECIMAL, Q_ROUND,      Q_SIGN,       Q_ENCODING,
                                          Q_ASYNC,   Q_RECORDTYPE, Q_POSITION};

// Gives the tests one shared connection, kUnit, that is cleaned up for them. Units obtained
// through NEWUNIT= are not covered by that and have to be closed by the test itself.
class ModernOpenTest : public TempDirTest {
 protected:
  // The unit is closed before the base class tears down, so that no connection is carried into the
  // next test, even when an ASSERT left this one early.
  void TearDown() override {
    // The status is ignored because some tests have closed the unit already or never opened it.
    // CF_IOSTAT keeps a failing CLOSE from ending the test program.
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
};

// Compares the specifiers in want and ignores further answers in got, so a case lists just what it
// is about. A code missing from got makes at() throw std::out_of_range, which fails the test.
void expect_eq_map(const std::map<int, std::string>& got, const std::map<int, std::string>& want) {
  for (const auto& [code, text] : want) EXPECT_EQ(got.at(code), text) << "specifier " << code;
}

// Adds every request first, runs a single INQUIRE and then reads the answers back, because the
// 40-character fields have to be in the list before run() uses it.
std::map<int, std::string> ask_modes(int32_t unit) {
  Inquiry q;
  for (int code : kModeSpecifiers) q.text(code, 40);
  EXPECT_EQ(q.run(unit), 0);
  std::map<int, std::string> a;
  for (int code : kModeSpecifiers) a[code] = q.trimmed(code);
  return a;
}

// INQUIRE has to answer in one canonical spelling, however the mode was given: "Nearest  " comes
// back as "NEAREST" and the code ZR_OPEN_ROUND_COMPATIBLE as "COMPATIBLE". The empty list checks
// the defaults. Stream access without FORM= becomes UNFORMATTED with record type STREAM, while
// FORM='FORMATTED' gives STREAM_LF.
TEST_F(ModernOpenTest, ModesAreKeptAndAnswered) {
  struct Case {
    const char* what;
    std::vector<Kw> open;
    std::map<int, std::string> want;
  } cases[] = {
      {"formatted defaults",
       {},
       {{Q_ACCESS, "SEQUENTIAL"},
        {Q_STREAM, "NO"},
        {Q_DECIMAL, "POINT"},
        {Q_ROUND, "PROCESSOR_DEFINED"},
        {Q_SIGN, "PROCESSOR_DEFINED"},
        {Q_ENCODING, "DEFAULT"},
        {Q_ASYNC, "NO"}}},
      {"every mode given as text",
       {S(ZR_KEY_DECIMAL, "comma"), S(ZR_KEY_ROUND, "Nearest  "), S(ZR_KEY_SIGN, "PLUS"),
        S(ZR_KEY_ENCODING, "UTF-8"), S(ZR_KEY_ASYNCHRONOUS, "yes")},
       {{Q_DECIMAL, "COMMA"},
        {Q_ROUND, "NEAREST"},
        {Q_SIGN, "PLUS"},
        {Q_ENCODING, "UTF-8"},
        {Q_ASYNC, "YES"}}},
      {"modes given as codes",
       {I(ZR_KEY_DECIMAL, ZR_OPEN_DECIMAL_POINT), I(ZR_KEY_ROUND, ZR_OPEN_ROUND_COMPATIBLE),
        I(ZR_KEY_SIGN, ZR_OPEN_SIGN_SUPPRESS), I(ZR_KEY_ENCODING, ZR_OPEN_ENCODING_DEFAULT)},
       {{Q_DECIMAL, "POINT"},
        {Q_ROUND, "COMPATIBLE"},
        {Q_SIGN, "SUPPRESS"},
        {Q_ENCODING, "DEFAULT"}}},
      {"the other roundings", {S(ZR_KEY_ROUND, "ZERO")}, {{Q_ROUND, "ZERO"}}},
      {"unformatted: no editing modes",
       {S(K_FORM, "UNFORMATTED")},
       {{Q_DECIMAL, "UNDEFINED"},
        {Q_ROUND, "UNDEFINED"},
        {Q_SIGN, "UNDEFINED"},
        {Q_ENCODING, "UNDEFINED"},
        {Q_ASYNC, "NO"}}},
      {"unformatted stream",
       {S(K_ACCESS, "STREAM")},
       {{Q_ACCESS, "STREAM"},
        {Q_FORM, "UNFORMATTED"},
        {Q_SEQUENTIAL, "NO"},
        {Q_STREAM, "YES"},
        {Q_RECORDTYPE, "STREAM"},
        {Q_POSITION, "ASIS"}}},
      {"formatted stream",
       {S(K_ACCESS, "stream"), S(K_FORM, "FORMATTED"), S(ZR_KEY_DECIMAL, "COMMA")},
       {{Q_ACCESS, "STREAM"},
        {Q_FORM, "FORMATTED"},
        {Q_STREAM, "YES"},
        {Q_RECORDTYPE, "STREAM_LF"},
        {Q_DECIMAL, "COMMA"}}},
      {"stream with BINARY",
       {I(K_ACCESS, ZR_OPEN_ACCESS_STREAM), S(K_FORM, "BINARY")},
       {{Q_ACCESS, "STREAM"}, {Q_FORM, "BINARY"}, {Q_RECORDTYPE, "STREAM"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Kw> kw = {S(K_FILE, "modes.dat")};
    kw.insert(kw.end(), c.open.begin(), c.open.end());
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kw)), 0);
    expect_eq_map(ask_modes(kUnit), c.want);
    // Closing here makes the next case a fresh connection. Otherwise its OPEN would name the same
    // file on a connected unit and could keep modes it does not mention, as ROUND= is kept in
    // SameFileOpenChangesTheEditingModes.
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

// The statuses fall into three groups: 45 for a character value that matches no known text, 48 for
// an invalid integer code or an unknown keyword code, and 46 for specifiers that do not go
// together. " UP" is refused because leading blanks count; "UP" itself is accepted in the next
// test.
TEST_F(ModernOpenTest, BadModesAreRefused) {
  struct Case {
    const char* what;
    std::vector<Kw> open;
    int32_t iostat;
  } cases[] = {
      {"DECIMAL value", {S(ZR_KEY_DECIMAL, "DOT")}, 45},
      {"ROUND value", {S(ZR_KEY_ROUND, " UP")}, 45},
      {"SIGN value", {S(ZR_KEY_SIGN, "MINUS")}, 45},
      {"ENCODING value", {S(ZR_KEY_ENCODING, "UTF-16")}, 45},
      {"ASYNCHRONOUS value", {S(ZR_KEY_ASYNCHRONOUS, "MAYBE")}, 45},
      {"ACCESS value", {S(K_ACCESS, "STREAMS")}, 45},
      {"DECIMAL code", {I(ZR_KEY_DECIMAL, 3)}, 48},
      {"ROUND code", {I(ZR_KEY_ROUND, 7)}, 48},
      {"SIGN code", {I(ZR_KEY_SIGN, -1)}, 48},
      {"DECIMAL on an unformatted unit",
       {S(K_FORM, "UNFORMATTED"), S(ZR_KEY_DECIMAL, "COMMA")},
       46},
      {"SIGN on a stream unit", {S(K_ACCESS, "STREAM"), S(ZR_KEY_SIGN, "PLUS")}, 46},
      {"ENCODING on an unformatted unit",
       {S(K_FORM, "UNFORMATTED"), S(ZR_KEY_ENCODING, "UTF-8")},
       46},
      {"RECL on a stream unit", {S(K_ACCESS, "STREAM"), I(K_RECL, 10)}, 46},
      {"records on an unformatted stream",
       {S(K_ACCESS, "STREAM"), S(K_RECORDTYPE, "VARIABLE")},
       46},
      {"records on a formatted stream",
       {S(K_ACCESS, "STREAM"), S(K_FORM, "FORMATTED"), S(K_RECORDTYPE, "FIXED")},
       46},
      {"a keyword code beyond the last", {I(ZR_KEY_ID + 1, 0)}, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Kw> kw = {S(K_FILE, "bad.dat")};
    kw.insert(kw.end(), c.open.begin(), c.open.end());
    EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, KeywordList(kw)), c.iostat);
    Inquiry q;
    q.number(Q_OPENED);
    // INQUIRE on an unconnected unit is no error: it returns 0, and the state is in the OPENED=
    // answer.
    ASSERT_EQ(q.run(kUnit), 0);
    EXPECT_EQ(q.num(Q_OPENED), 0) << "a refused OPEN leaves the unit unconnected";
  }
}

TEST_F(ModernOpenTest, SameFileOpenChangesTheEditingModes) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "same.dat"), S(ZR_KEY_ROUND, "UP")}), 0);
  // This OPEN names the file the unit is already connected to, so it changes modes on the existing
  // connection: DECIMAL= and SIGN= take the new values, and ROUND=, not mentioned, stays "UP".
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "same.dat"), S(ZR_KEY_DECIMAL, "COMMA"), S(ZR_KEY_SIGN, "PLUS")}),
            0);
  expect_eq_map(ask_modes(kUnit), {{Q_DECIMAL, "COMMA"}, {Q_ROUND, "UP"}, {Q_SIGN, "PLUS"}});
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "same.dat"), I(ZR_KEY_DECIMAL, 9)}), 48);
  // The unit is released so that the OPEN of u.dat makes a new connection. The same-file OPEN
  // after it must still apply the rule that an unformatted unit has no editing modes, and return
  // 46.
  close_unit(kUnit, CF_IOSTAT);
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "u.dat"), S(K_FORM, "UNFORMATTED")}), 0);
  EXPECT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "u.dat"), S(ZR_KEY_DECIMAL, "COMMA")}), 46);
}

// ---- NEWUNIT= ------------------------------------------------------------

// OPEN (NEWUNIT=n, ...): returns the IOSTAT value, the unit in *n.
int32_t open_new(int32_t* n, std::vector<Kw> kw, uint32_t flags = CF_IOSTAT) {
  Items it(Items::kKeywords);
  std::vector<std::string> texts;
  // The list is given pointers to the characters of these strings, which must hold until for_open.
  // Reserving room for all of them keeps emplace_back from reallocating, which would move the
  // strings and leave earlier pointers dangling for short texts stored inside the string object.
  texts.reserve(kw.size());
  for (const Kw& k : kw) {
    it.key(k.code);
    if (k.is_text) {
      const std::string& t = texts.emplace_back(k.text);
      it.chars(t.data(), t.size());
    } else {
      it.value(T_INT4, k.value);
    }
  }
  // n is passed by reference so that for_open can store the number it chose.
  it.key(ZR_KEY_NEWUNIT).ref(T_INT4, n).end();
  StmtBlock b;
  // The unit argument is 0 because the caller has no number to offer. The result comes back
  // through n, which the tests expect to be untouched after a failed OPEN.
  return for_open(b.get(), 0, flags, it.desc(), it.addr());
}

// Writes the text as one advancing record, so "abc" puts four bytes into a stream file, the text
// and a newline. ZR_CF_RUNTIME_FORMAT is added here because the format is passed as text, and
// callers give just the other flags.
int32_t write_text(int32_t unit, const std::string& text, uint32_t flags = CF_IOSTAT) {
  FormatText f("(A)");
  Items it;
  it.chars(text.data(), text.size()).end();
  StmtBlock b;
  return for_write_seq_fmt(b.get(), unit, flags | ZR_CF_RUNTIME_FORMAT, f.arg(), nullptr, it.desc(),
                           it.addr());
}

TEST_F(ModernOpenTest, NewUnitNumbersAreNegativeFreeAndOnlyWhileConnected) {
  // With these start values the -10 checks fail if OPEN returns 0 without storing a number.
  int32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(open_new(&a, {S(K_FILE, "a.txt")}), 0);
  ASSERT_EQ(open_new(&b, {S(K_STATUS, "SCRATCH")}), 0);
  EXPECT_LE(a, -10);
  EXPECT_LE(b, -10);
  EXPECT_NE(a, b);

  // The unit works like any other, and INQUIRE by file finds it.
  ASSERT_EQ(write_text(a, "through a new unit"), 0);
  Inquiry byfile;
  byfile.given(Q_FILE, "a.txt").number(Q_NUMBER).number(Q_OPENED);
  // The unit argument is -1 because the file name given above selects the connection.
  ASSERT_EQ(byfile.run(-1), 0);
  EXPECT_EQ(byfile.num(Q_NUMBER), a);
  EXPECT_NE(byfile.num(Q_OPENED), 0);
  Inquiry byunit;
  byunit.number(Q_OPENED).number(Q_NUMBER).text(Q_NAME, 300);
  ASSERT_EQ(byunit.run(a), 0);
  EXPECT_NE(byunit.num(Q_OPENED), 0);
  EXPECT_EQ(byunit.num(Q_NUMBER), a);
  // OPEN was given the relative name "a.txt", but NAME= answers with the full path.
  EXPECT_EQ(byunit.trimmed(Q_NAME), dir() + "/a.txt");

  // After CLOSE the number names no unit, like any negative number below -5.
  ASSERT_EQ(close_unit(a, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("a.txt"), "through a new unit\n");
  EXPECT_EQ(write_text(a, "x"), 32);
  EXPECT_EQ(write_text(-7, "x"), 32);
  // Only b is still connected at this point. Even if b - 1 happens to be the number a had, that
  // unit is closed, so the status is 32 either way.
  EXPECT_EQ(write_text(b - 1, "x"), 32);
  Inquiry gone;
  gone.number(Q_EXIST);
  ASSERT_EQ(gone.run(a), 0);
  EXPECT_EQ(gone.num(Q_EXIST), 0);

  // A failed OPEN keeps no number; NEWUNIT= needs FILE= or a scratch file.
  c = 12345;
  // NEWUNIT= numbers are negative, so 12345 cannot be one and a store into c would show.
  EXPECT_EQ(open_new(&c, {S(K_FILE, "missing.txt"), S(K_STATUS, "OLD")}), 29);
  EXPECT_EQ(c, 12345);
  EXPECT_EQ(open_new(&c, {}), 46);
  EXPECT_EQ(c, 12345);
  // TearDown closes just kUnit, so the scratch unit has to be closed here.
  ASSERT_EQ(close_unit(b, CF_IOSTAT), 0);
}

TEST_F(ModernOpenTest, NewUnitsAreClosedAtExit) {
  // A child process is used so that for_rtl_finish_ does not act on the units of the test program.
  ChildResult r = run_in_child([] {
    int32_t n = 0;
    if (open_new(&n, {S(K_FILE, "exit.txt")}) != 0) std::exit(3);
    Items it;
    std::string text = "held";
    FormatText f("(A)");
    it.chars(text.data(), text.size()).end();
    StmtBlock b;
    // Without CF_IOSTAT a failing WRITE ends the child with an error code instead of going
    // unnoticed. No CLOSE follows, so the record has to reach the file through for_rtl_finish_.
    for_write_seq_fmt(b.get(), n, ZR_CF_RUNTIME_FORMAT, f.arg(), nullptr, it.desc(), it.addr());
    for_rtl_finish_();
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file("exit.txt"), "held\n");
}

// ---- IOMSG= ----------------------------------------------------------------

TEST_F(ModernOpenTest, IomsgReceivesTheMessageOfTheFailure) {
  const std::string missing = dir() + "/missing.dat";
  // OPEN fills its IOMSG= variable; a successful statement leaves it alone.
  std::string msg(400, '#');
  Items it(Items::kKeywords);
  it.key(K_FILE).chars(missing.data(), missing.size());
  std::string old = "OLD";
  it.key(K_STATUS).chars(old.data(), old.size());
  it.key(ZR_KEY_IOMSG).chars(msg.data(), msg.size()).end();
  StmtBlock blk;
  EXPECT_EQ(for_open(blk.get(), kUnit, CF_IOSTAT, it.desc(), it.addr()), 29);
  const std::string want = "file not found, unit 12, file " + missing;
  // The sizes are unsigned: with a temporary path too long for the 400 characters, the subtraction
  // below would wrap to a huge padding length.
  ASSERT_LT(want.size(), msg.size());
  EXPECT_EQ(msg, want + std::string(msg.size() - want.size(), ' '));

  std::string kept(10, '#');
  Items ok(Items::kKeywords);
  std::string name = "fine.txt";
  ok.key(K_FILE).chars(name.data(), name.size());
  ok.key(ZR_KEY_IOMSG).chars(kept.data(), kept.size()).end();
  // This connection stays open on purpose: the READ, CLOSE and INQUIRE below all work on kUnit.
  // The new file is empty, so the first READ is already at its end and returns -1.
  ASSERT_EQ(for_open(blk.get(), kUnit, CF_IOSTAT, ok.desc(), ok.addr()), 0);
  EXPECT_EQ(kept, std::string(10, '#'));

  // A READ past the end: the message through for_iomsg, cut to the variable.
  int32_t n = 0;
  Items rd;
  rd.ref(T_INT4, &n).end();
  FormatText f("(I5)");
  EXPECT_EQ(for_read_seq_fmt(blk.get(), kUnit, CF_IOSTAT | ZR_CF_RUNTIME_FORMAT, f.arg(), nullptr,
                             rd.desc(), rd.addr()),
            -1);
  std::string eof(20, '#');
  for_iomsg(eof.data(), eof.size());
  // The variable holds 20 characters, so the expected text is "end-of-file during r", with no
  // terminator added.
  EXPECT_EQ(eof, std::string("end-of-file during read, unit 12").substr(0, 20));

  // CLOSE and INQUIRE fill theirs; a refused unit number has a message too.
  std::string cmsg(60, '#');
  Items cl(Items::kKeywords);
  std::string bad = "KEEPIT";
  cl.key(K_DISPOSE).chars(bad.data(), bad.size());
  cl.key(ZR_KEY_IOMSG).chars(cmsg.data(), cmsg.size()).end();
  // "KEEPIT" is no DISPOSE= value, so CLOSE returns 45. The message text speaks of OPEN even
  // though the statement is a CLOSE.
  EXPECT_EQ(for_close(blk.get(), kUnit, CF_IOSTAT, cl.desc(), cl.addr()), 45);
  EXPECT_EQ(cmsg.substr(0, 32), "keyword value error in OPEN stat");

  std::string qmsg(50, '#');
  Items iq(Items::kKeywords);
  int32_t number = 0;
  iq.key(ZR_KEY_NUMBER).ref(T_INT4, &number);
  iq.key(ZR_KEY_IOFOCUS).ref(T_INT4, &number);
  iq.key(ZR_KEY_IOMSG).chars(qmsg.data(), qmsg.size()).end();
  EXPECT_EQ(for_inquire(blk.get(), kUnit, CF_IOSTAT, iq.desc(), iq.addr()), 562);
  EXPECT_EQ(qmsg.substr(0, 36), "IOFOCUS illegal with non-window unit");

  EXPECT_EQ(write_text(-7, "x"), 32);
  std::string umsg(60, '#');
  // The WRITE failed inside write_text, which has its own StmtBlock. for_iomsg takes no block and
  // still delivers the message of that latest failure.
  for_iomsg(umsg.data(), umsg.size());
  EXPECT_EQ(umsg.substr(0, 50), "invalid logical unit number, unit -7, file unknown");
}

// ---- FLUSH -----------------------------------------------------------------

TEST_F(ModernOpenTest, FlushHandsWrittenRecordsToTheSystem) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "flush.txt")}), 0);
  ASSERT_EQ(write_text(kUnit, "first"), 0);
  StmtBlock b;
  ASSERT_EQ(for_flush(b.get(), kUnit, CF_IOSTAT), 0);
  // The file is read while the unit is still connected, so the record can only have got there
  // through the flush.
  EXPECT_EQ(read_file("flush.txt"), "first\n");

  // A non-advancing record goes out as far as it goes; the next WRITE
  // starts a new record.
  FormatText f("(A)");
  std::string part = "part";
  std::string no = "NO";
  Items it;
  // With ZR_CF_ADVANCE set, the ADVANCE= value comes first in the item list, ahead of the data.
  it.chars(no.data(), no.size()).chars(part.data(), part.size()).end();
  ASSERT_EQ(for_write_seq_fmt(b.get(), kUnit, CF_IOSTAT | ZR_CF_RUNTIME_FORMAT | ZR_CF_ADVANCE,
                              f.arg(), nullptr, it.desc(), it.addr()),
            0);
  ASSERT_EQ(for_flush(b.get(), kUnit, CF_IOSTAT), 0);
  EXPECT_EQ(read_file("flush.txt"), "first\npart");

  // A unit that is not connected is left alone; a bad number is an error.
  EXPECT_EQ(for_flush(b.get(), 77, CF_IOSTAT), 0);
  EXPECT_EQ(for_flush(b.get(), -7, CF_IOSTAT), 32);
  // Without CF_IOSTAT the failing flush ends the process, so it runs in a child, whose exit code
  // is the status 32.
  ChildResult r = run_in_child([] {
    StmtBlock blk;
    for_flush(blk.get(), -7, 0);
  });
  EXPECT_EQ(r.exit_code, 32);
  EXPECT_EQ(r.err, "forrtl: severe (32): invalid logical unit number, unit -7, file unknown\n");
}

// ---- INQUIRE SIZE=, POS=, PENDING=, ID= ------------------------------------------

TEST_F(ModernOpenTest, SizePosAndPending) {
  write_file("sized.dat", std::string(300, 'x'));
  Inquiry byfile;
  byfile.given(Q_FILE, "sized.dat").number(Q_SIZE, T_INT8).number(Q_POS);
  ASSERT_EQ(byfile.run(-1), 0);
  EXPECT_EQ(byfile.num(Q_SIZE), 300);
  EXPECT_EQ(byfile.num(Q_POS), 0);
  Inquiry none;
  none.given(Q_FILE, "absent.dat").number(Q_SIZE);
  ASSERT_EQ(none.run(-1), 0);
  EXPECT_EQ(none.num(Q_SIZE), -1);

  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "grow.txt"), S(K_ACCESS, "STREAM"), S(K_FORM, "FORMATTED")}),
            0);
  ASSERT_EQ(write_text(kUnit, "abc"), 0);
  ASSERT_EQ(write_text(kUnit, "de"), 0);
  int32_t id = 7;
  Inquiry q;
  q.number(Q_SIZE).number(Q_POS, T_INT2).number(Q_PENDING);
  q.number(Q_ID);
  // ID= is an input, so its value has to be in the field before run(). bytes() gives read-only
  // access, hence the cast; the 4 bytes are the size of id.
  std::memcpy(const_cast<unsigned char*>(q.bytes(Q_ID)), &id, 4);
  ASSERT_EQ(q.run(kUnit), 0);
  // The two records take 4 bytes ("abc" and newline) and 3 bytes ("de" and newline), so the size
  // is 7. Positions count from 1, which makes the next one 8.
  EXPECT_EQ(q.num(Q_SIZE), 7);
  EXPECT_EQ(q.num(Q_POS), 8);
  EXPECT_EQ(q.num(Q_PENDING), 0);
  EXPECT_EQ(q.num(Q_ID), 7) << "ID= is given, not answered";

  // A unit not connected has no size; a sequential one has no position.
  Inquiry idle;
  idle.number(Q_SIZE).number(Q_POS);
  ASSERT_EQ(idle.run(kUnit + 1), 0);
  EXPECT_EQ(idle.num(Q_SIZE), -1);
  EXPECT_EQ(idle.num(Q_POS), 0);
}

}  // namespace
