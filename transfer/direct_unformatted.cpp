// Unformatted direct-access READ and WRITE (for_read_dir, for_write_dir and
// their continuation calls) and the unformatted REWRITE, whose items are
// transferred as those of a direct WRITE. A statement moves the items of
// record r, where r is the record number it names; on a BINARY unit items
// that do not fit continue in the following records.
#include <cstring>

#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "io/statement_start.h"
#include "io/direct_records.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "io/statement_modes.h"
#include "io/unformatted_records.h"
#include "transfer/unformatted_items.h"
#include "zetrun/transfer.h"

namespace zr {
namespace {

int32_t fail(LUB* L, status_t m, status_t r) {
  L->stmt.unf_flags = 0;
  return report_unit_failure(ACT_RELEASE, m, r, L);
}
int32_t fail(LUB* L, status_t s) { return fail(L, s, s); }

bool spans_records(const LUB* L) { return (L->conn.flags & CN_BINARY) != 0; }

void count_record(LUB* L) {
  L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
}

// The end of a statement: the associated variable gets the number of the
// record after the last one transferred.
int32_t end_direct_statement(LUB* L) {
  L->pos.flags &= ~PS_AS_OPENED;
  if (status_t s = update_associated_variable(L, L->pos.record_number)) return fail(L, s);
  L->stmt.unf_flags = 0;
  end_statement(L);
  return 0;
}

bool last_in_list(const char* desc) { return static_cast<signed char>(desc[0]) == TC_END; }

// ---- WRITE

// Moves n bytes into the record being built. A record that fills up is
// written; a BINARY unit goes on in the next record, any other unit fails.
status_t put_bytes(LUB* L, const char* p, zr_word n) {
  if (n > 0) L->stmt.unf_flags |= UF_BYTES_PLACED;
  for (;;) {
    const zr_word room = static_cast<zr_word>(L->buf.room());
    if (n <= room) {
      L->buf.put(p, n);
      return kOk;
    }
    L->buf.put(p, room);
    p += room;
    n -= room;
    if (status_t s = put_direct_record(L)) return s;
    count_record(L);
    if (!spans_records(L)) return kRecordOverflow;
    start_direct_output(L);
  }
}

status_t put_converted(LUB* L, const ItemConversion& c, const char* p, zr_word bytes,
                       uint32_t piece) {
  const zr_word count = bytes / piece;
  if (bytes <= static_cast<zr_word>(L->buf.room())) {
    convert_run_output(c, p, L->buf.current, count, piece);
    L->buf.skip(bytes);
    if (bytes > 0) L->stmt.unf_flags |= UF_BYTES_PLACED;
    return kOk;
  }
  for (zr_word i = 0; i < count; ++i) {
    char scratch[16];
    convert_run_output(c, p + i * piece, scratch, 1, piece);
    if (status_t s = put_bytes(L, scratch, piece)) return s;
  }
  return kOk;
}

status_t put_item(LUB* L, const Item& item, const ArrayRecord& arr, bool last_item) {
  const ItemConversion c = unit_conversion(L, item, ConvertDirection::Output);
  const bool convert = changes_item(c);
  if (L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) {
    L->stmt.unf_flags &= ~UF_FIRST_ITEM_PENDING;
    // A record that is exactly the statement's only item is written from
    // the item's own storage.
    if (last_item && !convert && !has_leading_blank(L) && contiguous_item(item, arr) &&
        item.length > 0 && static_cast<uint64_t>(item.length) == L->conn.record_length) {
      L->stmt.unf_flags |= UF_DIRECT | UF_BYTES_PLACED;
      L->stmt.item_address = item.data;
      return kOk;
    }
  }
  const uint32_t piece = type_info(item.type).part;
  return for_each_run(item, arr, [&](char* p, zr_word bytes, bool) {
    return convert ? put_converted(L, c, p, bytes, piece) : put_bytes(L, p, bytes);
  });
}

int32_t finish_write(LUB* L) {
  // Under the standard-semantics option a statement whose only item was an
  // empty array writes no record.
  const bool no_record = (L->stmt.unf_flags & UF_LAST_ITEM_EMPTY) &&
                         (L->conn.options & OPT_STD_SEMANTICS) &&
                         !(L->stmt.unf_flags & UF_BYTES_PLACED) && !has_leading_blank(L);
  if (!no_record) {
    status_t s = (L->stmt.unf_flags & UF_DIRECT) ? put_record_image(L, L->stmt.item_address)
                                                 : put_direct_record(L);
    if (s != kOk) return fail(L, s);
    count_record(L);
  }
  return end_direct_statement(L);
}

int32_t write_items(LUB* L, const char* desc, zr_word* addr) {
  for (;;) {
    Item item{};
    ArrayRecord arr{};
    if (status_t s = decode_item(&desc, &addr, &item, &arr)) return fail(L, s);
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
    if (status_t s = put_item(L, item, arr, last_in_list(desc))) return fail(L, s);
  }
}

void begin_output(LUB* L) {
  start_direct_output(L);
  L->stmt.unf_flags = UF_FIRST_ITEM_PENDING;
}

// ---- READ

// Moves n bytes of the record into p; *got counts them. A BINARY unit goes
// on in the following records; any other unit fails when the record ends.
status_t get_bytes(LUB* L, char* p, zr_word n, zr_word* got) {
  *got = 0;
  for (;;) {
    const zr_word room = static_cast<zr_word>(L->buf.room());
    if (n <= room) {
      std::memcpy(p, L->buf.current, n);
      L->buf.skip(n);
      *got += n;
      return kOk;
    }
    std::memcpy(p, L->buf.current, room);
    L->buf.skip(room);
    p += room;
    n -= room;
    *got += room;
    if (!spans_records(L)) return kTooMuchData;
    if (status_t s = read_direct_record(L, nullptr)) return s;
    count_record(L);
  }
}

status_t get_item(LUB* L, const Item& item, const ArrayRecord& arr) {
  const ItemConversion c = unit_conversion(L, item, ConvertDirection::Input);
  const bool convert = changes_item(c);
  const uint32_t piece = type_info(item.type).part;
  return for_each_run(item, arr, [&](char* p, zr_word bytes, bool) {
    zr_word got = 0;
    status_t s = get_bytes(L, p, bytes, &got);
    if (convert) convert_run_input(c, p, got / piece, piece);
    return s;
  });
}

// The record read that waited for the first item: a lone contiguous item
// of the record's size receives it straight from the file.
status_t read_pending_record(LUB* L, const Item& item, const ArrayRecord& arr, bool only) {
  L->stmt.unf_flags &= ~UF_FIRST_ITEM_PENDING;
  const bool straight = only && item.length > 0 && contiguous_item(item, arr) &&
                        static_cast<uint64_t>(item.length) == L->conn.record_length;
  if (status_t s = read_direct_record(L, straight ? item.data : nullptr)) return s;
  count_record(L);
  if (straight) L->stmt.unf_flags |= UF_READ_STRAIGHT;
  return kOk;
}

int32_t finish_read(LUB* L) {
  // Every READ reads its record, also one without items.
  if (L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) {
    if (status_t s = read_direct_record(L, nullptr)) return fail(L, s);
    count_record(L);
  }
  return end_direct_statement(L);
}

int32_t read_items(LUB* L, const char* desc, zr_word* addr) {
  for (;;) {
    Item item{};
    ArrayRecord arr{};
    if (status_t s = decode_item(&desc, &addr, &item, &arr)) return fail(L, s);
    switch (type_info(item.type).cls) {
      case TypeClass::End:
        if (item.type == TC_END_CALL) return 0;
        if (item.type == TC_END) return finish_read(L);
        return fail(L, kInvalidArgument);
      case TypeClass::StructBegin:
      case TypeClass::StructEnd: continue;
      default: break;
    }
    if (L->stmt.unf_flags & UF_FIRST_ITEM_PENDING) {
      if (status_t s = read_pending_record(L, item, arr, last_in_list(desc))) return fail(L, s);
      if (L->stmt.unf_flags & UF_READ_STRAIGHT) {
        const ItemConversion c = unit_conversion(L, item, ConvertDirection::Input);
        if (changes_item(c)) {
          const uint32_t piece = type_info(item.type).part;
          convert_run_input(c, static_cast<char*>(item.data), item.length / piece, piece);
        }
        continue;
      }
    }
    if (status_t s = get_item(L, item, arr)) return fail(L, s);
  }
}

// The start shared by READ and WRITE: the unit connected for direct
// unformatted transfers, checked, at the record.
LUB* begin_direct(zr_word* block, zr_word unit, uint32_t flags, const char** desc, zr_word** addr,
                  int32_t rec, bool output, int32_t* result) {
  return start_statement(output ? Stmt::WriteDirUnf : Stmt::ReadDirUnf,
                         {block, unit, flags, desc, addr, rec}, result);
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int32_t for_write_dir(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                             zr_word* addr, int32_t rec) {
  int32_t result = 0;
  LUB* L = begin_direct(block, unit, flags, &desc, &addr, rec, true, &result);
  if (!L) return result;
  begin_output(L);
  return write_items(L, desc, addr);
}

ZR_API int32_t for_write_dir_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  // The statement has ended already (a failure returned under IOSTAT=).
  if (!L) return 0;
  return write_items(L, desc, addr);
}

ZR_API int32_t for_read_dir(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                            zr_word* addr, int32_t rec) {
  int32_t result = 0;
  LUB* L = begin_direct(block, unit, flags, &desc, &addr, rec, false, &result);
  if (!L) return result;
  if (has_leading_blank(L)) {
    // The record's first byte says whether it exists: read it at once.
    if (status_t s = read_direct_record(L, nullptr)) return fail(L, s);
    count_record(L);
  } else {
    L->stmt.unf_flags = UF_FIRST_ITEM_PENDING;
  }
  return read_items(L, desc, addr);
}

ZR_API int32_t for_read_dir_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (!L) return 0;
  return read_items(L, desc, addr);
}

ZR_API int32_t for_rewrite(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                           zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::RewriteUnf, {block, unit, flags}, &result);
  if (!L) return result;
  // The record rewritten is the one the last statement transferred.
  if (L->pos.record_number > 1) --L->pos.record_number;
  else if (L->pos.record_number < 1) return fail(L, kRecordOutOfRange);
  if (status_t s = take_statement_modes(L, flags, SU_WRITE | SU_UNFORMATTED, &desc, &addr))
    return fail(L, s);
  begin_output(L);
  return write_items(L, desc, addr);
}

ZR_API int32_t for_rewrite_xmit(zr_word* block, const char* desc, zr_word* addr) {
  return for_write_dir_xmit(block, desc, addr);
}
