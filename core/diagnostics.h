// Status codes become diagnostic lines, IOSTAT values, END and EOR results,
// or the end of the program.
#pragma once
#include <cstdarg>
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// Actions of report_unit_failure on the unit.
enum FailureAction : int { ACT_NONE = 0, ACT_RELEASE = 1, ACT_RESET = 2, ACT_CLOSE = 3 };

// A catalog message for status s with n inserts; returns 0 unless fatal
// (a fatal status does not return). Inserts are int32_t for %d, %i, %c,
// %ld and %lx (always 32 bits), const char* for %s, and (int, const char*)
// for %.*s. The line goes to the standard error stream (or the file that
// FORT0 names).
int32_t report_status(status_t s, int n, ...);
int32_t report_status_v(status_t s, int n, va_list inserts);
// report_status of a message whose inserts are a unit number and a file
// name, for a unit number that came in a machine word: the number is shown
// whole, also beyond the 32 bits of a %d insert.
int32_t report_unit_word_status(status_t s, zr_word unit, const char* file);
// Every I/O failure after the LUB was acquired: m selects the message,
// r the IOSTAT value. Returns the 16-bit result widened.
int32_t report_unit_failure(int action, status_t m, status_t r, LUB* L);
// IOMSG=: every failure of a statement keeps its message text (the catalog
// text of s with the unit number and file name inserted) for the thread
// that ran it, whether the failure is reported or returned; copy_io_message
// puts the last one into a CHARACTER variable of len bytes, blank-padded.
void record_io_message(status_t s, int32_t unit, const char* file);
void copy_io_message(char* dest, size_t len);
// Writes "prefix: " and the system's text of the system error code.
void report_system_error(const char* prefix, uint32_t code);

// The record that ERRSNS returns: set by every report_unit_failure, and by
// the portability routines' own failures (first = -1 failure, -2 end of
// file, or a status; second = the errno where one applies).
void set_errsns_record(int32_t first, uint32_t second);
// Fatal internal consistency failure naming the source file and line.
[[noreturn]] void internal_error(const char* file, int line);
#define ZR_INTERNAL_ERROR() ::zr::internal_error(__FILE__, __LINE__)

// The exit handler run before a fatal end (set by the lifecycle module;
// none until then).
using ExitHandler = void (*)();
void set_exit_handler(ExitHandler h);

}  // namespace zr
