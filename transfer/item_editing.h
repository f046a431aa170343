// Item editing: one item to one text field under one edit descriptor, and
// back. Formatted, list-directed and namelist transfers all edit through
// these two routines, with the descriptor in the unit's format state.
#pragma once
#include <cstdint>
#include "core/format_state.h"
#include "core/lub.h"
#include "core/status.h"

namespace zr::fmt {

// One element as the transfers hand it over: the value's address, its type
// code and its length in bytes (for a complex type the length of one part,
// with addr pointing at that part).
struct EditItem {
  void* addr;
  int type;
  int32_t length;
};

// Fills in the w, d, e of a descriptor given without width, by item type,
// and checks that the descriptor suits the item. Under the reinterpretation
// option (the statement's control) a mismatched numeric item is retyped instead.
// Returns 0 or kTypeMismatch.
status_t prepare_descriptor(LUB* L, EditItem& item, bool input);

// True when the descriptor in fs has a width of zero that the value decides
// (I0, B0, O0, Z0, F0.d, G0, G0.d on a numeric item of the given type).
bool minimal_width(const FormatState* fs, int type);

// The field of such a descriptor: written at field, which has room for
// minimal_field_bound positions, and its width returned in *width.
int32_t minimal_field_bound(const FormatState* fs, const EditItem& item);
status_t item_output_minimal(LUB* L, const EditItem& item, char* field, int32_t* width);

// The field has fs->w positions.
status_t item_output_editing(LUB* L, const EditItem& item, char* field);
status_t item_input_editing(LUB* L, const char* field, const EditItem& item);

// An INTEGER(4) value under I, Iw or Iw.m, the descriptor (w, d and the
// sign mode) in fs: what item_output_editing does for that pair.
status_t integer4_output(const FormatState* fs, const void* addr, char* field);

// Type classes used by the transfers.
constexpr bool is_integer_type(int t) { return t >= TC_INT1 && t <= TC_UINT8; }
constexpr bool is_logical_type(int t) { return t >= TC_LOG4B && t <= TC_LOG8; }
constexpr bool is_real_type(int t) { return t >= TC_REAL4_F && t <= 51; }
constexpr bool is_complex_type(int t) {
  return t == TC_COMPLEX4 || t == TC_COMPLEX4B || t == TC_COMPLEX4_F ||
         (t >= TC_COMPLEX8 && t <= TC_COMPLEX8B);
}
constexpr bool is_character_type(int t) { return t == TC_CHAR || t == 57; }

}  // namespace zr::fmt
