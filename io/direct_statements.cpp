// The statements on single records of a direct-access unit, DELETE, FIND
// and UNLOCK, and DEFINE FILE, which prepares an unconnected unit for direct
// access. (REWRITE transfers items and lives with the direct transfers.)
#include <cstring>

#include "core/diagnostics.h"
#include "core/statement.h"
#include "io/direct_records.h"
#include "io/statement_start.h"
#include "platform/locks.h"
#include "platform/platform.h"
#include "zetrun/io.h"

namespace zr {
namespace {

int32_t refuse(LUB* L, status_t s) { return report_unit_failure(ACT_RELEASE, s, s, L); }

// Moves the unit to record r: the number and the associated variable
// follow, and the unit is no longer at the point where OPEN left it.
status_t settle_on(LUB* L, int64_t r) {
  L->pos.record_number = static_cast<int32_t>(r);
  L->pos.flags &= ~PS_AS_OPENED;
  return update_associated_variable(L, r);
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int32_t for_delete(zr_word* block, zr_word unit, uint32_t flags, int32_t rec) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::Delete, {block, unit, flags, nullptr, nullptr, rec}, &result);
  if (!L) return result;

  // The record is overwritten with blanks or zero bytes; under the classic
  // defaults its first byte marks it as removed, so that a direct READ of
  // it finds no record.
  L->pos.record_number = rec;
  std::memset(L->buf.start, (L->conn.flags & CN_FORMATTED) ? ' ' : 0, L->conn.record_length);
  if (L->conn.options & OPT_CLASSIC) L->buf.start[0] = kRecordDeleted;
  if (put_record_image(L, L->buf.start) != kOk) return refuse(L, kDeleteError);
  if (status_t s = settle_on(L, int64_t(rec) + 1)) return refuse(L, s);
  end_statement(L);
  return 0;
}

ZR_API int32_t for_find(zr_word* block, zr_word unit, uint32_t flags, int32_t rec) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::Find, {block, unit, flags, nullptr, nullptr, rec}, &result);
  if (!L) return result;
  if (plat::seek_file(L->conn.handle, record_offset(L, rec), 0) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return refuse(L, kFindError);
  }
  if (status_t s = settle_on(L, rec)) return refuse(L, s);
  end_statement(L);
  return 0;
}

ZR_API int32_t for_unlock(zr_word* block, zr_word unit, uint32_t flags) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::Unlock, {block, unit, flags}, &result);
  if (!L) return result;
  // Statements lock a record only while they move it, so nothing is
  // normally left; a lock that is left goes.
  if ((L->conn.flags & CN_CONNECTED) && (L->conn.flags & CN_DISK_FILE))
    plat::unlock_all_ranges(L->conn.handle);
  end_statement(L);
  return 0;
}

ZR_API int32_t for_define_file(zr_word* block, zr_word unit, uint32_t flags, int32_t max_record,
                               int32_t length, void* variable, int32_t variable_type) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::DefineFile, {block, unit, flags}, &result);
  if (!L) return result;
  if (flags & CF_CLASSIC) L->conn.options |= OPT_CLASSIC;
  else L->conn.options &= ~OPT_CLASSIC;
  if (L->conn.flags & CN_CONNECTED) return refuse(L, kUnitOpen);
  if (L->conn.flags & CN_DEFINED) return refuse(L, kDuplicateSpec);
  if (max_record <= 0) return refuse(L, kRecordOutOfRange);
  // The length counts 2-byte units.
  const int64_t bytes = 2 * int64_t(length);
  if (bytes <= 0 || bytes > INT32_MAX) return refuse(L, kBadRecordLength);
  L->conn.flags |= CN_DEFINED | CN_DIRECT | CN_UNFORMATTED;
  L->conn.recl = static_cast<uint32_t>(bytes);
  L->conn.max_record = static_cast<uint32_t>(max_record);
  L->conn.assoc_var = variable;
  L->conn.assoc_type = static_cast<uint8_t>(variable_type);
  end_statement(L);
  return 0;
}
