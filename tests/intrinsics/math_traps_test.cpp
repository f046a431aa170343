// Floating-point traps raised inside the mathematical intrinsics: an
// overflow in a member's own arithmetic, or in the rounding of its wider
// result to the result's kind, is reported at the call like one in the
// program's own arithmetic.
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "math_expect.h"
#include "support/files.h"

// The address sanitizer of instrumented builds leaves floating-point traps
// to the program, as they would be without it.
extern "C" const char* __asan_default_options() { return "handle_sigfpe=0"; }

namespace {

constexpr std::string_view kEol = "\n";
constexpr uint32_t kOverflowTrap = 0x2;

// Runs one call in a child started with the given floating-point mode; the
// child exits 0 when the call returns a result that `ok` accepts and 9 when
// it returns anything else.
zt::ChildResult run_trapped(uint32_t mode, const std::function<bool()>& call) {
  return zt::run_in_child([&] {
    for_set_fpe_(&mode);
    for_rtl_init_(nullptr, nullptr);
    _exit(call() ? 0 : 9);
  });
}

struct Case {
  const char* what;
  std::function<bool()> call;  // true when the result is the expected one
};

float by_ref(float (*f)(const float*), float x) { return f(&x); }
double by_ref(double (*f)(const double*), double x) { return f(&x); }

const Case kOverflowingMembers[] = {
    // Repeated squaring in extended precision, then the rounding to the kind.
    {"dpowi(1e300, 2)", [] { return dpowi(1e300, 2) == INFINITY; }},
    {"dpowi(10, 400)", [] { return dpowi(10.0, 400) == INFINITY; }},
    {"fpowi(1e30, 2)", [] { return fpowi(1e30f, 2) == INFINITY; }},
    {"fpowi(0.5, -200)", [] { return fpowi(0.5f, -200) == INFINITY; }},
    // _FX real members: finite in extended precision, beyond the kind.
    {"_FXDEXP(1000)", [] { return by_ref(_FXDEXP, 1000.0) == INFINITY; }},
    {"_FXEXP(100)", [] { return by_ref(_FXEXP, 100.0f) == INFINITY; }},
    {"_FXDSINH(1000)", [] { return by_ref(_FXDSINH, 1000.0) == INFINITY; }},
    {"_FXCOSH(100)", [] { return by_ref(_FXCOSH, 100.0f) == INFINITY; }},
    {"_FXIDEXP(1000)", [] { return by_ref(_FXIDEXP, 1000.0) == INFINITY; }},
    {"_FXCDEXP((1000, 0))",
     [] {
       zr_dcomplex r, z = {1000.0, 0.0};
       _FXCDEXP(&r, &z);
       return r.re == INFINITY;
     }},
    // The lower-case family: rounded from double or extended precision.
    {"exp_r(100)", [] { return by_ref(exp_r, 100.0f) == INFINITY; }},
    {"rpowr(1e30, 2)", [] { return rpowr(1e30f, 2.0f) == INFINITY; }},
    {"exp_dc((1000, 0))",
     [] {
       zr_dcomplex r, z = {1000.0, 0.0};
       exp_dc(&r, &z);
       return r.re == INFINITY;
     }},
    {"cpowi((1e30, 0), 2)", [] { return mt::unpack(cpowi(1e30f, 0.0f, 2)).re == INFINITY; }},
    {"dcpowi((1e300, 0), 2)",
     [] {
       zr_dcomplex r;
       dcpowi(&r, 1e300, 0.0, 2);
       return r.re == INFINITY;
     }},
};

TEST(MathTraps, OverflowInAMemberIsReportedAtTheCall) {
  const std::string line = "forrtl: error (72): floating overflow" + std::string(kEol);
  for (const Case& c : kOverflowingMembers) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = run_trapped(kOverflowTrap, c.call);
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(r.exit_code, 72);
  }
}

// With the trap masked the same calls give +Infinity quietly.
TEST(MathTraps, MaskedOverflowGivesInfinity) {
  for (const Case& c : kOverflowingMembers) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = run_trapped(0, c.call);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
}

// In flush mode (for_enable_underflow) a trapped underflow is reported and
// execution goes on with a zero of the result's sign; the rounding of a
// member's result to its kind is no exception.
TEST(MathTraps, FlushedUnderflowInAMemberGivesZero) {
  const Case cases[] = {
      {"dpowi(1e-300, 2)", [] { return mt::bits(dpowi(1e-300, 2)) == 0; }},
      {"dpowi(-1e-300, 3)", [] { return mt::bits(dpowi(-1e-300, 3)) == 0x8000000000000000ull; }},
      {"fpowi(1e-30, 2)", [] { return mt::bits(fpowi(1e-30f, 2)) == 0; }},
      {"_FXDEXP(-1000)", [] { return mt::bits(by_ref(_FXDEXP, -1000.0)) == 0; }},
      {"_FXEXP(-110)", [] { return mt::bits(by_ref(_FXEXP, -110.0f)) == 0; }},
      {"exp_dc((-1000, 0))",
       [] {
         zr_dcomplex r, z = {-1000.0, 0.0};
         exp_dc(&r, &z);
         return mt::bits(r.re) == 0 && mt::bits(r.im) == 0;
       }},
  };
  const std::string line = "forrtl: error (74): floating underflow" + std::string(kEol);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = zt::run_in_child([&] {
      for_enable_underflow();
      for_rtl_init_(nullptr, nullptr);
      _exit(c.call() ? 0 : 9);
    });
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(r.exit_code, 0);
  }
}

}  // namespace
