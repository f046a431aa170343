// Faults, floating-point traps and console interrupts in a started program:
// their messages and exit codes, underflow traps that continue with a zero
// result and are counted, and the program's own handlers and settings that
// the library leaves alone.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "io/connect_keywords.h"
#include "support/support.h"
#include "zetrun.h"

// The address sanitizer of instrumented builds leaves faults to the
// program, as they would be without it.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}

namespace {

// ---- Faults made on purpose (kept from the sanitizers' own checks).

#define ZR_UNCHECKED [[gnu::noinline, gnu::no_sanitize_address, gnu::no_sanitize_undefined]]

ZR_UNCHECKED void write_through_null() {
  volatile int* volatile p = nullptr;
  *p = 1;
}

ZR_UNCHECKED void divide_integer_by_zero() {
  volatile int a = 1, b = 0;
  volatile int c = a / b;
  (void)c;
}

ZR_UNCHECKED void illegal_instruction() { asm volatile("ud2"); }

ZR_UNCHECKED [[gnu::optimize("no-optimize-sibling-calls")]] int recurse(int n) {
  volatile char frame[512];
  frame[0] = static_cast<char>(n);
  if (n < 0) return 0;
  return recurse(n + 1) + frame[0];
}

void overflow_the_stack() {
  const rlimit small = {1 << 20, 1 << 20};
  setrlimit(RLIMIT_STACK, &small);
  for_rtl_init_(nullptr, nullptr);
  recurse(0);
}

// The x87 unit reports a trap at its next instruction: fwait is one.
void settle() { asm volatile("fwait"); }

ZR_UNCHECKED void divide_float_by_zero() {
  volatile double one = 1.0, zero = 0.0;
  volatile double r = one / zero;
  (void)r;
  settle();
}

ZR_UNCHECKED void overflow_float() {
  volatile double big = 1e308;
  volatile double r = big * 1e10;
  (void)r;
  settle();
}

ZR_UNCHECKED void invalid_float() {
  volatile double zero = 0.0;
  volatile double r = zero / zero;
  (void)r;
  settle();
}

// One SSE multiplication, on both targets, that the compiler cannot fold.
[[gnu::noinline, gnu::target("sse2")]] double sse_multiply(double a, double b) {
  volatile double x = a, y = b;
  double r;
  asm volatile("movsd %1, %%xmm0\n\tmulsd %2, %%xmm0\n\tmovsd %%xmm0, %0"
               : "=m"(r)
               : "m"(x), "m"(y)
               : "xmm0");
  return r;
}

void start_with_mode(uint32_t mode) {
  for_set_fpe_(&mode);
  for_rtl_init_(nullptr, nullptr);
}

void no_core_dump() {
  const rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

class Signals : public zt::TempDirTest {
 protected:
  zt::ScopedEnv fort0{"FORT0", nullptr};
  zt::ScopedEnv ignore{"FOR_IGNORE_EXCEPTIONS", nullptr};
};

TEST_F(Signals, FaultsEndTheProgramWithTheirMessage) {
  struct Case {
    const char* what;
    void (*run)();
    std::string err;
    int exit_code;
  } cases[] = {
      {"access violation",
       [] {
         for_rtl_init_(nullptr, nullptr);
         write_through_null();
       },
       "forrtl: severe (157): Program Exception - access violation\n", 157},
      {"integer divide by zero",
       [] {
         for_rtl_init_(nullptr, nullptr);
         divide_integer_by_zero();
       },
       "forrtl: severe (164): Program Exception - integer divide by zero\n", 164},
      {"illegal instruction",
       [] {
         for_rtl_init_(nullptr, nullptr);
         illegal_instruction();
       },
       "forrtl: severe (168): Program Exception - illegal instruction\n", 168},
      {"stack overflow", overflow_the_stack,
       "forrtl: severe (170): Program Exception - stack overflow\n", 170},
      {"floating divide by zero trapped",
       [] {
         start_with_mode(0x4);
         divide_float_by_zero();
       },
       "forrtl: error (73): floating divide by zero\n", 73},
      {"floating overflow trapped",
       [] {
         start_with_mode(0x2);
         overflow_float();
       },
       "forrtl: error (72): floating overflow\n", 72},
      {"floating invalid trapped",
       [] {
         start_with_mode(0x8);
         invalid_float();
       },
       "forrtl: error (65): floating invalid\n", 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = zt::run_in_child(c.run);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

// The exit handler runs after the report: a unit left open is closed.
TEST_F(Signals, FaultRunsTheExitHandler) {
  const std::string name = file("gone.txt");
  zt::write_file(name, "");
  zt::ChildResult r = zt::run_in_child([&] {
    for_rtl_init_(nullptr, nullptr);
    if (ct::Keys().text(ct::K_FILE, name).text(ct::K_DISPOSE, "DELETE").open(10) != 0) _exit(90);
    write_through_null();
  });
  EXPECT_EQ(r.exit_code, 157);
  EXPECT_FALSE(zt::file_exists(name));
}

// Masked exceptions do not trap: the program goes on with the default
// results.
TEST_F(Signals, MaskedFloatingExceptionsGoOn) {
  zt::ChildResult r = zt::run_in_child([] {
    for_rtl_init_(nullptr, nullptr);
    divide_float_by_zero();
    overflow_float();
    invalid_float();
    if (sse_multiply(1e-300, 1e-300) != 0.0) _exit(20);
    _exit(7);
  });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 7);
}

// Trapped underflows with flush mode and counting: each continues with a
// zero result, the first two are reported, and the count at exit.
TEST_F(Signals, UnderflowTrapsContinueWithZeroAndAreCounted) {
  zt::ChildResult r = zt::run_in_child([] {
    for_enable_underflow();
    for_rtl_init_(nullptr, nullptr);
    double product[3];
    for (double& p : product) p = sse_multiply(1e-300, 1e-300);
    for (double p : product) {
      if (p != 0.0) _exit(20);
    }
    // The trap stays armed, and ordinary results are untouched.
    if (sse_multiply(3.0, 0.5) != 1.5) _exit(21);
    int32_t counts[4];
    for_get_fpe_counts_(4, counts);
    if (counts[0] != 3 || counts[1] != 0 || counts[2] != 0 || counts[3] != 0) _exit(22);
    for_rtl_finish_();
    _exit(0);
  });
  EXPECT_EQ(r.err,
            "forrtl: error (74): floating underflow\n"
            "forrtl: error (74): floating underflow\n"
            "forrtl: info (300): 3 floating underflow traps\n");
  EXPECT_EQ(r.exit_code, 0);
}

// Without flush mode a trapped underflow ends the program.
TEST_F(Signals, UnflushedUnderflowTrapEndsTheProgram) {
  zt::ChildResult r = zt::run_in_child([] {
    start_with_mode(0x201);
    sse_multiply(1e-300, 1e-300);
    _exit(99);
  });
  EXPECT_EQ(r.err,
            "forrtl: error (74): floating underflow\n"
            "forrtl: info (300): 1 floating underflow traps\n");
  EXPECT_EQ(r.exit_code, 74);
}

TEST_F(Signals, IgnoredExceptionsEndByTheSignal) {
  zt::ScopedEnv env("FOR_IGNORE_EXCEPTIONS", "1");
  zt::ChildResult r = zt::run_in_child([] {
    no_core_dump();
    for_rtl_init_(nullptr, nullptr);
    write_through_null();
  });
  EXPECT_EQ(r.signal, SIGSEGV);
  EXPECT_EQ(r.err, "");
}

// A handler the program set before start-up stays in place.
TEST_F(Signals, ProgramsOwnHandlerStays) {
  zt::ChildResult r = zt::run_in_child([] {
    std::signal(SIGSEGV, [](int) { _exit(33); });
    for_rtl_init_(nullptr, nullptr);
    write_through_null();
  });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 33);
}

// The exit status is the one a shell gives a process that the signal
// ended (128 + its number), never 0.
TEST_F(Signals, ConsoleEventsEndTheProgramWithTheStatusOfTheirSignal) {
  struct Case {
    int signal;
    std::string err;
    int exit_code;
  } cases[] = {
      {SIGINT, "forrtl: error (200): program aborting due to control-C event\n", 130},
      {SIGQUIT, "forrtl: error (200): program aborting due to control-BREAK event\n", 131},
      {SIGHUP, "forrtl: error (200): program aborting due to menu-CLOSE event\n", 129},
      {SIGTERM, "forrtl: error (200): program aborting due to unknown event\n", 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    const std::string name = file("gone.txt");
    zt::write_file(name, "");
    zt::ChildResult r = zt::run_in_child([&] {
      for_rtl_init_(nullptr, nullptr);
      if (ct::Keys().text(ct::K_FILE, name).text(ct::K_DISPOSE, "DELETE").open(10) != 0) _exit(90);
      kill(getpid(), c.signal);
      _exit(99);
    });
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_FALSE(zt::file_exists(name)) << "the exit handler did not run";
  }
}

// An interrupt that the program ignores, or handles itself, is not the
// library's.
TEST_F(Signals, ProgramsInterruptSettingsStay) {
  zt::ChildResult r = zt::run_in_child([] {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, [](int) {
      if (write(1, "own\n", 4) != 4) _exit(98);
    });
    for_rtl_init_(nullptr, nullptr);
    kill(getpid(), SIGINT);
    kill(getpid(), SIGTERM);
    _exit(12);
  });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "own\n");
  EXPECT_EQ(r.exit_code, 12);
}

// A signal that another process sends is no fault: it has its default
// action.
TEST_F(Signals, SentFaultSignalHasItsDefaultAction) {
  zt::ChildResult r = zt::run_in_child([] {
    no_core_dump();
    for_rtl_init_(nullptr, nullptr);
    kill(getpid(), SIGSEGV);
    _exit(99);
  });
  EXPECT_EQ(r.signal, SIGSEGV);
  EXPECT_EQ(r.err, "");
}

TEST_F(Signals, ControlWordFollowsTheMode) {
  struct Case {
    uint32_t mode;
    int32_t masks;  // the five exception masks
    bool flush;
  } cases[] = {
      {0, 0x1F, false},      {0x1, 0x1D, false},     {0x2, 0x1B, false},
      {0x4, 0x17, false},    {0x8, 0x0F, false},     {0xF, 0x01, false},
      {0x10000, 0x1F, true}, {0x10201, 0x1D, false},  // counting keeps denormal results
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    zt::ChildResult r = zt::run_in_child([&] {
      for_set_fpe_(&c.mode);
      int32_t cw = for_rtl_init_(nullptr, nullptr);
      if ((cw & 0x1F) != c.masks) _exit(20);
      if (((cw & 0x1000000) != 0) != c.flush) _exit(21);
      // A denormal result is flushed only in flush mode (where it does
      // not trap).
      if (!(c.mode & 0x1) && (sse_multiply(1e-300, 1e-10) == 0.0) != c.flush) _exit(22);
      _exit(0);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
}

}  // namespace
