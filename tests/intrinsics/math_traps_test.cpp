// Floating-point traps raised inside the mathematical intrinsics: an
// overflow in a member's own arithmetic, in the rounding of its wider
// result to the result's kind, or inside the routine of the mathematics
// library that it calls, is reported at the call like one in the program's
// own arithmetic.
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
constexpr uint32_t kUnderflowTrap = 0x1;
constexpr uint32_t kOverflowTrap = 0x2;
constexpr uint32_t kZeroDivideTrap = 0x4;
constexpr uint32_t kInvalidTrap = 0x8;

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

// Exceptions raised inside a routine of the mathematics library (in the
// x87 unit for the extended members everywhere and for most members on
// i386; in SSE for the double routines on x86_64). A trap taken inside the
// routine cannot be resumed there with the masked result: the x87 unit has
// already stored a wrapped exponent that the routine goes on from.
struct LibraryCase {
  const char* what;
  uint32_t trap;               // the mode bit that traps it
  int error;                   // the error number reported at the call
  std::function<bool()> call;  // true when the result is the masked one
};
const LibraryCase kLibraryExceptions[] = {
    {"_FIexp(20000)", kOverflowTrap, 72, [] { return _FIexp(20000.0L) == INFINITY; }},
    {"_FIIexp(20000)", kOverflowTrap, 72, [] { return _FIIexp(20000.0L) == INFINITY; }},
    {"_FIsinh(-20000)", kOverflowTrap, 72, [] { return _FIsinh(-20000.0L) == -INFINITY; }},
    {"_FIfexp(10, 5000)", kOverflowTrap, 72, [] { return _FIfexp(10.0L, 5000.0L) == INFINITY; }},
    {"_FXDEXP(20000)", kOverflowTrap, 72, [] { return by_ref(_FXDEXP, 20000.0) == INFINITY; }},
    {"_FXDCOSH(20000)", kOverflowTrap, 72, [] { return by_ref(_FXDCOSH, 20000.0) == INFINITY; }},
    {"exp_d(1000)", kOverflowTrap, 72, [] { return by_ref(exp_d, 1000.0) == INFINITY; }},
    {"cosh_d(1000)", kOverflowTrap, 72, [] { return by_ref(cosh_d, 1000.0) == INFINITY; }},
    {"dpowd(10, 400)", kOverflowTrap, 72, [] { return dpowd(10.0, 400.0) == INFINITY; }},
    {"_FIcpow((10, 0), (5000, 0))", kOverflowTrap, 72,
     [] { return __real__ _FIcpow(10.0L, 0.0L, 5000.0L, 0.0L) == INFINITY; }},
    {"dcpowd((10, 0), 5000)", kOverflowTrap, 72,
     [] {
       zr_dcomplex r;
       dcpowd(&r, 10.0, 0.0, 5000.0);
       return r.re == INFINITY;
     }},
    {"_FIlog(0)", kZeroDivideTrap, 73, [] { return _FIlog(0.0L) == -INFINITY; }},
    {"log_d(0)", kZeroDivideTrap, 73, [] { return by_ref(log_d, 0.0) == -INFINITY; }},
    {"log10_r(0)", kZeroDivideTrap, 73, [] { return by_ref(log10_r, 0.0f) == -INFINITY; }},
    {"_FIacos(2)", kInvalidTrap, 65, [] { return std::isnan(_FIacos(2.0L)); }},
    {"acos_d(2)", kInvalidTrap, 65, [] { return std::isnan(by_ref(acos_d, 2.0)); }},
    {"dpowd(-8, 0.5)", kInvalidTrap, 65, [] { return std::isnan(dpowd(-8.0, 0.5)); }},
};

std::string report_line(int error) {
  struct Text {
    int error;
    const char* text;
  };
  constexpr Text kTexts[] = {
      {65, "floating invalid"}, {72, "floating overflow"}, {73, "floating divide by zero"}};
  for (const Text& t : kTexts) {
    if (t.error == error) {
      return "forrtl: error (" + std::to_string(error) + "): " + t.text + std::string(kEol);
    }
  }
  return "";
}

TEST(MathTraps, ExceptionInTheLibraryIsReportedAtTheCall) {
  for (const LibraryCase& c : kLibraryExceptions) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = run_trapped(c.trap, c.call);
    EXPECT_EQ(r.err, report_line(c.error));
    EXPECT_EQ(r.exit_code, c.error);
  }
}

// Traps on for the other exceptions only: the call gives the masked result
// quietly, and nothing it raised is left to trap later in the program.
TEST(MathTraps, ExceptionInTheLibraryMaskedGivesTheMaskedResult) {
  constexpr uint32_t kAllTraps = kUnderflowTrap | kOverflowTrap | kZeroDivideTrap | kInvalidTrap;
  for (const LibraryCase& c : kLibraryExceptions) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = run_trapped(kAllTraps & ~c.trap, [&] {
      const bool ok = c.call();
      volatile double one = 1.0, two = 2.0;
      volatile double sum = one + two;  // a later operation of the program
      return ok && sum == 3.0;
    });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
}

// An underflow inside the library is continued from as the library's own
// business: with the trap on it gives the library's masked (gradual)
// result, not one with a wrapped exponent; when underflows are counted
// (for_enable_underflow) it is reported once and the program goes on.
TEST(MathTraps, UnderflowInTheLibraryContinuesWithTheMaskedResult) {
  const long double exp_x = std::exp(-11390.0L), pow_x = std::pow(2.0L, -16440.0L);
  const double exp_d_x = std::exp(-740.0);
  ASSERT_GT(exp_x, 0);
  const Case cases[] = {
      {"_FIexp(-11390)", [=] { return _FIexp(-11390.0L) == exp_x; }},
      {"_FIfexp(2, -16440)", [=] { return _FIfexp(2.0L, -16440.0L) == pow_x; }},
      {"exp_d(-740)", [=] { return by_ref(exp_d, -740.0) == exp_d_x; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = run_trapped(kUnderflowTrap, c.call);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
  const std::string line = "forrtl: error (74): floating underflow" + std::string(kEol);
  for (const long double x : {-11390.0L, -20000.0L}) {
    SCOPED_TRACE(static_cast<double>(x));
    const long double masked = std::exp(x);
    zt::ChildResult r = zt::run_in_child([&] {
      for_enable_underflow();
      for_rtl_init_(nullptr, nullptr);
      const long double v = _FIexp(x);
      _exit(v >= 0 && v <= masked ? 0 : 9);  // zero, or the gradual value
    });
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(r.exit_code, 0);
  }
}

}  // namespace
