// Byte positions of stream units and the sizes of files.
#include "io/stream_position.h"

#include "core/control_flags.h"
#include "core/file_registry.h"
#include "core/item_descriptor.h"
#include "core/status.h"
#include "core/unit_table.h"
#include "io/positioning.h"
#include "io/record_output.h"
#include "platform/platform.h"

namespace zr {

namespace {

// POS= outside the file is a record number outside range; POS= on a unit
// without stream access mixes access modes.
constexpr status_t kOutsideFile = kRecordOutOfRange;
constexpr status_t kNotStream = kMixedAccess;

// The record number of a unit moved to an arbitrary byte: no record count
// applies.
constexpr int32_t kRecordUnknown = INT32_MIN + 1;

int64_t integer_at(const Item& it) {
  switch (type_info(it.type).size) {
    case 1: return *static_cast<const int8_t*>(it.data);
    case 2: {
      int16_t v;
      __builtin_memcpy(&v, it.data, 2);
      return v;
    }
    case 8: {
      int64_t v;
      __builtin_memcpy(&v, it.data, 8);
      return v;
    }
    default: {
      int32_t v;
      __builtin_memcpy(&v, it.data, 4);
      return v;
    }
  }
}

}  // namespace

status_t unit_byte_offset(LUB* L, int64_t* offset) {
  if (!logical_position(L, offset)) return kNoSeek;
  *offset += held_output(L);
  return kOk;
}

status_t take_stream_pos(LUB* L, bool output, const char** desc, zr_word** addr) {
  Item it{};
  ArrayRecord arr{};
  const int type = static_cast<signed char>((*desc)[0]);
  if (type < TC_INT1 || type > TC_UINT8) return kInvalidArgument;
  if (status_t s = decode_item(desc, addr, &it, &arr)) return s;
  if (!L->conn.stream_access) return kNotStream;
  const int64_t pos = integer_at(it);
  if (pos < 1) return kOutsideFile;
  if (!(L->conn.flags & CN_DISK_FILE)) return kNoSeek;

  // A record this unit (or another one on the file) holds open goes out
  // where it stands before the unit moves.
  if (status_t s = flush_pending_record(L, SK_SEEK)) return s;
  const int64_t size = plat::file_size(L->conn.handle);
  if (size < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kNoSeek;
  }
  if (pos - 1 > size) return kOutsideFile;
  empty_buffer(L);
  L->pos.partial_input = 0;
  if (plat::seek_file(L->conn.handle, pos - 1, 0) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kNoSeek;
  }
  L->pos.flags &= ~PS_EOF_CONDITION;
  L->pos.flags &= ~PS_AS_OPENED;
  L->pos.record_number = kRecordUnknown;
  if (output && (L->conn.flags & CN_FORMATTED)) L->pos.flags |= PS_TRUNCATE_AFTER_WRITE;
  return kOk;
}

int64_t unit_file_size(LUB* L) {
  if (!(L->conn.flags & CN_CONNECTED) || !(L->conn.flags & CN_DISK_FILE)) return -1;
  const int64_t size = plat::file_size(L->conn.handle);
  if (size < 0) return -1;
  // A record held open lies in the file once written; past its end it
  // makes the file longer.
  int64_t at = 0;
  if (held_output(L) > 0 && unit_byte_offset(L, &at) == kOk && at > size) return at;
  return size;
}

int64_t file_size_by_name(const char* name) {
  plat::handle_t h = plat::open_file(name, 0, plat::SHARE_READ | plat::SHARE_WRITE,
                                     plat::OPEN_EXISTING);
  if (h == plat::kInvalidHandle || h == plat::kNoHandle) return -1;
  const int64_t size = plat::file_size(h);
  plat::close_file(h);
  return size;
}

}  // namespace zr
