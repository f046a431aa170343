// The start of every I/O statement: the unit found and held for the
// statement with its control recorded (core/statement), the unit connected
// when the statement connects units implicitly, and the connection checked
// against what the statement needs. One table says, for each statement
// kind, what that is; an entry point starts its statement with one call,
// transfers, and ends it:
//
//   int32_t result;
//   LUB* L = start_statement(Stmt::ReadSeqFmt, {block, unit, flags, &desc, &addr}, &result);
//   if (L == nullptr) return result;   // refused, reported or returned as asked
//   ... transfer the items ...
//   end_statement(L);
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "zetrun/types.h"

namespace zr {

// The statement kinds as their start sees them.
enum class Stmt : uint8_t {
  ReadSeqFmt,
  WriteSeqFmt,
  ReadSeqList,
  WriteSeqList,
  ReadSeqNml,
  WriteSeqNml,
  ReadSeqUnf,
  WriteSeqUnf,
  ReadDirFmt,
  WriteDirFmt,
  ReadDirUnf,
  WriteDirUnf,
  RewriteFmt,
  RewriteUnf,
  ReadIntFmt,
  WriteIntFmt,
  ReadIntList,
  WriteIntList,
  ReadIntNml,
  WriteIntNml,
  Open,
  Close,
  Inquire,
  Rewind,
  Backspace,
  Endfile,
  Eof,
  Flush,
  Delete,
  Find,
  Unlock,
  DefineFile,
  Count
};

// What the first call of a statement brings: its statement block, unit and
// control-flag word (the unit is ignored by internal-file statements); the
// first call's item lists, from whose front the leading items (POS=) are
// taken and which are advanced past them; the record number of a
// direct-access statement.
struct StatementCall {
  zr_word* block;
  zr_word unit;
  uint32_t control;
  const char** desc = nullptr;
  zr_word** addr = nullptr;
  int32_t rec = 0;
};

// Starts a statement of kind k. Returns the unit, held for the statement;
// or null with *result set to what the entry point returns: the failure
// has then been reported, or returned as the statement's control asks, and
// the unit let go (an implicit connection that failed leaves it as it was
// before).
LUB* start_statement(Stmt k, const StatementCall& call, int32_t* result);

}  // namespace zr
