// The table of which conversion and which byte reversal each CONVERT kind
// applies to each item type in unformatted transfers.
#include "cvt/convert_kind.h"

#include <algorithm>
#include <cstring>

#include "zetrun/cvt_nonnative.h"

namespace zr {
namespace {

// What an item type is, as far as conversion is concerned.
enum ItemForm : uint8_t {
  FORM_UNCHANGED,  // character, 16-byte real, markers, unknown codes
  FORM_INTEGER,    // integers and logicals: byte order only
  FORM_IEEE_S,
  FORM_IEEE_T,
  FORM_MOR_F,
  FORM_MOR_D,
  FORM_MOR_G,
};
constexpr int REAL_FORMS = 5;  // FORM_IEEE_S .. FORM_MOR_G

struct ItemType {
  ItemForm form;
  uint8_t piece;  // bytes of one element, or of one half of a complex one
};

struct TypeTable {
  ItemType entry[64];
  constexpr TypeTable() : entry() {
    for (auto& e : entry) e = {FORM_UNCHANGED, 0};
    for (int t : {5, 6, 14}) entry[t] = {FORM_INTEGER, 1};
    for (int t : {7, 8, 15}) entry[t] = {FORM_INTEGER, 2};
    for (int t : {9, 10, 13, 16}) entry[t] = {FORM_INTEGER, 4};
    for (int t : {11, 12, 17}) entry[t] = {FORM_INTEGER, 8};
    entry[25] = {FORM_MOR_F, 4};
    entry[26] = {FORM_IEEE_S, 4};
    entry[28] = {FORM_IEEE_S, 4};  // COMPLEX(4)
    entry[29] = {FORM_IEEE_S, 4};
    entry[31] = {FORM_MOR_F, 4};
    entry[40] = {FORM_IEEE_T, 8};  // COMPLEX(8)
    entry[44] = {FORM_IEEE_T, 8};
    entry[42] = {FORM_MOR_D, 8};
    entry[43] = {FORM_MOR_G, 8};
    entry[45] = {FORM_MOR_D, 8};
    entry[46] = {FORM_MOR_G, 8};
    entry[48] = {FORM_IEEE_T, 8};
  }
};
constexpr TypeTable TYPES;

constexpr int KINDS = 7;

// Rows: conversion kind; columns: the item's format in memory, in the order
// IEEE single, IEEE double, MOR F, MOR D, MOR G.
constexpr ForeignConversion OUTPUT[KINDS][REAL_FORMS] = {
    {nullptr, nullptr, cvt_mor_f_to_ieee_single, cvt_mor_d_to_ieee_double,
     cvt_mor_g_to_ieee_double},
    {cvt_ieee_single_to_mor_f, cvt_ieee_double_to_mor_g, nullptr, nullptr, nullptr},
    {cvt_ieee_single_to_mor_f, cvt_ieee_double_to_mor_d, nullptr, nullptr, nullptr},
    {cvt_ieee_single_to_ibm_short, cvt_ieee_double_to_ibm_long, nullptr, nullptr, nullptr},
    {nullptr, cvt_ieee_double_to_cray, nullptr, nullptr, nullptr},
    {cvt_ieee_single_to_mor_f, cvt_ieee_double_to_mor_d, nullptr, nullptr, nullptr},  // FDX
    {cvt_ieee_single_to_mor_f, cvt_ieee_double_to_mor_g, nullptr, nullptr, nullptr},  // FGX
};

constexpr ForeignConversion INPUT[KINDS][REAL_FORMS] = {
    {nullptr, nullptr, cvt_ieee_single_to_mor_f, cvt_ieee_double_to_mor_d,
     cvt_ieee_double_to_mor_g},
    {cvt_mor_f_to_ieee_single, cvt_mor_g_to_ieee_double, nullptr, nullptr, nullptr},
    {cvt_mor_f_to_ieee_single, cvt_mor_d_to_ieee_double, nullptr, nullptr, nullptr},
    {cvt_ibm_short_to_ieee_single, cvt_ibm_long_to_ieee_double, nullptr, nullptr, nullptr},
    {nullptr, cvt_cray_to_ieee_double, nullptr, nullptr, nullptr},
    {cvt_mor_f_to_ieee_single, cvt_mor_d_to_ieee_double, nullptr, nullptr, nullptr},  // FDX
    {cvt_mor_f_to_ieee_single, cvt_mor_g_to_ieee_double, nullptr, nullptr, nullptr},  // FGX
};

void reverse_bytes(void* p, size_t size) {
  unsigned char* b = static_cast<unsigned char*>(p);
  std::reverse(b, b + size);
}

}  // namespace

ItemConversion item_conversion(int type_code, uint8_t kind, bool big_endian,
                               ConvertDirection direction) {
  if (type_code < 0 || type_code > 63) return {nullptr, false};
  const ItemType t = TYPES.entry[type_code];
  switch (t.form) {
    case FORM_UNCHANGED: return {nullptr, false};
    case FORM_INTEGER: return {nullptr, big_endian && t.piece > 1};
    default: break;
  }
  if (kind >= KINDS) return {nullptr, false};
  const int column = t.form - FORM_IEEE_S;
  ForeignConversion routine = direction == ConvertDirection::Output ? OUTPUT[kind][column]
                                                                    : INPUT[kind][column];
  return {routine, kind == CONVERT_IEEE && big_endian};
}

int32_t convert_item_output(const ItemConversion& c, const void* item, void* scratch, size_t size) {
  int32_t result = CONVERT_NORMAL;
  if (c.routine != nullptr) {
    result = c.routine(item, 0, scratch);
  } else {
    std::memcpy(scratch, item, size);
  }
  if (c.reverse) reverse_bytes(scratch, size);
  return result;
}

int32_t convert_item_input(const ItemConversion& c, void* item, size_t size) {
  if (c.reverse) reverse_bytes(item, size);
  if (c.routine == nullptr) return CONVERT_NORMAL;
  unsigned char converted[16];
  int32_t result = c.routine(item, 0, converted);
  std::memcpy(item, converted, size);
  return result;
}

}  // namespace zr
