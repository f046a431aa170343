// The ends of a program: STOP with and without text and code, its message
// on a file, a failed connection and a second STOP; EXIT; start-up called
// twice.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/connect_keywords.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

constexpr uint32_t kCompat = ZR_CF_COMPAT;

class LifecycleEnd : public zt::TempDirTest {};

TEST_F(LifecycleEnd, StopWritesItsMessageAndEndsWithItsCode) {
  struct Case {
    const char* what;
    const char* text;
    zr_word length;
    uint32_t flags;
    int32_t code;
    int32_t kind;
    std::string out, err;
    int exit_code;
  } cases[] = {
      {"no text: nothing written", "", 0, 0, 0, 0, "", "", 0},
      {"text goes to unit 0", "all done", 8, 0, 0, 0, "", "all done\n", 0},
      {"code given", "42", 2, 0, 42, 1, "", "42\n", 42},
      {"code as text only", "7", 1, 0, 7, 2, "", "7\n", 0},
      // Under the compatibility option the console has FORTRAN carriage
      // control: the line ends in CR, its line feed comes when the unit closes.
      {"compatibility, no text", "", 0, kCompat, 0, 0, "Stop - Program terminated.\r\n", "", 0},
      {"compatibility, text", "finished", 8, kCompat, 0, 0, "finished\r\n", "", 0},
      {"compatibility, code", "3", 1, kCompat, 3, 1, "Return code 3\r\n", "", 3},
      {"exit code is the low byte", "300", 3, kCompat, 300, 1, "Return code 300\r\n", "",
       300 & 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = zt::run_in_child(
        [&] { for_stop_core(c.text, c.length, c.flags, c.code, c.kind); });
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  zt::ChildResult r = zt::run_in_child([] { for_stop("bye", 3); });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "bye\n");
}

TEST_F(LifecycleEnd, StopMessageGoesToTheFileOfItsUnit) {
  const std::string name = file("stop.txt");
  zt::ChildResult r = zt::run_in_child([&] {
    if (ct::open_file(6, name) != 0) _exit(90);
    for_stop_core("5", 1, kCompat, 5, 1);
  });
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(zt::read_file(name), "Return code 5\n");
}

// On an unformatted unit the message is one record of the unit's layout.
TEST_F(LifecycleEnd, StopMessageOnAnUnformattedUnit) {
  struct Case {
    const char* form;
    const char* recordtype;  // null: the default
    std::string bytes;
  } cases[] = {
      {"UNFORMATTED", nullptr, std::string("\2\0\0\0ok\2\0\0\0", 10)},
      {"UNFORMATTED", "SEGMENTED", std::string("\4\0\3\0ok", 6)},
      {"BINARY", nullptr, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordtype ? c.recordtype : c.form);
    const std::string name = file("stop.dat");
    zt::ChildResult r = zt::run_in_child([&] {
      ct::Keys k;
      k.text(ct::K_FILE, name).text(ct::K_FORM, c.form);
      if (c.recordtype) k.text(ct::K_RECORDTYPE, c.recordtype);
      if (k.open(6) != 0) _exit(90);
      for_stop_core("ok", 2, kCompat, 0, 0);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(zt::read_file(name), c.bytes);
    unlink(name.c_str());
  }
}

// Connecting unit 0 for the message fails: the failure is reported and the
// STOP still ends the program.
TEST_F(LifecycleEnd, StopReportsAFailedConnection) {
  zt::ScopedEnv env("FORT0", nullptr);
  zt::ScopedEnv name("FORT6", "no-such-dir/x");
  zt::ChildResult r = zt::run_in_child([] { for_stop_core("", 0, kCompat, 0, 0); });
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "forrtl: No such file or directory\n"
            "forrtl: severe (602): file not found\n");
  EXPECT_EQ(r.exit_code, 255);
}

// A STOP that starts while another is under way (here from the exit
// processing of the first) ends the process at once with code 0.
TEST_F(LifecycleEnd, SecondStopEndsAtOnce) {
  zt::ChildResult r = zt::run_in_child([] {
    std::atexit([] { for_stop_core("second", 6, kCompat, 9, 1); });
    for_stop_core("first", 5, kCompat, 7, 1);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Return code first\r\n");
}

TEST_F(LifecycleEnd, ExitEndsWithItsStatus) {
  struct Case {
    const int32_t* status;
    int exit_code;
  };
  static const int32_t five = 5, big = 0x1234;
  const Case cases[] = {{&five, 5}, {nullptr, 0}, {&big, 0x34}};
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child([&] { for_exit(c.status); });
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out + r.err, "");
  }
}

TEST_F(LifecycleEnd, StartUpOnceThenOne) {
  zt::ChildResult r = zt::run_in_child([] {
    int32_t argc = 1;
    char prog[] = "prog";
    char* argv[] = {prog, nullptr};
    int32_t first = for_rtl_init_(&argc, argv);
    // The control word masks every exception under mode 0.
    if ((first & 0x1F) != 0x1F || (first & 0x1000000) != 0) _exit(10);
    if (for_rtl_init_(nullptr, nullptr) != 1) _exit(11);
    if (for_active_processes() != 1) _exit(12);
    if (for_rtl_finish_() != 0) _exit(13);
    _exit(0);
  });
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace

// A statement that failed under IOSTAT= takes its IOSTAT= with it: a STOP
// whose line then cannot be written on the same unit reports that.
TEST_F(LifecycleEnd, StopAfterAFailedWriteWithIostatReportsItsOwnFailure) {
  zt::ScopedEnv env("FORT0", nullptr);
  zt::ScopedEnv name("FORT6", "/dev/full");
  zt::ChildResult r = zt::run_in_child([] {
    int32_t n = 5;
    zt::Items it;
    it.ref(zt::T_INT4, &n).end();
    zt::FormatText f("(I4)");
    zt::StmtBlock b;
    const int32_t got = for_write_seq_fmt(b.get(), 6,
                                          kCompat | ZR_CF_ERR_RETURN | ZR_CF_RUNTIME_FORMAT,
                                          f.arg(), nullptr, it.desc(), it.addr());
    std::printf("write %d\n", got);
    std::fflush(stdout);
    for_stop_core("done", 4, kCompat, 0, 0);
  });
  EXPECT_EQ(r.out, "write 38\n");
  EXPECT_EQ(r.err, std::string("forrtl: ") + std::strerror(ENOSPC) +
                       "\nforrtl: severe (38): error during write, unit 6, file /dev/full\n");
  EXPECT_EQ(r.exit_code, 38);
}
