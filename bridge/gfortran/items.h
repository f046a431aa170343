// Items as zetrun's descriptor and address lists carry them: one item (or
// a few) and the end of the call or of the statement.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bridge/gfortran/blocks.h"
#include "bridge/gfortran/codes.h"
#include "zetrun/types.h"

namespace zg {

// A short list on the stack: the most any bridged call passes is the
// internal file, ADVANCE=, SIZE= and an end.
struct ItemList {
  char desc[16];
  zr_word addr[8 + 3 * kMaxItemRank];
  int nd = 0;
  int na = 0;

  void scalar(char type, const void* p) {
    desc[nd++] = type;
    desc[nd++] = AF_ADDR;
    addr[na++] = reinterpret_cast<zr_word>(p);
  }
  void chars(const char* p, size_t len) {
    desc[nd++] = TC_CHAR;
    desc[nd++] = AF_LEN_ADDR;
    addr[na++] = static_cast<zr_word>(len);
    addr[na++] = reinterpret_cast<zr_word>(p);
  }
  void end(char code) {
    desc[nd++] = code;
    desc[nd++] = 0;
  }
};

// A gfortran array as one bounds-and-strides item: dimensions that follow
// each other in storage are merged, so that most arrays are one run.
struct ArrayRun {
  char* first;  // the first element
  int rank;
  ptrdiff_t extent[kMaxItemRank];
  ptrdiff_t stride[kMaxItemRank];  // bytes
  size_t count;                    // elements
};
// False when the array has more dimensions than an item can describe.
bool array_run(const ArrayDesc* d, size_t elem_size, ArrayRun* out);
// Appends the run as a form 7 item (form 8 with elem_len for CHARACTER).
void add_array(ItemList& list, char type, const ArrayRun& run, size_t char_len);

// Appends the statement's internal file, scalar or array, as an item;
// false when the array has more dimensions than an item can describe.
bool add_internal_unit(const DtBlock* dt, ItemList& list);

// zetrun's type code for a gfortran type (1 INTEGER, 2 LOGICAL, 3 REAL,
// 4 COMPLEX, 6 CHARACTER) and kind; 0 when zetrun has none. Inline: every
// scalar transfer call asks, with the type known where it is called.
constexpr char type_code(int gtype, int kind) {
  switch (gtype) {
    case 1:
      return kind == 1   ? TC_INT1
             : kind == 2 ? TC_INT2
             : kind == 4 ? TC_INT4
             : kind == 8 ? TC_INT8
                         : 0;
    case 2:
      return kind == 1   ? TC_LOG1
             : kind == 2 ? TC_LOG2
             : kind == 4 ? TC_LOG4
             : kind == 8 ? TC_LOG8
                         : 0;
    case 3: return kind == 4 ? TC_REAL4 : kind == 8 ? TC_REAL8 : 0;
    case 4: return kind == 4 ? TC_COMPLEX4 : kind == 8 ? TC_COMPLEX8 : 0;
    case 6: return kind == 1 ? TC_CHAR : 0;
    default: return 0;
  }
}
// Bytes of one element of a zetrun type code (0 for CHARACTER).
size_t element_size(char type);
// Bytes of one element of that type and kind.
size_t type_size(int gtype, int kind);

}  // namespace zg
