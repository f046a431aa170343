/* zetrun: start and end of the program, STOP, PAUSE and EXIT; exceptions,
 * console interrupts and floating-point traps. */
#ifndef ZETRUN_LIFECYCLE_H
#define ZETRUN_LIFECYCLE_H

#include "types.h"

/* Start and end. */

/* Starts the run-time: records the command line (*argc and argv, or the
 * process's own when argc is null), takes over console interrupts and
 * faults, and sets the floating-point control word from the floating-point
 * mode. Returns the control word now in force, or 1 when already started. */
ZR_API int32_t for_rtl_init_(const int32_t* argc, char** argv);
/* Runs the exit handler: reports the trap counts and closes every unit.
 * Returns 0. */
ZR_API int32_t for_rtl_finish_(void);

/* STOP with the text (length bytes): the same as for_stop_core with flags,
 * code and kind 0. */
ZR_API __attribute__((noreturn)) void for_stop(const char* text, zr_word length);
/* STOP. Without the compatibility option (flags bit 27) the text, when
 * there is one, is written as a record to unit 0; with it, to unit 6:
 * "Return code " and the text when kind is nonzero, the text, or
 * "Stop - Program terminated." when there is none. The exit handler runs
 * and the process ends with code as exit code when kind is 1, else 0.
 * Returns only when unit 0 or 6 cannot be had and flags bit 0 asks for
 * the error number. */
ZR_API int32_t for_stop_core(const char* text, zr_word length, uint32_t flags, int32_t code,
                             int32_t kind);
/* PAUSE: prompts on standard output and reads a line from standard input;
 * a line that is not empty is run as a command and the prompt repeats.
 * Returns the character that ended the pause (carriage return or line
 * feed) in the low byte. */
ZR_API int32_t for_pause(const char* text, zr_word length);
/* EXIT: runs the exit handler and ends the process with *status (0 when
 * status is null) as exit code. */
ZR_API __attribute__((noreturn)) void for_exit(const int32_t* status);
/* Returns 1. */
ZR_API int32_t for_active_processes(void);

/* Floating-point mode, traps and exceptions. */

/* Bits of the floating-point mode word. */
#define ZR_FPE_TRAP_UNDERFLOW 0x1u
#define ZR_FPE_TRAP_OVERFLOW 0x2u
#define ZR_FPE_TRAP_ZERODIVIDE 0x4u
#define ZR_FPE_TRAP_INVALID 0x8u
#define ZR_FPE_REPORT_OVERFLOW 0x100u
#define ZR_FPE_COUNT_UNDERFLOW 0x200u /* count and report underflow traps */
#define ZR_FPE_REPORT_ZERODIVIDE 0x400u
#define ZR_FPE_REPORT_INVALID 0x800u
#define ZR_FPE_FLUSH 0x10000u /* denormal results become zero */

/* Stores the mode word *mode, sets the control word from it and returns
 * the previous mode word. */
ZR_API uint32_t for_set_fpe_(const uint32_t* mode);
ZR_API uint32_t for_get_fpe_(void);
/* Adds trapping, counting and flushing of underflows to the mode word; the
 * control word follows at for_rtl_init_. */
ZR_API void for_enable_underflow(void);
/* Stores the first n trap counts (underflow, overflow, divide by zero,
 * invalid) into counts. */
ZR_API void for_get_fpe_counts_(int32_t n, int32_t* counts);

/* An exception as the exception filter receives it. */
typedef struct zr_exception {
  uint32_t code;  /* e.g. 0xC0000005 access violation */
  uint32_t flags; /* 1: execution cannot continue after it */
  void* address;  /* where it happened */
  void* context;  /* the interrupted machine context, or null */
  uint32_t parameter_count;
  zr_word parameters[4]; /* GENTRAP (0xC00000AA): parameters[0] is its code */
} zr_exception;

/* Results of the exception filter. */
#define ZR_EXCEPTION_EXECUTE_HANDLER 1 /* the program ends */
#define ZR_EXCEPTION_CONTINUE_SEARCH 0 /* left to the program's own handler */
#define ZR_EXCEPTION_CONTINUE_EXECUTION (-1)

/* The exception filter: reports the exception and says what happens next.
 * A severe report ends the program inside the filter. area, when given, is
 * the caller's area whose 16 bytes from offset 64 become zero when a
 * flushed underflow continues. */
ZR_API int32_t for__nt_signal_handler(void* area, const zr_exception* info);
/* Raises the library's GENTRAP exception with the code; does not return. */
ZR_API __attribute__((noreturn)) void for_raise_gentrap(int32_t code);
/* Checks the processor's division; a faulty one ends the program with
 * error 201 unless FOR_RUN_FLAWED_PENTIUM is true. */
ZR_API void for_check_flawed_pentium(void);

#endif
