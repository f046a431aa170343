// List-directed output: WRITE (u, *), PRINT *, TYPE * and the internal
// WRITE (s, *). Every value is edited under the descriptor that the
// list-directed edit table gives its type, and the fields are placed on lines
// of the unit's list-directed width: numbers carry their own leading blanks,
// complex values are written as (re,im) in minimal width, and character
// values are split over as many lines as they need.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/format_state.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/record_output.h"
#include "io/statement_start.h"
#include "io/stream_position.h"
#include "transfer/item_editing.h"
#include "transfer/list_edit_table.h"
#include "transfer/list_internal_file.h"
#include "zetrun/transfer.h"

namespace zr {

namespace {

using fmt::EditItem;
using fmt::ListEdit;
using list::InternalFile;

// A complex value wider than any line: reported as a write failure with the
// IOSTAT value of an overflowing record. Never leaves this module.
constexpr status_t kComplexTooWide = 0xC000FFFEu;

// Flags of the list output state.
constexpr uint32_t LO_BLANK_DUE =
    0x100000;  // a character value at the line start gets a blank first
constexpr uint32_t LO_AFTER_COMPLEX = 0x2000;  // the last value was complex

// Complex parts are edited into scratch fields of this size.
constexpr int kComplexScratch = 64;

// The statement's state (core/format_state.h), made by its start and kept
// in the unit's format state until its end.
using ListOutput = ListOutputStatement;

ListOutput* state_of(LUB* L) { return std::get_if<ListOutput>(&L->stmt.format_state->statement); }

int32_t remaining_columns(const LUB* L, const ListOutput* st) {
  return st->width - static_cast<int32_t>(L->buf.offset()) - (st->fortran ? 1 : 0);
}

// Frees what the statement allocated; the internal file's records go back
// to the caller first.
void release_state(ListOutput* st) {
  std::free(st->quoted);
  st->quoted = nullptr;
  list::close_internal_file(st->internal, true);
  st->internal = nullptr;
}

int32_t fail(LUB* L, status_t message, status_t result) {
  release_state(state_of(L));
  return report_unit_failure(ACT_RELEASE, message, result, L);
}

// Sets up the internal file's record r: blank, with position and limits at
// its bounds.
void begin_internal_record(LUB* L, ListOutput* st, zr_word r) {
  InternalFile* f = st->internal;
  char* rec = f->data + r * f->length;
  std::memset(rec, ' ', static_cast<size_t>(f->length));
  L->buf.use_storage(rec, static_cast<size_t>(f->length));
  st->record = r;
}

// Ends the line and starts the next one. Returns 0, a status that ends the
// transfer, or an already reported result.
status_t new_line(LUB* L, ListOutput* st) {
  if (st->internal) {
    if (st->record + 1 >= st->internal->records) return kRecordOverflow;
    begin_internal_record(L, st, st->record + 1);
    L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
  } else {
    status_t s = put_record(L);
    if (already_reported(s)) return s;
    if (s != kOk) {
      // The line is lost; the (first) failure is reported when the
      // statement ends and the following values go to a fresh line.
      defer_failure(L->stmt.control, s);
      L->buf.erase_record();
    } else {
      L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
      L->pos.flags &= ~PS_AS_OPENED;
      s = start_output_record(L);
      if (s != kOk) return s;
    }
  }
  st->flags |= LO_BLANK_DUE;
  st->previous_type = 0;
  st->columns = remaining_columns(L, st);
  return kOk;
}

// Makes room for n more bytes at the position: the record grows where the
// unit allows it; the list's own line width keeps records short, so this
// only matters for units whose records are narrower than their line width.
status_t make_room(LUB* L, ListOutput* st, int32_t n) {
  if (n <= 0) return kOk;
  char* limit = st->internal ? L->buf.end : L->buf.allocation_end();
  if (L->buf.current + n <= limit) return kOk;
  if (st->internal) return kRecordOverflow;
  uint32_t need = static_cast<uint32_t>(L->buf.current + n - limit);
  if (grow_record_buffer(L, need > 512 ? need : 512) != kOk) return kRecordOverflow;
  return kOk;
}

inline void put_byte(LUB* L, char c) { L->buf.put(c); }

inline void put_bytes(LUB* L, const char* p, int32_t n) {
  if (n <= 0) return;
  L->buf.put(p, static_cast<size_t>(n));
}

// A blank at the line start before a character value; under FORTRAN
// carriage control it is the control character and takes no column.
status_t put_leading_blank(LUB* L, ListOutput* st) {
  status_t s = make_room(L, st, 1);
  if (s != kOk) return s;
  put_byte(L, ' ');
  if (!st->fortran) st->columns -= 1;
  st->flags &= ~LO_BLANK_DUE;
  return kOk;
}

EditDescriptor descriptor(LUB* L, const ListEdit* e, int32_t w, uint32_t modes) {
  EditDescriptor ed{};
  ed.code = e->code;
  ed.w = w;
  ed.d = e->d;
  ed.e = e->e;
  ed.modes = modes | state_of(L)->modes;
  return ed;
}

// Keeps an output conversion error for the end of the statement; any other
// editing failure ends the transfer.
status_t note_editing(LUB* L, status_t s) {
  if (s == kOutputConversion) {
    defer_failure(L->stmt.control, s);
    return kOk;
  }
  return s;
}

// Integers, logicals and reals: one field of the row's width.
status_t put_number(LUB* L, ListOutput* st, const ListEdit* e, int type, void* value,
                    int32_t size) {
  if (st->columns < e->w) {
    status_t s = new_line(L, st);
    if (s != kOk) return s;
  }
  status_t s = make_room(L, st, e->w);
  if (s != kOk) return s;
  EditDescriptor ed = descriptor(L, e, e->w, FS_NO_G_ZERO_RULE);
  if (fmt::is_integer_type(type) || fmt::is_logical_type(type)) ed.d = 1;
  s = note_editing(L, fmt::item_output_editing(L, ed, EditItem{value, type, size}, L->buf.current));
  if (s != kOk) return s;
  L->buf.skip(e->w);
  st->columns -= e->w;
  st->previous_type = type;
  st->flags &= ~LO_BLANK_DUE;
  return kOk;
}

// One part of a complex value in minimal width; returns its length.
status_t edit_part(LUB* L, const ListEdit* e, int type, void* part, int32_t size, char* scratch,
                   int32_t* length) {
  std::memset(scratch, ' ', kComplexScratch);
  int32_t w = e->w < kComplexScratch ? e->w : kComplexScratch;
  const EditDescriptor ed = descriptor(L, e, w, FS_NO_G_ZERO_RULE | FS_MINIMAL);
  status_t s = note_editing(L,
                            fmt::item_output_editing(L, ed, EditItem{part, type, size}, scratch));
  if (s != kOk) return s;
  const void* blank = std::memchr(scratch, ' ', kComplexScratch);
  *length = blank ? static_cast<int32_t>(static_cast<const char*>(blank) - scratch)
                  : kComplexScratch;
  return kOk;
}

status_t put_complex(LUB* L, ListOutput* st, const ListEdit* e, int type, char* value,
                     int32_t part) {
  char re[kComplexScratch], im[kComplexScratch];
  int32_t r, i;
  status_t s = edit_part(L, e, type, value, part, re, &r);
  if (s == kOk) s = edit_part(L, e, type, value + part, part, im, &i);
  if (s != kOk) return s;

  // Under the second table the value fills 2w + 2 columns.
  int32_t pad = st->second_table ? 2 * e->w - r - i - 1 : 1;
  if (pad < 0) pad = 0;
  const int32_t first = pad + r + 2;  // blanks, "(", real part, ","
  const int32_t second = i + 1;       // imaginary part, ")"
  if (st->width < r + i + 4) {
    if (st->width < first || st->width < second) return kComplexTooWide;
    if (st->columns < first) s = new_line(L, st);
  } else if (st->columns < first + second) {
    s = new_line(L, st);
  }
  if (s != kOk) return s;

  if ((s = make_room(L, st, first)) != kOk) return s;
  L->buf.fill(' ', static_cast<size_t>(pad));
  put_byte(L, '(');
  put_bytes(L, re, r);
  // Under the decimal comma the parts are parted by a semicolon.
  put_byte(L, (st->modes & FS_DECIMAL_COMMA) ? ';' : ',');
  st->columns -= first;
  if (st->columns < second) {
    if ((s = new_line(L, st)) != kOk) return s;
    if ((s = put_leading_blank(L, st)) != kOk) return s;
  }
  if ((s = make_room(L, st, second)) != kOk) return s;
  put_bytes(L, im, i);
  put_byte(L, ')');
  st->columns -= second;
  st->previous_type = type;
  st->flags = (st->flags & ~LO_BLANK_DUE) | LO_AFTER_COMPLEX;
  return kOk;
}

// Copies the next n characters of a character value onto the line.
status_t put_text(LUB* L, ListOutput* st, const char*& text, int32_t& left, int32_t n) {
  if (n > left) n = left;
  if (n <= 0) return kOk;
  status_t s = make_room(L, st, n);
  if (s != kOk) return s;
  put_bytes(L, text, n);
  text += n;
  left -= n;
  st->columns -= n;
  return kOk;
}

// A blank before the characters of a line, except inside a delimited value
// (where a blank would become part of the value when it is read back).
status_t continuation_blank(LUB* L, ListOutput* st) {
  if (!(st->flags & LO_BLANK_DUE)) return kOk;
  if (st->delimit) {
    st->flags &= ~LO_BLANK_DUE;
    return kOk;
  }
  return put_leading_blank(L, st);
}

status_t put_character(LUB* L, ListOutput* st, const char* value, int32_t n) {
  const int32_t began = st->columns;
  status_t s;
  if ((st->flags & LO_BLANK_DUE) && n <= st->columns) {
    if ((s = put_leading_blank(L, st)) != kOk) return s;
  }

  const char* text = value;
  int32_t left = n;
  if (st->delimit) {
    // The separating blank, the delimiters and every delimiter character
    // doubled; the text must stay shorter than a record.
    const char q = static_cast<char>(L->modes.delimiter);
    const uint32_t limit = L->conn.record_length;
    if (st->quoted == nullptr) {
      st->quoted = static_cast<char*>(std::malloc(limit + 1));
      if (st->quoted == nullptr) return kNoMemory;
    }
    uint32_t k = 0;
    bool fits = true;
    auto add = [&](char c) {
      if (k >= limit) fits = false;
      else st->quoted[k++] = c;
    };
    if (st->previous_type != 0) add(' ');
    add(q);
    for (int32_t j = 0; j < n && fits; ++j) {
      if (value[j] == q) add(q);
      add(value[j]);
    }
    add(q);
    if (!fits || k >= limit) return kWriteError;
    text = st->quoted;
    left = static_cast<int32_t>(k);
  } else if (!(L->conn.options & OPT_NO_BLANK_BEFORE_CHAR) && st->previous_type != 0 &&
             st->previous_type != TC_CHAR && st->columns > 0) {
    if ((s = make_room(L, st, 1)) != kOk) return s;
    put_byte(L, ' ');
    st->columns -= 1;
  }

  if (L->conn.record_length < 2 && st->columns < left) return kRecordOverflow;

  // A value that does not fit the rest of a line that holds something
  // starts on a new line (under the second table after filling this one).
  if (left > began && L->buf.position() > 0) {
    if (began == st->width || st->second_table) {
      if ((s = continuation_blank(L, st)) != kOk) return s;
      if ((s = put_text(L, st, text, left, st->columns)) != kOk) return s;
    }
    if ((s = new_line(L, st)) != kOk) return s;
  }

  while (left > st->columns) {
    if ((s = continuation_blank(L, st)) != kOk) return s;
    if (st->columns <= 0 && L->buf.position() > 0) {
      if ((s = new_line(L, st)) != kOk) return s;
      continue;
    }
    if (st->columns <= 0) return kRecordOverflow;  // not even one character fits a line
    if ((s = put_text(L, st, text, left, st->columns)) != kOk) return s;
    if ((s = new_line(L, st)) != kOk) return s;
  }

  if (st->flags & LO_BLANK_DUE) {
    if ((s = continuation_blank(L, st)) != kOk) return s;
    if (left > st->columns) {
      if ((s = put_text(L, st, text, left, st->columns)) != kOk) return s;
      if ((s = new_line(L, st)) != kOk) return s;
      if ((st->flags & LO_BLANK_DUE) && left <= st->columns - 1) {
        if ((s = put_leading_blank(L, st)) != kOk) return s;
      }
    }
  }
  if (left > 0) {
    if ((s = put_text(L, st, text, left, left)) != kOk) return s;
    st->flags &= ~LO_BLANK_DUE;
  }
  st->previous_type = TC_CHAR;
  return kOk;
}

// One value of an item.
status_t put_value(LUB* L, ListOutput* st, int type, char* value, int32_t size) {
  if (st->internal && st->internal->records == 0) return kTooManyRecords;
  st->empty_array = false;
  if (type == TC_CHAR) return put_character(L, st, value, size);
  const ListEdit* e = fmt::list_edit(type, st->second_table);
  if (e == nullptr) return kInvalidArgument;
  if (fmt::is_complex_type(type)) return put_complex(L, st, e, type, value, size);
  return put_number(L, st, e, type, value, size);
}

// Ends the statement: the last line is written, then a kept failure is
// reported. Returns what the entry point returns.
int32_t finish(LUB* L, ListOutput* st) {
  if (!st->internal) {
    const bool empty = L->buf.empty();
    if (!(st->empty_array && empty)) {
      if (st->second_table && empty && (st->flags & LO_BLANK_DUE)) {
        if (L->conn.record_length < 2) return fail(L, kRecordOverflow, kRecordOverflow);
        put_byte(L, ' ');
      }
      status_t s = put_record(L);
      if (already_reported(s)) {
        release_state(st);
        return reported_result(s);
      }
      if (s != kOk) return fail(L, s, s);
      L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
      L->pos.flags &= ~PS_AS_OPENED;
    }
  }
  release_state(st);
  if (status_t d = L->stmt.control.deferred) return report_unit_failure(ACT_RELEASE, d, d, L);
  L->pos.flags &= ~PS_EOF_CONDITION;
  end_statement(L);
  return 0;
}

// Ends the transfer with status s (a status of the complex-width check
// carries its IOSTAT value apart).
int32_t fail_transfer(LUB* L, ListOutput* st, status_t s) {
  if (already_reported(s)) {
    release_state(st);
    return reported_result(s);
  }
  if (s == kComplexTooWide) return fail(L, kWriteError, kRecordOverflow);
  return fail(L, s, s);
}

// Transfers the items of one call; a type-1 descriptor ends the statement.
int32_t transfer(LUB* L, const char* desc, zr_word* addr) {
  ListOutput* st = state_of(L);
  for (;;) {
    Item item;
    ArrayRecord arr;
    status_t s = decode_item(&desc, &addr, &item, &arr);
    if (s != kOk) return fail(L, s, s);
    if (item.type == TC_END_CALL) return 0;
    if (item.type == TC_END) return finish(L, st);
    if (type_info(item.type).cls != TypeClass::Data && item.type != TC_CHAR)
      return fail(L, kInvalidArgument, kInvalidArgument);

    ElementWalk walk;
    begin_elements(item, arr, &walk);
    if (walk.remaining == 0) {
      if ((arr.form == AF_ARRAY || arr.form == AF_ARRAY_LEN) &&
          (L->conn.options & OPT_STD_SEMANTICS))
        st->empty_array = true;
      continue;
    }
    const bool complex = fmt::is_complex_type(item.type);
    // Contiguous complex arrays are walked part by part; the other forms
    // give whole elements.
    const bool by_parts = complex && (arr.form == AF_ARRAY || arr.form == AF_ARRAY_LEN);
    const int32_t size = item.type == TC_CHAR ? static_cast<int32_t>(item.elem_len)
                                              : type_info(item.type).part;
    for (char* p = next_element(&walk); p != nullptr; p = next_element(&walk)) {
      if (by_parts) next_element(&walk);
      s = put_value(L, st, item.type, p, size);
      if (s != kOk) return fail_transfer(L, st, s);
    }
  }
}

// Clears the statement's state; the line starts with blank due.
ListOutput* begin_state(LUB* L) {
  ListOutput* st = &L->stmt.format_state->statement.emplace<ListOutput>();
  st->flags = LO_BLANK_DUE;
  st->fortran = L->conn.carriage_control == CC_FORTRAN;
  st->second_table = fmt::uses_second_list_table(L);
  st->delimit = (L->conn.options & OPT_STD_SEMANTICS) && L->modes.delimiter != 0;
  st->modes = L->modes.edit_modes & FS_EDIT_MODES;
  return st;
}

}  // namespace

}  // namespace zr

using namespace zr;

ZR_API int32_t for_write_seq_lis(zr_word* block, zr_word unit, uint32_t control, const char* desc,
                                 zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::WriteSeqList, {block, unit, control, &desc, &addr}, &result);
  if (L == nullptr) return result;
  status_t s = start_output_record(L);
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  ListOutput* st = begin_state(L);
  st->width = L->conn.ld_width;
  st->columns = remaining_columns(L, st);
  return transfer(L, desc, addr);
}

ZR_API int32_t for_write_seq_lis_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return 0;
  return transfer(L, desc, addr);
}

ZR_API int32_t for_write_int_lis(zr_word* block, uint32_t control, const char* desc,
                                 zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::WriteIntList, {block, kAnonymousUnit, control, &desc, &addr},
                           &result);
  if (L == nullptr) return result;

  list::InternalFile* f = nullptr;
  status_t s = list::open_internal_file(&desc, &addr, &f);
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  ListOutput* st = begin_state(L);
  st->fortran = false;
  st->internal = f;
  st->width = f->length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(f->length);
  L->conn.record_length = static_cast<uint32_t>(std::min<int64_t>(f->length, UINT32_MAX));
  if (f->records > 0) begin_internal_record(L, st, 0);
  else L->buf.use_storage(f->data, 0);
  L->pos.record_number = 1;
  st->columns = remaining_columns(L, st);
  return transfer(L, desc, addr);
}

ZR_API int32_t for_write_int_lis_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return 0;
  return transfer(L, desc, addr);
}
