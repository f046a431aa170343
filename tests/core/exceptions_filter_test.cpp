// The exception filter as a compiled program calls it: the message and
// result for each exception code, GENTRAP codes, underflow counting with
// the trap report at exit, FOR_IGNORE_EXCEPTIONS, the program's own
// floating-point handler; the mode word and the trap counts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#include "support/support.h"
#include "zetrun.h"

namespace {

// Every field but the code is zero, so a record made here carries no flags and no parameters.
zr_exception exception_of(uint32_t code) {
  zr_exception x;
  std::memset(&x, 0, sizeof x);
  x.code = code;
  return x;
}

// The GENTRAP code travels as the single parameter of exception 0xC00000AA, so that parameter, not
// the exception code, tells these cases apart.
zr_exception gentrap_of(int32_t code) {
  zr_exception x = exception_of(0xC00000AAu);
  x.flags = 1;
  x.parameter_count = 1;
  x.parameters[0] = code;
  return x;
}

// The filter's result comes back as the child's exit code (+ 10) when the
// filter returns.
constexpr int kReturned = 10;

// What the child must write and how it must end. expect_filter reads only err and exit_code; code
// serves the table that builds its exceptions from it, and the other tables may put 0 there.
struct FilterCase {
  uint32_t code;
  std::string err;
  int exit_code;
};

// Runs the filter in a child, because a severe report ends the process. The exit code then tells
// the two outcomes apart: 0xC0000005 ends inside the filter with 157, while 0xC000008E returns 1
// and the child leaves with 10 + 1 = 11.
void expect_filter(const zr_exception& x, const FilterCase& c) {
  zt::ChildResult r = zt::run_in_child(
      [&] { _exit(kReturned + for__nt_signal_handler(nullptr, &x)); });
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, "");
}

// Both variables are cleared before each test body: FORT0 would send the error lines to a file
// instead of the error stream, and FOR_IGNORE_EXCEPTIONS would suppress the reports. A test that
// needs one set declares its own ScopedEnv afterwards.
class Filter : public ::testing::Test {
 protected:
  zt::ScopedEnv fort0{"FORT0", nullptr};
  zt::ScopedEnv ignore{"FOR_IGNORE_EXCEPTIONS", nullptr};
};

// Underflow, 0xC0000093, is not in this table because its outcome depends on the mode word and the
// counts; the underflow tests below cover it.
TEST_F(Filter, ReportsEachException) {
  const FilterCase cases[] = {
      {0xC0000005u, "forrtl: severe (157): Program Exception - access violation\n", 157},
      {0x80000002u, "forrtl: severe (158): Program Exception - datatype misalignment\n", 158},
      {0x80000003u, "forrtl: severe (159): Program Exception - breakpoint\n", 159},
      {0xC0000006u, "forrtl: severe (167): Program Exception - in page error\n", 167},
      {0xC000001Du, "forrtl: severe (168): Program Exception - illegal instruction\n", 168},
      {0xC0000025u, "forrtl: severe (169): Program Exception - noncontinuable exception\n", 169},
      {0xC000008Cu, "forrtl: severe (161): Program Exception - array bounds exceeded\n", 161},
      {0xC000008Du, "forrtl: severe (162): Program Exception - denormal floating-point operand\n",
       162},
      {0xC000008Fu, "forrtl: severe (140): floating inexact\n", 140},
      {0xC0000092u, "forrtl: severe (163): Program Exception - floating stack check\n", 163},
      {0xC0000094u, "forrtl: severe (164): Program Exception - integer divide by zero\n", 164},
      {0xC0000095u, "forrtl: severe (165): Program Exception - integer overflow\n", 165},
      {0xC0000096u, "forrtl: severe (166): Program Exception - privileged instruction\n", 166},
      {0xC00000FDu, "forrtl: severe (170): Program Exception - stack overflow\n", 170},
      {0xC0000123u,
       "forrtl: severe (172): Program Exception - exception code = 0xc0000123 (-1073741533)\n",
       172},
      // Error severity: the line is written and the program's handler runs.
      {0xC000008Eu, "forrtl: error (73): floating divide by zero\n", kReturned + 1},
      {0xC0000090u, "forrtl: error (65): floating invalid\n", kReturned + 1},
      {0xC0000091u, "forrtl: error (72): floating overflow\n", kReturned + 1},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    expect_filter(exception_of(c.code), c);
  }
}

// Codes -19 to -25 in the table name an array index, computed as -18 - code: -21 gives index 3 and
// -25 gives index 7. Codes -26 and 5 have no message of their own and come out as error 156 with
// the code in hexadecimal and decimal.
TEST_F(Filter, ReportsGentrapCodes) {
  struct Case {
    int32_t code;
    FilterCase expect;
  } cases[] = {
      {-1, {0, "forrtl: severe (70): integer overflow\n", 70}},
      {-2, {0, "forrtl: severe (71): integer divide by zero\n", 71}},
      {-3, {0, "forrtl: error (72): floating overflow\n", kReturned + 1}},
      {-4, {0, "forrtl: error (73): floating divide by zero\n", kReturned + 1}},
      {-5, {0, "forrtl: error (74): floating underflow\n", kReturned + 1}},
      {-6, {0, "forrtl: error (65): floating invalid\n", kReturned + 1}},
      {-7, {0, "forrtl: severe (140): floating inexact\n", 140}},
      {-8, {0, "forrtl: severe (141): decimal overflow\n", 141}},
      {-13, {0, "forrtl: severe (146): null pointer error\n", 146}},
      {-17, {0, "forrtl: severe (150): range error\n", 150}},
      {-18, {0, "forrtl: severe (154): array index out of bounds\n", 154}},
      {-19, {0, "forrtl: severe (155): array index out of bounds for index 1\n", 155}},
      {-21, {0, "forrtl: severe (155): array index out of bounds for index 3\n", 155}},
      {-25, {0, "forrtl: severe (155): array index out of bounds for index 7\n", 155}},
      {-26, {0, "forrtl: severe (156): GENTRAP code = 0xffffffe6 (-26)\n", 156}},
      {5, {0, "forrtl: severe (156): GENTRAP code = 0x5 (5)\n", 156}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    expect_filter(gentrap_of(c.code), c.expect);
  }
}

TEST_F(Filter, RaisedGentrapEndsTheProgram) {
  struct Case {
    int32_t code;
    std::string err;
    int exit_code;
  } cases[] = {
      {-21, "forrtl: severe (155): array index out of bounds for index 3\n", 155},
      // An error-severity report ends the program too, with its status.
      {-4, "forrtl: error (73): floating divide by zero\n", 73},
  };
  for (const Case& c : cases) {
    // Raising goes further than calling the filter: code -4 made the filter return 1 in
    // ReportsGentrapCodes, but here the same report ends the child with status 73.
    zt::ChildResult r = zt::run_in_child([&] { for_raise_gentrap(c.code); });
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

TEST_F(Filter, IgnoredExceptionsAreLeftToOthers) {
  // Declared in the body, this setting is made after the fixture has cleared the variable, so it
  // is the one the children see.
  zt::ScopedEnv env("FOR_IGNORE_EXCEPTIONS", "yes");
  // The codes cover two severe faults, an underflow and a code without its own message. For each
  // the filter must stay silent and return 0, which leaves the exception to others.
  for (uint32_t code : {0xC0000005u, 0xC0000094u, 0xC0000093u, 0xC0000123u}) {
    expect_filter(exception_of(code), {code, "", kReturned + 0});
  }
  expect_filter(gentrap_of(-2), {0, "", kReturned + 0});
  // A raised GENTRAP that nobody takes ends the process abnormally.
  zt::ChildResult r = zt::run_in_child([] {
    // The abort below is expected, so the child first forbids core files.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for_raise_gentrap(-2);
  });
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_EQ(r.err, "");
}

// The program's own floating-point handler gets the floating-point
// exceptions; the others are still reported.
TEST_F(Filter, ProgramsFloatingPointHandlerTakesFloatingExceptions) {
  struct Case {
    zr_exception x;
    FilterCase expect;
  } cases[] = {
      {exception_of(0xC000008Eu), {0, "", kReturned + 0}},
      {exception_of(0xC0000091u), {0, "", kReturned + 0}},
      {exception_of(0xC0000093u), {0, "", kReturned + 0}},
      {gentrap_of(-5), {0, "", kReturned + 0}},
      {exception_of(0xC0000094u),
       {0, "forrtl: severe (164): Program Exception - integer divide by zero\n", 164}},
      {gentrap_of(-2), {0, "forrtl: severe (71): integer divide by zero\n", 71}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.x.code);
    zt::ChildResult r = zt::run_in_child([&] {
      // The handler is installed inside the child, so the test process keeps its own SIGFPE
      // setting. Its body can be empty, since these cases check only the filter's result: 0 for a
      // floating-point exception, the usual report for any other.
      std::signal(SIGFPE, [](int) {});
      _exit(kReturned + for__nt_signal_handler(nullptr, &c.x));
    });
    EXPECT_EQ(r.err, c.expect.err);
    EXPECT_EQ(r.exit_code, c.expect.exit_code);
  }
  // A raised GENTRAP reaches that handler, and then cannot continue.
  zt::ChildResult r = zt::run_in_child([] {
    // The handler uses write because stdio is not allowed in a signal handler. It returns
    // normally, which is what leads to the noncontinuable exception, error 169, expected below.
    std::signal(SIGFPE, [](int) {
      if (write(1, "handler\n", 8) != 8) _exit(99);
    });
    for_raise_gentrap(-5);
  });
  EXPECT_EQ(r.out, "handler\n");
  EXPECT_EQ(r.err, "forrtl: severe (169): Program Exception - noncontinuable exception\n");
  EXPECT_EQ(r.exit_code, 169);
}

// Without flush mode an underflow is counted, reported and ends the
// program; with flush mode and counting it continues with a zero result,
// only the first two are reported, and the count is reported at exit.
TEST_F(Filter, UnderflowsAreCountedAndReported) {
  zt::ChildResult r = zt::run_in_child([] {
    zr_exception x = exception_of(0xC0000093u);
    // In mode 0 the underflow is reported and the filter returns 1, as for the other
    // floating-point errors; the child itself goes on and can read the counts.
    if (for__nt_signal_handler(nullptr, &x) != 1) _exit(20);
    // The -1 fill shows a counter that the call did not store. Underflows are counted in element
    // 0.
    int32_t counts[4] = {-1, -1, -1, -1};
    for_get_fpe_counts_(4, counts);
    if (counts[0] != 1 || counts[1] != 0 || counts[2] != 0 || counts[3] != 0) _exit(21);
    // Mode 0 reports no count at exit.
    for_rtl_finish_();
    _exit(0);
  });
  EXPECT_EQ(r.err, "forrtl: error (74): floating underflow\n");
  EXPECT_EQ(r.exit_code, 0);

  r = zt::run_in_child([] {
    for_enable_underflow();
    // 0x10201 includes the flush bit 0x10000. With 0x201 alone a trapped underflow is still
    // counted but ends the program.
    if (for_get_fpe_() != 0x10201u) _exit(30);
    unsigned char area[96];
    zr_exception x = exception_of(0xC0000093u);
    for (int i = 0; i < 3; ++i) {
      // The area is refilled on each pass, so both a missing clear and a write outside the
      // expected bytes are noticed.
      std::memset(area, 0xEE, sizeof area);
      // A result of -1 means that execution continues, in contrast to 1 in mode 0.
      if (for__nt_signal_handler(area, &x) != -1) _exit(31);
      for (int b = 0; b < 96; ++b) {
        // Only the 16 bytes from offset 64 to 79 may change, and they must become zero; the other
        // 80 must still hold 0xEE.
        if (area[b] != ((b >= 64 && b < 80) ? 0 : 0xEE)) _exit(32);
      }
    }
    // A null area is accepted too: there is no result to clear, but the underflow counts, which
    // makes 3 + 1 = 4 below.
    if (for__nt_signal_handler(nullptr, &x) != -1) _exit(33);
    int32_t counts[2] = {-1, -1};
    for_get_fpe_counts_(2, counts);
    if (counts[0] != 4 || counts[1] != 0) _exit(34);
    // The count line comes from this call. _exit skips the exit handlers, so without it the line
    // would be absent.
    for_rtl_finish_();
    _exit(0);
  });
  EXPECT_EQ(r.err,
            "forrtl: error (74): floating underflow\n"
            "forrtl: error (74): floating underflow\n"
            "forrtl: info (300): 4 floating underflow traps\n");
  EXPECT_EQ(r.exit_code, 0);
}

// A fatal error's exit handler comes after the error line: the trap
// counts, then the units (whose close failure would be reported there).
TEST_F(Filter, FatalErrorRunsTheExitHandlerAfterItsLine) {
  zt::ChildResult r = zt::run_in_child([] {
    const uint32_t mode = 0x10201u;
    for_set_fpe_(&mode);
    zr_exception x = exception_of(0xC0000093u);
    for__nt_signal_handler(nullptr, &x);
    zr_exception av = exception_of(0xC0000005u);
    // The access violation must end the child here. Status 99 from the next line would mean that
    // the filter had returned.
    for__nt_signal_handler(nullptr, &av);
    _exit(99);
  });
  EXPECT_EQ(r.err,
            "forrtl: error (74): floating underflow\n"
            "forrtl: severe (157): Program Exception - access violation\n"
            "forrtl: info (300): 1 floating underflow traps\n");
  EXPECT_EQ(r.exit_code, 157);
}

// Runs in a child, so the mode starts at 0 and the changes do not reach other tests. Each step has
// its own exit code, from 10 to 14, which tells which check failed.
TEST(FpeMode, SetReturnsThePreviousModeAndCountsAreCut) {
  zt::ChildResult r = zt::run_in_child([] {
    if (for_get_fpe_() != 0) _exit(10);
    const uint32_t a = 0x104u, b = 0;
    if (for_set_fpe_(&a) != 0) _exit(11);
    if (for_get_fpe_() != 0x104u) _exit(12);
    if (for_set_fpe_(&b) != 0x104u) _exit(13);
    // Only the first n counters are stored.
    int32_t counts[4] = {7, 7, 7, 7};
    for_get_fpe_counts_(0, counts);
    for_get_fpe_counts_(2, counts);
    // The first two counters are 0 because nothing has trapped in this child; the 7s left in the
    // last two show that the call stopped at n = 2.
    if (counts[0] != 0 || counts[1] != 0 || counts[2] != 7 || counts[3] != 7) _exit(14);
    _exit(0);
  });
  EXPECT_EQ(r.exit_code, 0);
}

TEST(FlawedDivision, CorrectProcessorPasses) {
  zt::ScopedEnv env("FOR_RUN_FLAWED_PENTIUM", nullptr);
  zt::ChildResult r = zt::run_in_child([] {
    for_check_flawed_pentium();
    // Status 5 is reached only if the check returns, and the empty error stream shows that it
    // reported nothing.
    _exit(5);
  });
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.err, "");
}

}  // namespace
