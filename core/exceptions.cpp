// Exceptions, console interrupts and floating-point traps.
//
// Faults reach the exception filter as exception codes (platform/signals.h);
// the filter reports them through the catalog and says whether the program
// ends, the exception is left to the program's own handler, or execution
// goes on (a floating-point trap inside a mathematics routine, a counted
// underflow). The library's own GENTRAP exception takes the same filter
// without a signal.
#include "core/exceptions.h"

#include <cstdarg>
#include <cstring>

#include "core/diagnostics.h"
#include "core/env_switch.h"
#include "core/lifecycle.h"
#include "core/status.h"
#include "platform/fpu.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "zetrun/lifecycle.h"

namespace zr {

// The calling thread's current-intrinsic code of the mathematical
// intrinsics: nonzero while one of them runs a routine of the system's
// mathematics library. Each thread has its own: a trap is taken on the
// thread whose intrinsic raised it.
thread_local volatile int32_t g_current_intrinsic = 0;

namespace {

int32_t current_intrinsic() { return g_current_intrinsic; }

using plat::SignalKind;

constexpr int32_t kExecuteHandler = ZR_EXCEPTION_EXECUTE_HANDLER;
constexpr int32_t kContinueSearch = ZR_EXCEPTION_CONTINUE_SEARCH;
constexpr int32_t kContinueExecution = ZR_EXCEPTION_CONTINUE_EXECUTION;

// Exception codes by their low 16 bits.
constexpr uint32_t EX_FLOAT_FIRST = 0x8D;  // denormal operand ...
constexpr uint32_t EX_FLOAT_LAST = 0x93;   // ... underflow
constexpr uint32_t EX_FLOAT_UNDERFLOW = 0x93;
constexpr uint32_t EX_GENTRAP = 0xAA;
constexpr uint32_t kGentrapCode = 0xC00000AAu;
constexpr uint32_t kNoncontinuableCode = 0xC0000025u;
constexpr uint32_t kNoncontinuableFlag = 1;

// Which of the program's own handlers takes an exception before the report.
enum class UserTest : uint8_t { kNone, kAccess, kIllegal, kFloat };

struct ExceptionRule {
  uint16_t c;  // low 16 bits of the exception code
  UserTest test;
  status_t report;
};
constexpr ExceptionRule kExceptionRules[] = {
    {0x02, UserTest::kNone, kMisalignmentException},           // datatype misalignment
    {0x03, UserTest::kNone, kBreakpointException},             // breakpoint
    {0x04, UserTest::kNone, kSingleStepException},             // single step
    {0x05, UserTest::kAccess, kAccessViolationException},      // access violation
    {0x06, UserTest::kNone, kInPageException},                 // in-page error
    {0x1D, UserTest::kIllegal, kIllegalInstructionException},  // illegal instruction
    {0x25, UserTest::kNone, kStatusNoncontinuable},            // non-continuable exception
    {0x26, UserTest::kNone, kInvalidDispositionException},     // invalid disposition
    {0x8C, UserTest::kNone, kBoundsException},                 // array bounds exceeded
    {0x8D, UserTest::kFloat, kDenormalException},              // floating denormal operand
    {0x8E, UserTest::kFloat, kFloatDivideByZero},              // floating divide by zero
    {0x8F, UserTest::kFloat, kFloatInexact},                   // floating inexact result
    {0x90, UserTest::kFloat, kFloatInvalid},                   // floating invalid operation
    {0x91, UserTest::kFloat, kFloatOverflow},                  // floating overflow
    {0x92, UserTest::kNone, kFloatStackException},             // floating stack check
    {0x94, UserTest::kNone, kIntegerDivideException},          // integer divide by zero
    {0x95, UserTest::kNone, kIntegerOverflowException},        // integer overflow
    {0x96, UserTest::kNone, kPrivilegedException},             // privileged instruction
    {0xFD, UserTest::kNone, kStackOverflowException},          // stack overflow
};

// GENTRAP codes -1 .. -18: a report, or the rule of an exception.
struct GentrapRule {
  UserTest test;
  uint16_t as_exception;  // nonzero: handled as this exception
  status_t report;
};
constexpr GentrapRule kGentrapRules[] = {
    {UserTest::kNone, 0, kIntegerOverflow},       // -1 integer overflow
    {UserTest::kNone, 0, kIntegerDivideByZero},   // -2 integer divide by zero
    {UserTest::kNone, 0x91, 0},                   // -3 floating overflow
    {UserTest::kNone, 0x8E, 0},                   // -4 floating divide by zero
    {UserTest::kFloat, 0, kFloatUnderflow},       // -5 floating underflow
    {UserTest::kNone, 0x90, 0},                   // -6 floating invalid
    {UserTest::kFloat, 0, kFloatInexact},         // -7 floating inexact
    {UserTest::kNone, 0, kDecimalOverflow},       // -8 decimal overflow
    {UserTest::kNone, 0, kDecimalDivideByZero},   // -9 decimal divide by zero
    {UserTest::kNone, 0, kDecimalInvalid},        // -10 decimal invalid
    {UserTest::kNone, 0, kReservedOperand},       // -11 reserved operand
    {UserTest::kNone, 0, kAssertionError},        // -12 assertion error
    {UserTest::kNone, 0, kNullPointer},           // -13 null pointer error
    {UserTest::kNone, 0, kStackOverflowTrap},     // -14 stack overflow
    {UserTest::kNone, 0, kStringLengthError},     // -15 string length error
    {UserTest::kNone, 0, kSubstringError},        // -16 substring error
    {UserTest::kNone, 0, kRangeError},            // -17 range error
    {UserTest::kNone, 0, kIndexOutOfBoundsTrap},  // -18 array index out of bounds
};
// -19 .. -25: array index out of bounds for index 1 .. 7.
constexpr int32_t kFirstIndexGentrap = -19;
constexpr int32_t kLastIndexGentrap = -25;

// Trap counts in the order underflow, overflow, divide by zero, invalid;
// only the underflow count ever grows.
enum : int { kUnderflow = 0, kOverflow = 1, kZeroDivide = 2, kInvalid = 3, kCounters = 4 };

struct TrapReport {
  uint32_t mode_bit;
  int counter;
  status_t report;
};
constexpr TrapReport kTrapReports[] = {
    {FPE_COUNT_UNDERFLOW, kUnderflow, kUnderflowTraps},
    {FPE_REPORT_OVERFLOW, kOverflow, kOverflowTraps},
    {FPE_REPORT_ZERODIVIDE, kZeroDivide, kZeroDivideTraps},
    {FPE_REPORT_INVALID, kInvalid, kInvalidTraps},
};

uint32_t g_fpe_mode = 0;
int32_t g_trap_counts[kCounters] = {};
// The status of the filter's last report: the exit code when the program
// ends after an error-severity report.
status_t g_last_report = 0;

bool has_user_handler(UserTest t) {
  switch (t) {
    case UserTest::kNone: return false;
    case UserTest::kAccess: return plat::has_user_handler(SignalKind::kAccess);
    case UserTest::kIllegal: return plat::has_user_handler(SignalKind::kIllegal);
    case UserTest::kFloat: return plat::has_user_handler(SignalKind::kFloat);
  }
  return false;
}

int32_t report(status_t s, int n, ...) {
  g_last_report = s;
  va_list ap;
  va_start(ap, n);
  report_status_v(s, n, ap);
  va_end(ap);
  return kExecuteHandler;
}

const ExceptionRule* rule_of(uint32_t c) {
  for (const ExceptionRule& r : kExceptionRules) {
    if (r.c == c) return &r;
  }
  return nullptr;
}

int32_t apply_rule(const ExceptionRule& r) {
  if (has_user_handler(r.test)) return kContinueSearch;
  return report(r.report, 0);
}

int32_t on_underflow(void* area, bool* flushed) {
  if (plat::has_user_handler(SignalKind::kFloat)) return kContinueSearch;
  const bool flush = (g_fpe_mode & FPE_FLUSH) != 0;
  const bool in_math = current_intrinsic() != 0;
  int32_t& count = g_trap_counts[kUnderflow];
  if (!flush && !in_math) {
    if (count < INT32_MAX) ++count;
    return report(kFloatUnderflow, 0);
  }
  if (g_fpe_mode & FPE_COUNT_UNDERFLOW) {
    if (count < INT32_MAX) ++count;
    if (count < 3) report(kFloatUnderflow, 0);
  }
  if (flush) {
    if (area) std::memset(static_cast<char*>(area) + 64, 0, 16);
    *flushed = true;
  }
  return kContinueExecution;
}

int32_t on_gentrap(int32_t code) {
  if (code <= -1 && code >= -18) {
    const GentrapRule& g = kGentrapRules[-code - 1];
    if (g.as_exception) return apply_rule(*rule_of(g.as_exception));
    if (has_user_handler(g.test)) return kContinueSearch;
    return report(g.report, 0);
  }
  if (code <= kFirstIndexGentrap && code >= kLastIndexGentrap) {
    return report(kIndexOutOfBounds, 1, static_cast<int32_t>(kFirstIndexGentrap - code + 1));
  }
  return report(kOtherGentrap, 2, code, code);
}

// The exception filter. flushed is set when execution goes on with a
// denormal result become zero.
int32_t filter(void* area, const zr_exception* x, bool* flushed) {
  if (env_switch("FOR_IGNORE_EXCEPTIONS")) return kContinueSearch;
  const uint32_t c = x->code & 0xFFFFu;
  // A mathematics routine of the system deals with its own floating-point
  // exceptions; other exceptions during one cannot be continued and are
  // reported as usual.
  if (current_intrinsic() != 0 && c >= EX_FLOAT_FIRST && c < EX_FLOAT_LAST)
    return kContinueExecution;
  if (c == EX_FLOAT_UNDERFLOW) return on_underflow(area, flushed);
  if (c == EX_GENTRAP && x->code == kGentrapCode) {
    const int32_t code = x->parameter_count >= 1 ? static_cast<int32_t>(x->parameters[0]) : 0;
    return on_gentrap(code);
  }
  if (const ExceptionRule* r = rule_of(c)) return apply_rule(*r);
  return report(kOtherException, 2, static_cast<int32_t>(x->code), static_cast<int32_t>(x->code));
}

// The program ends after a report that returned: the exit status comes from
// the reported status, as for a severe error.
[[noreturn]] void end_after_report(uint32_t code) {
  end_program(failure_exit_status(g_last_report ? g_last_report : code));
}

plat::FaultAction on_fault(const plat::Fault& f) {
  zr_exception x;
  std::memset(&x, 0, sizeof x);
  x.code = f.code;
  x.address = f.address;
  x.context = f.context;
  if ((f.code & 0xFFFFu) == 0x05) {
    x.parameter_count = 2;
    x.parameters[1] = static_cast<zr_word>(f.data_address);
  }
  bool flushed = false;
  const int32_t r = filter(nullptr, &x, &flushed);
  if (r == kExecuteHandler) end_after_report(f.code);
  if (r == kContinueSearch) return plat::FaultAction::kPass;
  return flushed ? plat::FaultAction::kResumeFlushed : plat::FaultAction::kResume;
}

bool on_console_event(int event) {
  const char* text;
  switch (event) {
    case 0:
      if (plat::has_user_handler(SignalKind::kInterrupt)) return false;
      text = "control-C";
      break;
    case 1:
      if (plat::has_user_handler(SignalKind::kBreak)) return false;
      text = "control-BREAK";
      break;
    case 2: text = "menu-CLOSE"; break;
    default: text = "unknown"; break;
  }
  report_status(kAbortEvent, 1, text);
  // The status a shell gives a program that the signal ended, never 0 (the
  // number of control-C).
  end_program(plat::console_event_exit_status(event));
}

}  // namespace

uint32_t control_word_of_mode(uint32_t mode) {
  uint32_t cw = plat::FPC_MASK_ALL & ~((mode & FPE_TRAPS) << 1);
  if ((mode & FPE_FLUSH) && !(mode & FPE_COUNT_UNDERFLOW)) cw |= plat::FPC_FLUSH;
  return cw;
}

uint32_t apply_fpe_mode() {
  // The denormal-operand exception stays masked: unmasked, every operation
  // on a denormal number would trap.
  return plat::set_fp_control_word(control_word_of_mode(g_fpe_mode),
                                   plat::FPC_MASK_ALL | plat::FPC_FLUSH);
}

void clear_fp_exception_flags() { plat::clear_fp_exceptions(); }

void install_exception_handlers() {
  plat::install_console_handlers(on_console_event);
  plat::install_fault_handlers(on_fault);
}

void report_trap_counts() {
  for (const TrapReport& t : kTrapReports) {
    const int32_t n = g_trap_counts[t.counter];
    if ((g_fpe_mode & t.mode_bit) && n != 0) report_status(t.report, 1, n);
  }
}

}  // namespace zr

using zr::g_fpe_mode;
using zr::g_trap_counts;

ZR_API uint32_t for_set_fpe_(const uint32_t* mode) {
  const uint32_t old = g_fpe_mode;
  g_fpe_mode = mode ? *mode : 0;
  zr::apply_fpe_mode();
  return old;
}

ZR_API uint32_t for_get_fpe_(void) { return g_fpe_mode; }

ZR_API void for_enable_underflow(void) {
  g_fpe_mode |= zr::FPE_FLUSH | zr::FPE_COUNT_UNDERFLOW | zr::FPE_TRAP_UNDERFLOW;
}

ZR_API void for_get_fpe_counts_(int32_t n, int32_t* counts) {
  if (!counts) return;
  for (int i = 0; i < n && i < zr::kCounters; ++i) counts[i] = g_trap_counts[i];
}

ZR_API int32_t for__nt_signal_handler(void* area, const zr_exception* info) {
  if (!info) return zr::kContinueSearch;
  bool flushed = false;
  return zr::filter(area, info, &flushed);
}

ZR_API void for_raise_gentrap(int32_t code) {
  zr_exception x;
  std::memset(&x, 0, sizeof x);
  x.code = zr::kGentrapCode;
  x.flags = zr::kNoncontinuableFlag;
  x.address = __builtin_return_address(0);
  x.parameter_count = 1;
  x.parameters[0] = code;
  bool flushed = false;
  int32_t r = zr::filter(nullptr, &x, &flushed);
  if (r == zr::kExecuteHandler) zr::end_after_report(x.code);
  // Left to the program's handler for floating-point exceptions, which
  // gets the signal; execution cannot go on after this exception either
  // way, which is an exception of its own.
  if (r == zr::kContinueSearch && zr::plat::has_user_handler(zr::plat::SignalKind::kFloat))
    zr::plat::raise_signal(zr::plat::SignalKind::kFloat);
  zr_exception n;
  std::memset(&n, 0, sizeof n);
  n.code = zr::kNoncontinuableCode;
  n.flags = zr::kNoncontinuableFlag;
  n.address = x.address;
  r = zr::filter(nullptr, &n, &flushed);
  if (r == zr::kExecuteHandler) zr::end_after_report(n.code);
  // Nobody takes it: the system's end for an unhandled exception.
  zr::plat::abort_process();
}

ZR_API void for_check_flawed_pentium(void) {
  // Every step is rounded to double precision, as the check requires.
  volatile double x = 4195835.0;
  volatile double y = 3145727.0;
  volatile double q = x / y;
  volatile double p = q * y;
  volatile double r = x - p;
  if (r != 0.0 && !zr::env_switch("FOR_RUN_FLAWED_PENTIUM"))
    zr::report_status(zr::kFlawedDivision, 0);
}
