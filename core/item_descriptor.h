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
#include <cstring>
#include "core/status.h"
#include "zetrun/abi.h"
#include "zetrun/types.h"

namespace zr {

// Type codes and address forms under the library's short names; the values
// are those of the public header.
enum : int {
  TC_END = ZR_TYPE_END,
  TC_END_CALL = ZR_TYPE_END_CALL,
  TC_INT1 = ZR_TYPE_INT1,
  TC_UINT1 = ZR_TYPE_UINT1,
  TC_INT2 = ZR_TYPE_INT2,
  TC_UINT2 = ZR_TYPE_UINT2,
  TC_INT4 = ZR_TYPE_INT4,
  TC_UINT4 = ZR_TYPE_UINT4,
  TC_INT8 = ZR_TYPE_INT8,
  TC_UINT8 = ZR_TYPE_UINT8,
  TC_LOG4B = ZR_TYPE_LOG4B,
  TC_LOG1 = ZR_TYPE_LOG1,
  TC_LOG2 = ZR_TYPE_LOG2,
  TC_LOG4 = ZR_TYPE_LOG4,
  TC_LOG8 = ZR_TYPE_LOG8,
  TC_REAL4_F = ZR_TYPE_REAL4_F,
  TC_REAL4 = ZR_TYPE_REAL4,
  TC_COMPLEX4 = ZR_TYPE_COMPLEX4,
  TC_COMPLEX4B = ZR_TYPE_COMPLEX4B,
  TC_COMPLEX4_F = ZR_TYPE_COMPLEX4_F,
  TC_COMPLEX8 = ZR_TYPE_COMPLEX8,
  TC_COMPLEX8_D = ZR_TYPE_COMPLEX8_D,
  TC_COMPLEX8_G = ZR_TYPE_COMPLEX8_G,
  TC_COMPLEX8B = ZR_TYPE_COMPLEX8B,
  TC_REAL8_D = ZR_TYPE_REAL8_D,
  TC_REAL8_G = ZR_TYPE_REAL8_G,
  TC_REAL8 = ZR_TYPE_REAL8,
  TC_REAL16 = ZR_TYPE_REAL16,
  TC_CHAR = ZR_TYPE_CHAR,
  TC_STRUCT_BEGIN = ZR_TYPE_STRUCT_BEGIN,
  TC_STRUCT_END = ZR_TYPE_STRUCT_END,
  TC_VARIABLE = ZR_TYPE_VARIABLE,
  TC_END63 = ZR_TYPE_NONE63,
};

enum : int {
  AF_VALUE = ZR_FORM_VALUE,
  AF_ADDR = ZR_FORM_ADDR,
  AF_LEN_ADDR = ZR_FORM_LEN_ADDR,
  AF_ARRAY = ZR_FORM_ARRAY,
  AF_ARRAY_LEN = ZR_FORM_ARRAY_LEN,
  AF_BOUNDS = ZR_FORM_BOUNDS,
  AF_BOUNDS_LEN = ZR_FORM_BOUNDS_LEN,
  AF_ADDR10 = ZR_FORM_ADDR10,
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

// What a value of a data type is, for editing.
enum class TypeCategory : uint8_t { None, Integer, Logical, Real, Complex, Character };

// The storage form of a real value (of each part of a complex value).
enum class FloatFormat : uint8_t {
  None,  // not a real, or a 16-byte real that is moved as bytes only
  IeeeSingle,
  IeeeDouble,
  MorF,  // MOR F (4 bytes), converted through IEEE single
  MorD,  // MOR D (8 bytes), converted through IEEE double
  MorG,  // MOR G (8 bytes), converted through IEEE double
};

// How B, O and Z see a value: its storage bytes, or one 32-bit word (the
// foreign reals, the second LOGICAL(4) code and the 16-byte real, as stored
// files written by the older editing expect).
enum class RadixStorage : uint8_t { Bytes, Word32 };

struct TypeInfo {
  uint8_t size;  // bytes of one value (0 for the end codes)
  uint8_t part;  // element length: half the size for complex types
  TypeClass cls;
  TypeCategory category;
  bool is_signed;  // integers: negative values exist (logicals count as signed)
  FloatFormat fp;
  RadixStorage radix;
  // The widths a descriptor given without one takes: I (and G on integers
  // and logicals), O and Z, B; for reals and complex parts D, E, F and G
  // take real_w.real_d with real_e exponent digits (real_w 0: not a real),
  // and G0 writes g0_d significant digits. L takes 2 and A the item's length
  // for every type; a character item's O, Z and B follow its length.
  uint8_t width_i;
  uint8_t width_oz;
  uint8_t width_b;
  uint8_t real_w;
  uint8_t real_d;
  uint8_t real_e;
  uint8_t g0_d;
};

namespace detail {
using C = TypeCategory;
using F = FloatFormat;
using R = RadixStorage;
struct TypeRow {
  int code;
  uint8_t size;
  TypeClass cls;
  TypeCategory category;
  bool is_signed;
  FloatFormat fp;
  RadixStorage radix;
};
constexpr TypeRow kTypeRows[] = {
    {TC_END, 0, TypeClass::End, C::None, false, F::None, R::Bytes},
    {TC_END_CALL, 0, TypeClass::End, C::None, false, F::None, R::Bytes},
    {TC_INT1, 1, TypeClass::Data, C::Integer, true, F::None, R::Bytes},
    {TC_UINT1, 1, TypeClass::Data, C::Integer, false, F::None, R::Bytes},
    {TC_INT2, 2, TypeClass::Data, C::Integer, true, F::None, R::Bytes},
    {TC_UINT2, 2, TypeClass::Data, C::Integer, false, F::None, R::Bytes},
    {TC_INT4, 4, TypeClass::Data, C::Integer, true, F::None, R::Bytes},
    {TC_UINT4, 4, TypeClass::Data, C::Integer, false, F::None, R::Bytes},
    {TC_INT8, 8, TypeClass::Data, C::Integer, true, F::None, R::Bytes},
    {TC_UINT8, 8, TypeClass::Data, C::Integer, false, F::None, R::Bytes},
    {TC_LOG4B, 4, TypeClass::Data, C::Logical, true, F::None, R::Word32},
    {TC_LOG1, 1, TypeClass::Data, C::Logical, true, F::None, R::Bytes},
    {TC_LOG2, 2, TypeClass::Data, C::Logical, true, F::None, R::Bytes},
    {TC_LOG4, 4, TypeClass::Data, C::Logical, true, F::None, R::Bytes},
    {TC_LOG8, 8, TypeClass::Data, C::Logical, true, F::None, R::Bytes},
    {TC_REAL4_F, 4, TypeClass::Data, C::Real, true, F::MorF, R::Word32},
    {TC_REAL4, 4, TypeClass::Data, C::Real, true, F::IeeeSingle, R::Bytes},
    {TC_COMPLEX4, 8, TypeClass::Data, C::Complex, true, F::IeeeSingle, R::Bytes},
    {TC_COMPLEX4B, 8, TypeClass::Data, C::Complex, true, F::IeeeSingle, R::Bytes},
    {TC_COMPLEX4_F, 8, TypeClass::Data, C::Complex, true, F::MorF, R::Word32},
    {TC_COMPLEX8, 16, TypeClass::Data, C::Complex, true, F::IeeeDouble, R::Bytes},
    {TC_COMPLEX8B, 16, TypeClass::Data, C::Complex, true, F::IeeeDouble, R::Bytes},
    {TC_COMPLEX8_D, 16, TypeClass::Data, C::Complex, true, F::MorD, R::Word32},
    {TC_COMPLEX8_G, 16, TypeClass::Data, C::Complex, true, F::MorG, R::Word32},
    {TC_REAL8_D, 8, TypeClass::Data, C::Real, true, F::MorD, R::Word32},
    {TC_REAL8_G, 8, TypeClass::Data, C::Real, true, F::MorG, R::Word32},
    {TC_REAL8, 8, TypeClass::Data, C::Real, true, F::IeeeDouble, R::Bytes},
    {TC_REAL16, 16, TypeClass::Data, C::Real, true, F::None, R::Word32},
    {TC_CHAR, 1, TypeClass::Character, C::Character, false, F::None, R::Bytes},
    // Decodes like CHARACTER, but no transfer edits it.
    {TC_VARIABLE, 1, TypeClass::Character, C::None, false, F::None, R::Bytes},
    {TC_STRUCT_BEGIN, 0, TypeClass::StructBegin, C::None, false, F::None, R::Bytes},
    {TC_STRUCT_END, 0, TypeClass::StructEnd, C::None, false, F::None, R::Bytes},
    {TC_END63, 0, TypeClass::End, C::None, false, F::None, R::Bytes},
};
constexpr bool is_complex_code(int code) { return code >= TC_COMPLEX4 && code <= TC_COMPLEX8B; }
struct TypeTable {
  TypeInfo row[64];
};
// The default widths by the size of one value (of one part).
constexpr TypeInfo with_widths(TypeInfo t) {
  t.width_i = t.width_oz = t.width_b = 12;
  if (t.category == C::Integer || t.category == C::Logical) {
    t.width_i = t.width_oz = t.part <= 2 ? 7 : t.part == 4 ? 12 : 23;
    t.width_b = t.part <= 2 ? 17 : t.part == 4 ? 33 : 65;
  } else if (t.category == C::Real || t.category == C::Complex) {
    struct RealWidths {
      uint8_t w, d, e, g0_d, oz, b;
    };
    constexpr RealWidths kBySize[3] = {
        {15, 7, 2, 9, 12, 33}, {25, 16, 2, 17, 23, 65}, {42, 33, 3, 36, 44, 129}};
    const RealWidths& r = kBySize[t.part == 4 ? 0 : t.part == 8 ? 1 : 2];
    t.real_w = r.w;
    t.real_d = r.d;
    t.real_e = r.e;
    t.g0_d = r.g0_d;
    t.width_oz = r.oz;
    t.width_b = r.b;
  }
  return t;
}
constexpr TypeTable make_type_table() {
  TypeTable t{};
  for (const TypeRow& r : kTypeRows) {
    uint8_t part = is_complex_code(r.code) ? static_cast<uint8_t>(r.size / 2) : r.size;
    t.row[r.code] = with_widths(
        TypeInfo{r.size, part, r.cls, r.category, r.is_signed, r.fp, r.radix, 0, 0, 0, 0, 0, 0, 0});
  }
  return t;
}
}  // namespace detail

// Indexed by type code 0..63; codes not listed are TypeClass::Invalid.
inline constexpr detail::TypeTable kTypeTable = detail::make_type_table();

constexpr const TypeInfo& type_info(int code) { return kTypeTable.row[code]; }

// The category of a type code; None outside the table.
constexpr TypeCategory type_category(int code) {
  return unsigned(code) < 64 ? kTypeTable.row[code].category : TypeCategory::None;
}

namespace detail {
template <class Signed, class Unsigned>
inline int64_t widen(const void* p, bool is_signed) {
  if (is_signed) {
    Signed v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  Unsigned v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<int64_t>(v);
}
template <class T>
inline void narrow(void* p, int64_t v) {
  const T x = static_cast<T>(v);
  std::memcpy(p, &x, sizeof x);
}
}  // namespace detail

// The integer or logical value of type t at p, widened by the type's size
// and signedness; no more than the type's own bytes are read.
inline int64_t load_integer(const void* p, int t) {
  const TypeInfo& ti = type_info(t);
  switch (ti.size) {
    case 1: return detail::widen<int8_t, uint8_t>(p, ti.is_signed);
    case 2: return detail::widen<int16_t, uint16_t>(p, ti.is_signed);
    case 4: return detail::widen<int32_t, uint32_t>(p, ti.is_signed);
    default: return detail::widen<int64_t, uint64_t>(p, true);
  }
}

// Stores v at p in type t's size (1, 2, 4 or 8 bytes), cut to it.
inline void store_integer(void* p, int t, int64_t v) {
  switch (type_info(t).size) {
    case 1: detail::narrow<int8_t>(p, v); break;
    case 2: detail::narrow<int16_t>(p, v); break;
    case 4: detail::narrow<int32_t>(p, v); break;
    case 8: detail::narrow<int64_t>(p, v); break;
    default: break;
  }
}

// Address-list words of an immediate (form 1) value of the given size.
constexpr size_t value_words(size_t size) {
  return size == 0 ? 1 : (size + sizeof(zr_word) - 1) / sizeof(zr_word);
}

constexpr int kMaxRank = ZR_MAX_RANK;

// One dimension of an array item of forms 7 and 8.
struct ArrayDim {
  zr_word upper;
  zr_word lower;
  zr_word stride;  // in bytes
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
  void* data;        // data address (array: first element or base)
  zr_word length;    // total length in bytes
  int type;          // type code
  zr_word elem_len;  // element length (one part for complex types)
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
  char* next;         // address of the next element (contiguous forms)
  zr_word remaining;  // elements still to visit
  zr_word elem_len;
  const ArrayRecord* arr;  // forms 7 and 8, else null
  zr_word sub[kMaxRank];   // subscript vector of forms 7 and 8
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
