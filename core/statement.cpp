#include "core/statement.h"

#include "core/diagnostics.h"
#include "platform/platform.h"

namespace zr {

namespace {

inline uint32_t put_bit(uint32_t word, uint32_t bit, bool on) {
  return on ? word | bit : word & ~bit;
}

// Records of a unit that waited in the write buffer and could not be written
// when another unit's statement sent them out: the loss is this unit's, and
// its next statement reports it as the failed write it is. CLOSE reports it
// itself (the unit must be closed all the same); INQUIRE and OPEN do not
// touch the file's contents.
bool reports_lost_writes(int kind) {
  return kind != SK_CLOSE && kind != SK_INQUIRE && kind != SK_OPEN;
}

}  // namespace

LUB* begin_statement(zr_word* block, zr_word unit, uint32_t control, int kind, int32_t* result) {
  zr_word slot = unit;
  status_t s = is_unit_word(unit) ? acquire_lub(static_cast<int32_t>(unit), &slot, block, kind)
                                  : kInvalidUnit;
  if (s != kOk) {
    if (already_reported(s)) {
      // A held record of another unit could not be written.
      *result = reported_result(s);
      return nullptr;
    }
    record_io_message(s, static_cast<int32_t>(unit), "unknown");
    if (control & CF_ERR_RETURN) {
      *result = static_cast<int32_t>(error_number(s));
      return nullptr;
    }
    report_unit_word_status(s, unit, "unknown");
    *result = static_cast<int32_t>(error_number(s));
    return nullptr;
  }
  LUB* L = reinterpret_cast<LUB*>(slot);
  L->stmt.control = statement_returns(control);
  if ((L->conn.flags & CN_CONNECTED) && reports_lost_writes(kind) &&
      plat::take_write_failure(L->conn.handle)) {
    L->conn.last_sys_error = plat::last_error();
    *result = report_unit_failure(ACT_RELEASE, kWriteError, kWriteError, L);
    return nullptr;
  }
  return L;
}

void record_formatted_sequential_bits(LUB* L, uint32_t control) {
  L->stmt.control.bit22 = (control & CF_BIT22) != 0;
  L->stmt.control.bit23 = (control & CF_BIT23) != 0;
  L->stmt.control.reinterpret = (control & CF_REINTERPRET) != 0;
}

void record_connection_options(LUB* L, uint32_t control, bool conversion) {
  L->conn.options = put_bit(L->conn.options, OPT_CLASSIC, control & CF_CLASSIC);
  L->conn.options = put_bit(L->conn.options, OPT_STD_SEMANTICS, control & CF_STD_SEMANTICS);
  L->conn.options = put_bit(L->conn.options, OPT_NO_BLANK_BEFORE_CHAR,
                            control & CF_NO_BLANK_BEFORE_CHAR);
  bool compat = control & CF_COMPAT;
  L->conn.options = put_bit(L->conn.options, OPT_COMPAT_RECORDS | OPT_COMPAT_STATUS, compat);
  L->conn.options = put_bit(L->conn.options, OPT_COMPAT, compat);
  L->conn.options = put_bit(L->conn.options, OPT_NAME_PROMPT, control & CF_NAME_PROMPT);
  L->conn.options = put_bit(L->conn.options, OPT_COMPAT_UNFORMATTED | OPT_BLOCKED,
                            control & CF_COMPAT_UNFORMATTED);
  L->conn.options = put_bit(L->conn.options, OPT_TRUE_IS_ONE, control & CF_TRUE_IS_ONE);
  if (conversion) {
    uint32_t kind = (control & CF_CONVERT_KIND_MASK) >> CF_CONVERT_KIND_SHIFT;
    bool big_endian = control & CF_BIG_ENDIAN;
    // 0 and 255 both mean "no compiled default" unless big-endian is asked for.
    bool convert = big_endian || (kind != 0 && kind != 255);
    L->conn.flags = put_bit(L->conn.flags, CN_CONVERT, convert);
    L->conn.flags = put_bit(L->conn.flags, CN_BIG_ENDIAN, big_endian);
    L->conn.convert_kind = convert ? static_cast<uint8_t>(kind) : 0;
  }
}

void end_statement(LUB* L) { release_lub(L->id.unit); }

Item keyword_iomsg(const char* desc, zr_word* addr) {
  Item found{};
  if (!desc) return found;
  for (;;) {
    Item it{};
    ArrayRecord arr{};
    int code = 0;
    if (decode_keyword_item(&desc, &addr, &it, &arr, &code) != kOk) return found;
    if (type_info(it.type).cls == TypeClass::End) return found;
    if (code == ZR_KEY_IOMSG && it.type == TC_CHAR) found = it;
  }
}

int32_t with_iomsg(int32_t result, const Item& iomsg) {
  if (result != 0 && iomsg.data)
    copy_io_message(static_cast<char*>(iomsg.data), static_cast<size_t>(iomsg.length));
  return result;
}

}  // namespace zr
