// Unformatted sequential WRITE: for_write_seq and for_write_seq_xmit. Each
// statement builds one record of the unit's record type from its items and
// writes it when its last item has been transferred.
#include <algorithm>

#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_output.h"
#include "io/statement_modes.h"
#include "io/statement_start.h"
#include "io/stream_position.h"
#include "io/unformatted_records.h"
#include "transfer/unformatted_items.h"
#include "zetrun/transfer.h"

namespace zr {

namespace {

// The most bytes handed to the record layer at once; longer runs go in
// pieces of this size.
constexpr zr_word kChunk = zr_word{1} << 30;

int32_t fail(LUB* L, status_t m, status_t r) {
  L->stmt.unf_flags = 0;
  return report_unit_failure(ACT_RELEASE, m, r, L);
}
int32_t fail(LUB* L, status_t s) { return fail(L, s, s); }

status_t put_bytes(LUB* L, const char* p, zr_word bytes, bool last) {
  while (bytes > kChunk) {
    status_t s = put_record_bytes(L, p, static_cast<uint32_t>(kChunk), false);
    if (s != kOk) return s;
    p += kChunk;
    bytes -= kChunk;
  }
  return put_record_bytes(L, p, static_cast<uint32_t>(bytes), last);
}

// A run of values that the unit's setting changes: converted straight into
// the record buffer when it has room for the run, else one value at a time
// through a scratch area.
status_t put_converted(LUB* L, const ItemConversion& c, const char* p, zr_word bytes,
                       uint32_t piece, bool last) {
  const zr_word count = bytes / piece;
  if (bytes <= kChunk) {
    if (char* dest = reserve_record_bytes(L, static_cast<uint32_t>(bytes))) {
      convert_run_output(c, p, dest, count, piece);
      return kOk;
    }
  }
  for (zr_word i = 0; i < count; ++i) {
    char scratch[16];
    convert_run_output(c, p + i * piece, scratch, 1, piece);
    status_t s = put_record_bytes(L, scratch, piece, last && i == count - 1);
    if (s != kOk) return s;
  }
  return kOk;
}

// The smallest item written without the copy into the record buffer; below
// it the copy costs less than the gathered write's set-up.
constexpr zr_word kGatherMinimum = 16 * 1024;

// True when the statement's only item makes a VARIABLE record of its own
// storage that the normal path would write with the very same bytes.
bool gathered_record(const LUB* L, const Item& item, const ArrayRecord& arr, bool last_item,
                     bool convert) {
  if (!last_item || convert || !is_variable(L->conn.record_type) || is_blocked_form(L))
    return false;
  if ((L->conn.flags & CN_CONVERT) || !(L->conn.flags & CN_DISK_FILE)) return false;
  if (L->stmt.unf_flags & UF_SPANNED || L->buf.current != L->buf.record_start) return false;
  if (type_info(item.type).cls != TypeClass::Data || !contiguous_item(item, arr)) return false;
  if (item.length < kGatherMinimum || static_cast<uint64_t>(item.length) > UINT32_MAX) return false;
  // A record longer than RECL fails on the normal path.
  return (L->conn.flags & CN_RECL_DEFAULTED) || item.length <= L->buf.room();
}

status_t put_item(LUB* L, const Item& item, const ArrayRecord& arr, bool last_item) {
  const ItemConversion c = unit_conversion(L, item, ConvertDirection::Output);
  const bool convert = changes_item(c);
  const uint32_t piece = type_info(item.type).part;

  if (L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) {
    L->stmt.unf_flags &= ~UF_FIRST_ITEM_PENDING;
    // A FIXED record that is exactly the statement's only item is written
    // from the item's own storage.
    if (L->conn.record_type == RT_FIXED && last_item && !convert && contiguous_item(item, arr) &&
        item.length > 0 && static_cast<uint64_t>(item.length) == L->conn.record_length) {
      L->stmt.unf_flags |= UF_DIRECT | UF_BYTES_PLACED;
      L->stmt.item_address = item.data;
      return kOk;
    }
    // So is a large VARIABLE record of one numeric item on a disk file: its
    // length words and its bytes go out together, without the copy.
    if (gathered_record(L, item, arr, last_item, convert)) {
      L->stmt.unf_flags |= UF_GATHER | UF_BYTES_PLACED;
      L->stmt.item_address = item.data;
      L->stmt.item_size = static_cast<uint32_t>(item.length);
      return kOk;
    }
  }

  return for_each_run(item, arr, [&](char* p, zr_word bytes, bool last_run) {
    const bool last = last_item && last_run;
    return convert ? put_converted(L, c, p, bytes, piece, last) : put_bytes(L, p, bytes, last);
  });
}

int32_t finish_write(LUB* L) {
  // A statement whose last item was an empty array and that transferred
  // nothing writes no record under the standard-semantics option.
  const bool no_record = (L->stmt.unf_flags & UF_LAST_ITEM_EMPTY) &&
                         (L->conn.options & OPT_STD_SEMANTICS) &&
                         !(L->stmt.unf_flags & UF_BYTES_PLACED);
  if (!no_record) {
    status_t s = end_output_record(L);
    if (s != kOk) return fail(L, s);
    L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
    L->pos.flags &= ~PS_BLOCKED_START;
  }
  L->stmt.unf_flags = 0;
  end_statement(L);
  return 0;
}

// Transfers the items of one call; the descriptor that ends the statement
// writes the record and releases the unit.
int32_t write_items(LUB* L, const char* desc, zr_word* addr) {
  for (;;) {
    Item item{};
    ArrayRecord arr{};
    status_t s = decode_item(&desc, &addr, &item, &arr);
    if (s != kOk) return fail(L, s);
    switch (type_info(item.type).cls) {
      case TypeClass::End:
        if (item.type == TC_END_CALL) return 0;
        if (item.type == TC_END) return finish_write(L);
        return fail(L, kInvalidArgument);  // code 63 carries no item
      case TypeClass::StructBegin:
      case TypeClass::StructEnd: continue;
      default: break;
    }
    if (is_array_form(arr.form) && item.length == 0) L->stmt.unf_flags |= UF_LAST_ITEM_EMPTY;
    else L->stmt.unf_flags &= ~UF_LAST_ITEM_EMPTY;
    const bool last_item = static_cast<signed char>(desc[0]) == TC_END;
    s = put_item(L, item, arr, last_item);
    if (s != kOk) return fail(L, s);
  }
}

}  // namespace

}  // namespace zr

using namespace zr;

ZR_API int32_t for_write_seq(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                             zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::WriteSeqUnf, {block, unit, flags, &desc, &addr}, &result);
  if (!L) return result;
  // Bytes read ahead are given back: the record goes where the unit stands.
  if (sync_position(L, 0) != kOk) return fail(L, kWriteError);
  start_unformatted_record(L);
  if (is_blocked_form(L)) start_blocked_record(L);
  L->stmt.unf_flags = UF_FIRST_ITEM_PENDING;
  return write_items(L, desc, addr);
}

ZR_API int32_t for_write_seq_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  // The statement has ended already (a failure returned under IOSTAT=).
  if (!L) return 0;
  return write_items(L, desc, addr);
}
