// Items of unformatted transfers: the runs of contiguous storage an item
// occupies, what the unit's CONVERT setting does to it, the conversion of
// a run of values, and the checks a connection must pass.
#pragma once
#include <cstdint>
#include "core/item_descriptor.h"
#include "core/lub.h"
#include "core/status.h"
#include "cvt/convert_kind.h"

namespace zr {

// The conversion items of this type undergo on L: none unless the convert
// bit is set and the item is numeric.
inline ItemConversion unit_conversion(const LUB* L, const Item& item, ConvertDirection d) {
  if (!(L->conn.flags & CN_CONVERT) || type_info(item.type).cls != TypeClass::Data)
    return {nullptr, false};
  return item_conversion(item.type, L->conn.convert_kind, (L->conn.flags & CN_BIG_ENDIAN) != 0, d);
}

inline bool is_array_form(int form) { return form >= AF_ARRAY && form <= AF_BOUNDS_LEN; }

// Element size of an array of forms 7 and 8 (a whole complex element).
inline zr_word bounds_element_size(const Item& item, const ArrayRecord& arr) {
  return arr.form == AF_BOUNDS ? zr_word{type_info(item.type).size} : item.elem_len;
}

// True when the item's bytes are one block of storage: scalars, forms 5
// and 6, and arrays with bounds whose strides pack the elements in order.
inline bool contiguous_item(const Item& item, const ArrayRecord& arr) {
  if (arr.form != AF_BOUNDS && arr.form != AF_BOUNDS_LEN) return true;
  zr_word expect = bounds_element_size(item, arr);
  for (int i = 0; i < arr.rank; ++i) {
    if (arr.dim[i].stride != expect) return false;
    expect *= arr.dim[i].upper - arr.dim[i].lower + 1;
  }
  return true;
}

// Calls fn(address, bytes, last) for each run of contiguous storage of a
// data item, in array element order; last marks the item's final run. A
// run is the whole item when it is contiguous, else a row along the first
// dimension when that dimension is packed, else one element. Stops at the
// first status fn returns other than 0.
template <class Fn>
status_t for_each_run(const Item& item, const ArrayRecord& arr, Fn&& fn) {
  if (item.length == 0) return kOk;
  if (contiguous_item(item, arr)) return fn(static_cast<char*>(item.data), item.length, true);
  const zr_word e = bounds_element_size(item, arr);
  const ArrayDim& d0 = arr.dim[0];
  const zr_word n0 = d0.upper - d0.lower + 1;
  const bool rows = d0.stride == e;
  zr_word sub[kMaxRank];
  for (int i = 1; i < arr.rank; ++i) sub[i] = arr.dim[i].lower;
  for (;;) {
    char* p = arr.base;
    for (int i = 1; i < arr.rank; ++i) p += (sub[i] - arr.dim[i].lower) * arr.dim[i].stride;
    int k = 1;
    while (k < arr.rank && sub[k] == arr.dim[k].upper) ++k;
    const bool last_row = k == arr.rank;
    if (rows) {
      status_t s = fn(p, n0 * e, last_row);
      if (s != kOk) return s;
    } else {
      for (zr_word j = 0; j < n0; ++j) {
        status_t s = fn(p + j * d0.stride, e, last_row && j == n0 - 1);
        if (s != kOk) return s;
      }
    }
    if (last_row) return kOk;
    for (int i = 1; i < arr.rank; ++i) {
      if (sub[i] < arr.dim[i].upper) {
        ++sub[i];
        break;
      }
      sub[i] = arr.dim[i].lower;
    }
  }
}

// Converts count pieces of piece bytes from src into dest for writing, or
// in place after reading; each piece that the conversion routine reports
// as failed logs the warning "floating point conversion failed" and the
// transfer goes on with what it stored.
void convert_run_output(const ItemConversion& c, const char* src, char* dest, zr_word count,
                        uint32_t piece);
void convert_run_input(const ItemConversion& c, char* p, zr_word count, uint32_t piece);

// The failure, if any, of an unformatted sequential statement on unit L:
// a direct-access unit (unless the compatibility option allows it) gives
// message 259 with IOSTAT 31, a formatted unit message 256 with IOSTAT 31.
// *iostat receives the IOSTAT status.
status_t check_unformatted_sequential(const LUB* L, status_t* iostat);

// The start of an unformatted sequential statement: acquires the unit and,
// when it is not connected, connects it with the given OPEN status. Returns
// null with *result set to what the entry point returns when that fails.
LUB* begin_unformatted_sequential(zr_word* block, zr_word unit, uint32_t flags, int kind,
                                  int32_t open_status, int32_t* result);

}  // namespace zr
