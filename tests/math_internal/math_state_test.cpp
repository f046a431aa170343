// The current-intrinsic word (set while a member runs a routine of the
// mathematics library, 0 afterwards, with the two form words of the "1"
// forms) and the math error report built from it.
#include <fenv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "intrinsics/math_state.h"
#include "support/child.h"
#include "zetrun.h"

namespace {

// Exits with the current-intrinsic code seen when the trap fires.
void exit_with_code_on_trap(int) { _exit(zr::g_current_intrinsic); }

int code_seen_by_trap(int exception, void (*member)()) {
  zt::ChildResult r = zt::run_in_child([exception, member] {
    struct sigaction sa = {};
    sa.sa_handler = exit_with_code_on_trap;
    sigaction(SIGFPE, &sa, nullptr);
    feenableexcept(exception);
    member();
    _exit(99);  // no trap
  });
  return r.exit_code;
}

struct TrapCase {
  const char* name;
  void (*member)();
  int code;
};

// An underflow inside the library traps (or is raised again) while the code
// is set, so that it is counted and continued from as one inside a
// mathematics routine.
TEST(MathState, CodeIsSetWhileTheLibraryRuns) {
  const TrapCase cases[] = {
      {"exp_d",
       [] {
         double x = -1000;
         exp_d(&x);
       },
       zr::kMathExp},
      {"dpowd", [] { dpowd(2.0, -1070.5); }, zr::kMathPow},
      {"_FIexp", [] { _FIexp(-11390.0L); }, zr::kMathExp},
  };
  for (const TrapCase& c : cases) {
    EXPECT_EQ(code_seen_by_trap(FE_UNDERFLOW, c.member), c.code) << c.name;
  }
}

// Any other exception of the library is raised again at the member, after
// the code is cleared, like one of the program's own arithmetic.
TEST(MathState, OtherLibraryExceptionsTrapAfterTheCodeIsCleared) {
  const TrapCase cases[] = {
      {"acos_d",
       [] {
         double x = 2;
         acos_d(&x);
       },
       0},
      {"asin_r",
       [] {
         float x = -3;
         asin_r(&x);
       },
       0},
      {"log10_d",
       [] {
         double x = -1;
         log10_d(&x);
       },
       0},
      {"_FXDACOS",
       [] {
         double x = 2;
         _FXDACOS(&x);
       },
       0},
      {"dpowd", [] { dpowd(-8.0, 0.5); }, 0},
      {"mod_d",
       [] {
         double a = INFINITY, p = 2;
         mod_d(&a, &p);
       },
       0},
  };
  for (const TrapCase& c : cases) {
    EXPECT_EQ(code_seen_by_trap(FE_INVALID, c.member), c.code) << c.name;
  }
}

TEST(MathState, CodeIsClearedAfterwardsAndOneFormsSetTheFormWords) {
  zr::g_intrinsic_form = 0;
  zr::g_intrinsic_form_size = 0;
  double x = 0.5;
  acos_d(&x);
  zr_dcomplex z = {1, 1}, r;
  cos_dc(&r, &z);
  EXPECT_EQ(zr::g_current_intrinsic, 0);
  EXPECT_EQ(zr::g_intrinsic_form, 0);  // only the "1" forms set them
  zr_complex c = {1, 1}, rc;
  cos_c1(&rc, &c);
  EXPECT_EQ(zr::g_current_intrinsic, 0);
  EXPECT_EQ(zr::g_intrinsic_form, -111);
  EXPECT_EQ(zr::g_intrinsic_form_size, 4);
}

TEST(MathState, MathErrorReport) {
  struct Case {
    int32_t code, type;
    const char* routine;
    const char* text;
  } const cases[] = {
      {zr::kMathSqrt, 1, "sqrt", "\nrun-time error M6201: MATH\n- sqrt: DOMAIN error\n"},
      {zr::kMathCotan, 2, "tan", "\nrun-time error M6202: MATH\n- COTAN: SING error\n"},
      {zr::kMathPow, 3, "pow", "\nrun-time error M6203: MATH\n- **: OVERFLOW error\n"},
      {zr::kMathFmod, 1, "fmod", "\nrun-time error M6201: MATH\n- mod: DOMAIN error\n"},
      {zr::kMathCabs, 4, "_hypot", "\nrun-time error M6204: MATH\n- cabs: UNDERFLOW error\n"},
      {zr::kMathCsqrt, 5, "sqrt", "\nrun-time error M6205: MATH\n- csqrt: TLOSS error\n"},
      {zr::kMathNone, 6, nullptr, "\nrun-time error M6206: MATH\n- : PLOSS error\n"},
      {zr::kMathCpow, 131, "exp",
       "\nrun-time error M6103: MATH\n- floating-point error: divide by zero\n"},
      {zr::kMathSin, 136, "sin",
       "\nrun-time error M6108: MATH\n- floating-point error: square root\n"},
  };
  for (const Case& c : cases) {
    zt::ChildResult r = zt::run_in_child([&c] {
      zr::g_current_intrinsic = c.code;
      zr::report_intrinsic_math_error(c.type, c.routine);
    });
    EXPECT_EQ(r.exit_code, 3) << c.text;
    EXPECT_EQ(r.err, c.text);
  }
}

// Each thread has its own word: while one thread is inside a member,
// another thread (whose trap would be reported with the word) sees 0, and
// its own member's code while it is inside one.
TEST(MathState, EachThreadHasItsOwnCode) {
  zr::g_intrinsic_form_size = 0;
  std::atomic<int> step{0};
  std::thread inside([&] {
    zr::IntrinsicScope scope(zr::kMathCotan, true);
    step = 1;
    while (step != 2) std::this_thread::yield();
    EXPECT_EQ(zr::g_current_intrinsic, zr::kMathCotan);
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_EQ(zr::g_current_intrinsic, 0);
  EXPECT_EQ(zr::g_intrinsic_form_size, 0);
  {
    zr::IntrinsicScope mine(zr::kMathAtan2);
    EXPECT_EQ(zr::g_current_intrinsic, zr::kMathAtan2);
  }
  step = 2;
  inside.join();
  EXPECT_EQ(zr::g_current_intrinsic, 0);
}

}  // namespace
