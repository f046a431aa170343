// The item list of the data tools ("--as I4,3R8,A16,*R4"): what a record
// holds, item by item, and the values of those items taken out of a record
// in the file's number format, turned into text, or converted into another
// number format. Numbers are converted by the run-time's CONVERT= rules
// (cvt/convert_kind.h), so a value reads as a Fortran program that opened
// the file with the same CONVERT= reads it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/unf/records.h"

namespace unf {

enum class ItemKind : uint8_t { Integer, Logical, Real, Complex, Character, Hex };

struct ItemType {
  std::string_view name;  // I4, R8, ...; "A" and "Z" take a length
  ItemKind kind;
  uint8_t size;   // bytes of one value (0: the length follows the name)
  int type_code;  // the run-time's item type code
};

inline constexpr ItemType kItemTypes[] = {
    {"I1", ItemKind::Integer, 1, 5},   {"I2", ItemKind::Integer, 2, 7},
    {"I4", ItemKind::Integer, 4, 9},   {"I8", ItemKind::Integer, 8, 11},
    {"L1", ItemKind::Logical, 1, 14},  {"L2", ItemKind::Logical, 2, 15},
    {"L4", ItemKind::Logical, 4, 16},  {"L8", ItemKind::Logical, 8, 17},
    {"R4", ItemKind::Real, 4, 26},     {"R8", ItemKind::Real, 8, 48},
    {"C8", ItemKind::Complex, 8, 28},  {"C16", ItemKind::Complex, 16, 40},
    {"A", ItemKind::Character, 0, 56}, {"Z", ItemKind::Hex, 0, 56},
};

struct Item {
  const ItemType* type;
  uint32_t size;   // bytes of one value
  uint32_t count;  // values; with fill, as many as the rest of the record holds
  bool fill;
};

// Parses a list such as "I4,3R8,A16,*R4" ("*" only on the last item). False
// with *error set for a malformed list.
bool parse_items(std::string_view text, std::vector<Item>* out, std::string* error);

// Bytes the items take without a fill item.
uint64_t fixed_bytes(const std::vector<Item>& items);

// The values of one item of a record (count of them, one after the other,
// a value alone when the item has no repeat count): their bytes in the
// file, converted in place to the machine's own format.
struct Value {
  const Item* item;
  std::span<char> bytes;  // count * item->size bytes
  uint64_t count;
  int32_t conversion;  // the first result other than 1 of the conversion routine, else 1
  uint64_t bad;        // the value that gave it
  char* at(uint64_t k) const { return bytes.data() + k * item->size; }
};

// Cuts a record into the items' values and converts them to native form
// in place (the record's bytes are changed). False with *error set when
// the record is shorter than the items, longer (only when exact), or a
// fill item does not divide the rest.
bool take_values(const std::vector<Item>& items, Convert from, std::span<char> record, bool exact,
                 std::vector<Value>* out, std::string* error);

// Appends the text of value k of v: integers in decimal, logicals T or F,
// reals in the shortest form that reads back the same (complex: two fields
// separated by sep), characters with \\, \t, \n and non-printing bytes
// escaped, hexadecimal bytes in file order.
void append_text(std::string* out, const Value& v, uint64_t k, char sep);

// Appends v in decimal.
void append_integer_text(std::string* out, uint64_t v);

// Converts native values into number format to (in place). False when the
// target format cannot hold one of them (out of range, an infinity or NaN
// where the format has none, a nonzero value that would become zero) or it
// was not valid in the source: *failed is then its place among all the
// values (0 for the first), *failed_item its item, and *error says why.
bool put_values(std::span<const Value> values, Convert to, uint64_t* failed,
                const Item** failed_item, std::string* error);

}  // namespace unf
