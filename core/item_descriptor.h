// Item descriptors: how compiled code lists the items of an I/O statement.
//
// A statement's items come as two parallel lists. The descriptor list is a
// byte string of 2-byte descriptors (type code, address form); keyword
// lists of OPEN, CLOSE and INQUIRE use 4-byte entries (descriptor, signed
// keyword code, one unused byte). The address list is a sequence of machine
// words; what each item takes from it depends on its type and form:
//
//   form 1       the value itself, ceil(size / word) words (data address = first word)
//   forms 3, 10  address of a scalar of the type's size
//   form 4       length, address                (CHARACTER scalar)
//   form 5       total length, address          (contiguous array)
//   form 6       total length, address, element length
//   form 7       rank n, base, n x (lower, upper, stride in bytes)
//   form 8       rank n, base, element length, n x (lower, upper, stride)
//
// Type code 1 ends the statement's items and 2 ends this call's items (more
// come in a continuation call); neither consumes an address-list word, and
// decoding does not step past them. Codes 60 and 61 bracket the components
// of a derived-type item.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/status.h"
#include "zetrun/types.h"

namespace zr {

// Type codes named by the library.
enum : int {
  TC_END = 1, TC_END_CALL = 2,
  TC_INT1 = 5, TC_UINT1 = 6, TC_INT2 = 7, TC_UINT2 = 8, TC_INT4 = 9, TC_UINT4 = 10,
  TC_INT8 = 11, TC_UINT8 = 12,
  TC_LOG4B = 13, TC_LOG1 = 14, TC_LOG2 = 15, TC_LOG4 = 16, TC_LOG8 = 17,
  TC_REAL4_F = 25, TC_REAL4 = 26,
  TC_COMPLEX4 = 28, TC_COMPLEX4B = 29, TC_COMPLEX4_F = 31,
  TC_COMPLEX8 = 40, TC_COMPLEX8_D = 42, TC_COMPLEX8_G = 43, TC_COMPLEX8B = 44,
  TC_REAL8_D = 45, TC_REAL8_G = 46, TC_REAL8 = 48, TC_REAL16 = 50,
  TC_CHAR = 56, TC_STRUCT_BEGIN = 60, TC_STRUCT_END = 61, TC_VARIABLE = 62, TC_END63 = 63,
};

// Address forms.
enum : int {
  AF_VALUE = 1, AF_ADDR = 3, AF_LEN_ADDR = 4, AF_ARRAY = 5, AF_ARRAY_LEN = 6,
  AF_BOUNDS = 7, AF_BOUNDS_LEN = 8, AF_ADDR10 = 10,
};

// What a type code is.
enum class TypeClass : uint8_t {
  Invalid,      // never produced by compiled code: an internal consistency failure
  End,          // 1, 2, 63: no data, nothing consumed
  Data,         // a value of the table's size
  Character,    // 56, 62: lengths come from the address list
  StructBegin,  // 60: two words (unused, descriptor count up to the matching 61)
  StructEnd,    // 61: nothing consumed
};

struct TypeInfo {
  uint8_t size;        // bytes of one value (0 for the end codes)
  uint8_t part;        // element length: half the size for complex types
  TypeClass cls;
};

namespace detail {
struct TypeRow { int code; uint8_t size; TypeClass cls; };
constexpr TypeRow kTypeRows[] = {
    {1, 0, TypeClass::End},          {2, 0, TypeClass::End},
    {5, 1, TypeClass::Data},         {6, 1, TypeClass::Data},      // INTEGER(1), unsigned
    {7, 2, TypeClass::Data},         {8, 2, TypeClass::Data},      // INTEGER(2), unsigned
    {9, 4, TypeClass::Data},         {10, 4, TypeClass::Data},     // INTEGER(4), unsigned
    {11, 8, TypeClass::Data},        {12, 8, TypeClass::Data},     // INTEGER(8), unsigned
    {13, 4, TypeClass::Data},        {14, 1, TypeClass::Data},     // LOGICAL(4) second code, LOGICAL(1)
    {15, 2, TypeClass::Data},        {16, 4, TypeClass::Data},     // LOGICAL(2), LOGICAL(4)
    {17, 8, TypeClass::Data},                                      // LOGICAL(8)
    {25, 4, TypeClass::Data},        {26, 4, TypeClass::Data},     // REAL(4) MOR F, IEEE
    {28, 8, TypeClass::Data},        {29, 8, TypeClass::Data},     // COMPLEX(4) IEEE (two codes)
    {31, 8, TypeClass::Data},                                      // COMPLEX(4) MOR F
    {40, 16, TypeClass::Data},       {44, 16, TypeClass::Data},    // COMPLEX(8) IEEE (two codes)
    {42, 16, TypeClass::Data},       {43, 16, TypeClass::Data},    // COMPLEX(8) MOR D, MOR G
    {45, 8, TypeClass::Data},        {46, 8, TypeClass::Data},     // REAL(8) MOR D, MOR G
    {48, 8, TypeClass::Data},        {50, 16, TypeClass::Data},    // REAL(8) IEEE, 16-byte real
    {56, 1, TypeClass::Character},   {62, 1, TypeClass::Character},
    {60, 0, TypeClass::StructBegin}, {61, 0, TypeClass::StructEnd},
    {63, 0, TypeClass::End},
};
constexpr bool is_complex_code(int code) { return code >= 28 && code <= 44; }
struct TypeTable { TypeInfo row[64]; };
constexpr TypeTable make_type_table() {
  TypeTable t{};
  for (const TypeRow& r : kTypeRows) {
    uint8_t part = is_complex_code(r.code) ? static_cast<uint8_t>(r.size / 2) : r.size;
    t.row[r.code] = TypeInfo{r.size, part, r.cls};
  }
  return t;
}
}  // namespace detail

// Indexed by type code 0..63; codes not listed are TypeClass::Invalid.
inline constexpr detail::TypeTable kTypeTable = detail::make_type_table();

inline const TypeInfo& type_info(int code) { return kTypeTable.row[code]; }

// Address-list words of an immediate (form 1) value of the given size.
constexpr size_t value_words(size_t size) {
  return size == 0 ? 1 : (size + sizeof(zr_word) - 1) / sizeof(zr_word);
}

constexpr int kMaxRank = 7;

// One dimension of an array item of forms 7 and 8.
struct ArrayDim {
  zr_word upper;
  zr_word lower;
  zr_word stride;   // in bytes
};

// The array part of a decoded item. form is set for every decoded item;
// the rest only for forms 7 and 8.
struct ArrayRecord {
  int form;
  int rank;
  char* base;
  ArrayDim dim[kMaxRank];
};

struct Item {
  void* data;          // data address (array: first element or base)
  zr_word length;      // total length in bytes
  int type;            // type code
  zr_word elem_len;    // element length (one part for complex types)
};

// Decodes the item at *desc / *addr and advances both cursors past it.
// The end codes (1, 2, 63) set item->type and return 0 without advancing.
// Returns 0xC0000030 for a type code outside 0..63 (cursors unchanged), an
// unknown form (0, above 10), a rank outside 1..kMaxRank or a length that
// does not fit a word. An invalid type code and forms 2 and 9 are internal
// consistency failures (fatal).
status_t decode_item(const char** desc, zr_word** addr, Item* item, ArrayRecord* arr);

// As decode_item for a 4-byte keyword entry; also stores its keyword code
// (0 for the end codes, whose entries are not stepped past).
status_t decode_keyword_item(const char** desc, zr_word** addr, Item* item, ArrayRecord* arr,
                             int* keyword);

// Answers of the data_item_follows family.
enum : int { kItemFollows = 0, kNoItem = 1, kCallEnds = 2 };

// Whether an item with data follows in the current lists, looked at from
// copies of the cursors (used at the start of an item's processing): a
// decode failure answers kNoItem, type 2 kCallEnds, type 1 kNoItem when
// arg < 2 else kItemFollows; array items (forms 5..9) of total length 0 are
// skipped; any other item answers kItemFollows.
int data_item_follows(const char* desc, zr_word* addr, int arg);

// The variant used while format scanning: type 2 answers kNoItem, and an
// array item answers kItemFollows only when its total and element lengths
// are both nonzero (otherwise it is skipped).
int data_item_follows_nonempty(const char* desc, zr_word* addr, int arg);

// Walks the elements of a decoded item. Forms 5 and 6 visit successive
// multiples of the element length (each part of a complex array in turn);
// forms 7 and 8 visit element addresses in array element order, the first
// subscript varying fastest; scalar forms visit the data address once. An
// array item of total length 0 has no elements.
struct ElementWalk {
  char* next;                // address of the next element (contiguous forms)
  zr_word remaining;         // elements still to visit
  zr_word elem_len;
  const ArrayRecord* arr;    // forms 7 and 8, else null
  zr_word sub[kMaxRank];     // subscript vector of forms 7 and 8
};

void begin_elements(const Item& item, const ArrayRecord& arr, ElementWalk* w);
// The next element of forms 7 and 8 (the walk is not done).
char* next_bounds_element(ElementWalk* w);
// The next element's address, or null when the walk is done.
inline char* next_element(ElementWalk* w) {
  if (w->remaining <= 0) return nullptr;
  if (w->arr != nullptr) return next_bounds_element(w);
  --w->remaining;
  char* p = w->next;
  w->next += w->elem_len;
  return p;
}

}  // namespace zr
