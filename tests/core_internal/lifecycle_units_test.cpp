// What the ends of a program leave in the files of units never closed
// (owed line ends, a held record, dispositions, scratch files); STOP on a
// unit held by an unfinished statement; the console line a pause ends; the
// command line and the error mode recorded at start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "core/lifecycle.h"
#include "core/unit_table.h"
#include "io/connect_keywords.h"
#include "io/file_registry.h"
#include "io/record_output.h"
#include "platform/platform.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

constexpr uint32_t kCompat = ZR_CF_COMPAT;
constexpr uint32_t kIostat = ZR_CF_ERR_RETURN;

// One formatted record through the record writer, as a WRITE leaves it.
bool put(int32_t unit, const char* text) {
  zr::LUB* L = zr::find_lub(unit);
  if (!L || zr::start_output_record(L) != zr::kOk) return false;
  const size_t n = std::strlen(text);
  std::memcpy(L->buf.current, text, n);
  L->buf.current += n;
  if (zr::put_record(L) != zr::kOk) return false;
  ++L->pos.record_number;
  return true;
}

// A prompt held open in its unit's buffer.
bool hold(int32_t unit, const char* text) {
  zr::LUB* L = zr::find_lub(unit);
  if (!L || zr::start_output_record(L) != zr::kOk) return false;
  const size_t n = std::strlen(text);
  std::memcpy(L->buf.current, text, n);
  L->buf.current += n;
  L->pos.flags |= zr::PS_PENDING_PROMPT;
  zr::hold_record(L);
  return true;
}

class LifecycleUnits : public zt::TempDirTest {
 protected:
  zt::ScopedEnv fort0{"FORT0", nullptr};
};

TEST_F(LifecycleUnits, EveryEndFinishesTheFilesOfOpenUnits) {
  struct Case {
    const char* what;
    void (*end)();
    int exit_code;
  } cases[] = {
      {"for_rtl_finish_",
       [] {
         for_rtl_finish_();
         _exit(0);
       },
       0},
      {"STOP", [] { for_stop("", 0); }, 0},
      {"EXIT",
       [] {
         static const int32_t s = 4;
         for_exit(&s);
       },
       4},
      {"severe error", [] { for_raise_gentrap(-1); }, 70},
      {"console interrupt",
       [] {
         for_rtl_init_(nullptr, nullptr);
         kill(getpid(), SIGTERM);
       },
       128 + SIGTERM},
  };
  const std::string tmp = file("tmp");
  zt::ScopedEnv env("TMPDIR", tmp.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    unlink(file("owed.txt").c_str());
    unlink(file("held.txt").c_str());
    zt::write_file(file("gone.txt"), "");
    zt::ChildResult r = zt::run_in_child([&] {
      if (ct::Keys().text(ct::K_FILE, "owed.txt").text(ct::K_CARRIAGECONTROL, "FORTRAN").open(20) ||
          !put(20, " last line"))
        _exit(90);
      if (ct::Keys().text(ct::K_FILE, "held.txt").open(300) || !hold(300, "Name? ")) _exit(91);
      if (ct::Keys().text(ct::K_FILE, "gone.txt").text(ct::K_DISPOSE, "DELETE").open(21)) _exit(92);
      if (ct::Keys().text(ct::K_STATUS, "SCRATCH").open(22)) _exit(93);
      // What the files hold before the end.
      if (zt::read_file("owed.txt") != "last line\r" || zt::read_file("held.txt") != "") _exit(94);
      c.end();
      _exit(99);  // the end returned
    });
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(zt::read_file(file("owed.txt")), "last line\r\n");
    EXPECT_EQ(zt::read_file(file("held.txt")), "Name? ");
    EXPECT_FALSE(zt::file_exists(file("gone.txt")));
    EXPECT_EQ(rmdir(tmp.c_str()), 0) << "the scratch file is left";
  }
}

// STOP's unit is held by a statement that has not finished (a function
// called from its item list stops the program): under IOSTAT the error
// number comes back and the program goes on; otherwise the failure is
// fatal.
TEST_F(LifecycleUnits, StopOnAUnitHeldByAStatement) {
  zt::ChildResult r = zt::run_in_child([] {
    zr_word slot = 6;
    if (zr::acquire_lub(6, &slot, nullptr, zr::SK_WRITE_SEQ) != zr::kOk) _exit(90);
    if (for_stop_core("", 0, kCompat | kIostat, 0, 0) != 40) _exit(91);
    // Not a second STOP: the first one did not happen.
    for_stop_core("", 0, kCompat, 0, 0);
  });
  EXPECT_EQ(r.err, "forrtl: severe (40): recursive I/O operation, unit 6, file unknown\n");
  EXPECT_EQ(r.exit_code, 40);
}

// A line end owed on the console is paid before the pause prompt.
TEST_F(LifecycleUnits, PauseEndsTheConsoleLineFirst) {
  const std::string input = "\n";
  zt::ChildResult r = zt::run_in_child(
      [] {
        if (ct::Keys().open(6) != 0) _exit(90);
        zr::RegistryEntry* e = zr::entry_of(zr::find_lub(6));
        if (!e) _exit(91);
        e->cr_mark = 1;
        if (write(1, "prompt\r", 7) != 7) _exit(92);
        if (for_pause("1", 1) != '\n') _exit(93);
        if (e->cr_mark != 0) _exit(94);
        _exit(0);
      },
      &input);
  EXPECT_EQ(r.out, "prompt\r\nFortran Pause - 1\n");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(CommandLine, GivenAtStartUpOrTheProcessesOwn) {
  zt::ChildResult r = zt::run_in_child([] {
    // Before start-up: the process's own command line.
    if (zr::command_argument_count() < 1 || !zr::command_argument(0)) _exit(10);
    char a0[] = "prog", a1[] = "x y";
    char* argv[] = {a0, a1, nullptr};
    const int32_t argc = 2;
    for_rtl_init_(&argc, argv);
    if (zr::command_argument_count() != 2) _exit(11);
    if (std::strcmp(zr::command_argument(0), "prog") != 0) _exit(12);
    if (std::strcmp(zr::command_argument(1), "x y") != 0) _exit(13);
    if (zr::command_argument(2) || zr::command_argument(-1)) _exit(14);
    _exit(0);
  });
  EXPECT_EQ(r.exit_code, 0);
}

// FOR_NOERROR_DIALOGS asks the system at start-up not to show its error
// dialogs (there are none here: the mode is only recorded).
TEST(StartUp, NoErrorDialogsSwitchSetsTheErrorMode) {
  for (const char* value : {"yes", "0"}) {
    SCOPED_TRACE(value);
    zt::ScopedEnv env("FOR_NOERROR_DIALOGS", value);
    zt::ChildResult r = zt::run_in_child([] {
      for_rtl_init_(nullptr, nullptr);
      _exit(zr::plat::set_error_mode(0) == 0x8003 ? 1 : 2);
    });
    EXPECT_EQ(r.exit_code, value[0] == 'y' ? 1 : 2);
  }
}

}  // namespace
