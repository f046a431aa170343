// The shared life of an I/O statement, used by every statement entry point.
//
// Compiled code performs a statement as one call of its entry point
// (statement block, unit, control-flag word, statement arguments, descriptor
// list, address list) and, when the items do not all fit in that call,
// continuation calls (statement block, descriptor list, address list). An
// entry point goes through these steps:
//
//   int32_t result;
//   LUB* L = begin_statement(block, unit, control, SK_READ, &result);
//   if (L == nullptr) return result;             // refused (IOSTAT= asked for it)
//   record_formatted_sequential_bits(L, control);  // formatted sequential only
//   if (!(L->conn.flags & CN_CONNECTED)) {
//     record_connection_options(L, control, false);
//     ... implicit open; a failure goes to report_unit_failure(ACT_RESET, ...)
//   }
//   ... check the connection, transfer the items ...
//   end_statement(L);                            // releases the unit
//
// A continuation call finds its LUB with statement_lub(block). A type-2
// descriptor ends the call with result 0 and leaves the statement open; a
// type-1 descriptor ends the statement. Any failure after begin_statement
// ends the statement through report_unit_failure, whose result the entry
// point returns.
#pragma once
#include <cstdint>
#include "core/control_flags.h"
#include "core/item_descriptor.h"
#include "core/lub.h"
#include "core/status.h"
#include "core/unit_table.h"

namespace zr {

// Acquires unit's LUB for a statement of the given kind, links it with the
// statement block and records the per-statement bits of the control-flag
// word (error, end and end-of-record returns, quiet output conversion).
// On failure returns null and stores in *result what the entry point
// returns: the error number under CF_ERR_RETURN. Without CF_ERR_RETURN the
// failure is reported as fatal with the unit number and the file name
// "unknown", and does not return. A unit word outside the 32-bit range is
// an invalid unit like any number the table refuses. A connected unit whose
// records waiting in the write buffer were lost while another unit's
// statement wrote them out fails here with error 38, reported on the unit
// like any failed write (not for CLOSE, INQUIRE and OPEN).
LUB* begin_statement(zr_word* block, zr_word unit, uint32_t control, int kind, int32_t* result);

// The per-statement bits of formatted sequential statements: control-flag
// bits 22 and 23, and the reinterpretation of mismatched items.
void record_formatted_sequential_bits(LUB* L, uint32_t control);

// Copies the connection options of the control-flag word into L: done by
// OPEN and by a statement that connects its unit implicitly. conversion is
// true for unformatted statements and OPEN, which also take the compiled
// default conversion kind and the big-endian bit.
void record_connection_options(LUB* L, uint32_t control, bool conversion);

// The LUB a continuation call works on (word 1 of its statement block), or
// null when no statement holds a unit through this block.
inline LUB* statement_lub(const zr_word* block) { return reinterpret_cast<LUB*>(block[1]); }

// The CHARACTER variable of IOMSG= in a keyword list (OPEN, CLOSE,
// INQUIRE), or an item with no data when the list has none. A list that
// does not decode has none: the statement refuses it itself.
Item keyword_iomsg(const char* desc, zr_word* addr);

// A statement's result, after the message of its failure (nonzero result)
// has been copied into the IOMSG= variable, if there is one.
int32_t with_iomsg(int32_t result, const Item& iomsg);

// Clears the per-statement bits and releases the unit; word 1 of the
// statement block is cleared.
void end_statement(LUB* L);

}  // namespace zr
