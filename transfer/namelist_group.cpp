/*
 * Decodes the parallel descriptor and address lists of a namelist group and works out where each
 * value's elements lie. The readers share one cursor, which decode_item advances through both
 * lists, so the group name must be read before the first member. A decoded member goes through
 * shape_of, whose result element_at turns into addresses. For a component of a later structure
 * element, shift_member has to come before shape_of, which copies the data pointer.
 */
#include "transfer/namelist_group.h"

namespace zr::nml {

namespace {

inline int type_at(Cursor c) { return static_cast<signed char>(c.desc[0]); }

bool is_character_scalar(const Item& it, const ArrayRecord& arr) {
  return it.type == TC_CHAR &&
         (arr.form == AF_LEN_ADDR || arr.form == AF_ADDR || arr.form == AF_VALUE);
}

}  // namespace

status_t read_group_name(Cursor* c, const char** name, zr_word* length) {
  Item it;
  ArrayRecord arr;
  if (type_at(*c) != TC_CHAR) return kInvalidArgument;
  status_t s = decode_item(&c->desc, &c->addr, &it, &arr);
  if (s != kOk) return s;
  if (!is_character_scalar(it, arr)) return kInvalidArgument;
  *name = static_cast<const char*>(it.data);
  *length = it.length;
  return kOk;
}

status_t read_member(Cursor* c, Member* m, bool* found) {
  *found = false;
  if (at_list_end(*c)) return kOk;
  Item it;
  ArrayRecord arr;
  if (type_at(*c) != TC_CHAR) return kInvalidArgument;
  status_t s = decode_item(&c->desc, &c->addr, &it, &arr);
  if (s != kOk) return s;
  if (!is_character_scalar(it, arr)) return kInvalidArgument;
  *m = Member{};
  m->name = static_cast<const char*>(it.data);
  m->name_length = it.length;

  int t = type_at(*c);
  // A name needs a value after it, so end and structure markers are refused before decoding.
  if (t <= TC_END_CALL || t == TC_END63 || t == TC_STRUCT_BEGIN || t == TC_STRUCT_END)
    return kInvalidArgument;
  if ((s = decode_item(&c->desc, &c->addr, &m->value, &m->arr)) != kOk) return s;
  if (type_at(*c) != TC_STRUCT_BEGIN) {
    *found = true;
    return kOk;
  }

  // A derived type: the type-60 word gives the length of its component
  // list, which is stepped over descriptor by descriptor (each takes its
  // own address-list words).
  if (m->value.type != TC_CHAR) return kInvalidArgument;
  Item head;
  ArrayRecord head_arr;
  if ((s = decode_item(&c->desc, &c->addr, &head, &head_arr)) != kOk) return s;
  m->derived = true;
  m->list_count = head.elem_len;
  m->components = *c;
  if (m->list_count < 2) return kInvalidArgument;
  // The type-60 head is already counted, hence the start at 1: with list_count 4, k runs 1 to 3
  // and the descriptor at 3 must be type 61. Nested lists are counted too, so an inner type 61 may
  // pass earlier.
  for (zr_word k = 1; k < m->list_count; ++k) {
    t = type_at(*c);
    if (t == TC_END || t == TC_END_CALL || t == TC_END63) return kInvalidArgument;
    Item skip;
    ArrayRecord skip_arr;
    if ((s = decode_item(&c->desc, &c->addr, &skip, &skip_arr)) != kOk) return s;
    if (k + 1 == m->list_count && t != TC_STRUCT_END) return kInvalidArgument;
  }
  *found = true;
  return kOk;
}

Shape shape_of(const Member& m) {
  Shape s{};
  const Item& it = m.value;
  const int form = m.arr.form;
  s.data = static_cast<char*>(it.data);
  const bool complex = it.type >= 0 && it.type < 64 &&
                       type_info(it.type).part != type_info(it.type).size;
  if (form == AF_BOUNDS || form == AF_BOUNDS_LEN) {
    s.bounds = s.array = true;
    s.rank = m.arr.rank;
    s.data = m.arr.base;
    s.size = form == AF_BOUNDS_LEN ? it.elem_len : type_info(it.type).size;
    s.count = 1;
    for (int i = 0; i < s.rank; ++i) {
      s.dim[i] = m.arr.dim[i];
      // One empty dimension makes the whole array empty; bounds 2..4 and 1..5 give 3 * 5 = 15.
      if (s.dim[i].upper < s.dim[i].lower) s.count = 0;
      else if (s.count) s.count *= s.dim[i].upper - s.dim[i].lower + 1;
    }
    return s;
  }
  if (form == AF_ARRAY || form == AF_ARRAY_LEN) {
    s.array = true;
    s.rank = 1;
    s.size = it.type == TC_CHAR ? it.elem_len : (complex ? 2 * it.elem_len : it.elem_len);
    // The length covers the whole array: 80 bytes of 8-byte elements give 10. Zero-size elements
    // give none, avoiding a division by zero.
    s.count = s.size ? it.length / s.size : 0;
    s.dim[0] = ArrayDim{static_cast<zr_word>(s.count), 1, static_cast<zr_word>(s.size)};
    return s;
  }
  s.size = it.length;
  s.count = 1;
  return s;
}

// Peels off one subscript per dimension, the first varying fastest: with extents 3 and 5, k = 7
// gives offsets 1 and 2. With bounds, k must be below count, as an empty dimension could make the
// divisor zero.
char* element_at(const Shape& s, zr_word k) {
  if (!s.bounds) return s.data + k * s.size;
  char* p = s.data;
  for (int i = 0; i < s.rank; ++i) {
    zr_word extent = s.dim[i].upper - s.dim[i].lower + 1;
    p += (k % extent) * s.dim[i].stride;
    k /= extent;
  }
  return p;
}

// Bounds forms take their address from arr.base, so both pointers must move together.
void shift_member(Member* m, ptrdiff_t delta) {
  m->value.data = static_cast<char*>(m->value.data) + delta;
  if (m->arr.form == AF_BOUNDS || m->arr.form == AF_BOUNDS_LEN) m->arr.base += delta;
}

}  // namespace zr::nml
