// Item building shared by the transfers, internal files and namelist.
#include "bridge/gfortran/items.h"

namespace zg {

// Turns gfortran arrays and internal files into entries on an ItemList. array_run reduces a
// descriptor to a first address with merged extents and byte strides, and add_array picks the
// contiguous or the bounds form from that result; add_internal_unit chains the two when the
// internal file is an array. The entries hold addresses, not copies, so the storage must stay
// valid until the list is used.
size_t element_size(char type) {
  switch (type) {
    case TC_INT1:
    case TC_LOG1: return 1;
    case TC_INT2:
    case TC_LOG2: return 2;
    case TC_INT4:
    case TC_LOG4:
    case TC_REAL4: return 4;
    case TC_INT8:
    case TC_LOG8:
    case TC_REAL8:
    case TC_COMPLEX4: return 8;
    case TC_COMPLEX8: return 16;
    default: return 0;
  }
}

size_t type_size(int gtype, int kind) {
  if (gtype == 4) return 2 * static_cast<size_t>(kind);
  // REAL(10) occupies 16 bytes in storage.
  if (gtype == 3 && kind == 10) return 16;
  return static_cast<size_t>(kind);
}

bool array_run(const ArrayDesc* d, size_t elem_size, ArrayRun* out) {
  const ptrdiff_t span = d->span != 0 ? d->span : static_cast<ptrdiff_t>(elem_size);
  ptrdiff_t index = d->offset;
  out->count = 1;
  out->rank = 0;
  for (int i = 0; i < d->rank; ++i) {
    const Dim& m = d->dim[i];
    ptrdiff_t extent = m.upper - m.lower + 1;
    if (extent < 0) extent = 0;
    // The offset belongs to the element with all subscripts zero. For REAL(4) a(10,20) it is -11,
    // and -11 + 1 + 10 gives index 0.
    index += m.lower * m.stride;
    out->count *= static_cast<size_t>(extent);
    const ptrdiff_t bytes = m.stride * span;
    // In that array 4 bytes times extent 10 equals the next stride, 40, so both dimensions become
    // one of extent 200.
    if (out->rank > 0 && out->stride[out->rank - 1] * out->extent[out->rank - 1] == bytes) {
      out->extent[out->rank - 1] *= extent;
      continue;
    }
    // Tested only after merging fails, so an array of higher rank still passes when enough
    // dimensions are contiguous.
    if (out->rank == kMaxItemRank) return false;
    out->extent[out->rank] = extent;
    out->stride[out->rank] = bytes;
    ++out->rank;
  }
  if (out->rank == 0) {  // a scalar described as an array
    out->extent[0] = 1;
    out->stride[0] = static_cast<ptrdiff_t>(elem_size);
    out->rank = 1;
  }
  out->first = d->base + index * span;
  // One empty dimension empties the whole array; add_array then writes bounds 0 to -1.
  if (out->count == 0) {
    out->rank = 1;
    out->extent[0] = 0;
  }
  return true;
}

void add_array(ItemList& list, char type, const ArrayRun& run, size_t char_len) {
  // Contiguous elements are the common case, and the one the run-time moves
  // fastest (unformatted records go out from the item's storage).
  const size_t elem = type == TC_CHAR ? char_len : static_cast<size_t>(run.stride[0]);
  // A REAL(4) section with an 8-byte stride, or a reversed one, fails here and takes the bounds
  // form.
  if (run.rank == 1 && run.count > 0 && run.stride[0] > 0 &&
      static_cast<size_t>(run.stride[0]) == elem &&
      (type == TC_CHAR || elem == element_size(type))) {
    list.desc[list.nd++] = type;
    list.desc[list.nd++] = type == TC_CHAR ? AF_ARRAY_LEN : AF_ARRAY;
    list.addr[list.na++] = static_cast<zr_word>(run.count * elem);
    list.addr[list.na++] = reinterpret_cast<zr_word>(run.first);
    if (type == TC_CHAR) list.addr[list.na++] = static_cast<zr_word>(char_len);
    return;
  }
  list.desc[list.nd++] = type;
  list.desc[list.nd++] = type == TC_CHAR ? AF_BOUNDS_LEN : AF_BOUNDS;
  list.addr[list.na++] = run.rank;
  list.addr[list.na++] = reinterpret_cast<zr_word>(run.first);
  if (type == TC_CHAR) list.addr[list.na++] = static_cast<zr_word>(char_len);
  for (int i = 0; i < run.rank; ++i) {
    list.addr[list.na++] = 0;
    // Bounds restart at zero because run.first already includes the lower bounds.
    list.addr[list.na++] = run.extent[i] - 1;
    list.addr[list.na++] = run.stride[i];
  }
}

bool add_internal_unit(const DtBlock* dt, ItemList& list) {
  if (dt->internal_array == nullptr) {
    list.chars(dt->internal_unit.ptr, dt->internal_unit.len);
    return true;
  }
  ArrayRun run;
  const size_t len = dt->internal_array->elem_len;
  if (!array_run(dt->internal_array, len, &run)) return false;
  add_array(list, TC_CHAR, run, len);
  return true;
}

}  // namespace zg
