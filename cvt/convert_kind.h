// CONVERT= in unformatted transfers: what a unit's conversion setting does to
// one item on its way to or from the file.
//
// A unit carries three pieces of state for this: the convert bit, the
// big-endian bit and the conversion kind. Items are touched only while the
// convert bit is set, and then by type:
//   - integers and logicals have their bytes reversed when the big-endian
//     bit is set, and are otherwise moved unchanged;
//   - a real, or each half of a complex value, is converted by the routine
//     that its in-memory format (IEEE single or double, MOR F, D or G) and the
//     kind select, with default options; where there is none it is moved
//     unchanged. On a kind-0 (IEEE) unit with the big-endian bit set the
//     bytes are reversed as well: after the conversion on output, before it
//     on input. Other kinds never reverse reals (a CRAY unit writes REAL*4
//     items as their IEEE bytes in memory order);
//   - character items, 16-byte reals and anything else are moved unchanged.
//
// The FDX and FGX kinds describe files whose single-precision values are
// MOR F and whose double-precision values are MOR D (FDX) or MOR G (FGX);
// they convert reals as the MORD and MORG kinds do.
//
// Use: the transfer asks item_conversion() once per item (or array) and, when
// changes_item() is false, moves the bytes as they are, whole arrays as one
// block. Otherwise it converts piece by piece - one element, or one half of
// a complex element - with convert_item_output() into a scratch area before
// writing, or convert_item_input() in place after reading. A result other
// than CONVERT_NORMAL is worth a warning (error 95); the transfer goes on
// with whatever the routine stored.
#ifndef ZR_CVT_CONVERT_KIND_H
#define ZR_CVT_CONVERT_KIND_H

#include <cstddef>
#include <cstdint>

namespace zr {

enum ConvertKind : uint8_t {
  CONVERT_IEEE = 0,
  CONVERT_MOR_G = 1,
  CONVERT_MOR_D = 2,
  CONVERT_IBM = 3,
  CONVERT_CRAY = 4,
  CONVERT_FDX = 5,
  CONVERT_FGX = 6,
};

enum class ConvertDirection : uint8_t { Output, Input };

// The result of a successful conversion routine.
constexpr int32_t CONVERT_NORMAL = 1;

// A routine of the non-native conversion family.
using ForeignConversion = int32_t (*)(const void* in, int32_t options, void* out);

struct ItemConversion {
  ForeignConversion routine;  // null: the value is not converted
  bool reverse;               // the bytes of each piece are reversed
};

// The treatment of one item of the given type code (the item descriptor's)
// on a unit whose convert bit is set.
ItemConversion item_conversion(int type_code, uint8_t kind, bool big_endian,
                               ConvertDirection direction);

inline bool changes_item(const ItemConversion& c) { return c.routine != nullptr || c.reverse; }

// Converts one piece of `size` bytes (at most 16) from `item` into `scratch`
// for writing. Returns the routine's result, CONVERT_NORMAL when none ran.
int32_t convert_item_output(const ItemConversion& c, const void* item, void* scratch, size_t size);

// Converts one piece of `size` bytes (at most 16) just read, in place.
int32_t convert_item_input(const ItemConversion& c, void* item, size_t size);

}  // namespace zr

#endif
