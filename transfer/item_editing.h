// Item editing: one item to one text field under one edit descriptor, and
// back. Formatted, list-directed and namelist transfers all edit through
// these two routines, with the descriptor handed over as a value.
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
// Returns 0, kTypeMismatch, or kFormatSyntax for a width of zero on input.
status_t prepare_descriptor(LUB* L, EditDescriptor& ed, EditItem& item, bool input);

// True when the descriptor has a width of zero that the value decides (I0,
// B0, O0, Z0, F0.d, G0, G0.d on a numeric item of the given type).
bool minimal_width(const EditDescriptor& ed, int type);

// The field of such a descriptor: written at field, which has room for
// minimal_field_bound positions, and its width returned in *width.
int32_t minimal_field_bound(const EditDescriptor& ed, const EditItem& item);
status_t item_output_minimal(LUB* L, const EditDescriptor& ed, const EditItem& item, char* field,
                             int32_t* width);

// One field of ed.w positions. The item's type category picks the editor
// (integer, logical, real or complex part, character; A, B, O, Z and Q take
// any item); a descriptor the category does not accept is kTypeMismatch, and
// a code that edits nothing kInvalidArgument. L supplies the connection's
// options (true-is-one, standard semantics).
status_t item_output_editing(LUB* L, const EditDescriptor& ed, const EditItem& item, char* field);
status_t item_input_editing(LUB* L, const EditDescriptor& ed, const char* field,
                            const EditItem& item);

// The commonest input field, read in one pass: a real item (or complex
// part) under D, E, EN, ES, F or G whose field is a plain decimal number
// that fills it (blanks before it at most) and lies in the normal range.
// True with the value stored, exactly as item_input_editing stores it;
// false, with nothing done, for any other field, which then goes to
// item_input_editing. A true answer also says that the field holds no
// separator, which the caller need not look for then.
bool item_input_plain(const EditDescriptor& ed, const char* field, const EditItem& it);

// An INTEGER(4) value under I, Iw or Iw.m: what item_output_editing does
// for that pair.
status_t integer4_output(const EditDescriptor& ed, const void* addr, char* field);

// Type classes used by the transfers (a complex type counts as real).
constexpr bool is_integer_type(int t) { return type_category(t) == TypeCategory::Integer; }
constexpr bool is_logical_type(int t) { return type_category(t) == TypeCategory::Logical; }
constexpr bool is_real_type(int t) {
  return type_category(t) == TypeCategory::Real || type_category(t) == TypeCategory::Complex;
}
constexpr bool is_complex_type(int t) { return type_category(t) == TypeCategory::Complex; }
constexpr bool is_character_type(int t) { return type_category(t) == TypeCategory::Character; }

}  // namespace zr::fmt
