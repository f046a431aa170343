// The exported diagnostics: __FF_error and __FF_puterr end the program with
// their line on the standard error stream (or the FORT0 file), the debugger
// and dump switches change how it ends, and for_check_env_name reads
// environment switches.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>
#include <cstdint>
#include <string>

#include "support/support.h"
#include "zetrun.h"

namespace {

TEST(EnvSwitch, TrueValues) {
  struct Case {
    const char* value;  // null: unset
    int32_t result;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"t", 1},
      {"TRUE", 1},
      {"y", 1},
      {"Yes", 1},
      {"1", 1},
      {"12", 1},
      {"0001", 1},
      {"0", 0},
      {"00", 0},
      {"5x", 0},
      {"false", 0},
      {"no", 0},
      {" 1", 0},
      {"-1", 0},
      {"00000000000000000000000000000001", 1},
      {"99999999999999999999", 1},
  };
  for (const Case& c : cases) {
    zt::ScopedEnv env("ZR_TEST_SWITCH", c.value);
    EXPECT_EQ(for_check_env_name("ZR_TEST_SWITCH"), c.result) << (c.value ? c.value : "(unset)");
  }
  EXPECT_EQ(for_check_env_name(nullptr), 0);
}

// Clears the switches that change how a fatal error ends the program.
struct PlainEnd {
  zt::ScopedEnv fort0{"FORT0", nullptr};
  zt::ScopedEnv debug{"FOR_GENERATE_DEBUG_EXCEPTION", nullptr};
  zt::ScopedEnv f77{"f77_dump_flag", nullptr};
  zt::ScopedEnv zet{"zetfort_dump_flag", nullptr};
};

TEST(FFError, SevereLineAndExitStatus) {
  PlainEnd plain;
  struct Case {
    void (*call)();
    std::string line;
    int exit_code;  // every error number here is above 255: the status is 255
  } cases[] = {
      {[] { __FF_error(0, 16); },
       "forrtl: severe (540): array or substring subscript expression out of range\n", 255},
      {[] { __FF_error(124, 0, int32_t{9}, int32_t{4}); },
       "forrtl: severe (664): Out of range: substring ending position 9 is greater than length 4\n",
       255},
      {[] { __FF_error(125, 3, int32_t{2}, "A", int32_t{11}, int32_t{1}, int32_t{10}); },
       "forrtl: severe (665): Subscript 2 of A (value 11) is out of range (1:10)\n", 255},
      {[] { __FF_error(219, 0); },
       "forrtl: severe (759): Illegal subcript in namelist input record\n", 255},
      {[] { __FF_error(-2, 0); }, "forrtl: severe (630): direct record overflow\n", 255},
  };
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child(c.call);
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.line;
    EXPECT_EQ(r.out, "");
  }
}

// A severe error of a statement ends the program with its error number as
// exit status while that fits in the 8 bits a parent sees; above 255 the
// status is 255, so that error 256 does not read as success.
TEST(FatalEnd, ExitStatusIsTheErrorNumberUpTo255) {
  PlainEnd plain;
  zt::TempDir dir;
  const std::string name = dir.file("f.txt");
  struct Case {
    const char* what;
    bool formatted;  // a formatted WRITE, else an unformatted one
    int32_t unit;
    std::string line;
    int exit_code;
  } cases[] = {
      {"error 32", true, -7,
       "forrtl: severe (32): invalid logical unit number, unit -7, file unknown\n", 32},
      {"error 256", false, 10,
       "forrtl: severe (256): unformatted I/O to unit open for formatted transfers, unit 10, "
       "file " +
           name + "\n",
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = zt::run_in_child([&] {
      zt::Items kw(zt::Items::kKeywords);
      kw.key(13).chars(name.data(), name.size()).end();  // FILE=
      zt::StmtBlock open;
      if (for_open(open.get(), 10, zt::ctl::IOSTAT, kw.desc(), kw.addr()) != 0) _exit(90);
      const int32_t v = 1;
      zt::Items it;
      it.ref(zt::T_INT4, &v).end();
      zt::StmtBlock b;
      if (c.formatted) {
        zt::FormatText f("(I2)");
        for_write_seq_fmt(b.get(), c.unit, zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr, it.desc(),
                          it.addr());
      } else {
        for_write_seq(b.get(), c.unit, 0, it.desc(), it.addr());
      }
    });
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

TEST(FFError, NumbersOutsideTheTableAreInternalFailures) {
  PlainEnd plain;
  for (int32_t n : {-1, 220, -3}) {
    zt::ChildResult r = zt::run_in_child([n] { __FF_error(n, 0, "not an insert of error 8"); });
    EXPECT_EQ(r.err.rfind("forrtl: severe (8): internal consistency check failure, file ", 0), 0u)
        << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_EQ(r.exit_code, 8);
  }
}

TEST(FFPuterr, MathContextUsesTheRunTimeErrorStyle) {
  PlainEnd plain;
  struct Case {
    void (*call)();
    std::string err;
  } cases[] = {
      {[] { __FF_puterr(6201, "cotan: DOMAIN error", 15); },
       "\nrun-time error M6201: MATH\n- cotan: DOMAIN error\n"},
      {[] { __FF_puterr(6103, "%s: divide by zero", 15, "floating-point error"); },
       "\nrun-time error M6103: MATH\n- floating-point error: divide by zero\n"},
      {[] { __FF_puterr(6205, "", 15); }, "\nrun-time error M6205: MATH\n- \n"},
      // Other contexts write the standard line with the given number.
      {[] { __FF_puterr(77, "bad thing %d\r\n", 7, int32_t{5}); },
       "forrtl: severe (77): bad thing 5\r\n"},
      {[] { __FF_puterr(1, nullptr, 2); }, "forrtl: severe (1): Message not found\n"},
      // "%ld" and "%lx" take 32-bit values, as the catalog's texts do.
      {[] { __FF_puterr(172, "code = 0x%lx (%ld)\r\n", 0, int32_t(0xC0000005), int32_t(-5)); },
       "forrtl: severe (172): code = 0xc0000005 (-5)\r\n"},
      // A "%n" in the text stores nothing.
      {[] { __FF_puterr(9, "a%nb\r\n", 0, static_cast<int*>(nullptr)); },
       "forrtl: severe (9): a%nb\r\n"},
  };
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child(c.call);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, 3) << c.err;
  }
}

TEST(FFPuterr, LongMessagesAreCut) {
  PlainEnd plain;
  zt::ChildResult r = zt::run_in_child([] {
    std::string text(1000, 'x');
    __FF_puterr(5, "%s", 0, text.c_str());
  });
  EXPECT_EQ(r.err, "forrtl: severe (5): " + std::string(395, 'x'));
  EXPECT_EQ(r.exit_code, 3);
}

TEST(FatalEnd, Fort0SendsTheLineToAFileOnce) {
  PlainEnd plain;
  zt::TempDir dir;
  std::string log = dir.file("errors.log");
  zt::write_file(log, "earlier run\n");
  zt::ScopedEnv fort0("FORT0", log.c_str());
  zt::ChildResult r = zt::run_in_child([] { __FF_error(33, 0); });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(zt::read_file(log), "earlier run\nforrtl: severe (573): illegal BLANK value\n");
}

TEST(FatalEnd, DebuggerAndDumpSwitches) {
  struct Case {
    const char* debug;
    const char* f77;
    const char* zet;
    int signal;  // 0: a plain exit with the status
  } cases[] = {
      {"1", nullptr, nullptr, SIGTRAP},
      {"no", nullptr, nullptr, 0},
      {nullptr, "y", nullptr, SIGABRT},
      {nullptr, "Yes", "n", SIGABRT},
      {nullptr, nullptr, "Y", SIGABRT},
      {nullptr, "n", "y", 0},      // the first variable, when set, decides
      {nullptr, "1", nullptr, 0},  // only Y or y asks for the dump
  };
  for (const Case& c : cases) {
    PlainEnd plain;
    zt::ScopedEnv debug("FOR_GENERATE_DEBUG_EXCEPTION", c.debug);
    zt::ScopedEnv f77("f77_dump_flag", c.f77);
    zt::ScopedEnv zet("zetfort_dump_flag", c.zet);
    zt::ChildResult r = zt::run_in_child([] {
      rlimit none = {0, 0};  // no core files from the abnormal ends
      setrlimit(RLIMIT_CORE, &none);
      __FF_error(1, 0);
    });
    EXPECT_EQ(r.err, "forrtl: severe (541): CHARACTER substring expression out of range\n");
    EXPECT_EQ(r.signal, c.signal);
    if (c.signal == 0) {
      EXPECT_EQ(r.exit_code, 255);
    }
  }
}

TEST(Errsns, NothingFailedGivesZeros) {
  int32_t v[5] = {7, 7, 7, 7, 7};
  for_errsns(&v[0], &v[1], &v[2], &v[3], &v[4]);
  for (int32_t x : v) EXPECT_EQ(x, 0);
  int16_t w[2] = {7, 7};
  for_errsns_w(&w[0], nullptr, nullptr, &w[1], nullptr);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 0);
}

}  // namespace
