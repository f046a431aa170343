// Specifiers of one READ or WRITE that override its connection's modes.
#include "io/statement_modes.h"

#include <cstring>

#include "core/control_flags.h"
#include "core/item_descriptor.h"
#include "io/open_request.h"

namespace zr {

namespace {

constexpr uint32_t kEdited = SU_FORMATTED | SU_LIST | SU_NAMELIST;

// One field of the item: where it lies, the last code of its table, the
// statements that may give it and the status of a value outside the table.
struct Field {
  unsigned shift;
  int32_t last;
  uint32_t allowed;  // the direction and form bits of the statements that take it
  uint8_t given;
  status_t bad_value;
};

constexpr Field kFields[] = {
    {ZR_SPECIFIER_BLANK, BLANK_NULL, SU_READ | kEdited, SM_BLANK, kIllegalBlank},
    {ZR_SPECIFIER_PAD, PAD_YES, SU_READ | kEdited, SM_PAD, kIllegalPad},
    {ZR_SPECIFIER_DELIM, DELIM_QUOTE, SU_WRITE | SU_LIST | SU_NAMELIST, SM_DELIM, kIllegalDelim},
    {ZR_SPECIFIER_SIGN, SIGN_PROCESSOR, SU_WRITE | kEdited, SM_SIGN, kInvalidArgument},
    {ZR_SPECIFIER_DECIMAL, DECIMAL_COMMA, SU_READ | SU_WRITE | kEdited, SM_DECIMAL,
     kInvalidArgument},
    {ZR_SPECIFIER_ROUND, ROUND_PROCESSOR_MODE, SU_READ | SU_WRITE | kEdited, SM_ROUND,
     kInvalidArgument},
};

inline int32_t code_at(uint32_t word, unsigned shift) {
  return static_cast<int32_t>((word >> shift) & ZR_SPECIFIER_FIELD_MASK);
}

// The refusal of a field the statement may not have.
status_t not_allowed(const Field& f, uint32_t use) {
  if (use & SU_UNFORMATTED) {
    if (f.given == SM_DELIM) return kDelimUnformatted;
    if (f.given == SM_PAD) return kPadUnformatted;
  }
  return kInvalidArgument;
}

void save_connection_modes(LUB* L) { L->stmt.saved_modes = L->modes; }

}  // namespace

status_t take_statement_modes(LUB* L, uint32_t control, uint32_t use, const char** desc,
                              zr_word** addr) {
  if (!(control & CF_SPECIFIERS)) return kOk;
  const int type = static_cast<signed char>((*desc)[0]);
  if (type != TC_INT4 && type != TC_UINT4) return kInvalidArgument;
  Item it{};
  ArrayRecord arr{};
  if (status_t s = decode_item(desc, addr, &it, &arr)) return s;
  uint32_t word;
  std::memcpy(&word, it.data, sizeof word);

  // Every field is checked before any mode changes.
  uint8_t given = 0;
  for (const Field& f : kFields) {
    const int32_t code = code_at(word, f.shift);
    if (code == 0) continue;
    if ((f.allowed & use) != use) return not_allowed(f, use);
    if (code > f.last) return f.bad_value;
    given |= f.given;
  }
  if (given == 0) return kOk;

  if (L->stmt.specifiers == 0) save_connection_modes(L);
  L->stmt.specifiers |= given;
  if (given & SM_BLANK) {
    if (code_at(word, ZR_SPECIFIER_BLANK) == BLANK_NULL) L->modes.flags |= MD_BLANK_NULL;
    else L->modes.flags &= ~MD_BLANK_NULL;
  }
  if (given & SM_PAD) {
    // PAD='YES' is what OPEN's PAD='YES' is: padding under the
    // standard-semantics option.
    if (code_at(word, ZR_SPECIFIER_PAD) == PAD_YES && (L->conn.options & OPT_STD_SEMANTICS))
      L->modes.flags |= MD_PAD;
    else L->modes.flags &= ~MD_PAD;
  }
  if (given & SM_DELIM) {
    const int32_t d = code_at(word, ZR_SPECIFIER_DELIM);
    L->modes.delimiter = d == DELIM_APOSTROPHE ? '\'' : d == DELIM_QUOTE ? '"' : 0;
  }
  if (given & SM_SIGN) L->modes.sign_mode = static_cast<uint8_t>(code_at(word, ZR_SPECIFIER_SIGN));
  if (given & SM_DECIMAL)
    L->modes.decimal_mode = static_cast<uint8_t>(code_at(word, ZR_SPECIFIER_DECIMAL));
  if (given & SM_ROUND)
    L->modes.round_mode = static_cast<uint8_t>(code_at(word, ZR_SPECIFIER_ROUND));
  if (given & (SM_SIGN | SM_DECIMAL | SM_ROUND)) settle_edit_modes(L);
  return kOk;
}

}  // namespace zr
