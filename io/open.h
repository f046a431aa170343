// The OPEN statement and the implicit open of the statements that connect a
// unit themselves.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// Connects the unconnected unit L for a statement that needs a connection:
// a request with only the ACCESS, STATUS and FORM codes given (ACC_,
// STAT_ and FORM_ codes of io/open_request.h) and the implicit flag, the
// file name following the default rules (FORTn, fort.n, the standard
// units). A unit prepared by DEFINE FILE also passes its RECL (as given,
// never scaled), maximum record number and associated variable. The caller
// holds L and has copied its connection options into it
// (record_connection_options of core/statement.h). Returns 0 with L connected, or the failure status with L left
// unconnected; the caller reports it with the reset action.
//
//   formatted sequential READ                      SEQUENTIAL, OLD, FORMATTED
//   formatted direct READ                          DIRECT, OLD, FORMATTED
//   unformatted sequential / direct READ           SEQUENTIAL / DIRECT, OLD, UNFORMATTED
//   formatted sequential WRITE, STOP's message,
//     character output of the portability library  SEQUENTIAL, UNKNOWN, FORMATTED
//   formatted direct WRITE                         DIRECT, UNKNOWN, FORMATTED
//   unformatted sequential WRITE, ENDFILE          SEQUENTIAL, UNKNOWN, UNFORMATTED
//   unformatted direct WRITE, FIND                 DIRECT, UNKNOWN, UNFORMATTED
//   character input of the portability library     SEQUENTIAL, OLD, FORMATTED
status_t implicit_open(LUB* L, int32_t access, int32_t status, int32_t form);

}  // namespace zr
