// Unformatted sequential READ: for_read_seq and for_read_seq_xmit. Each
// statement consumes one record (on a STREAM file, the bytes its items
// take) and moves its bytes into the items.
#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/statement_modes.h"
#include "io/statement_start.h"
#include "io/stream_position.h"
#include "io/unformatted_records.h"
#include "transfer/unformatted_items.h"
#include "zetrun/transfer.h"

namespace zr {

namespace {

constexpr zr_word kChunk = zr_word{1} << 30;

int32_t fail(LUB* L, status_t m, status_t r) {
  L->stmt.unf_flags = 0;
  L->stmt.item_direct = 0;
  // A record read in parts is passed over all the same, so that the next
  // READ starts at the next record as after any other failure.
  const uint32_t sys = L->conn.last_sys_error;
  finish_record_parts(L);
  L->conn.last_sys_error = sys;
  return report_unit_failure(ACT_RELEASE, m, r, L);
}
int32_t fail(LUB* L, status_t s) { return fail(L, s, s); }

// Reads the next record and checks how it begins: the leading byte of a
// blocked-form file read for the first time, a SEGMENTED record's first
// control word, a VARIABLE record's two length words. Counts the record.
status_t begin_input_record(LUB* L) {
  L->stmt.item_direct_done = 0;
  status_t s = read_record(L);
  if (s != kOk) return s;
  if (is_blocked_form(L) && (L->pos.flags & PS_BLOCKED_START)) {
    L->pos.flags &= ~PS_BLOCKED_START;
    if (static_cast<uint8_t>(L->buf.get()) != kBlockedLead) return kBadStructure;
  }
  if (!L->stmt.item_direct_done) {
    if (L->conn.record_type == RT_SEGMENTED) s = take_segment_control(L, true);
    // A record in parts has its trailing word compared when it ends.
    else if (is_variable(L->conn.record_type) && L->pos.record_rest == 0) s = check_length_words(L);
    if (s != kOk) return s;
  }
  L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
  return kOk;
}

status_t get_bytes(LUB* L, char* p, zr_word bytes, zr_word* got) {
  *got = 0;
  while (bytes > 0) {
    const uint32_t n = static_cast<uint32_t>(bytes > kChunk ? kChunk : bytes);
    uint32_t moved = 0;
    status_t s = is_blocked_form(L) ? blocked_get(L, p, n, &moved)
                                    : get_record_bytes(L, p, n, &moved);
    *got += moved;
    if (s != kOk) return s;
    p += n;
    bytes -= n;
  }
  return kOk;
}

status_t get_item(LUB* L, const Item& item, const ArrayRecord& arr) {
  const ItemConversion c = unit_conversion(L, item, ConvertDirection::Input);
  const bool convert = changes_item(c);
  const uint32_t piece = type_info(item.type).part;
  return for_each_run(item, arr, [&](char* p, zr_word bytes, bool) {
    zr_word got = 0;
    status_t s = get_bytes(L, p, bytes, &got);
    // The values read in full keep their converted form also when the
    // record ends before the run does.
    if (convert) convert_run_input(c, p, got / piece, piece);
    return s;
  });
}

// The pending record is read when the first item needs it. A FIXED record
// goes straight into a lone contiguous item of the record's size; a large
// VARIABLE record is read in parts, so that what a contiguous first item
// takes of it goes straight there.
status_t read_pending_record(LUB* L, const Item& item, const ArrayRecord& arr, bool only) {
  L->stmt.unf_flags &= ~UF_FIRST_ITEM_PENDING;
  if ((only || L->conn.record_type != RT_FIXED) && item.length > 0 &&
      static_cast<uint64_t>(item.length) <= UINT32_MAX && contiguous_item(item, arr)) {
    L->stmt.item_direct = 1;
    L->stmt.item_address = item.data;
    L->stmt.item_size = static_cast<uint32_t>(item.length);
  }
  status_t s = begin_input_record(L);
  L->stmt.item_direct = 0;
  if (s == kOk && L->stmt.item_direct_done) {
    L->stmt.item_direct_done = 0;
    L->stmt.unf_flags |= UF_READ_STRAIGHT;
  }
  return s;
}

int32_t finish_read(LUB* L) {
  status_t s = kOk;
  if (L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) {
    // Every READ consumes a record, also one without items.
    s = begin_input_record(L);
  } else if (L->conn.record_type == RT_SEGMENTED && !is_blocked_form(L)) {
    s = skip_segments(L);
  } else if (is_blocked_form(L) && !(L->stmt.unf_flags & UF_READ_STRAIGHT)) {
    s = blocked_skip_rest(L);
  }
  if (s == kOk) s = finish_record_parts(L);
  if (s != kOk) return fail(L, s);
  L->stmt.unf_flags = 0;
  end_statement(L);
  return 0;
}

int32_t read_items(LUB* L, const char* desc, zr_word* addr) {
  for (;;) {
    Item item{};
    ArrayRecord arr{};
    status_t s = decode_item(&desc, &addr, &item, &arr);
    if (s != kOk) return fail(L, s);
    switch (type_info(item.type).cls) {
      case TypeClass::End:
        if (item.type == TC_END_CALL) {
          // Items follow in later calls: a VARIABLE record is read now, so
          // that its failures still belong to this call.
          if ((L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) && L->conn.record_type != RT_FIXED) {
            L->stmt.unf_flags &= ~UF_FIRST_ITEM_PENDING;
            s = begin_input_record(L);
            if (s != kOk) return fail(L, s);
          }
          return 0;
        }
        if (item.type == TC_END) return finish_read(L);
        return fail(L, kInvalidArgument);  // code 63 carries no item
      case TypeClass::StructBegin:
      case TypeClass::StructEnd: continue;
      default: break;
    }
    if (L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) {
      const bool only = static_cast<signed char>(desc[0]) == TC_END;
      s = read_pending_record(L, item, arr, only);
      if (s != kOk) return fail(L, s);
      if (L->stmt.unf_flags & UF_READ_STRAIGHT) {
        // The bytes of the FIXED record are in place; what CONVERT asks is
        // done to them there.
        const zr_word placed = L->stmt.item_size;
        const ItemConversion c = unit_conversion(L, item, ConvertDirection::Input);
        if (changes_item(c)) {
          const uint32_t piece = type_info(item.type).part;
          convert_run_input(c, static_cast<char*>(item.data), placed / piece, piece);
        }
        if (placed < item.length) return fail(L, kTooMuchData);
        continue;
      }
    }
    s = get_item(L, item, arr);
    if (s != kOk) return fail(L, s);
  }
}

}  // namespace

}  // namespace zr

using namespace zr;

ZR_API int32_t for_read_seq(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                            zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::ReadSeqUnf, {block, unit, flags, &desc, &addr}, &result);
  if (!L) return result;
  status_t s;
  if (is_blocked_form(L)) {
    L->pos.block_byte = kNoBlockOpen;
    L->pos.block_left = 0;
  }
  const bool deferred = L->conn.record_type == RT_FIXED ||
                        (is_variable(L->conn.record_type) && (L->conn.flags & CN_DISK_FILE));
  if (deferred && !is_blocked_form(L)) {
    // The first item reads the record, so that it can receive its bytes
    // straight from the file.
    L->stmt.unf_flags = UF_FIRST_ITEM_PENDING;
  } else {
    s = begin_input_record(L);
    if (s != kOk) return fail(L, s);
  }
  return read_items(L, desc, addr);
}

ZR_API int32_t for_read_seq_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  // The statement has ended already (a failure returned under IOSTAT=).
  if (!L) return 0;
  return read_items(L, desc, addr);
}
