// The current-intrinsic code: the word a mathematical intrinsic sets while it
// runs a routine of the mathematics library, so that the exception filter
// and the math error report can tell that a library routine is in progress
// and name the intrinsic that called it.
#pragma once
#include <cstdint>

#include "core/exceptions.h"
#include "platform/fpu.h"

namespace zr {

// Codes of the current-intrinsic word (0: no math routine in progress).
enum IntrinsicCode : int32_t {
  kMathNone = 0,
  kMathNint = 2,
  kMathSign = 3,
  kMathDim = 4,
  kMathCotan = 6,
  kMathCabs = 10,
  kMathCcos = 12,
  kMathCsin = 13,
  kMathCexp = 14,
  kMathClog = 15,
  kMathCsqrt = 16,
  kMathCpow = 17,
  kMathCos = 21,
  kMathSin = 22,
  kMathTan = 23,
  kMathSqrt = 24,
  kMathLog = 25,
  kMathLog10 = 26,
  kMathAcos = 27,
  kMathCosh = 28,
  kMathAsin = 29,
  kMathSinh = 30,
  kMathAtan = 31,
  kMathAtan2 = 32,
  kMathTanh = 33,
  kMathExp = 34,
  kMathFmod = 35,
  kMathPow = 36,
};

// The word itself is the exception filter's, g_current_intrinsic of
// core/exceptions.h (one per thread).
// The two further words that the "1" forms of the lower-case family set
// together with the code: -111 and 4.
extern thread_local volatile int32_t g_intrinsic_form;
extern thread_local volatile int32_t g_intrinsic_form_size;

// Sets the code for the lifetime of the scope, 0 again afterwards; a "1"
// form also sets the two form words.
//
// The exceptions that the program traps are held for the scope: the x87
// unit cannot resume a trap taken inside a routine of the mathematics
// library (its result is already lost, and the routine goes on with a
// wrapped exponent), so the routine computes the masked results, and what
// it raised is raised again at the end of the scope. An overflow, a
// division by zero or an invalid operation comes after the code is
// cleared, so that it is reported at the member like one in the program's
// own arithmetic; an underflow comes before, so that it is counted and
// continued from as an underflow inside a mathematics routine is.
class IntrinsicScope {
 public:
  explicit IntrinsicScope(int32_t code, bool one_form = false) : hold_(plat::hold_fp_exceptions()) {
    if (one_form) {
      g_intrinsic_form = -111;
      g_intrinsic_form_size = 4;
    }
    g_current_intrinsic = code;
  }
  ~IntrinsicScope() {
    const uint32_t raised = plat::release_fp_exceptions(hold_);
    if (raised & plat::FPC_MASK_UNDERFLOW) plat::raise_fp_exceptions(plat::FPC_MASK_UNDERFLOW);
    g_current_intrinsic = kMathNone;
    if (raised & ~plat::FPC_MASK_UNDERFLOW)
      plat::raise_fp_exceptions(raised & ~plat::FPC_MASK_UNDERFLOW);
  }
  IntrinsicScope(const IntrinsicScope&) = delete;
  IntrinsicScope& operator=(const IntrinsicScope&) = delete;

 private:
  plat::FpHold hold_;
};

// The routine name a math error report shows: the intrinsic's own name for
// the codes that have one (cotan, sign, nint, dim, cabs, ccos, csin, cexp,
// clog, csqrt, cpow), otherwise the library routine's name, with "**" for
// the power routine and "mod" for the remainder routine ("" when none).
const char* math_error_routine_name(const char* library_routine);

// Writes the math error message for an error of the given type (1 DOMAIN,
// 2 SING, 3 OVERFLOW, 4 UNDERFLOW, 5 TLOSS, 6 PLOSS, 129-139 floating-point
// errors) that the mathematics library signalled in library_routine, in the
// run-time-error style ("run-time error M6201: MATH"), and ends the program
// with exit code 3. The Linux mathematics library has no error callback, so
// nothing in the library calls this yet: it is the handler that a
// mathematics library error hook would call.
[[noreturn]] void report_intrinsic_math_error(int32_t type, const char* library_routine);

}  // namespace zr
