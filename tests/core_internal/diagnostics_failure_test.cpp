// The I/O failure reporter: what a statement returns under IOSTAT=, END=
// and EOR=, the lines written when nothing handles the failure (with the
// system error before them and a console line ended first), what the
// actions do to the unit, ERRSNS, and the fatal end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "core/format_state.h"
#include "core/unit_table.h"
#include "io/file_registry.h"
#include "platform/platform.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

using namespace zr;

constexpr status_t kEof = 0xC0000018, kEofAlt = 0xC0000265;
constexpr status_t kEor = 0xC000010C, kEorAlt = 0xC00002F6;
constexpr status_t kTooMany = 0xC000001B;
constexpr status_t kFormattedOnUnformatted = 0xC0000101, kMixed = 0xC000001F;
constexpr status_t kConversion = 0x8000003F;

// The returns of the statement that holds the unit.
constexpr StatementControl kNone{}, kErr{.err_return = true}, kEnd{.end_return = true},
    kEorReturn{.eor_return = true}, kQuiet{.quiet_conversion = true},
    kErrEnd{.err_return = true, .end_return = true},
    kErrEor{.err_return = true, .eor_return = true};

struct PlainEnd {
  zt::ScopedEnv fort0{"FORT0", nullptr};
  zt::ScopedEnv debug{"FOR_GENERATE_DEBUG_EXCEPTION", nullptr};
  zt::ScopedEnv f77{"f77_dump_flag", nullptr};
  zt::ScopedEnv zet{"zetfort_dump_flag", nullptr};
};

// A unit that a statement holds, outside the unit table (action 0 leaves
// it alone).
struct TestUnit {
  LUB L = {};
  char name[32] = "data.txt";
  explicit TestUnit(int32_t unit) {
    L.id.unit = unit;
    L.id.file_name = name;
  }
};

TEST(UnitFailure, HandledResults) {
  struct Case {
    StatementControl control;
    uint32_t flags1;
    status_t m, r;
    int32_t result;
    bool eof_condition;
  } cases[] = {
      // IOSTAT= or ERR=: the IOSTAT status's number, -1 or -2.
      {kErr, 0, kEof, kEof, -1, true},
      {kErr, 0, kEofAlt, kEofAlt, -1, true},
      {kErr, 0, kEor, kEor, -2, true},
      {kErr, 0, kEorAlt, kEorAlt, -2, true},
      {kErr, 0, kFormattedOnUnformatted, kMixed, 31, false},
      {kErr, 0, kTooMany, kTooMany, 27, false},
      {kErrEnd, 0, kTooMany, kTooMany, 27, false},
      {kErrEor, 0, kEor, kEor, -2, true},
      // END= alone: too many records counts as end of file too.
      {kEnd, 0, kEof, kEof, -1, true},
      {kEnd, 0, kTooMany, kTooMany, -1, true},
      {kEnd, 0, kEofAlt, kEofAlt, -1, true},
      // EOR= alone.
      {kEorReturn, 0, kEor, kEor, -2, true},
      {kEorReturn, 0, kEorAlt, kEorAlt, -2, true},
      // Quiet output conversion returns error 63 without a message.
      {kQuiet, 0, kConversion, kConversion, 63, false},
      // Classic defaults leave the condition clear unless bit 26 is set.
      {kEnd, OPT_CLASSIC, kEof, kEof, -1, false},
      {kEnd, OPT_CLASSIC | PS_AFTER_ENDFILE, kEof, kEof, -1, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    // The condition is left alone unless END or EOR is taken.
    for (uint32_t before : {0u, PS_EOF_CONDITION}) {
      TestUnit u(10);
      u.L.control = c.control;
      u.L.flags1 = c.flags1 | before;
      u.L.conn.last_sys_error = 5;
      EXPECT_EQ(report_unit_failure(ACT_NONE, c.m, c.r, &u.L), c.result) << "case " << i;
      EXPECT_EQ(u.L.conn.last_sys_error, 0u) << "case " << i;
      uint32_t after = c.result < 0 ? (c.eof_condition ? PS_EOF_CONDITION : 0) : before;
      EXPECT_EQ(u.L.pos.flags & PS_EOF_CONDITION, after) << "case " << i;
    }
    ++i;
  }
}

// Runs a failure of unit 10 ("data.txt" unless name is given) in a child
// and prints the result on standard output.
zt::ChildResult fail_in_child(StatementControl control, status_t m, status_t r,
                              const char* name = "data.txt", uint32_t sys_error = 0) {
  return zt::run_in_child([=] {
    TestUnit u(10);
    if (name) std::snprintf(u.name, sizeof u.name, "%s", name);
    else u.L.id.file_name = nullptr;
    u.L.control = control;
    u.L.conn.last_sys_error = sys_error;
    int32_t res = report_unit_failure(ACT_NONE, m, r, &u.L);
    std::printf("result %d", res);
  });
}

TEST(UnitFailure, MessagesWhenNothingHandlesIt) {
  PlainEnd plain;
  struct Case {
    StatementControl control;
    status_t m;
    const char* name;
    std::string err;
    std::string out;
    int exit_code;
  } cases[] = {
      // Error severity: the line, and the statement goes on with 63.
      {kNone, kConversion, "data.txt",
       "forrtl: error (63): output conversion error, unit 10, file data.txt\n", "result 63", 0},
      {kEnd, kConversion, "data.txt",
       "forrtl: error (63): output conversion error, unit 10, file data.txt\n", "result 63", 0},
      // Severe: the program ends with the error number as exit status, 255
      // for numbers above 255.
      {kNone, kEof, "data.txt",
       "forrtl: severe (24): end-of-file during read, unit 10, file data.txt\n", "", 24},
      {kEorReturn, kEof, "data.txt",
       "forrtl: severe (24): end-of-file during read, unit 10, file data.txt\n", "", 24},
      {kEnd, kEor, "data.txt",
       "forrtl: severe (268): end of record during read, unit 10, file data.txt\n", "", 255},
      {kQuiet, kFormattedOnUnformatted, "x",
       "forrtl: severe (257): formatted I/O to unit open for unformatted transfers, unit 10, file "
       "x\n",
       "", 255},
      // A unit without a file name.
      {kNone, kEof, nullptr,
       "forrtl: severe (24): end-of-file during read, unit 10, file \"Unknown\"\n", "", 24},
  };
  for (const Case& c : cases) {
    zt::ChildResult r = fail_in_child(c.control, c.m, c.m, c.name);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out) << c.err;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.err;
  }
}

TEST(UnitFailure, SystemErrorComesFirstAndIsCleared) {
  PlainEnd plain;
  zt::ChildResult r = fail_in_child(kNone, 0xC000001D, 0xC000001D, "in.dat",
                                    plat::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(r.err, std::string("forrtl: ") + strerror(ENOENT) +
                       "\nforrtl: severe (29): file not found, unit 10, file in.dat\n");
  EXPECT_EQ(r.exit_code, 29);
  // A code the system has no text for.
  r = zt::run_in_child([] { report_system_error("forrtl", 161); });
  EXPECT_EQ(r.err, "forrtl: FormatMessage failed for sysmem message number 161");
}

// Unit 6 connected to standard output with a line left open by a prompt.
LUB* console_unit6(uint32_t handle, uint8_t cr_mark, uint8_t open_line_mark) {
  zr_word slot = 6;
  if (acquire_lub(6, &slot, nullptr, 4) != 0) return nullptr;
  LUB* c = reinterpret_cast<LUB*>(slot);
  c->conn.flags |= CN_CONNECTED | CN_FORMATTED;
  c->conn.handle = handle;
  c->id.file_name = strdup("CONOUT$");
  c->id.name_length = 7;
  if (register_unit(c) != 0) return nullptr;
  c->id.registry->cr_mark = cr_mark;
  c->id.registry->open_line_mark = open_line_mark;
  release_lub(6);
  return c;
}

TEST(UnitFailure, OpenConsoleLineIsEndedBeforeTheMessage) {
  PlainEnd plain;
  struct Case {
    uint32_t handle;
    uint8_t cr, open_line;
    const char* out;  // before "result 63"
  } cases[] = {
      {plat::std_handle(1), 0, 1, "\n"},
      {plat::std_handle(1), 1, 0, "\n"},
      {plat::std_handle(1), 0, 0, ""},  // no line end owed
      {plat::std_handle(2), 0, 1, ""},  // not the console output
  };
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child([&] {
      LUB* u6 = console_unit6(c.handle, c.cr, c.open_line);
      if (!u6) _exit(99);
      TestUnit u(10);
      int32_t res = report_unit_failure(ACT_NONE, kConversion, kConversion, &u.L);
      std::fflush(stdout);
      std::printf("result %d marks %d %d", res, u6->id.registry->cr_mark,
                  u6->id.registry->open_line_mark);
    });
    EXPECT_EQ(r.out,
              std::string(c.out) + "result 63 marks " +
                  (*c.out ? "0 0" : std::to_string(c.cr) + " " + std::to_string(c.open_line)));
    EXPECT_EQ(r.err, "forrtl: error (63): output conversion error, unit 10, file data.txt\n");
  }
  // The failing unit itself may be the console unit.
  zt::ChildResult r = zt::run_in_child([] {
    LUB* u6 = console_unit6(plat::std_handle(1), 0, 1);
    if (!u6) _exit(99);
    report_unit_failure(ACT_NONE, kConversion, kConversion, u6);
    std::printf("|");
  });
  EXPECT_EQ(r.out, "\n|");
  EXPECT_EQ(r.err, "forrtl: error (63): output conversion error, unit 6, file CONOUT$\n");
}

TEST(UnitFailure, ErrsnsReturnsTheLastFailureOnce) {
  TestUnit u(17);
  u.L.control = kErr;
  u.L.conn.last_sys_error = plat::ERR_ACCESS_DENIED;
  ASSERT_EQ(report_unit_failure(ACT_NONE, kFormattedOnUnformatted, kMixed, &u.L), 31);
  int32_t v[5] = {-9, -9, -9, -9, -9};
  for_errsns(&v[0], &v[1], &v[2], &v[3], &v[4]);
  EXPECT_EQ(v[0], 31);
  EXPECT_EQ(v[1], 5);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 17);
  EXPECT_EQ(v[4], 0);
  for_errsns(&v[0], &v[1], &v[2], &v[3], &v[4]);
  for (int32_t x : v) EXPECT_EQ(x, 0);

  // The 16-bit form; the first word is the IOSTAT status's number even
  // when the statement got -1.
  u.L.control = kErr;
  u.L.id.unit = -4;
  ASSERT_EQ(report_unit_failure(ACT_NONE, kEof, kEof, &u.L), -1);
  int16_t w[5] = {-9, -9, -9, -9, -9};
  for_errsns_w(&w[0], &w[1], nullptr, &w[3], nullptr);
  EXPECT_EQ(w[0], 24);
  EXPECT_EQ(w[1], 0);
  EXPECT_EQ(w[2], -9);
  EXPECT_EQ(w[3], -4);
  for_errsns_w(&w[0], nullptr, nullptr, &w[3], nullptr);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[3], 0);

  // The portability routines' own failures.
  set_errsns_record(-2, 4);
  for_errsns(&v[0], &v[1], &v[2], &v[3], &v[4]);
  EXPECT_EQ(v[0], 0xFFFE);
  EXPECT_EQ(v[1], 4);
}

class UnitFailureActions : public zt::TempDirTest {};

TEST_F(UnitFailureActions, ResetFreesClosesAndReleases) {
  zt::StmtBlock blk;
  zr_word slot = 12;
  ASSERT_EQ(acquire_lub(12, &slot, blk.get(), 4), 0u);
  LUB* L = reinterpret_cast<LUB*>(slot);
  ASSERT_EQ(blk.lub(), slot);
  int fd = open(file("f").c_str(), O_CREAT | O_RDWR, 0666);
  ASSERT_GE(fd, 0);
  L->conn.handle = plat::handle_from_fd(fd);
  L->id.file_name = strdup(file("f").c_str());
  L->id.name_length = static_cast<int16_t>(std::strlen(L->id.file_name));
  L->buf.start = static_cast<char*>(std::malloc(64));
  L->buf.current = L->buf.start + 3;
  L->format_block = static_cast<FormatState*>(std::calloc(1, sizeof(FormatState)));
  L->format_state = L->format_block;
  L->control = kErr;
  L->conn.flags = CN_FORMATTED;
  ASSERT_EQ(register_unit(L), 0u);
  L->conn.record_length = 80;
  LUB* next = L->id.next;

  EXPECT_EQ(report_unit_failure(ACT_RESET, 0xC000001E, 0xC000001E, L), 30);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed
  EXPECT_EQ(L->id.unit, 12);
  EXPECT_EQ(L->id.next, next);
  EXPECT_EQ(L->id.file_name, nullptr);
  EXPECT_EQ(L->buf.start, nullptr);
  EXPECT_EQ(L->buf.current, nullptr);
  EXPECT_EQ(L->format_block, nullptr);
  EXPECT_EQ(L->id.registry, nullptr);
  EXPECT_EQ(L->conn.handle, 0u);
  EXPECT_EQ(L->flags1, 0u);
  EXPECT_EQ(L->conn.record_length, 0u);
  EXPECT_EQ(blk.lub(), 0);  // released
  // Released: the unit can be acquired again and is the same LUB.
  ASSERT_EQ(acquire_lub(12, &slot, nullptr, 4), 0u);
  EXPECT_EQ(reinterpret_cast<LUB*>(slot), L);
  release_lub(12);
  EXPECT_EQ(remove_lub(12), 0u);
}

TEST_F(UnitFailureActions, ResetLeavesStandardHandlesOpen) {
  zr_word slot = 13;
  ASSERT_EQ(acquire_lub(13, &slot, nullptr, 4), 0u);
  LUB* L = reinterpret_cast<LUB*>(slot);
  L->conn.handle = plat::std_handle(1);
  L->control = kErr;
  EXPECT_EQ(report_unit_failure(ACT_RESET, 0xC000001E, 0xC000001E, L), 30);
  EXPECT_NE(fcntl(1, F_GETFD), -1);
  EXPECT_EQ(L->conn.handle, 0u);
  EXPECT_EQ(remove_lub(13), 0u);
}

TEST_F(UnitFailureActions, ReleaseAndCloseUnit) {
  zt::StmtBlock blk;
  zr_word slot = 14;
  ASSERT_EQ(acquire_lub(14, &slot, blk.get(), 4), 0u);
  LUB* L = reinterpret_cast<LUB*>(slot);
  L->control = kErr;
  EXPECT_EQ(report_unit_failure(ACT_RELEASE, kMixed, kMixed, L), 31);
  EXPECT_EQ(blk.lub(), 0);
  EXPECT_EQ(find_lub(14), L);

  // Action 3 closes the unit and takes it out of the table.
  ASSERT_EQ(acquire_lub(14, &slot, blk.get(), 4), 0u);
  plat::handle_t h = plat::open_file(file("g").c_str(), plat::ACCESS_READ | plat::ACCESS_WRITE,
                                     plat::SHARE_READ, plat::CREATE_ALWAYS);
  ASSERT_NE(h, plat::kInvalidHandle);
  L->conn.handle = h;
  L->id.file_name = strdup(file("g").c_str());
  L->id.name_length = static_cast<int16_t>(std::strlen(L->id.file_name));
  L->control = kErr;
  L->conn.flags = CN_CONNECTED;
  EXPECT_EQ(report_unit_failure(ACT_CLOSE, kMixed, kMixed, L), 31);
  EXPECT_EQ(find_lub(14), nullptr);
  EXPECT_EQ(fcntl(plat::fd_of(h), F_GETFD), -1);
  EXPECT_TRUE(zt::file_exists(file("g")));
}

TEST(Reports, StatusLines) {
  PlainEnd plain;
  struct Case {
    void (*call)();
    std::string err;
    int exit_code;
  } cases[] = {
      // Information and error lines return to the caller.
      {[] { report_status(0x40000005, 2, int32_t{3}, "a.dat"); },
       "forrtl: info (5): requested disposition modified, file not deleted, unit 3, file a.dat\n",
       0},
      {[] { report_status(0x4000012C, 1, int32_t{2}); },
       "forrtl: info (300): 2 floating underflow traps\n", 0},
      {[] { report_status(0x800000C8, 1, "control-C"); },
       "forrtl: error (200): program aborting due to control-C event\n", 0},
      {[] { report_status(0, 0); }, "forrtl (0): operation completed successfully\n", 0},
      // Without inserts the placeholders stay as they are.
      {[] { report_status(0x40000005, 0); },
       "forrtl: info (5): requested disposition modified, file not deleted, unit %d, file %s\n", 0},
      {[] { report_status(0x4000003A, 1, int32_t{3}, "(I5"); },
       "forrtl: info (58): format syntax error at or near (I5\n", 0},
      {[] { report_status(0xC00000AC, 2, int32_t(0xC0000135), int32_t(0xC0000135)); },
       "forrtl: severe (172): Program Exception - exception code = 0xc0000135 (-1073741515)\n",
       0xAC},
      // A status the catalog lacks; the number is shown as a signed 16-bit value.
      {[] { report_status(0xC0001234, 0); }, "forrtl: severe (4660): Message not found\n", 255},
      {[] { report_status(0x4000FFFF, 0); }, "forrtl: info (-1): Message not found\n", 0},
      {[] { report_status(0x80000049, 0); }, "forrtl: error (73): floating divide by zero\n", 0},
      {[] { report_status(0xC0000049, 0); }, "forrtl: severe (73): Message not found\n", 0x49},
      {[] { internal_error("/some/dir/for_thing.cpp", 42); },
       "forrtl: severe (8): internal consistency check failure, file for_thing.cpp, line 42\n", 8},
  };
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child(c.call);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.err;
  }
}

TEST(Reports, ExitHandlerRunsAfterTheFatalLine) {
  PlainEnd plain;
  zt::ChildResult r = zt::run_in_child([] {
    set_exit_handler([] { std::fputs("exit handler\n", stderr); });
    report_status(0x80000041, 0);  // not fatal: no exit handler
    report_status(0xC0000029, 0);
  });
  EXPECT_EQ(r.err,
            "forrtl: error (65): floating invalid\n"
            "forrtl: severe (41): insufficient virtual memory\n"
            "exit handler\n");
  EXPECT_EQ(r.exit_code, 41);
}

TEST(Reports, Fort0RedirectionHappensOnceAndAppends) {
  PlainEnd plain;
  zt::TempDir dir;
  std::string log = dir.file("log");
  zt::ScopedEnv fort0("FORT0", log.c_str());
  zt::ChildResult r = zt::run_in_child([&] {
    report_status(0x80000048, 0);
    // Moving FORT0 now changes nothing: the stream was settled once.
    setenv("FORT0", (log + ".other").c_str(), 1);
    report_system_error("forrtl", plat::ERR_ACCESS_DENIED);
    report_status(0x80000049, 0);
  });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zt::read_file(log), std::string("forrtl: error (72): floating overflow\n") +
                                    "forrtl: " + strerror(EACCES) +
                                    "\nforrtl: error (73): floating divide by zero\n");
  EXPECT_FALSE(zt::file_exists(log + ".other"));
}

}  // namespace
