// READ, WRITE and PRINT: st_read/st_write open zetrun's statement with no
// items, each transfer_* call is one continuation call with one item, and
// st_read_done/st_write_done end it. IOLENGTH= counts the same items.
#include <cstring>

#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/items.h"
#include "bridge/gfortran/namelist.h"
#include "bridge/gfortran/statement.h"
#include "zetrun.h"

namespace zg {
namespace {

// What a data-transfer statement is refused, or answered, before it starts.
void check_modes(const DtBlock* dt) {
  const uint32_t g = dt->common.flags;
  const Common& c = dt->common;
  if (g & dt::kDtio) refuse(c, "user-defined derived-type I/O");
  if ((g & dt::kPos) && (g & dt::kNamelist)) refuse(c, "POS= in a NAMELIST statement");
  if (g & dt::kId) *dt->id = 0;  // asynchronous statements are done at once
}

// The words of the statement's BLANK=, PAD=, DELIM=, SIGN=, DECIMAL= and
// ROUND= and their codes for zetrun.
struct ModeWord {
  std::string_view text;
  int32_t code;
};
constexpr ModeWord kBlankWords[] = {{"NULL", ZR_OPEN_BLANK_NULL}, {"ZERO", ZR_OPEN_BLANK_ZERO}};
constexpr ModeWord kPadWords[] = {{"YES", ZR_OPEN_PAD_YES}, {"NO", ZR_OPEN_PAD_NO}};
constexpr ModeWord kDelimWords[] = {{"APOSTROPHE", ZR_OPEN_DELIM_APOSTROPHE},
                                    {"QUOTE", ZR_OPEN_DELIM_QUOTE},
                                    {"NONE", ZR_OPEN_DELIM_NONE}};
constexpr ModeWord kSignWords[] = {{"PLUS", ZR_OPEN_SIGN_PLUS},
                                   {"SUPPRESS", ZR_OPEN_SIGN_SUPPRESS},
                                   {"PROCESSOR_DEFINED", ZR_OPEN_SIGN_PROCESSOR_DEFINED}};
constexpr ModeWord kDecimalWords[] = {{"POINT", ZR_OPEN_DECIMAL_POINT},
                                      {"COMMA", ZR_OPEN_DECIMAL_COMMA}};
constexpr ModeWord kRoundWords[] = {{"UP", ZR_OPEN_ROUND_UP},
                                    {"DOWN", ZR_OPEN_ROUND_DOWN},
                                    {"ZERO", ZR_OPEN_ROUND_ZERO},
                                    {"NEAREST", ZR_OPEN_ROUND_NEAREST},
                                    {"COMPATIBLE", ZR_OPEN_ROUND_COMPATIBLE},
                                    {"PROCESSOR_DEFINED", ZR_OPEN_ROUND_PROCESSOR_DEFINED}};

template <size_t N>
uint32_t mode_field(CharRef value, const ModeWord (&words)[N], int shift) {
  const std::string_view t = value_text(value.ptr, value.len);
  for (const ModeWord& w : words) {
    if (equals_upper(t, w.text)) return ZR_SPECIFIER(shift, w.code);
  }
  // zetrun refuses a value that is none of the words.
  return ZR_SPECIFIER(shift, ZR_SPECIFIER_BAD_VALUE);
}

// The statement's specifiers packed as zetrun's first item takes them
// (ZR_CF_SPECIFIERS); 0 when it gives none. zetrun itself refuses one the
// statement may not have.
uint32_t packed_modes(const DtBlock* dt) {
  const uint32_t g = dt->common.flags;
  uint32_t w = 0;
  if (g & dt::kBlank) w |= mode_field(ref(dt->blank), kBlankWords, ZR_SPECIFIER_BLANK);
  if (g & dt::kPad) w |= mode_field(ref(dt->pad), kPadWords, ZR_SPECIFIER_PAD);
  if (g & dt::kDelim) w |= mode_field(ref(dt->delim), kDelimWords, ZR_SPECIFIER_DELIM);
  if (g & dt::kSign) w |= mode_field(ref(dt->sign), kSignWords, ZR_SPECIFIER_SIGN);
  if (g & dt::kDecimal) w |= mode_field(ref(dt->decimal), kDecimalWords, ZR_SPECIFIER_DECIMAL);
  if (g & dt::kRound) w |= mode_field(ref(dt->round), kRoundWords, ZR_SPECIFIER_ROUND);
  return w;
}

void start(DtBlock* dt, bool input) {
  Common& c = dt->common;
  Stmt& s = stmt_of(dt);
  s = Stmt{};
  s.input = input;
  enter_statement(c);
  check_modes(dt);
  const uint32_t g = c.flags;
  uint32_t z = base_flags() | handler_flags(g);
  s.specifiers = packed_modes(dt);
  if (s.specifiers != 0) z |= ctl::kSpecifiers;
  if (g & dt::kNamelist) {
    s.zflags = z;
    s.group = namelist_begin(dt);
    return;
  }
  const bool internal = (g & dt::kInternalUnit) != 0;
  const bool formatted = (g & dt::kFormat) != 0;
  const bool list_directed = (g & dt::kList) != 0;
  const bool direct = (g & dt::kRec) != 0;

  ItemList items;
  // The specifiers go ahead of everything, the internal file included.
  if (s.specifiers != 0) items.scalar(TC_INT4, &s.specifiers);
  if (internal && !add_internal_unit(dt, items)) refuse(c, "an internal file of this rank");
  // POS= of a stream unit goes first; zetrun refuses it on other units.
  const bool pos = (g & dt::kPos) != 0;
  if (pos) {
    z |= ctl::kPos;
    items.scalar(TC_INT8, &dt->pos);
  }
  if (formatted && (g & dt::kAdvance)) {
    z |= ctl::kAdvance;
    items.chars(dt->advance.ptr, dt->advance.len);
    if (input && (g & dt::kSize)) {
      z |= ctl::kSize;
      items.scalar(TC_INT8, dt->size);
    }
  }
  items.end(TC_END_CALL);
  s.zflags = z;

  zr_word format[3] = {static_cast<zr_word>(dt->format.len), 0,
                       reinterpret_cast<zr_word>(dt->format.ptr)};
  const uint32_t zf = z | ctl::kRuntimeFormat;
  const zr_word unit = zetrun_unit(c.unit);
  int32_t rec = 0;
  if (direct) {
    // zetrun's record numbers are 32-bit; a larger one is out of range.
    rec = dt->rec > 0 && dt->rec <= INT32_MAX ? static_cast<int32_t>(dt->rec) : 0;
  }
  int32_t r;
  if (internal && formatted) {
    s.xmit = input ? for_read_int_fmt_xmit : for_write_int_fmt_xmit;
    r = (input ? for_read_int_fmt : for_write_int_fmt)(s.block, zf, format, nullptr, items.desc,
                                                       items.addr);
  } else if (internal && list_directed) {
    s.xmit = input ? for_read_int_lis_xmit : for_write_int_lis_xmit;
    r = (input ? for_read_int_lis : for_write_int_lis)(s.block, z, items.desc, items.addr);
  } else if (direct && formatted) {
    s.xmit = input ? for_read_dir_fmt_xmit : for_write_dir_fmt_xmit;
    r = (input ? for_read_dir_fmt : for_write_dir_fmt)(s.block, unit, zf, items.desc, items.addr,
                                                       rec, format, nullptr);
  } else if (direct) {
    s.xmit = input ? for_read_dir_xmit : for_write_dir_xmit;
    r = (input ? for_read_dir : for_write_dir)(s.block, unit, z, items.desc, items.addr, rec);
  } else if (formatted) {
    s.xmit = input ? for_read_seq_fmt_xmit : for_write_seq_fmt_xmit;
    r = (input ? for_read_seq_fmt : for_write_seq_fmt)(s.block, unit, zf, format, nullptr,
                                                       items.desc, items.addr);
  } else if (list_directed) {
    s.xmit = input ? for_read_seq_lis_xmit : for_write_seq_lis_xmit;
    r = (input ? for_read_seq_lis : for_write_seq_lis)(s.block, unit, z, items.desc, items.addr);
  } else if (input && !internal && !pos && s.specifiers == 0) {
    // An unformatted READ begins with its first item, so that the run-time
    // can read a large record straight into that item's storage.
    s.xmit = for_read_seq_xmit;
    s.deferred = true;
    s.block[0] = unit;
    return;
  } else if (input) {
    s.xmit = for_read_seq_xmit;
    r = for_read_seq(s.block, unit, z, items.desc, items.addr);
  } else {
    s.xmit = for_write_seq_xmit;
    r = for_write_seq(s.block, unit, z, items.desc, items.addr);
  }
  if (r != 0) {
    s.failed = true;
    settle(c, z, r);
  }
}

// One call of the statement in zetrun; desc ends with the call's end.
inline void pass(DtBlock* dt, Stmt& s, const char* desc, zr_word* addr) {
  int32_t r;
  if (s.deferred) {
    s.deferred = false;
    r = for_read_seq(s.block, s.block[0], s.zflags, desc, addr);
  } else {
    r = s.xmit(s.block, desc, addr);
  }
  if (r != 0) {
    s.failed = true;
    settle(dt->common, s.zflags, r);
  }
}

// An output item waits for the next call: the item that turns out to be the
// statement's last then goes with the statement's end, which lets the
// run-time write a record of one large array straight from its storage.
// Input items go at once: the compiled code may use a value just read (an
// implied DO's bound) before its next call.
void send(DtBlock* dt, const char* item, const zr_word* addr, int words) {
  Stmt& s = stmt_of(dt);
  if (s.failed) return;
  if (s.input) {
    const char desc[4] = {item[0], item[1], TC_END_CALL, 0};
    zr_word copy[3 + 3 * kMaxItemRank];
    for (int i = 0; i < words; ++i) copy[i] = addr[i];
    pass(dt, s, desc, copy);
    return;
  }
  if (s.holding) {
    pass(dt, s, s.held.desc, s.held.addr);
    if (s.failed) return;
  }
  s.held.desc[0] = item[0];
  s.held.desc[1] = item[1];
  s.held.desc[2] = TC_END_CALL;
  s.held.desc[3] = 0;
  for (int i = 0; i < words; ++i) s.held.addr[i] = addr[i];
  s.holding = true;
  // A scalar item may be a temporary that the compiled code frees or
  // reuses as soon as the call returns (the result of TRIM or of a
  // concatenation; the one slot through which an array expression passes
  // each of its values): the held item keeps a copy, in the address words
  // it does not use, and a string too long for them goes at once. Array
  // items are the program's own storage, which stays.
  zr_word* spare = s.held.addr + words;
  const size_t room = sizeof s.held.addr - static_cast<size_t>(words) * sizeof(zr_word);
  if (item[1] == AF_ADDR) {
    const size_t n = element_size(item[0]);
    if (n <= room) {
      std::memcpy(spare, reinterpret_cast<const void*>(addr[0]), n);
      s.held.addr[0] = reinterpret_cast<zr_word>(spare);
      return;
    }
  } else if (item[1] == AF_LEN_ADDR) {
    const size_t n = static_cast<size_t>(addr[0]);  // the length, then the address
    if (n <= room) {
      if (n > 0) std::memcpy(spare, reinterpret_cast<const void*>(addr[1]), n);
      s.held.addr[1] = reinterpret_cast<zr_word>(spare);
      return;
    }
  } else {
    return;
  }
  s.holding = false;
  pass(dt, s, s.held.desc, s.held.addr);
}

void send(DtBlock* dt, const ItemList& items) { send(dt, items.desc, items.addr, items.na); }

void finish(DtBlock* dt) {
  Stmt& s = stmt_of(dt);
  if (s.group != nullptr) {
    namelist_end(dt, s);
  } else if (s.xmit != nullptr && !s.failed) {
    if (s.holding) {
      s.held.desc[2] = TC_END;
      pass(dt, s, s.held.desc, s.held.addr);
    } else {
      const char desc[2] = {TC_END, 0};
      zr_word none = 0;
      pass(dt, s, desc, &none);
    }
  }
  leave_statement();
}

// One scalar of a numeric or logical type. Read into a variable, it goes
// to zetrun at once in a call of its own (the element of an implied DO, the
// commonest call of all), which needs none of send's steps.
inline void scalar(DtBlock* dt, int gtype, void* p, int kind, const char* what) {
  Stmt& s = stmt_of(dt);
  const char t = type_code(gtype, kind);
  if (s.input && t != 0 && s.group == nullptr && s.xmit != nullptr) {
    if (s.failed) return;
    const char desc[4] = {t, AF_ADDR, TC_END_CALL, 0};
    zr_word addr = reinterpret_cast<zr_word>(p);
    pass(dt, s, desc, &addr);
    return;
  }
  if (s.group != nullptr) refuse(dt->common, "a namelist item outside its group");
  if (s.xmit == nullptr) {
    s.iolength += static_cast<int64_t>(type_size(gtype, kind));
    return;
  }
  const char item[2] = {t, AF_ADDR};
  if (t == 0) refuse(dt->common, what);
  const zr_word addr = reinterpret_cast<zr_word>(p);
  send(dt, item, &addr, 1);
}

void characters(DtBlock* dt, void* p, size_t len) {
  Stmt& s = stmt_of(dt);
  if (s.xmit == nullptr) {
    s.iolength += static_cast<int64_t>(len);
    return;
  }
  const char item[2] = {TC_CHAR, AF_LEN_ADDR};
  const zr_word addr[2] = {static_cast<zr_word>(len), reinterpret_cast<zr_word>(p)};
  send(dt, item, addr, 2);
}

void array(DtBlock* dt, ArrayDesc* d, int kind, size_t char_len) {
  Stmt& s = stmt_of(dt);
  const int gtype = d->type;
  const size_t elem = gtype == 6 ? char_len : type_size(gtype, kind);
  ArrayRun run;
  if (!array_run(d, elem, &run)) refuse(dt->common, "an array item of this rank");
  if (s.xmit == nullptr) {
    s.iolength += static_cast<int64_t>(run.count * elem);
    return;
  }
  const char t = type_code(gtype, gtype == 6 ? 1 : kind);
  if (t == 0) {
    refuse(dt->common, gtype == 5   ? "an array of derived type as one item"
                       : gtype == 6 ? "CHARACTER(KIND=4) items"
                                    : "an array of this type and kind");
  }
  ItemList items;
  add_array(items, t, run, char_len);
  send(dt, items);
}

}  // namespace
}  // namespace zg

using zg::DtBlock;

ZG_ENTRY(st_write)(DtBlock* dt) { zg::start(dt, false); }
ZG_ENTRY(st_read)(DtBlock* dt) { zg::start(dt, true); }
ZG_ENTRY(st_write_done)(DtBlock* dt) { zg::finish(dt); }
ZG_ENTRY(st_read_done)(DtBlock* dt) { zg::finish(dt); }

ZG_ENTRY(st_iolength)(DtBlock* dt) {
  zg::Stmt& s = zg::stmt_of(dt);
  s = zg::Stmt{};
  zg::enter_statement(dt->common);
}
ZG_ENTRY(st_iolength_done)(DtBlock* dt) {
  zg::Stmt& s = zg::stmt_of(dt);
  if (dt->iolength != nullptr) *dt->iolength = s.iolength;
  zg::leave_statement();
}

ZG_ENTRY(transfer_integer)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 1, p, kind, "INTEGER(16) items");
}
ZG_ENTRY(transfer_integer_write)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 1, p, kind, "INTEGER(16) items");
}
ZG_ENTRY(transfer_logical)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 2, p, kind, "LOGICAL(16) items");
}
ZG_ENTRY(transfer_logical_write)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 2, p, kind, "LOGICAL(16) items");
}
ZG_ENTRY(transfer_real)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 3, p, kind, "REAL(10) items");
}
ZG_ENTRY(transfer_real_write)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 3, p, kind, "REAL(10) items");
}
ZG_ENTRY(transfer_complex)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 4, p, kind, "COMPLEX(10) items");
}
ZG_ENTRY(transfer_complex_write)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 4, p, kind, "COMPLEX(10) items");
}
ZG_ENTRY(transfer_real128)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 3, p, 16, "REAL(16) items");
}
ZG_ENTRY(transfer_real128_write)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 3, p, 16, "REAL(16) items");
}
ZG_ENTRY(transfer_complex128)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 4, p, 16, "COMPLEX(16) items");
}
ZG_ENTRY(transfer_complex128_write)(DtBlock* dt, void* p, int kind) {
  zg::scalar(dt, 4, p, 16, "COMPLEX(16) items");
}
ZG_ENTRY(transfer_character)(DtBlock* dt, void* p, size_t len) { zg::characters(dt, p, len); }
ZG_ENTRY(transfer_character_write)(DtBlock* dt, void* p, size_t len) { zg::characters(dt, p, len); }
ZG_ENTRY(transfer_character_wide)(DtBlock* dt, void*, size_t, int) {
  zg::refuse(dt->common, "CHARACTER(KIND=4) items");
}
ZG_ENTRY(transfer_character_wide_write)(DtBlock* dt, void*, size_t, int) {
  zg::refuse(dt->common, "CHARACTER(KIND=4) items");
}
ZG_ENTRY(transfer_array)(DtBlock* dt, zg::ArrayDesc* d, int kind, size_t char_len) {
  zg::array(dt, d, kind, char_len);
}
ZG_ENTRY(transfer_array_write)(DtBlock* dt, zg::ArrayDesc* d, int kind, size_t char_len) {
  zg::array(dt, d, kind, char_len);
}
ZG_ENTRY(transfer_derived)(DtBlock* dt, void*, void*, void*) {
  zg::refuse(dt->common, "user-defined derived-type I/O");
}
