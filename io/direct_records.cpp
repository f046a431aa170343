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

bool is_formatted(const LUB* L) { return (L->flags1 & F1_FORMATTED) != 0; }

// Formatted direct records under the compatibility option end in CR LF,
// which is no part of their data.
bool ends_in_line_end(const LUB* L) {
  return (L->flags2 & F2_COMPAT) && is_formatted(L) && (L->flags1 & F1_DIRECT);
}

// A shared unit holds a lock on the record while it moves it, so that
// another program sharing the file never sees half of it.
bool locks_records(const LUB* L) { return (L->flags1 & F1_SHARED) != 0; }

status_t lock_record(LUB* L, int64_t offset, bool exclusive) {
  if (!locks_records(L)) return kOk;
  if (plat::lock_range(L->handle, offset, L->record_length, exclusive)) return kOk;
  L->last_sys_error = plat::last_error();
  return kRecordLocked;
}

void unlock_record(LUB* L, int64_t offset) {
  if (locks_records(L)) plat::unlock_range(L->handle, offset, L->record_length);
}

status_t write_failed(LUB* L) {
  L->last_sys_error = plat::last_error();
  return kWriteError;
}

// Bytes written are held back by the platform layer until the descriptor
// is used otherwise; the lock must outlast them, so they go out first.
bool written_through(const LUB* L) {
  return !locks_records(L) || plat::seek_file(L->handle, 0, 1) >= 0;
}

}  // namespace

bool has_leading_blank(const LUB* L) {
  return (L->flags1 & F1_CLASSIC) && (L->flags1 & F1_DIRECT) && L->organization == ORG_RELATIVE;
}

status_t check_record_number(const LUB* L, int64_t r) {
  if (r < 1 || (L->max_record != 0 && int64_t(L->max_record) < r)) return kRecordOutOfRange;
  return kOk;
}

status_t read_direct_record(LUB* L, void* item) {
  const uint32_t rl = L->record_length;
  const int64_t offset = record_offset(L, L->record_number);
  char* dest = item ? static_cast<char*>(item) : L->buffer_start;
  if (plat::seek_file(L->handle, offset, 0) < 0) {
    L->last_sys_error = plat::last_error();
    return kReadError;
  }
  if (status_t s = lock_record(L, offset, false)) return s;
  uint32_t have = 0;
  status_t s = kOk;
  while (have < rl) {
    uint32_t got = 0;
    if (!file_read(L->handle, dest + have, rl - have, &got)) {
      L->last_sys_error = plat::last_error();
      s = L->last_sys_error == plat::ERR_HANDLE_EOF ? kNonexistentRecord : kReadError;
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
  L->current = L->buffer_start + (blank ? 1 : 0);
  L->buffer_end = L->buffer_start + rl - (ends_in_line_end(L) && rl >= 2 ? 2 : 0);
  L->record_start = L->current;
  L->high_water = nullptr;
  L->record_excess = 0;
  return kOk;
}

void start_direct_output(LUB* L) {
  const uint32_t rl = L->record_length;
  std::memset(L->buffer_start, is_formatted(L) ? ' ' : 0, rl);
  const bool blank = has_leading_blank(L);
  if (blank) L->buffer_start[0] = kRecordPresent;
  L->current = L->buffer_start + (blank ? 1 : 0);
  L->record_start = L->current;
  L->buffer_end = L->buffer_start + rl;
  L->high_water = nullptr;
}

status_t put_direct_record(LUB* L) {
  const int64_t offset = record_offset(L, L->record_number);
  if (status_t s = lock_record(L, offset, true)) return s;
  status_t s = write_direct_record(L);
  if (s == kOk && !written_through(L)) s = write_failed(L);
  unlock_record(L, offset);
  return s;
}

status_t put_record_image(LUB* L, const void* data) {
  const int64_t offset = record_offset(L, L->record_number);
  if (status_t s = lock_record(L, offset, true)) return s;
  status_t s = kOk;
  if (plat::seek_file(L->handle, offset, 0) < 0 || !file_write(L->handle, data, L->record_length) ||
      !written_through(L))
    s = write_failed(L);
  unlock_record(L, offset);
  return s;
}

status_t update_associated_variable(LUB* L, int64_t v) {
  if (L->assoc_var == nullptr) return kOk;
  const int type = L->assoc_type;
  if (type < TC_INT1 || type > TC_LOG8) return kInvalidArgument;
  switch (type) {
    case TC_INT1:
    case TC_UINT1:
    case TC_LOG1: {
      int8_t x = int8_t(v);
      std::memcpy(L->assoc_var, &x, 1);
      break;
    }
    case TC_INT2:
    case TC_UINT2:
    case TC_LOG2: {
      int16_t x = int16_t(v);
      std::memcpy(L->assoc_var, &x, 2);
      break;
    }
    case TC_INT8:
    case TC_UINT8:
    case TC_LOG8: std::memcpy(L->assoc_var, &v, 8); break;
    default: {
      int32_t x = int32_t(v);
      std::memcpy(L->assoc_var, &x, 4);
      break;
    }
  }
  return kOk;
}

}  // namespace zr
