// Signals: synchronous faults as exception codes, console control events,
// the program's own handlers, and ending the process at once.
//
// Faults: SIGSEGV is an access violation (0xC0000005), or a stack overflow
// (0xC00000FD) when the address lies at the end of the stack; SIGBUS a
// datatype misalignment (0x80000002), or an in-page error (0xC0000006) when
// a mapped file could not supply the page; SIGILL an illegal instruction
// (0xC000001D) or a privileged one (0xC0000096); SIGFPE by its cause:
// integer divide by zero 0xC0000094, integer overflow 0xC0000095, float
// denormal operand 0xC000008D, divide by zero 0xC000008E, inexact
// 0xC000008F, invalid 0xC0000090, overflow 0xC0000091, underflow
// 0xC0000093, subscript 0xC000008C. A fault is handled on an alternate
// stack, so that a stack overflow can still be reported.
//
// Console control events: SIGINT is event 0 (control-C), SIGQUIT 1
// (control-BREAK), SIGHUP 2 (the console closes), SIGTERM 6 (shutdown).
#pragma once
#include <cstdint>

namespace zr::plat {

struct Fault {
  uint32_t code;           // exception code
  void* address;           // the instruction
  uintptr_t data_address;  // the address an access fault was about
  void* context;           // the interrupted machine context
};

// What happens after the fault handler has seen a fault.
enum class FaultAction {
  kPass,           // the system's own handling: the process ends by the signal
  kResume,         // a floating-point trap: the instruction completes as if the
                   // exception were masked
  kResumeFlushed,  // the same, a denormal result becoming zero
};
using FaultHandler = FaultAction (*)(const Fault&);

// Takes over SIGSEGV, SIGBUS, SIGILL and SIGFPE where the program has not
// set a handler of its own, and gives the calling thread the alternate
// stack. Signals sent by another process (not faults) get their default
// action.
void install_fault_handlers(FaultHandler h);

// The console handler returns false to leave the event to the program's
// own handler (the signal then gets its default action if it has none).
using ConsoleHandler = bool (*)(int event);
// Takes over the console signals whose action is the default; an ignored
// signal stays ignored, a program's handler stays in place.
void install_console_handlers(ConsoleHandler h);
// The exit status of a program that a console event ends: 128 + the number
// of its signal, as a shell reports a process that the signal killed.
int console_event_exit_status(int event);

// The signals that the program may handle itself.
enum class SignalKind { kAccess, kIllegal, kFloat, kInterrupt, kBreak };
// True when the program has its own handler for the signal: one that is
// neither the default action, nor ignoring it, nor the library's.
bool has_user_handler(SignalKind k);
// Sends the signal to the process (its handler runs before this returns).
void raise_signal(SignalKind k);

// Ends the process with code & 0xFF without any exit processing.
[[noreturn]] void end_process_at_once(int code);

}  // namespace zr::plat
