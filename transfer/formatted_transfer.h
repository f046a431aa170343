// The part that every formatted READ and WRITE shares, external or internal:
// preparing the format, the ADVANCE= and SIZE= items, and the transfer loop
// that walks the format, takes the items one element at a time, edits the
// fields and moves from record to record. The statement modules
// (formatted_write, formatted_read, internal_file) connect the unit, check
// it and end the statement.
//
// The statement's state between its calls is the LUB's format state with
// its FormattedStatement part (core/format_state.h).
#pragma once
#include <cstdint>
#include "core/format_state.h"
#include "core/lub.h"
#include "core/status.h"
#include "zetrun/types.h"

namespace zr::fmt {

// Clears L's format state and points it at the statement's format: format
// is a compiled format, or with runtime a run-time format descriptor that
// is compiled here (and released by release_format). vars is the table of
// variable format expression arguments.
status_t begin_formatted(LUB* L, const void* format, bool runtime, const zr_word* vars, bool input);
void release_format(LUB* L);

// Reads the ADVANCE= value (control flag CF_ADVANCE) and notes the SIZE=
// variable (CF_SIZE, READ only) from the front of the first call's items.
status_t take_statement_items(LUB* L, uint32_t flags, const char** desc, zr_word** addr);

// Transfers the items of one call. On success *ended tells whether the
// statement's items are done (the statement module then ends it) or the call
// ended with the statement still open. A failure status ends the statement.
status_t transfer_items(LUB* L, const char* desc, zr_word* addr, bool* ended);

// External records: the formatted output record is written and counted
// (written without its line end when the unit's pending-prompt bit is set),
// and the next input record is read and counted.
status_t write_output_record(LUB* L);
status_t read_input_record(LUB* L);

// Stores the SIZE= count into the SIZE= variable by its integer size.
void store_size(LUB* L);

// The failure path of every formatted statement: releases what the
// statement holds (run-time format, internal work copy after copying it
// back), stores SIZE=, and reports m (IOSTAT value r) with the release
// action. Returns the entry point's result.
int32_t fail_statement(LUB* L, status_t m, status_t r);
inline int32_t fail_statement(LUB* L, status_t s) { return fail_statement(L, s, s); }

}  // namespace zr::fmt
