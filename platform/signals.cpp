// Signal handling: faults become exception codes for the library's fault
// handler, console signals become control events, and a floating-point
// trap can be resumed past the trapping instruction.
//
// Resuming a trap: an SSE instruction that traps has not completed, so it
// runs again with the raised exceptions masked (and flush to zero when the
// result is to become zero) and with the trap flag set; the single-step
// trap after it puts the masks back. The x87 unit reports an exception at
// the instruction after the one that raised it: its pending flags are
// cleared so that the program goes on. That cannot give back the masked
// result the instruction would have produced (a register holds the value
// with a wrapped exponent, a store has not happened), so code that has to
// go on with masked results holds the exceptions instead (fpu.h).
#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace zr::plat {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

struct ConsoleSignal {
  int signal;
  int event;
};
constexpr ConsoleSignal kConsoleSignals[] = {
    {SIGINT, 0},
    {SIGQUIT, 1},
    {SIGHUP, 2},
    {SIGTERM, 6},
};

struct FpeCode {
  int si_code;
  uint32_t code;
};
constexpr FpeCode kFpeCodes[] = {
    {FPE_INTDIV, 0xC0000094u}, {FPE_INTOVF, 0xC0000095u}, {FPE_FLTDIV, 0xC000008Eu},
    {FPE_FLTOVF, 0xC0000091u}, {FPE_FLTUND, 0xC0000093u}, {FPE_FLTRES, 0xC000008Fu},
    {FPE_FLTINV, 0xC0000090u}, {FPE_FLTSUB, 0xC000008Cu},
};
constexpr uint32_t kAccessViolation = 0xC0000005u;
constexpr uint32_t kStackOverflow = 0xC00000FDu;
constexpr uint32_t kMisalignment = 0x80000002u;
constexpr uint32_t kInPageError = 0xC0000006u;
constexpr uint32_t kIllegalInstruction = 0xC000001Du;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096u;
constexpr uint32_t kFloatDenormal = 0xC000008Du;
constexpr uint32_t kFloatInvalid = 0xC0000090u;

// Exception flags, common to the x87 status word and MXCSR.
constexpr uint32_t FLAG_INVALID = 0x01, FLAG_DENORMAL = 0x02, FLAG_UNDERFLOW = 0x10;
constexpr uint32_t FLAGS = 0x3F;
constexpr uint32_t X87_STACK_FAULT = 0x40, X87_SUMMARY = 0x80, X87_BUSY = 0x8000;
constexpr unsigned MX_MASK_SHIFT = 7;
constexpr uint32_t MX_FTZ = 0x8000;
constexpr greg_t kTrapFlag = 0x100;

FaultHandler g_fault_handler = nullptr;
ConsoleHandler g_console_handler = nullptr;

// The alternate stack: room for a report, the exit handler and the end of
// the process (instrumented builds need several times the plain size).
constexpr size_t kAltStackSize = 256 * 1024;
alignas(64) char g_alt_stack[kAltStackSize];

// The lowest address of the stack of the thread that installed the
// handlers; a fault this close to it, or with the stack pointer this
// close, is a stack overflow. The system leaves a guard gap below.
uintptr_t g_stack_low = 0;
constexpr uintptr_t kStackSlack = 64 * 1024;
constexpr uintptr_t kGuardGap = 2 * 1024 * 1024;

// The resumed instruction being stepped over.
struct Step {
  bool active;
  uint32_t unmask;  // MXCSR mask bits to clear again
  uint32_t ftz;     // MXCSR flush bit as it was
  struct sigaction previous;
};
Step g_step;

// ---- The interrupted context.

ucontext_t* as_context(void* p) { return static_cast<ucontext_t*>(p); }

#if defined(__x86_64__)
uintptr_t context_ip(ucontext_t* u) {
  return static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_RIP]);
}
uintptr_t context_sp(ucontext_t* u) {
  return static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_RSP]);
}
greg_t& context_flags(ucontext_t* u) { return u->uc_mcontext.gregs[REG_EFL]; }
uint32_t* context_mxcsr(ucontext_t* u) {
  return u->uc_mcontext.fpregs ? &u->uc_mcontext.fpregs->mxcsr : nullptr;
}
bool context_x87(ucontext_t* u, uint32_t* cw, uint32_t* sw) {
  if (!u->uc_mcontext.fpregs) return false;
  *cw = u->uc_mcontext.fpregs->cwd;
  *sw = u->uc_mcontext.fpregs->swd;
  return true;
}
void set_context_x87_status(ucontext_t* u, uint32_t sw) {
  u->uc_mcontext.fpregs->swd = static_cast<uint16_t>(sw);
}
#else
uintptr_t context_ip(ucontext_t* u) {
  return static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_EIP]);
}
uintptr_t context_sp(ucontext_t* u) {
  return static_cast<uintptr_t>(u->uc_mcontext.gregs[REG_UESP]);
}
greg_t& context_flags(ucontext_t* u) { return u->uc_mcontext.gregs[REG_EFL]; }
// The saved state starts with the x87 environment; when its marker word
// (the upper half of the last legacy field) is 0, the SSE image follows,
// with MXCSR 136 bytes from the start.
constexpr size_t kMxcsrOffset = 136;
uint32_t* context_mxcsr(ucontext_t* u) {
  _libc_fpstate* fp = u->uc_mcontext.fpregs;
  if (!fp || (fp->status >> 16) != 0) return nullptr;
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(fp) + kMxcsrOffset);
}
bool context_x87(ucontext_t* u, uint32_t* cw, uint32_t* sw) {
  if (!u->uc_mcontext.fpregs) return false;
  *cw = static_cast<uint32_t>(u->uc_mcontext.fpregs->cw & 0xFFFF);
  *sw = static_cast<uint32_t>(u->uc_mcontext.fpregs->sw & 0xFFFF);
  return true;
}
void set_context_x87_status(ucontext_t* u, uint32_t sw) {
  u->uc_mcontext.fpregs->sw = (u->uc_mcontext.fpregs->sw & ~0xFFFFul) | sw;
}
#endif

// The unmasked exceptions that the interrupted code has raised, in SSE and
// in the x87 unit.
uint32_t raised_sse(ucontext_t* u) {
  const uint32_t* mx = context_mxcsr(u);
  return mx ? (*mx & FLAGS & ~(*mx >> MX_MASK_SHIFT)) : 0;
}
uint32_t raised_x87(ucontext_t* u) {
  uint32_t cw, sw;
  return context_x87(u, &cw, &sw) ? (sw & FLAGS & ~cw) : 0;
}

// ---- Fault codes.

bool at_stack_limit(uintptr_t addr, uintptr_t sp) {
  if (g_stack_low <= kGuardGap) return false;
  const uintptr_t floor = g_stack_low - kGuardGap;
  const uintptr_t top = g_stack_low + kStackSlack;
  return (addr >= floor && addr < top) || (sp >= floor && sp < top);
}

uint32_t fpe_code(const siginfo_t* si, ucontext_t* u) {
  if (si->si_code == FPE_FLTUND) {
    // The system reports a denormal operand as an underflow.
    const uint32_t raised = raised_sse(u) | raised_x87(u);
    if ((raised & FLAG_DENORMAL) && !(raised & FLAG_UNDERFLOW)) return kFloatDenormal;
  }
  for (const FpeCode& c : kFpeCodes) {
    if (c.si_code == si->si_code) return c.code;
  }
  return kFloatInvalid;
}

uint32_t fault_code(int sig, const siginfo_t* si, ucontext_t* u) {
  switch (sig) {
    case SIGSEGV:
      return at_stack_limit(reinterpret_cast<uintptr_t>(si->si_addr), context_sp(u))
                 ? kStackOverflow
                 : kAccessViolation;
    case SIGBUS:
      return si->si_code == BUS_ADRERR || si->si_code == BUS_OBJERR ? kInPageError : kMisalignment;
    case SIGILL:
      return si->si_code == ILL_PRVOPC || si->si_code == ILL_PRVREG ? kPrivilegedInstruction
                                                                    : kIllegalInstruction;
    default: return fpe_code(si, u);
  }
}

// ---- Handlers.

bool is_default(const struct sigaction& a) {
  return !(a.sa_flags & SA_SIGINFO) && a.sa_handler == SIG_DFL;
}

// The signal's default action from now on; with reraise the signal is sent
// again (it arrives when the handler returns).
void pass(int sig, bool reraise) {
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  if (reraise) raise(sig);
}

void on_step(int sig, siginfo_t*, void* ctx) {
  if (!g_step.active) {
    pass(sig, true);
    return;
  }
  ucontext_t* u = as_context(ctx);
  g_step.active = false;
  context_flags(u) &= ~kTrapFlag;
  if (uint32_t* mx = context_mxcsr(u)) *mx = (*mx & ~(g_step.unmask | MX_FTZ)) | g_step.ftz;
  sigaction(SIGTRAP, &g_step.previous, nullptr);
}

// Lets the interrupted floating-point code go on past its trap. False when
// no unmasked exception is pending (the trap cannot be resumed).
bool resume_trap(ucontext_t* u, bool flushed) {
  bool resumed = false;
  const uint32_t sse = raised_sse(u);
  if (sse && !g_step.active) {
    uint32_t* mx = context_mxcsr(u);
    g_step.unmask = sse << MX_MASK_SHIFT;
    g_step.ftz = *mx & MX_FTZ;
    *mx = ((*mx | (sse << MX_MASK_SHIFT)) & ~sse) | (flushed ? MX_FTZ : 0u);
    struct sigaction step;
    std::memset(&step, 0, sizeof step);
    step.sa_sigaction = on_step;
    step.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&step.sa_mask);
    sigaction(SIGTRAP, &step, &g_step.previous);
    g_step.active = true;
    context_flags(u) |= kTrapFlag;
    resumed = true;
  }
  const uint32_t x87 = raised_x87(u);
  if (x87) {
    uint32_t cw, sw;
    context_x87(u, &cw, &sw);
    uint32_t clear = x87 | X87_SUMMARY | X87_BUSY;
    if (x87 & FLAG_INVALID) clear |= X87_STACK_FAULT;
    set_context_x87_status(u, sw & ~clear);
    resumed = true;
  }
  return resumed;
}

void on_fault(int sig, siginfo_t* si, void* ctx) {
  ucontext_t* u = as_context(ctx);
  // Only faults are exceptions; a signal that another process sent ends
  // the process as it would without the library.
  if (si->si_code <= 0 || !g_fault_handler) {
    pass(sig, true);
    return;
  }
  Fault f;
  f.code = fault_code(sig, si, u);
  f.address = reinterpret_cast<void*>(context_ip(u));
  f.data_address = reinterpret_cast<uintptr_t>(si->si_addr);
  f.context = u;
  const FaultAction a = g_fault_handler(f);
  if (a != FaultAction::kPass && sig == SIGFPE && resume_trap(u, a == FaultAction::kResumeFlushed))
    return;
  // Returning runs the faulting instruction again, which now meets the
  // default action.
  pass(sig, false);
}

void on_console(int sig, siginfo_t*, void*) {
  int event = -1;
  for (const ConsoleSignal& c : kConsoleSignals) {
    if (c.signal == sig) event = c.event;
  }
  if (g_console_handler && event >= 0) g_console_handler(event);
  pass(sig, true);
}

using Action = void (*)(int, siginfo_t*, void*);

bool is_ours(const struct sigaction& a) {
  if (!(a.sa_flags & SA_SIGINFO)) return false;
  return a.sa_sigaction == on_fault || a.sa_sigaction == on_console || a.sa_sigaction == on_step;
}

// Installs the action where the signal has its default action. Every
// console signal is held off while one of the library's handlers runs.
void take_over(int sig, Action action) {
  struct sigaction cur;
  if (sigaction(sig, nullptr, &cur) != 0 || !is_default(cur)) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = action;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (const ConsoleSignal& c : kConsoleSignals) sigaddset(&sa.sa_mask, c.signal);
  sigaction(sig, &sa, nullptr);
}

void set_alternate_stack() {
  stack_t cur;
  if (sigaltstack(nullptr, &cur) == 0 && !(cur.ss_flags & SS_DISABLE)) return;  // one is there
  stack_t ss;
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

void note_stack_limit() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0)
    g_stack_low = reinterpret_cast<uintptr_t>(addr);
  pthread_attr_destroy(&attr);
}

int signal_of(SignalKind k) {
  switch (k) {
    case SignalKind::kAccess: return SIGSEGV;
    case SignalKind::kIllegal: return SIGILL;
    case SignalKind::kFloat: return SIGFPE;
    case SignalKind::kInterrupt: return SIGINT;
    case SignalKind::kBreak: return SIGQUIT;
  }
  return SIGSEGV;
}

}  // namespace

void install_fault_handlers(FaultHandler h) {
  g_fault_handler = h;
  set_alternate_stack();
  note_stack_limit();
  for (int sig : kFaultSignals) take_over(sig, on_fault);
}

void install_console_handlers(ConsoleHandler h) {
  g_console_handler = h;
  for (const ConsoleSignal& c : kConsoleSignals) take_over(c.signal, on_console);
}

int console_event_exit_status(int event) {
  for (const ConsoleSignal& c : kConsoleSignals) {
    if (c.event == event) return 128 + c.signal;
  }
  return 128 + SIGTERM;
}

bool has_user_handler(SignalKind k) {
  struct sigaction cur;
  if (sigaction(signal_of(k), nullptr, &cur) != 0) return false;
  if (is_ours(cur)) return false;
  if (cur.sa_flags & SA_SIGINFO) return cur.sa_sigaction != nullptr;
  return cur.sa_handler != SIG_DFL && cur.sa_handler != SIG_IGN && cur.sa_handler != SIG_ERR;
}

void raise_signal(SignalKind k) { raise(signal_of(k)); }

void end_process_at_once(int code) { _exit(code & 0xFF); }

}  // namespace zr::plat
