// The current-intrinsic word (set while a member runs a routine of the
// mathematics library, 0 afterwards, with the two form words of the "1"
// forms) and the math error report built from it.
#include <fenv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "intrinsics/math_state.h"
#include "support/child.h"
#include "zetrun.h"

namespace {

// Exits with the current-intrinsic code seen when the invalid-operation trap
// fires inside the mathematics library.
void exit_with_code_on_trap(int) { _exit(zr::g_current_intrinsic); }

int code_seen_by_trap(void (*member)()) {
  zt::ChildResult r = zt::run_in_child([member] {
    struct sigaction sa = {};
    sa.sa_handler = exit_with_code_on_trap;
    sigaction(SIGFPE, &sa, nullptr);
    feenableexcept(FE_INVALID);
    member();
    _exit(99);  // no trap
  });
  return r.exit_code;
}

TEST(MathState, CodeIsSetWhileTheLibraryRuns) {
  struct Case {
    const char* name;
    void (*member)();
    int code;
  } const cases[] = {
      {"acos_d", [] { double x = 2; acos_d(&x); }, zr::kMathAcos},
      {"asin_r", [] { float x = -3; asin_r(&x); }, zr::kMathAsin},
      {"log10_d", [] { double x = -1; log10_d(&x); }, zr::kMathLog10},
      {"_FXDACOS", [] { double x = 2; _FXDACOS(&x); }, zr::kMathAcos},
      {"dpowd", [] { dpowd(-8.0, 0.5); }, zr::kMathPow},
      {"mod_d", [] { double a = INFINITY, p = 2; mod_d(&a, &p); }, zr::kMathFmod},
  };
  for (const Case& c : cases) EXPECT_EQ(code_seen_by_trap(c.member), c.code) << c.name;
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

}  // namespace
