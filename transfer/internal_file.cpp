// Internal formatted READ and WRITE, DECODE and ENCODE.
#include "transfer/internal_file.h"

#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "io/statement_modes.h"
#include "io/statement_start.h"
#include "transfer/formatted_transfer.h"
#include "transfer/item_editing.h"
#include "zetrun/transfer.h"

namespace zr::fmt {
namespace {

FormattedStatement& state(LUB* L) { return formatted_statement(L->stmt.format_state); }

// Makes record i of the work copy the current one. With 20-character records, record 2 starts at
// byte 40. Output blanks the record first, so positions no field fills come out as blanks; input
// must keep the copied data. The index is not checked here, so callers compare it with the record
// count beforehand.
void start_record(LUB* L, zr_word i) {
  FormattedStatement& st = state(L);
  char* rec = st.work + i * st.record_length;
  st.record_index = i;
  L->buf.use_record(st.work, rec, size_t(st.record_length));
  L->pos.record_excess = 0;
  if (!st.input) std::memset(rec, ' ', size_t(st.record_length));
}

// Copies between the internal file's storage and the contiguous work copy,
// at most bytes of it, in array element order.
void copy_file(const Item& it, const ArrayRecord& arr, char* work, size_t bytes, bool into_work) {
  // The last piece is cut to the bytes still wanted, so neither direction runs past the work copy.
  auto move = [&](char* storage, size_t n) {
    if (n > bytes) n = bytes;
    if (into_work) std::memcpy(work, storage, n);
    else std::memcpy(storage, work, n);
    work += n;
    bytes -= n;
  };
  // Arrays described by bounds are walked element by element, since their elements need not be
  // adjacent; other forms are one block of it.length bytes.
  if (arr.form == AF_BOUNDS || arr.form == AF_BOUNDS_LEN) {
    size_t piece = it.type == TC_CHAR ? size_t(it.elem_len) : type_info(it.type).size;
    ElementWalk w;
    begin_elements(it, arr, &w);
    while (bytes > 0) {
      char* p = next_element(&w);
      if (p == nullptr) break;
      move(p, piece);
    }
  } else {
    move(static_cast<char*>(it.data), size_t(it.length));
  }
}

// Decodes the internal file from the front of the first call's items and
// takes the work copy of it.
status_t open_internal_file(LUB* L, const char** desc, zr_word** addr, bool* encode) {
  // The first item's type selects the form: an integer is the byte count of ENCODE or DECODE, with
  // the storage as the next item, while a character item is the internal file itself.
  FormattedStatement& st = state(L);
  Item& f = st.file_item;
  ArrayRecord& a = st.file_arr;
  int t = static_cast<signed char>((*desc)[0]);
  *encode = is_integer_type(t);
  if (!*encode && t != TC_CHAR) return kInvalidArgument;
  if (status_t s = decode_item(desc, addr, &f, &a)) return s;
  if (*encode) {
    // ENCODE and DECODE: the byte count, then the storage of the records.
    int64_t count = load_integer(f.data, f.type);
    int u = static_cast<signed char>((*desc)[0]);
    if (count < 1 || count > INT32_MAX || u == TC_END || u == TC_END_CALL || u == TC_END63)
      return kInvalidArgument;
    // This decode reuses f and a, so the count has to be loaded before it.
    if (status_t s = decode_item(desc, addr, &f, &a)) return s;
    if (f.type == TC_STRUCT_BEGIN || f.type == TC_STRUCT_END) return kInvalidArgument;
    st.record_length = zr_word(count);
    // 100 bytes of storage with a count of 30 give 3 records, and the last 10 bytes stay
    // untouched. Only 20 bytes still give one record, whose last 10 characters are the blank fill.
    st.records = f.length >= st.record_length ? f.length / st.record_length : 1;
  } else {
    st.record_length = f.elem_len;
    ElementWalk w;
    begin_elements(f, a, &w);
    // Each array element is one record; an array without elements gives 0, which
    // internal_statement rejects before starting a record.
    st.records = w.remaining;
  }
  size_t size = size_t(st.records) * size_t(st.record_length);
  // At least one byte is requested, so a null result can only mean that memory ran out.
  st.work = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  if (st.work == nullptr) return kNoMemory;
  // Storage that does not fill the work copy (a short ENCODE or DECODE
  // buffer) leaves the rest blank.
  std::memset(st.work, ' ', size);
  // Output needs the old contents too: the whole work copy is stored back at the end, and records
  // the statement never reaches must keep their values.
  copy_file(f, a, st.work, size, true);
  return kOk;
}

int32_t end_internal(LUB* L) {
  // The work copy is stored back before a deferred error is reported, so the output produced so
  // far reaches the program's variable.
  release_format(L);
  finish_internal_file(L);
  if (L->stmt.control.deferred != kOk) return fail_statement(L, L->stmt.control.deferred);
  end_statement(L);
  return 0;
}

int32_t run_internal(LUB* L, const char* desc, zr_word* addr) {
  bool ended;
  if (status_t s = transfer_items(L, desc, addr, &ended)) return fail_statement(L, s);
  // A result of 0 with ended false leaves the statement open, and the work copy stays allocated
  // for the next xmit call.
  return ended ? end_internal(L) : 0;
}

int32_t internal_statement(zr_word* block, uint32_t flags, const void* format, const zr_word* vars,
                           const char* desc, zr_word* addr, bool input) {
  int32_t result;
  LUB* L = start_statement(input ? Stmt::ReadIntFmt : Stmt::WriteIntFmt,
                           {block, kAnonymousUnit, flags}, &result);
  if (L == nullptr) return result;
  // Blanks are zeros under the classic defaults, and the standard
  // semantics pad short records; the statement's BLANK= and PAD= say
  // otherwise.
  if (!(flags & CF_CLASSIC)) L->modes.flags |= MD_BLANK_NULL;
  if (flags & CF_STD_SEMANTICS) L->modes.flags |= MD_PAD;
  const uint32_t use = (input ? SU_READ : SU_WRITE) | SU_FORMATTED;
  if (status_t s = take_statement_modes(L, flags, use, &desc, &addr))
    return report_unit_failure(ACT_RELEASE, s, s, L);
  // This call clears the format state, so it must precede every setting made in st, the work copy
  // included. Failures before it bypass fail_statement, which releases what that state holds.
  if (status_t s = begin_formatted(L, format, flags & CF_RUNTIME_FORMAT, vars, input))
    return fail_statement(L, s);
  FormatState* fs = L->stmt.format_state;
  FormattedStatement& st = formatted_statement(fs);
  st.internal = true;
  st.strict = flags & CF_STD_SEMANTICS;
  bool encode;
  // The file's items follow those taken for the statement modes; desc and addr then stand at the
  // first transfer item.
  if (status_t s = open_internal_file(L, &desc, &addr, &encode)) return fail_statement(L, s);
  // These names are string literals despite the cast and must not be modified or freed.
  L->id.file_name = const_cast<char*>(
      encode ? (input ? "DECODE" : "ENCODE")
             : (input ? "Internal Formatted Read" : "Internal Formatted Write"));
  if (input) {
    fs->flags |= (L->modes.flags & MD_BLANK_NULL) ? FS_BN : FS_BZ;
    fs->excess_mode = true;
    st.pad = L->modes.flags & MD_PAD;
  }
  if (st.records == 0) return fail_statement(L, input ? kEndOfFile : kTooManyRecords);
  start_record(L, 0);
  return run_internal(L, desc, addr);
}

}  // namespace

status_t next_internal_record(LUB* L) {
  FormattedStatement& st = state(L);
  // With 3 records, index 2 is the last: 2 + 1 >= 3 fails and leaves the current record in place.
  if (st.record_index + 1 >= st.records) return st.input ? kEndOfFile : kTooManyRecords;
  start_record(L, st.record_index + 1);
  return kOk;
}

void finish_internal_file(LUB* L) {
  FormattedStatement& st = state(L);
  // The null check makes a second call harmless, as when end_internal has finished the file and
  // then fails with a deferred error.
  if (st.work == nullptr) return;
  if (!st.input)
    copy_file(st.file_item, st.file_arr, st.work, size_t(st.records) * size_t(st.record_length),
              false);
  std::free(st.work);
  st.work = nullptr;
  // The buffer still points into the freed work copy and has to be reset with it.
  L->buf.clear();
}

}  // namespace zr::fmt

using namespace zr;
using namespace zr::fmt;

ZR_API int32_t for_write_int_fmt(zr_word* block, uint32_t flags, const void* format,
                                 const zr_word* vars, const char* desc, zr_word* addr) {
  return internal_statement(block, flags, format, vars, desc, addr, false);
}

ZR_API int32_t for_write_int_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  // Without a LUB there is no statement to end, so the error number is returned directly instead
  // of through fail_statement.
  if (L == nullptr) return int32_t(error_number(kInvalidArgument));
  return run_internal(L, desc, addr);
}

ZR_API int32_t for_read_int_fmt(zr_word* block, uint32_t flags, const void* format,
                                const zr_word* vars, const char* desc, zr_word* addr) {
  return internal_statement(block, flags, format, vars, desc, addr, true);
}

// Carries transfer items only; the file and its current record persist in the format state from
// the first call.
ZR_API int32_t for_read_int_fmt_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return int32_t(error_number(kInvalidArgument));
  return run_internal(L, desc, addr);
}
