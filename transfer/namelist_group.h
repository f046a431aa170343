// The namelist group descriptor: how compiled code describes a NAMELIST
// group to namelist READ and WRITE, and the one reader that decodes it.
//
// The statement's descriptor list and address list hold, in order:
//
//   1. the group name: a character item (its text and length);
//   2. for each member, in the order of the NAMELIST statement:
//        the member's name: a character item;
//        the member's value: an ordinary item of the member's type and form
//        (scalar, contiguous array, or array with bounds);
//   3. the descriptor that ends the statement (type 1).
//
// A member of a derived type has as its value a character item spanning the
// whole object (for an array of structures the whole array, its element
// length being the size of one structure), followed by
//   - a type-60 descriptor with two address-list words: the first unused,
//     the second the number of descriptors from this type-60 descriptor up
//     to and including the type-61 descriptor that closes the list;
//   - for each component a name item and a value item as above (a component
//     of derived type carries its own type-60 list); the value items address
//     the components of the first element;
//   - a type-61 descriptor (no address-list word).
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/item_descriptor.h"
#include "core/status.h"
#include "zetrun/types.h"

namespace zr::nml {

// A place in the two lists.
struct Cursor {
  const char* desc;
  zr_word* addr;
};

// A member of the group, or a component of a derived-type member.
struct Member {
  const char* name;
  zr_word name_length;
  Item value;
  ArrayRecord arr;
  bool derived;        // a component list follows the value item
  Cursor components;   // derived: the first component's name item
  zr_word list_count;  // derived: descriptors from type 60 to 61, both counted
};

// Reads the group name at *c and moves past it. Fails with kInvalidArgument
// when the first item is not a character scalar.
status_t read_group_name(Cursor* c, const char** name, zr_word* length);

// Reads the member (or component) at *c and moves past it, past its whole
// component list for a derived type. At the statement's end (type 1) or the
// end of a component list (type 61) *found is false and *c stays there.
// A malformed list fails with kInvalidArgument.
status_t read_member(Cursor* c, Member* m, bool* found);

// Whether the descriptor at c ends the list (type 1 or 61).
inline bool at_list_end(Cursor c) {
  int t = static_cast<signed char>(c.desc[0]);
  return t == TC_END || t == TC_STRUCT_END;
}

// The elements of a member's value: how many, how long, and where each is.
// A complex element is one element of both parts.
struct Shape {
  char* data;              // first element (base of an array with bounds)
  zr_word count;           // elements in array element order
  zr_word size;            // bytes of one element
  int rank;                // 0 for a scalar; 1 for a contiguous array
  bool bounds;             // passed with bounds (forms 7 and 8)
  bool array;              // any array form
  ArrayDim dim[kMaxRank];  // bounds: as given; contiguous: 1..count
};

Shape shape_of(const Member& m);
// Address of element k (0-based, array element order) of s.
char* element_at(const Shape& s, zr_word k);
// The value item of m moved by delta bytes (a component of another element).
void shift_member(Member* m, ptrdiff_t delta);

}  // namespace zr::nml
