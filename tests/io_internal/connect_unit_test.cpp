// What a connection leaves in the LUB: the stored name and handle, the file
// position after POSITION= and ACCESS='APPEND' (before an end-of-file mark),
// the read-only retry, a held record of another unit written out at
// registration, and the file name prompt.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "core/format_state.h"
#include "core/unit_table.h"
#include "io/connect.h"
#include "io/connect_keywords.h"
#include "io/file_registry.h"
#include "io/record_output.h"
#include "platform/platform.h"

namespace {

using ct::Keys;
using zr::LUB;

// Builds the expected full names below. If getcwd fails the result is empty, so a name comparison
// fails instead of reading an unfilled buffer.
std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Gives null for a unit that has no block, so tests look the unit up after its open and assert
// before the first use where that matters.
LUB* lub(int32_t unit) { return zr::find_lub(unit); }

// Seeks zero bytes from the current position, which moves nothing and returns the file offset. The
// unit must be connected, since the lookup result is used unchecked.
int64_t position(int32_t unit) { return zr::plat::seek_file(lub(unit)->conn.handle, 0, 1); }

// The tests rely on the working directory being the fixture's own: a relative FILE= name such as
// a.dat and file("a.dat") must reach the same file.
class ConnectUnit : public zt::TempDirTest {};

// Each row opens one unit and compares what the connection stored. Units 6 and -1 come twice,
// without and with their environment variable, so every row closes its unit before the next one
// opens.
TEST_F(ConnectUnit, StoredNameAndHandle) {
  // Fetched once before the table, because the rows expecting CONOUT$ or CON must hold exactly
  // this handle and the others must not.
  const uint32_t out = zr::plat::std_handle(1);
  struct Case {
    int32_t unit;
    const char* file;  // FILE=, or null
    const char* env;   // a variable to set, as NAME=value, or null
    uint32_t flags;
    // A full path is expected unless the compatibility flag is set, when the name stays as given.
    // Device names are replaced: CON.TXT and user both end up as CON.
    std::string name;
    bool std_out;  // the handle is standard output
    // Here -1 goes with a disk file, 1 with standard output and -3 with nul.
    int32_t device;
  } cases[] = {
      {7, nullptr, nullptr, 0, cwd() + "/fort.7", false, -1},
      {7, "x.dat", nullptr, ct::kCompat, "x.dat", false, -1},  // no full path
      {8, "sub/../x.dat", nullptr, 0, cwd() + "/x.dat", false, -1},
      {9, nullptr, "FORT9=nine.txt", 0, cwd() + "/nine.txt", false, -1},
      {6, nullptr, nullptr, 0, "CONOUT$", true, 1},
      {6, nullptr, "FORT6=six.txt", 0, cwd() + "/six.txt", false, -1},
      {-1, nullptr, nullptr, 0, "CONOUT$", true, 1},
      {-1, nullptr, "FOR_PRINT=list.txt", 0, cwd() + "/list.txt", false, -1},
      {10, "CON.TXT", nullptr, 0, "CON", true, 1},
      {10, "user", nullptr, 0, "CON", true, 1},
      {11, "nul.dat", nullptr, 0, "nul", false, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string var, value;
    if (c.env) {
      // Splits at the first equals sign: FORT9=nine.txt gives the variable FORT9 and, from index 6
      // on, the value nine.txt.
      var = std::string(c.env).substr(0, std::string(c.env).find('='));
      value = std::string(c.env).substr(var.size() + 1);
    }
    // Rows without a variable name a placeholder, so that one scoped object serves all rows. It
    // lives for one pass of the loop; a setting that lasted longer could redirect a later row.
    zt::ScopedEnv env(c.env ? var.c_str() : "ZR_UNUSED", c.env ? value.c_str() : nullptr);
    Keys k;
    // FILE= is left out altogether when the row has none, so the name has to come from the
    // environment variable or from the unit number, as in fort.7.
    if (c.file) k.text(ct::K_FILE, c.file);
    ASSERT_EQ(k.open(c.unit, ct::kIostat | c.flags), 0);
    LUB* L = lub(c.unit);
    // The lines after this dereference L, so a missing block must stop the test here.
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(std::string(L->id.file_name), c.name);
    EXPECT_EQ(L->id.name_length, static_cast<int16_t>(c.name.size()));
    // Compares two truth values, so a row fails both when a console name misses standard output
    // and when a disk file wrongly gets it.
    EXPECT_EQ(L->conn.handle == out, c.std_out);
    EXPECT_EQ(L->conn.device, c.device);
    EXPECT_EQ(L->pos.record_number, 1);
    EXPECT_EQ(ct::close_unit(c.unit), 0);
  }
}

TEST_F(ConnectUnit, AppendStopsBeforeAnEndOfFileMark) {
  // One record holding the single byte 0x1a between two four-byte little-endian lengths of 1: 4 +
  // 1 + 4 = 9 bytes. The size is passed explicitly because the zero bytes would otherwise end the
  // string.
  const std::string vmark("\1\0\0\0\x1a\1\0\0\0", 9);
  const std::string vrec("\2\0\0\0xy\2\0\0\0", 10);
  // The same mark with its lengths in big-endian order, which is recognised when CONVERT= says so.
  const std::string vmark_be("\0\0\0\1\x1a\0\0\0\1", 9);
  struct Case {
    const char* what;
    std::string bytes;
    const char* form;
    const char* recordtype;  // or null
    // Counts bytes for formatted records but four-byte units for unformatted ones: RECL=1 in the
    // FIXED unformatted row means 4-byte records, so the mark starts at offset 4.
    int32_t recl;            // 0: none
    const char* convert;     // or null
    // The offset where the mark begins, or the file size where there is none. For "ab", line feed,
    // mark, line feed that is 3; the FIXED row with an x after the mark byte is no mark and gives
    // 8.
    int64_t position;
  } cases[] = {
      {"empty file", "", "FORMATTED", nullptr, 0, nullptr, 0},
      {"STREAM_LF mark", "ab\n\x1a\n", "FORMATTED", nullptr, 0, nullptr, 3},
      {"STREAM_LF mark ended by CR LF", "ab\r\n\x1a\r\n", "FORMATTED", nullptr, 0, nullptr, 4},
      {"STREAM_LF file of the mark alone", "\x1a\n", "FORMATTED", nullptr, 0, nullptr, 0},
      {"STREAM_LF without mark", "ab\ncd\n", "FORMATTED", nullptr, 0, nullptr, 6},
      {"STREAM_CR under LIST", "ab\r\x1a\r\n", "FORMATTED", "STREAM_CR", 0, nullptr, 3},
      {"FIXED formatted mark", "abcd\x1a   ", "FORMATTED", "FIXED", 4, nullptr, 4},
      {"FIXED mark needs blanks", "abcd\x1a  x", "FORMATTED", "FIXED", 4, nullptr, 8},
      {"FIXED unformatted mark", std::string("abcd\x1a\0\0\0", 8), "UNFORMATTED", "FIXED", 1,
       nullptr, 4},
      {"VARIABLE mark", vrec + vmark, "UNFORMATTED", nullptr, 0, nullptr, 10},
      {"VARIABLE without mark", vrec + vrec, "UNFORMATTED", nullptr, 0, nullptr, 20},
      {"VARIABLE big-endian mark", std::string("\0\0\0\2xy\0\0\0\2", 10) + vmark_be, "UNFORMATTED",
       nullptr, 0, "BIG_ENDIAN", 10},
      {"VARIABLE file shorter than a mark", std::string("\x1a\0\0", 3), "UNFORMATTED", nullptr, 0,
       nullptr, 3},
      {"SEGMENTED mark", std::string("\4\0\3\0ab\1\0\x1a\0", 10), "UNFORMATTED", "SEGMENTED", 0,
       nullptr, 6},
      {"binary STREAM mark", "abc\x1a", "BINARY", nullptr, 0, nullptr, 3},
  };
  // A unit that may only write looks at its file's tail all the same.
  for (const char* action : {"READWRITE", "WRITE"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", ACTION=" + action);
      // Written afresh for every row and both actions, since the bytes are the input under test.
      zt::write_file(file("a.dat"), c.bytes);
      Keys k;
      k.text(ct::K_FILE, "a.dat").text(ct::K_POSITION, "APPEND").text(ct::K_FORM, c.form);
      k.text(ct::K_ACTION, action);
      // The optional keywords are passed only when the row has them; otherwise the record type
      // follows from FORM=, which is what the rows with a null one test.
      if (c.recordtype) k.text(ct::K_RECORDTYPE, c.recordtype);
      if (c.recl) k.num(ct::K_RECL, c.recl);
      if (c.convert) k.text(ct::K_CONVERT, c.convert);
      ASSERT_EQ(k.open(20), 0);
      EXPECT_EQ(position(20), c.position);
      // The record number takes this special value whether or not a mark was found, even for the
      // empty file.
      EXPECT_EQ(lub(20)->pos.record_number, zr::kEndOfFileRecord);
      EXPECT_EQ(ct::close_unit(20), 0);
      // Nothing was written between open and close, so the file must keep its mark: positioning in
      // front of it does not cut it off.
      EXPECT_EQ(zt::read_file(file("a.dat")), c.bytes);
    }
  }
}

TEST_F(ConnectUnit, PositionAtConnection) {
  // Seven bytes: a five-byte line, then the mark and its line feed. Offset 5 is thus in front of
  // the mark and 7 is the very end. No row writes, so one file serves them all.
  zt::write_file(file("p.dat"), "line\n\x1a\n");
  struct Case {
    const char* what;
    const char* access;
    const char* position;
    int64_t at;
    int32_t record;
    // Tells REWIND from ASIS, which both end at offset 0 and record 1: only a connection that
    // asked for no movement keeps the flag.
    bool as_opened;
  } cases[] = {
      {"as opened", nullptr, nullptr, 0, 1, true},
      {"ASIS", nullptr, "ASIS", 0, 1, true},
      {"REWIND", nullptr, "REWIND", 0, 1, false},
      // ACCESS='APPEND' goes to the very end; POSITION= takes precedence.
      {"ACCESS APPEND", "APPEND", nullptr, 7, zr::kEndOfFileRecord, false},
      {"ACCESS APPEND, POSITION REWIND", "APPEND", "REWIND", 0, 1, false},
      {"ACCESS APPEND, POSITION APPEND", "APPEND", "APPEND", 5, zr::kEndOfFileRecord, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys k;
    k.text(ct::K_FILE, "p.dat");
    if (c.access) k.text(ct::K_ACCESS, c.access);
    if (c.position) k.text(ct::K_POSITION, c.position);
    ASSERT_EQ(k.open(21), 0);
    LUB* L = lub(21);
    EXPECT_EQ(position(21), c.at);
    EXPECT_EQ(L->pos.record_number, c.record);
    EXPECT_EQ((L->pos.flags & zr::PS_AS_OPENED) != 0, c.as_opened);
    // Only ACCESS='APPEND' without POSITION= stays in append state; other
    // disk files are cut after their next write.
    const bool appending = c.access && !c.position;
    // This flag and the next exclude each other. ACCESS='APPEND' alone sets the first and clears
    // the second; adding any POSITION=, even APPEND, reverses both.
    EXPECT_EQ((L->conn.flags & zr::CN_APPEND) != 0, appending);
    EXPECT_EQ((L->pos.flags & zr::PS_TRUNCATE_AFTER_WRITE) != 0, !appending);
    EXPECT_TRUE(L->conn.flags & zr::CN_DISK_FILE);
    EXPECT_EQ(ct::close_unit(21), 0);
  }
  // STATUS='REPLACE' empties the file.
  ASSERT_EQ(Keys().text(ct::K_FILE, "p.dat").text(ct::K_STATUS, "REPLACE").open(21), 0);
  // No record is written before this close, so the empty file found next is the work of the open
  // itself.
  EXPECT_EQ(ct::close_unit(21), 0);
  EXPECT_EQ(zt::read_file(file("p.dat")), "");
}

TEST_F(ConnectUnit, RecordLengthAndBuffers) {
  struct Case {
    const char* what;
    const char* cc;          // CARRIAGECONTROL=, or null
    const char* recordtype;  // or null
    int32_t recl;
    // The length includes room for the carriage control: NONE has 133, LIST one more, FORTRAN six
    // more, and RECL=50 under LIST becomes 51. FIXED adds nothing. With RECL= the width equals the
    // length; without it the width stays at 80, or 85 for FORTRAN.
    uint32_t reclen, width;
  } cases[] = {
      {"LIST default", nullptr, nullptr, 0, 134, 80},
      {"FORTRAN", "FORTRAN", nullptr, 0, 139, 85},
      {"NONE", "NONE", nullptr, 0, 133, 80},
      {"FIXED takes no terminator", nullptr, "FIXED", 40, 40, 40},
      {"RECL sets the line width", "LIST", nullptr, 50, 51, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys k;
    k.text(ct::K_FILE, "r.dat");
    if (c.cc) k.text(ct::K_CARRIAGECONTROL, c.cc);
    if (c.recordtype) k.text(ct::K_RECORDTYPE, c.recordtype);
    if (c.recl) k.num(ct::K_RECL, c.recl);
    ASSERT_EQ(k.open(22), 0);
    LUB* L = lub(22);
    EXPECT_EQ(L->conn.record_length, c.reclen);
    EXPECT_EQ(L->conn.ld_width, c.width);
    EXPECT_EQ(L->conn.block_size, 8192u);
    EXPECT_EQ(L->buf.capacity, 8192u);
    EXPECT_EQ(L->buf.current, L->buf.start);
    // The end marks the record's limit and not the buffer's: a default LIST unit stops at 134
    // bytes although the buffer holds 8192.
    EXPECT_EQ(L->buf.end, L->buf.start + c.reclen);
    ASSERT_NE(L->format_state, nullptr);
    // The format state points back to its unit, so the two must always be paired.
    EXPECT_EQ(L->format_state->lub, L);
    EXPECT_NE(zr::entry_of(L), nullptr);
    // Deleting the file lets the next row, which may use another record type, start with a new
    // one.
    EXPECT_EQ(ct::close_unit(22, "DELETE"), 0);
  }
}

// What a USEROPEN function is given, in the numbering of its interface.
struct UserOpenCall {
  // The order of these fields must match the braces in record_user_open, which fill them by
  // position.
  uint32_t access, share, zero1, creation, attributes, zero2;
  int32_t unit;
  // A copy of the text, so the checks made after the open do not depend on the caller's buffer.
  std::string name;
  zr_word length;
} g_call;

// Stands in for a user's open routine. It has no context argument, so it leaves what it received
// in the global g_call. All but the name and its length arrive by address.
int32_t record_user_open(const char* name, uint32_t* access, uint32_t* share, uint32_t* z1,
                         uint32_t* creation, uint32_t* attributes, uint32_t* z2, int32_t* unit,
                         zr_word length) {
  g_call = {*access, *share, *z1, *creation, *attributes, *z2, *unit, name, length};
  // Ignores the requested access and creation and always opens for reading and writing, creating
  // the file if needed. The rows therefore test the values passed, not their effect. The
  // descriptor returned becomes the unit's handle.
  return ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

TEST_F(ConnectUnit, CreationValuesFromTheRequest) {
  // ACTION=READ asks for R alone, WRITE for W alone, and without either both are joined.
  constexpr uint32_t R = 0x80000000u, W = 0x40000000u;
  constexpr uint32_t kNormal = 0x80, kScratch = 0x80 | 0x2 | 0x04000000u,
                     kRandom = 0x80 | 0x10000000u;
  struct Kv {
    int key;
    const char* text;  // null: the number 1 (or 10 for RECL)
  };
  struct Case {
    const char* what;
    std::vector<Kv> keys;
    uint32_t flags;
    // An explicit SHARE= overrides SHARED: SHARED alone gives 3, with DENYWR 1 and with DENYRW 0.
    // READ alone expects creation 3, but 4 under the compatibility flag. REPLACE also passes 4,
    // the same as the default.
    uint32_t access, share, creation, attributes;
    // True in exactly the rows whose creation value is 3, including those that reach it through
    // READONLY or ACTION='READ' without any STATUS=.
    bool status_old;
  } cases[] = {
      {"defaults", {}, 0, R | W, 1, 4, kNormal, false},
      {"READONLY", {{ct::K_READONLY, nullptr}}, 0, R, 1, 3, kNormal, true},
      {"ACTION=READ", {{ct::K_ACTION, "READ"}}, 0, R, 1, 3, kNormal, true},
      {"ACTION=READ, compatibility",
       {{ct::K_ACTION, "READ"}},
       ct::kCompat,
       R,
       3,
       4,
       kNormal,
       false},
      {"ACTION=WRITE", {{ct::K_ACTION, "WRITE"}}, 0, W, 1, 4, kNormal, false},
      {"OLD", {{ct::K_STATUS, "OLD"}}, 0, R | W, 1, 3, kNormal, true},
      {"NEW", {{ct::K_STATUS, "NEW"}}, 0, R | W, 1, 1, kNormal, false},
      {"REPLACE", {{ct::K_STATUS, "REPLACE"}}, 0, R | W, 1, 4, kNormal, false},
      {"SHARED", {{ct::K_SHARED, nullptr}}, 0, R | W, 3, 4, kNormal, false},
      {"SHARED, DENYWR",
       {{ct::K_SHARED, nullptr}, {ct::K_SHARE, "DENYWR"}},
       0,
       R | W,
       1,
       4,
       kNormal,
       false},
      {"DENYRD", {{ct::K_SHARE, "DENYRD"}}, 0, R | W, 0, 4, kNormal, false},
      {"SHARED, DENYRW",
       {{ct::K_SHARED, nullptr}, {ct::K_SHARE, "DENYRW"}},
       0,
       R | W,
       0,
       4,
       kNormal,
       false},
      {"direct access",
       {{ct::K_ACCESS, "DIRECT"}, {ct::K_FORM, "FORMATTED"}, {ct::K_RECL, nullptr}},
       0,
       R | W,
       1,
       4,
       kRandom,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::write_file(file("u.dat"), "");
    // The file exists for every row except NEW, which asks for one that is not there yet.
    if (std::string(c.what) == "NEW") unlink(file("u.dat").c_str());
    Keys k;
    k.text(ct::K_FILE, "u.dat")
        .address(ct::K_USEROPEN, reinterpret_cast<const void*>(&record_user_open));
    for (const Kv& kv : c.keys) {
      if (kv.text) k.text(kv.key, kv.text);
      else k.num(kv.key, kv.key == ct::K_RECL ? 10 : 1);
    }
    // Cleared so that values left by the row before cannot pass if the function is not called.
    g_call = {};
    ASSERT_EQ(k.open(50, ct::kIostat | c.flags), 0);
    EXPECT_EQ(g_call.access, c.access);
    EXPECT_EQ(g_call.share, c.share);
    EXPECT_EQ(g_call.creation, c.creation);
    EXPECT_EQ(g_call.attributes, c.attributes);
    EXPECT_EQ(g_call.zero1, 0u);
    EXPECT_EQ(g_call.zero2, 0u);
    EXPECT_EQ(g_call.unit, 50);
    EXPECT_EQ(g_call.name, (c.flags & ct::kCompat) ? "u.dat" : cwd() + "/u.dat");
    // The length leaves out the terminating zero: it equals the number of characters in the name.
    EXPECT_EQ(g_call.length, static_cast<zr_word>(g_call.name.size()));
    EXPECT_EQ((lub(50)->conn.flags & zr::CN_STATUS_OLD) != 0, c.status_old);
    EXPECT_EQ(ct::close_unit(50), 0);
  }
  // A scratch file is hidden and goes at close.
  zt::ScopedEnv env("TMPDIR", dir().c_str());
  ASSERT_EQ(Keys()
                .text(ct::K_STATUS, "SCRATCH")
                .address(ct::K_USEROPEN, reinterpret_cast<const void*>(&record_user_open))
                .open(51),
            0);
  EXPECT_EQ(g_call.creation, 2u);
  EXPECT_EQ(g_call.attributes, kScratch);
  // Only the directory and the four characters "/FOR" are compared, since the rest of the
  // generated name is not fixed.
  EXPECT_EQ(g_call.name.substr(0, dir().size() + 4), dir() + "/FOR");
  EXPECT_EQ(ct::close_unit(51), 0);
  // The file was created by record_user_open, yet closing the scratch unit still removes it.
  EXPECT_FALSE(zt::file_exists(g_call.name));
}

TEST_F(ConnectUnit, CarriageControlByFileType) {
  struct Case {
    const char* what;
    const char* file;
    const char* recordtype;  // or null
    uint32_t flags;
    uint8_t cc;
    // The kind is 3 for the disk file and 1 for the device, whatever the flags. Only the device
    // changes its carriage control with them: LIST by default, FORTRAN under either option.
    uint32_t kind;
  } cases[] = {
      {"disk file", "x.dat", nullptr, 0, zr::CC_LIST, 3},
      {"character device", "NUL", nullptr, 0, zr::CC_LIST, 1},
      {"character device, classic defaults", "NUL", nullptr, ZR_CF_CLASSIC, zr::CC_FORTRAN, 1},
      {"terminal, compatibility", "NUL", nullptr, ct::kCompat, zr::CC_FORTRAN, 1},
      {"disk file, compatibility", "x.dat", nullptr, ct::kCompat, zr::CC_LIST, 3},
      {"disk file, classic defaults", "x.dat", nullptr, ZR_CF_CLASSIC, zr::CC_LIST, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Keys().text(ct::K_FILE, c.file).open(52, ct::kIostat | c.flags), 0);
    EXPECT_EQ(lub(52)->conn.carriage_control, c.cc);
    EXPECT_EQ(lub(52)->conn.file_kind, c.kind);
    EXPECT_EQ(ct::close_unit(52), 0);
  }
  // Direct access needs a disk file; under the compatibility option a device
  // takes only terminal and binary sequential kinds.
  EXPECT_EQ(
      Keys().text(ct::K_FILE, "NUL").text(ct::K_ACCESS, "DIRECT").num(ct::K_RECL, 10).open(53), 51);
  // Unformatted sequential access is refused here with 553, while the BINARY open after it
  // succeeds. Unit 53 is reused straight after each refusal, so only the last open needs a close.
  EXPECT_EQ(Keys()
                .text(ct::K_FILE, "NUL")
                .text(ct::K_FORM, "UNFORMATTED")
                .open(53, ct::kIostat | ct::kCompat),
            553);
  EXPECT_EQ(
      Keys().text(ct::K_FILE, "NUL").text(ct::K_FORM, "BINARY").open(53, ct::kIostat | ct::kCompat),
      0);
  EXPECT_EQ(ct::close_unit(53), 0);
}

TEST_F(ConnectUnit, HeldRecordOfAnotherUnitIsWrittenAtRegistration) {
  // Both opens carry SHARED, as two units are to be connected to one file at the same time.
  ASSERT_EQ(Keys().text(ct::K_FILE, "h.txt").num(ct::K_SHARED, 1).open(30), 0);
  LUB* A = lub(30);
  ASSERT_EQ(zr::start_output_record(A), zr::kOk);
  std::memcpy(A->buf.current, "held", 4);
  A->buf.current += 4;
  // The text is in the buffer and the record is begun but not ended, so the file is still empty at
  // the next check.
  zr::hold_record(A);
  EXPECT_EQ(zt::read_file(file("h.txt")), "");
  // This open is what forces the record out. It is completed with its line feed, as a finished
  // record of unit 30.
  ASSERT_EQ(Keys().text(ct::K_FILE, "h.txt").num(ct::K_SHARED, 1).open(31), 0);
  EXPECT_EQ(zt::read_file(file("h.txt")), "held\n");
  // Both units share one registry entry, and its pending record is back to 0 once the text is
  // written.
  EXPECT_EQ(zr::entry_of(A), zr::entry_of(lub(31)));
  EXPECT_EQ(zr::entry_of(A)->pending_record, 0);
  // The record counts for the unit that held it, which moves from record 1 to 2 although another
  // unit's open wrote it.
  EXPECT_EQ(A->pos.record_number, 2);
  EXPECT_EQ(ct::close_unit(31), 0);
  EXPECT_EQ(ct::close_unit(30), 0);
}

// Runs fn as an unprivileged user where the test runs as root, so that file
// permissions apply.
zt::ChildResult as_unprivileged(const std::function<void()>& fn) {
  // Runs in a child because dropping root cannot be undone, and the test process must keep its
  // rights.
  return zt::run_in_child([&] {
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group. A process that is not root runs fn as it is.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    fn();
  });
}

TEST(ConnectReadOnly, FileThatMayNotBeWrittenIsOpenedForReading) {
  char tmpl[] = "/tmp/zrconnXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  // mkdtemp makes a directory for its owner alone; the unprivileged child needs to search it to
  // reach the files.
  ASSERT_EQ(chmod(d.c_str(), 0755), 0);
  const std::string ro = d + "/ro.dat", wo = d + "/wo.dat";
  zt::write_file(ro, "r");
  zt::write_file(wo, "w");
  // The modes are set after the contents are written, because a test run without root could not
  // write to ro.dat afterwards.
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
  ASSERT_EQ(chmod(wo.c_str(), 0222), 0);
  zt::ChildResult r = as_unprivileged([&] {
    struct Case {
      const std::string* file;
      const char* action;
      uint32_t flags;
      // Error 9 means no retry took place. By default a refused open falls back to reading only,
      // and not when ACTION='WRITE' was given. With the compatibility flag and no ACTION= it can
      // also fall back to writing only, but an explicit READWRITE gives 600.
      int32_t result;
      uint32_t mode;  // CN_READ_ONLY or CN_WRITE_ONLY expected, or 0
    } cases[] = {
        {&ro, nullptr, 0, 0, zr::CN_READ_ONLY},
        {&ro, "READWRITE", 0, 0, zr::CN_READ_ONLY},
        {&ro, "READWRITE", ct::kCompat, 600, 0},
        {&ro, "WRITE", 0, 9, 0},
        {&ro, nullptr, ZR_CF_CLASSIC, 9, 0},  // classic defaults: no retry
        {&ro, nullptr, ct::kCompat, 0, zr::CN_READ_ONLY},
        {&wo, nullptr, 0, 9, 0},
        {&wo, nullptr, ct::kCompat, 0, zr::CN_WRITE_ONLY},
    };
    int i = 0;
    for (const Case& c : cases) {
      ++i;
      Keys k;
      k.text(ct::K_FILE, *c.file).text(ct::K_STATUS, "OLD");
      if (c.action) k.text(ct::K_ACTION, c.action);
      // The exit code names the row and the check: i for a wrong result, 40 + i for a wrong mode,
      // 80 + i for a failed close. With eight rows these ranges stay apart and below the 99 of
      // as_unprivileged.
      if (k.open(80, ct::kIostat | c.flags) != c.result) _exit(i);
      if (c.result == 0) {
        // Masked to the two mode bits, so that other connection flags do not disturb the
        // comparison.
        uint32_t f = lub(80)->conn.flags & (zr::CN_READ_ONLY | zr::CN_WRITE_ONLY);
        if (f != c.mode) _exit(40 + i);
        if (ct::close_unit(80) != 0) _exit(80 + i);
      }
    }
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(zt::read_file(ro), "r");
  unlink(ro.c_str());
  unlink(wo.c_str());
  // Works only on an empty directory, so both files are unlinked first.
  rmdir(d.c_str());
}

TEST_F(ConnectUnit, NamePromptTakesArgumentsThenAsksTheConsole) {
  // Static storage keeps the strings alive for the opens that draw on them after
  // set_prompt_arguments has returned.
  static char prog[] = "prog", blank[] = "   ", first[] = " first.dat ", second[] = "second.dat";
  static char* argv[] = {prog, blank, first, second, nullptr};
  // The program name and the blank argument are passed over, so unit 40 takes first.dat, without
  // its surrounding blanks, and unit 41 takes second.dat.
  zr::set_prompt_arguments(4, argv);
  const uint32_t prompt = ct::kIostat | ct::kNamePrompt;
  ASSERT_EQ(Keys().text(ct::K_FILE, "").open(40, prompt), 0);
  ASSERT_EQ(Keys().open(41, prompt), 0);
  EXPECT_EQ(std::string(lub(40)->id.file_name), cwd() + "/first.dat");
  EXPECT_EQ(std::string(lub(41)->id.file_name), cwd() + "/second.dat");
  EXPECT_EQ(ct::close_unit(40), 0);
  EXPECT_EQ(ct::close_unit(41), 0);

  // The arguments are used up: blank answers are asked again.
  const std::string input = "\n   \n  third.dat \nrest\n";
  zt::ChildResult r = zt::run_in_child(
      [] {
        if (Keys().text(ct::K_FILE, "  ").open(42, prompt) != 0) _exit(1);
        if (ct::close_unit(42) != 0) _exit(2);
      },
      &input);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string ask = "File name missing or blank - please enter file name\nUNIT 42? ";
  // One question per line read, three in all; a fourth would mean that third.dat had been refused.
  EXPECT_EQ(r.out, ask + ask + ask);
  EXPECT_TRUE(zt::file_exists(file("third.dat")));
  EXPECT_TRUE(zt::file_exists(file("first.dat")));
  EXPECT_TRUE(zt::file_exists(file("second.dat")));
}

TEST_F(ConnectUnit, DeviceCodeOfNames) {
  struct Case {
    const char* name;
    int32_t code;
    // The name is edited in place: con.txt is recognised and cut to con, with its case kept. LINE,
    // ERR, CONOUT$ and USER count only without an extension; with one they give -1 and stay whole.
    // A longer name, a shorter one or a path, such as NULL, CO or a/CON, does not match.
    const char* after;  // the name as it is left
  } cases[] = {
      {"CON", 1, "CON"},
      {"con.txt", 1, "con"},
      {"PRN.LST", -2, "PRN"},
      {"aux", -4, "aux"},
      {"LINE", -4, "LINE"},
      {"LINE.X", -1, "LINE.X"},
      {"COM3.", -2, "COM3"},
      {"ERR", 2, "ERR"},
      {"err.log", -1, "err.log"},
      {"CONOUT$", 1, "CONOUT$"},
      {"CONOUT$.A", -1, "CONOUT$.A"},
      {"conin$", 0, "conin$"},
      {"USER", -6, "USER"},
      {"USER.DAT", -1, "USER.DAT"},
      {"LPT4.TXT", -1, "LPT4.TXT"},
      {"NUL.x", -3, "NUL"},
      {"NULL", -1, "NULL"},
      {"a/CON", -1, "a/CON"},
      {"CO", -1, "CO"},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A writable copy of full file name size, because device_code_of may shorten the text it is
    // given.
    char buf[zr::kFileNameBuffer];
    std::strcpy(buf, c.name);
    EXPECT_EQ(zr::device_code_of(buf), c.code);
    // Has to follow the call above, which is what changes the buffer.
    EXPECT_STREQ(buf, c.after);
  }
}

}  // namespace
