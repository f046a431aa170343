// Direct-access records in files.
#include "io/direct_records.h"

#include <cstring>

#include "core/item_descriptor.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/locks.h"
#include "platform/platform.h"

namespace zr {
namespace {

bool is_formatted(const LUB* L) { return (L->conn.flags & CN_FORMATTED) != 0; }

// Formatted direct records under the compatibility option end in CR LF,
// which is no part of their data.
bool ends_in_line_end(const LUB* L) {
  return (L->conn.options & OPT_COMPAT_RECORDS) && is_formatted(L) && (L->conn.flags & CN_DIRECT);
}

// A shared unit holds a lock on the record while it moves it, so that
// another program sharing the file never sees half of it.
bool locks_records(const LUB* L) { return (L->conn.flags & CN_SHARED) != 0; }

status_t lock_record(LUB* L, int64_t offset, bool exclusive) {
  if (!locks_records(L)) return kOk;
  if (plat::lock_range(L->conn.handle, offset, L->conn.record_length, exclusive)) return kOk;
  L->conn.last_sys_error = plat::last_error();
  return kRecordLocked;
}

void unlock_record(LUB* L, int64_t offset) {
  if (locks_records(L)) plat::unlock_range(L->conn.handle, offset, L->conn.record_length);
}

status_t write_failed(LUB* L) {
  L->conn.last_sys_error = plat::last_error();
  return kWriteError;
}

// Bytes written are held back by the platform layer until the descriptor
// is used otherwise; the lock must outlast them, so they go out first.
bool written_through(const LUB* L) {
  return !locks_records(L) || plat::seek_file(L->conn.handle, 0, 1) >= 0;
}

}  // namespace

bool has_leading_blank(const LUB* L) {
  return (L->conn.options & OPT_CLASSIC) && (L->conn.flags & CN_DIRECT) &&
         L->conn.organization == ORG_RELATIVE;
}

status_t check_record_number(const LUB* L, int64_t r) {
  if (r < 1 || (L->conn.max_record != 0 && int64_t(L->conn.max_record) < r))
    return kRecordOutOfRange;
  return kOk;
}

status_t read_direct_record(LUB* L, void* item) {
  const uint32_t rl = L->conn.record_length;
  const int64_t offset = record_offset(L, L->pos.record_number);
  char* dest = item ? static_cast<char*>(item) : L->buf.start;
  if (plat::seek_file(L->conn.handle, offset, 0) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kReadError;
  }
  if (status_t s = lock_record(L, offset, false)) return s;
  uint32_t have = 0;
  status_t s = kOk;
  while (have < rl) {
    uint32_t got = 0;
    if (!file_read(L->conn.handle, dest + have, rl - have, &got)) {
      L->conn.last_sys_error = plat::last_error();
      s = L->conn.last_sys_error == plat::ERR_HANDLE_EOF ? kNonexistentRecord : kReadError;
      break;
    }
    if (got == 0) break;
    have += got;
  }
  unlock_record(L, offset);
  if (s == kOk && have == 0) s = kNonexistentRecord;
  if (s != kOk) return s;
  // The end of the file cut the record short.
  if (have < rl) std::memset(dest + have, is_formatted(L) ? ' ' : 0, rl - have);
  if (item) return kOk;

  const bool blank = has_leading_blank(L);
  if (blank && (dest[0] == 0 || dest[0] == kRecordDeleted)) return kNonexistentRecord;
  L->buf.begin_record(L->buf.start + (blank ? 1 : 0),
                      L->buf.start + rl - (ends_in_line_end(L) && rl >= 2 ? 2 : 0));
  L->pos.record_excess = 0;
  return kOk;
}

void start_direct_output(LUB* L) {
  const uint32_t rl = L->conn.record_length;
  std::memset(L->buf.start, is_formatted(L) ? ' ' : 0, rl);
  const bool blank = has_leading_blank(L);
  if (blank) L->buf.start[0] = kRecordPresent;
  L->buf.begin_record(L->buf.start + (blank ? 1 : 0), L->buf.start + rl);
}

status_t put_direct_record(LUB* L) {
  const int64_t offset = record_offset(L, L->pos.record_number);
  if (status_t s = lock_record(L, offset, true)) return s;
  status_t s = write_direct_record(L);
  if (s == kOk && !written_through(L)) s = write_failed(L);
  unlock_record(L, offset);
  return s;
}

status_t put_record_image(LUB* L, const void* data) {
  const int64_t offset = record_offset(L, L->pos.record_number);
  if (status_t s = lock_record(L, offset, true)) return s;
  status_t s = kOk;
  if (plat::seek_file(L->conn.handle, offset, 0) < 0 ||
      !file_write(L->conn.handle, data, L->conn.record_length) || !written_through(L))
    s = write_failed(L);
  unlock_record(L, offset);
  return s;
}

status_t update_associated_variable(LUB* L, int64_t v) {
  if (L->conn.assoc_var == nullptr) return kOk;
  const int type = L->conn.assoc_type;
  if (type < TC_INT1 || type > TC_LOG8) return kInvalidArgument;
  store_integer(L->conn.assoc_var, type, v);
  return kOk;
}

}  // namespace zr
