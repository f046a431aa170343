// List-directed input: READ (u, *), READ *, ACCEPT * and the internal
// READ (s, *). The value scanner (list_scanner) finds each value; here the
// value is assigned to its item through item input editing, under the edit
// code that the list-directed edit table gives the item's type.
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/format_state.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/statement_start.h"
#include "io/stream_position.h"
#include "transfer/item_editing.h"
#include "transfer/list_edit_table.h"
#include "transfer/list_internal_file.h"
#include "transfer/list_scanner.h"
#include "zetrun/transfer.h"

namespace zr {

namespace {

using fmt::EditItem;
using list::ListInput;
using list::Target;

// The statement's input state is the unit's format state's statement
// state while the statement runs.
ListInput* input_of(LUB* L) {
  const auto* st = L->stmt.format_state
                       ? std::get_if<ListInputStatement>(&L->stmt.format_state->statement)
                       : nullptr;
  return st ? st->in : nullptr;
}

void set_input_of(LUB* L, ListInput* in) {
  if (in) L->stmt.format_state->statement.emplace<ListInputStatement>(in);
  else L->stmt.format_state->statement.emplace<std::monostate>();
}

// Converts text[0..n) into item under edit code `code`; the list-directed
// option is on for logical constants and character items.
status_t edit_in(LUB* L, uint8_t code, const char* text, int32_t n, int16_t d, int16_t e,
                 bool list_option, const EditItem& item) {
  EditDescriptor ed{};
  ed.code = code;
  ed.w = n;
  ed.d = d;
  ed.e = e;
  ed.modes = (list_option ? FS_LIST_DIRECTED : 0) | (L->modes.edit_modes & FS_EDIT_MODES);
  return fmt::item_input_editing(L, ed, text, item);
}

// A real value (G, fraction digits only with a decimal point, so that no
// point is implied).
status_t edit_real(LUB* L, const char* text, int32_t n, bool point, const EditItem& item) {
  const fmt::ListEdit* row = fmt::list_edit(item.type, false);
  if (row == nullptr) row = fmt::list_edit(TC_REAL8, false);
  return edit_in(L, fmt::EC_GWDE, text, n, point ? row->d : 0, row->e, false, item);
}

// A number with a point or an exponent given to an integer or logical item:
// read as a REAL(8) and truncated toward zero to 64 bits (the most negative
// value when out of range), of which the item takes its low-order bytes.
status_t store_truncated(LUB* L, const char* text, int32_t n, bool point, char* item,
                         int32_t size) {
  double v = 0;
  status_t s = edit_real(L, text, n, point, EditItem{&v, TC_REAL8, 8});
  if (s != kOk) return s;
  int64_t i = (v >= -9223372036854775808.0 && v < 9223372036854775808.0) ? static_cast<int64_t>(v)
                                                                         : INT64_MIN;
  std::memcpy(item, &i, static_cast<size_t>(size));
  return kOk;
}

// Assigns the scanned value to one item (a complex element as a whole).
status_t assign(LUB* L, const ListInput* in, int type, char* item, int32_t size) {
  const uint32_t f = in->flags;
  const char* t = in->token;
  const int32_t n = in->token_length;
  const bool point = f & list::TF_DECIMAL;

  if (fmt::is_character_type(type)) {
    if (!(f & list::TF_CHARACTER)) return kListSyntax;
    return edit_in(L, fmt::EC_AW, t, n, 0, 0, true, EditItem{item, type, size});
  }
  if (f & list::TF_CHARACTER) {
    if (!fmt::is_logical_type(type)) return kInputConversion;
    // A logical item takes a character constant's text as an integer.
    int32_t v = 0;
    status_t s = edit_in(L, fmt::EC_IW, t, n, 0, 0, false, EditItem{&v, TC_INT4, 4});
    if (s != kOk) return s;
    int64_t wide = v;
    std::memcpy(item, &wide, static_cast<size_t>(size));
    return kOk;
  }
  const bool logical = f & list::TF_LOGICAL;
  if (fmt::is_integer_type(type) || fmt::is_logical_type(type)) {
    if (logical) {
      uint8_t code = fmt::is_logical_type(type) ? fmt::EC_LW : fmt::EC_IW;
      return edit_in(L, code, t, n, 0, 0, true, EditItem{item, type, size});
    }
    if ((f & list::TF_INTEGER) && fmt::is_integer_type(type))
      return edit_in(L, fmt::EC_IW, t, n, 0, 0, false, EditItem{item, type, size});
    return store_truncated(L, t, n, point, item, size);
  }
  // Reals and complex values; a logical constant gives -1.0 or 0.0.
  if (logical) return edit_in(L, fmt::EC_GWDE, t, n, 0, 0, true, EditItem{item, type, size});
  status_t s = edit_real(L, t, n, point, EditItem{item, type, size});
  if (s != kOk || !(f & list::TF_COMPLEX) || !fmt::is_complex_type(type)) return s;
  const list::Text& im = in->part2;
  return edit_real(L, im.text, im.length, im.decimal, EditItem{item + size, type, size});
}

// Which scan an item type asks for; false for types list-directed input
// does not handle.
bool target_of(int type, Target* t) {
  if (fmt::is_character_type(type)) *t = Target::Character;
  else if (fmt::is_complex_type(type)) *t = Target::Complex;
  else if (fmt::is_real_type(type)) *t = Target::Real;
  else if (fmt::is_integer_type(type) || fmt::is_logical_type(type)) *t = Target::Other;
  else return false;
  return type == TC_CHAR || type_info(type).cls == TypeClass::Data;
}

// Ends the statement: the input state goes first, then a pending failure is
// reported or the unit released.
int32_t finish(LUB* L, ListInput* in, status_t s) {
  if (!in->internal && in->position) L->buf.move_to(const_cast<char*>(in->position));
  list::free_list_input(in);
  set_input_of(L, nullptr);
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  end_statement(L);
  return 0;
}

int32_t transfer(LUB* L, const char* desc, zr_word* addr) {
  ListInput* in = input_of(L);
  if (in == nullptr) return 0;
  for (;;) {
    Item item;
    ArrayRecord arr;
    status_t s = decode_item(&desc, &addr, &item, &arr);
    if (s != kOk) return finish(L, in, s);
    if (item.type == TC_END_CALL) return 0;
    if (item.type == TC_END) return finish(L, in, in->pending);
    Target target;
    if (!target_of(item.type, &target)) return finish(L, in, kInputConversion);

    ElementWalk walk;
    begin_elements(item, arr, &walk);
    const bool complex = target == Target::Complex;
    // Contiguous complex arrays are walked part by part; the other forms
    // give whole elements.
    const bool by_parts = complex && (arr.form == AF_ARRAY || arr.form == AF_ARRAY_LEN);
    const int32_t size = item.type == TC_CHAR ? static_cast<int32_t>(item.elem_len)
                                              : type_info(item.type).part;
    for (char* p = next_element(&walk); p != nullptr; p = next_element(&walk)) {
      if (by_parts) next_element(&walk);
      if (in->flags & list::TF_SLASH) continue;
      s = list::list_next_value(in, target);
      if (s != kOk) return finish(L, in, s);
      if (!(in->flags & (list::TF_SLASH | list::TF_NULL))) {
        s = assign(L, in, item.type, p, size);
        if (s != kOk && in->pending == kOk) in->pending = s;
      }
      s = list::list_item_done(in);
      if (s != kOk) return finish(L, in, s);
    }
  }
}

}  // namespace

}  // namespace zr

using namespace zr;

ZR_API int32_t for_read_seq_lis(zr_word* block, zr_word unit, uint32_t control, const char* desc,
                                zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::ReadSeqList, {block, unit, control, &desc, &addr}, &result);
  if (L == nullptr) return result;
  ListInput* in = list::new_list_input(L, (L->conn.options & OPT_STD_SEMANTICS) != 0);
  if (in == nullptr) return report_unit_failure(ACT_RELEASE, kNoMemory, kNoMemory, L);
  set_input_of(L, in);
  // A list-directed READ always starts with a new record: what a
  // non-advancing READ left of the last one is given up.
  L->pos.partial_input = 0;
  status_t s = list::list_read_first_record(in);
  if (s != kOk) return finish(L, in, s);
  return transfer(L, desc, addr);
}

ZR_API int32_t for_read_seq_lis_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return 0;
  return transfer(L, desc, addr);
}

ZR_API int32_t for_read_int_lis(zr_word* block, uint32_t control, const char* desc, zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::ReadIntList, {block, kAnonymousUnit, control, &desc, &addr},
                           &result);
  if (L == nullptr) return result;

  list::InternalFile* f = nullptr;
  status_t s = list::open_internal_file(&desc, &addr, &f);
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  ListInput* in = list::new_list_input(L, (L->conn.options & OPT_STD_SEMANTICS) != 0);
  if (in == nullptr) {
    list::close_internal_file(f, false);
    return report_unit_failure(ACT_RELEASE, kNoMemory, kNoMemory, L);
  }
  set_input_of(L, in);
  list::list_use_internal_file(in, f);
  L->pos.record_number = 1;
  return transfer(L, desc, addr);
}

ZR_API int32_t for_read_int_lis_xmit(zr_word* block, const char* desc, zr_word* addr) {
  LUB* L = statement_lub(block);
  if (L == nullptr) return 0;
  return transfer(L, desc, addr);
}
