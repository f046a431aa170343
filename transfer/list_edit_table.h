// The list-directed edit table: the edit descriptor that list-directed and
// namelist output give a value of each type, and whose edit codes also drive
// list-directed and namelist input. The second table is the one a unit uses
// under the compatible-unformatted option (third flag word OPT_COMPAT_UNFORMATTED);
// it widens small integers and the IEEE reals.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "transfer/compiled_format.h"

namespace zr::fmt {

struct ListEdit {
  int16_t w;  // field width; 0 for character values (the value's length)
  int16_t d;
  int16_t e;
  uint8_t code;  // EC_IW, EC_LW, EC_GWDE or EC_AW
};

namespace detail {

struct ListEditRow {
  int type;
  ListEdit first;
  ListEdit second;
};

constexpr ListEdit I(int w) { return {static_cast<int16_t>(w), 0, 0, EC_IW}; }
constexpr ListEdit L(int w) { return {static_cast<int16_t>(w), 0, 0, EC_LW}; }
constexpr ListEdit G(int w, int d, int e) {
  return {static_cast<int16_t>(w), static_cast<int16_t>(d), static_cast<int16_t>(e), EC_GWDE};
}
constexpr ListEdit A() { return {0, 0, 0, EC_AW}; }

constexpr ListEditRow kRows[] = {
    {5, I(5), I(12)},
    {6, I(5), I(12)},  // 1-byte integers
    {7, I(7), I(12)},
    {8, I(7), I(12)},  // 2-byte integers
    {9, I(12), I(12)},
    {10, I(12), I(12)},
    {11, I(22), I(22)},
    {12, I(22), I(22)},
    {13, L(2), L(2)},
    {14, L(2), L(2)},
    {15, L(2), L(2)},
    {16, L(2), L(2)},
    {17, L(2), L(2)},
    {25, G(15, 7, 2), G(15, 7, 2)},  // MOR F
    {26, G(15, 7, 2), G(16, 6, 2)},  // IEEE single
    {28, G(14, 7, 2), G(14, 7, 2)},  // complex, IEEE single parts
    {29, G(14, 7, 2), G(16, 6, 2)},
    {31, G(14, 7, 2), G(14, 7, 2)},    // complex, MOR F parts
    {40, G(23, 15, 3), G(25, 15, 3)},  // complex, IEEE double parts
    {42, G(23, 16, 2), G(23, 16, 2)},  // complex, MOR D parts
    {43, G(23, 15, 3), G(23, 15, 3)},  // complex, MOR G parts
    {44, G(23, 16, 3), G(23, 16, 3)},  // complex, IEEE double parts
    {45, G(24, 16, 2), G(24, 16, 2)},  // MOR D
    {46, G(24, 15, 3), G(24, 15, 3)},  // MOR G
    {48, G(24, 15, 3), G(25, 15, 3)},  // IEEE double
    {50, G(43, 33, 4), G(43, 33, 4)},  // 16-byte real
    {56, A(), A()},                    // character
};

struct Table {
  ListEdit row[2][64];
};

constexpr Table make_table() {
  Table t{};
  for (const ListEditRow& r : kRows) {
    t.row[0][r.type] = r.first;
    t.row[1][r.type] = r.second;
  }
  return t;
}

}  // namespace detail

inline constexpr detail::Table kListEditTable = detail::make_table();

// Whether L edits with the second table.
inline bool uses_second_list_table(const LUB* L) {
  return (L->conn.options & OPT_COMPAT_UNFORMATTED) != 0;
}

// The row of type code t (0..63), or null when the type has none.
inline const ListEdit* list_edit(int t, bool second) {
  if (t < 0 || t >= 64) return nullptr;
  const ListEdit* e = &kListEditTable.row[second ? 1 : 0][t];
  return e->code == 0 ? nullptr : e;
}

}  // namespace zr::fmt
