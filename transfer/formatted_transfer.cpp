// The transfer loop of the formatted statements.
#include "transfer/formatted_transfer.h"

#include <cstdlib>
#include <cstring>

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "transfer/compiled_format.h"
#include "transfer/format_compiler.h"
#include "transfer/format_interpreter.h"
#include "transfer/internal_file.h"
#include "transfer/item_editing.h"

namespace zr::fmt {
namespace {

// The lists of the running call.
struct Call {
  const char* desc;
  zr_word* addr;
};

int type_at(const char* desc) { return static_cast<signed char>(desc[0]); }

bool is_array_form(int form) { return form >= AF_ARRAY && form <= AF_BOUNDS_LEN; }
bool is_scalar_form(int form) {
  return form == AF_VALUE || form == AF_ADDR || form == AF_LEN_ADDR || form == AF_ADDR10;
}

// What the item lists hold next, seen without consuming anything.
enum class Next { Data, CallEnd, ListEnd };
struct Peek {
  Next next;
  bool skipped_empty;  // arrays of no elements were passed on the way
};

// A scalar is data whatever it holds, and its decoding cannot fail.
bool is_scalar_data(const char* desc) {
  const int t = type_at(desc);
  return t > 0 && t < 64 && is_scalar_form(desc[1]) &&
         (type_info(t).cls == TypeClass::Data || type_info(t).cls == TypeClass::Character);
}

// The items past arrays of no elements and derived-type brackets. Out of
// line: the look-ahead below settles the usual cases without it.
[[gnu::noinline]] Peek peek_past_arrays(Call c) {
  bool skipped = false;
  for (;;) {
    int t = type_at(c.desc);
    if (t == TC_END) return {Next::ListEnd, skipped};
    if (t == TC_END_CALL) return {Next::CallEnd, skipped};
    if (is_scalar_data(c.desc)) return {Next::Data, skipped};
    Item it;
    ArrayRecord a;
    // A faulty item is left for the real decode to report.
    if (t == TC_END63 || decode_item(&c.desc, &c.addr, &it, &a) != kOk)
      return {Next::Data, skipped};
    if (t == TC_STRUCT_BEGIN || t == TC_STRUCT_END) continue;
    if (is_array_form(a.form) && it.length == 0) {
      skipped = true;
      continue;
    }
    return {Next::Data, skipped};
  }
}

// Called at every format end and before every new descriptor; one item per
// call is the commonest case, which needs no decoding.
inline Peek peek_items(const FormattedStatement& st, Call c) {
  if (st.second_part || st.walk.remaining > 0) return {Next::Data, false};
  const int t = type_at(c.desc);
  if (t == TC_END) return {Next::ListEnd, false};
  if (t == TC_END_CALL) return {Next::CallEnd, false};
  if (is_scalar_data(c.desc)) return {Next::Data, false};
  return peek_past_arrays(c);
}

enum class Take { Element, CallEnd, ListEnd };

// Takes the next element (or complex part) of the item list. An array walks
// its elements in order; a complex element gives its real part and then its
// imaginary part; an array of no elements gives nothing.
status_t take_element(FormattedStatement& st, Call& c, EditItem* out, Take* how) {
  if (st.second_part) {
    *out = EditItem{st.second_part, st.item.type, int32_t(st.item.elem_len)};
    st.second_part = nullptr;
    *how = Take::Element;
    return kOk;
  }
  if (st.walk.remaining <= 0) {
    for (;;) {
      int t = type_at(c.desc);
      if (t == TC_END) {
        *how = Take::ListEnd;
        return kOk;
      }
      if (t == TC_END_CALL) {
        *how = Take::CallEnd;
        return kOk;
      }
      // Code 63 decodes like an end code without being one, and no
      // formatted transfer moves a type-62 item.
      if (t == TC_END63 || t == TC_VARIABLE) return kInvalidArgument;
      st.prepared = false;
      if (status_t s = decode_item(&c.desc, &c.addr, &st.item, &st.arr)) return s;
      if (t == TC_STRUCT_BEGIN || t == TC_STRUCT_END) continue;
      begin_elements(st.item, st.arr, &st.walk);
      if (st.walk.remaining <= 0) {
        st.last_item_empty = true;
        continue;
      }
      st.last_item_empty = false;
      // Contiguous complex arrays walk part by part already.
      st.split_parts = is_complex_type(t) && st.arr.form != AF_ARRAY && st.arr.form != AF_ARRAY_LEN;
      break;
    }
  }
  char* p = next_element(&st.walk);
  if (st.split_parts) st.second_part = p + st.item.elem_len;
  *out = EditItem{p, st.item.type, int32_t(st.item.elem_len)};
  *how = Take::Element;
  return kOk;
}

void raise_high_water(LUB* L) { L->buf.note_high_water(); }

// Room for n more bytes at the position of an output record.
status_t make_room(LUB* L, int32_t n) {
  if (L->buf.current + n <= L->buf.end) return kOk;
  return grow_output_record(L, (L->buf.current + n) - L->buf.end);
}

// I0, F0.d, G0 and their kin: the value decides the width. The text is
// made aside, so that the field overwrites no more of the record (after a
// TL) than its own width. Out of line: the usual field stays short.
[[gnu::noinline]] status_t output_minimal(LUB* L, const EditDescriptor& ed, const EditItem& it) {
  const int32_t bound = minimal_field_bound(ed, it);
  char small[512];
  char* scratch = bound <= int32_t(sizeof small) ? small
                                                 : static_cast<char*>(std::malloc(size_t(bound)));
  if (scratch == nullptr) return kNoMemory;
  int32_t w = 0;
  status_t s = item_output_minimal(L, ed, it, scratch, &w);
  if (status_t r = make_room(L, w)) {
    s = r;
  } else {
    std::memcpy(L->buf.current, scratch, size_t(w));
    L->buf.skip(w);
    raise_high_water(L);
  }
  if (scratch != small) std::free(scratch);
  if (s == kOutputConversion) {
    defer_failure(L->stmt.control, s);
    return kOk;
  }
  return s;
}

// Inlined into the transfer loop, as the hot path wants.
[[gnu::always_inline]] inline status_t output_field(LUB* L, const EditDescriptor& ed,
                                                    const EditItem& it) {
  int32_t w = ed.w > 0 ? ed.w : 0;
  if (w == 0 && minimal_width(ed, it.type)) return output_minimal(L, ed, it);
  if (status_t s = make_room(L, w)) return s;
  status_t s = item_output_editing(L, ed, it, L->buf.current);
  L->buf.skip(w);
  raise_high_water(L);
  if (s == kOutputConversion) {
    // The field holds what the conversion left; the statement goes on and
    // reports the error at its end.
    defer_failure(L->stmt.control, s);
    return kOk;
  }
  return s;
}

void output_literal(LUB* L, const EditDescriptor& ed) {
  std::memcpy(L->buf.current, ed.literal, size_t(ed.w));
  L->buf.skip(ed.w);
  raise_high_water(L);
}

// Characters of the record's data from the position on (none while the
// position is held past the data end).
int64_t data_left(const LUB* L) {
  if (L->pos.record_excess > 0 || L->buf.current >= L->buf.end) return 0;
  return L->buf.room();
}

// A field that the record's data does not fill: with padding the missing
// characters read as blanks and count as excess; under the standard-
// semantics option it is an error; otherwise the field is shortened.
status_t short_field(LUB* L, FormattedStatement& st, int32_t w, int64_t have, bool* pad) {
  *pad = false;
  if (st.pad) {
    *pad = true;
    L->pos.record_excess += uint32_t(w - have);
    return kOk;
  }
  if (st.strict) return st.nonadvancing ? kEndOfRecord : kTooMuchData;
  if (st.nonadvancing) st.end_of_record = true;
  return kOk;
}

// The position of the first separator (the comma, or the semicolon under
// DC) among the n characters at p, or n. Fields are short, so eight
// characters are tested at a time in a word rather than through a library
// call: a byte of x is zero where the text has the separator, and the lowest
// flagged byte of the zero-byte test is the first such byte (flags above it
// may be false, never below).
template <char Separator>
int32_t find_separator(const char* p, int32_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  int32_t k = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; k + 8 <= n; k += 8) {
    uint64_t x;
    std::memcpy(&x, p + k, 8);
    x ^= kOnes * static_cast<unsigned char>(Separator);
    if (uint64_t flags = (x - kOnes) & ~x & kHighs) return k + (__builtin_ctzll(flags) >> 3);
  }
#endif
  for (; k < n; ++k)
    if (p[k] == Separator) return k;
  return n;
}

bool ends_at_comma(uint8_t code, int type) {
  if (code == EC_A || code == EC_AW) return false;
  if ((code == EC_G || code == EC_GWD || code == EC_GWDE) && is_character_type(type)) return false;
  return true;
}

// Out of line: the plain field of input_field below stays short.
[[gnu::noinline]] status_t input_field_edited(LUB* L, FormattedStatement& st,
                                              const EditDescriptor& ed, const EditItem& it) {
  const int32_t w = ed.w > 0 ? ed.w : 0;
  const char* pos = L->buf.current;
  int64_t have = data_left(L);
  int32_t take = have < w ? int32_t(have) : w;
  bool comma = false;
  if (ends_at_comma(ed.code, it.type)) {
    const int32_t at = (ed.modes & FS_DECIMAL_COMMA) ? find_separator<';'>(pos, take)
                                                     : find_separator<','>(pos, take);
    if (at < take) {
      take = at;
      comma = true;
    }
  }
  int32_t length = take;
  bool pad = false;
  if (!comma && take < w) {
    if (status_t s = short_field(L, st, w, have, &pad)) return s;
  }
  char small[128];
  char* padded = nullptr;
  const char* field = pos;
  if (pad) {
    padded = w <= int32_t(sizeof small) ? small : static_cast<char*>(std::malloc(size_t(w)));
    if (padded == nullptr) return kNoMemory;
    std::memcpy(padded, pos, size_t(take));
    std::memset(padded + take, ' ', size_t(w - take));
    field = padded;
    length = w;
  }
  st.size_count += take + (comma ? 1 : 0);
  status_t s;
  if (length == ed.w) {
    s = item_input_editing(L, ed, field, it);
  } else {
    EditDescriptor shortened = ed;
    shortened.w = length;
    s = item_input_editing(L, shortened, field, it);
  }
  if (padded && padded != small) std::free(padded);
  L->buf.skip(take + (comma ? 1 : 0));
  return s;
}

inline status_t input_field(LUB* L, FormattedStatement& st, const EditDescriptor& ed,
                            const EditItem& it) {
  const int32_t w = ed.w;
  // A field inside the record's data that reads as a plain number holds no
  // separator and needs no padding: input_field_edited would change nothing.
  if (w > 0 && L->pos.record_excess == 0 && L->buf.end - L->buf.current >= w &&
      item_input_plain(ed, L->buf.current, it)) {
    st.size_count += w;
    L->buf.skip(w);
    return kOk;
  }
  return input_field_edited(L, st, ed, it);
}

// A literal on input takes the next characters of the record into the
// format itself (blanks past the record's data).
void input_literal(LUB* L, FormattedStatement& st, const EditDescriptor& ed) {
  char* text = const_cast<char*>(ed.literal);
  int32_t n = ed.w;
  int64_t have = data_left(L);
  int32_t take = have < n ? int32_t(have) : n;
  std::memcpy(text, L->buf.current, size_t(take));
  std::memset(text + take, ' ', size_t(n - take));
  L->buf.skip(take);
  if (st.pad) L->pos.record_excess += uint32_t(n - take);
}

// Q on input: the characters left in the record go into the item.
status_t input_q(LUB* L, const EditItem& it) {
  if (!is_integer_type(it.type) && !is_logical_type(it.type)) return kTypeMismatch;
  store_integer(it.addr, it.type, data_left(L));
  return kOk;
}

// "/" and reversion: the record ends and the next one begins.
status_t next_record(LUB* L, FormattedStatement& st) {
  st.record_from_slash = true;
  if (st.record_move) return st.record_move(L);
  if (st.internal) return next_internal_record(L);
  if (st.input) return read_input_record(L);
  status_t s = write_output_record(L);
  st.dollar = false;
  if (s != kOk) return s;
  return start_output_record(L);
}

// The call that carries one scalar of the type and form of the item before
// it, while a data descriptor prepared for that item is pushed back:
// the shape of an implied DO, one call per element. The element is edited
// as the general walk would edit it, without decoding the item anew or
// preparing the descriptor again; the rest of the call (its end, the next
// descriptor) is left to the general walk. False, with nothing done, in
// any other state.
bool scalar_continuation(const EditDescriptor& ed, const FormattedStatement& st, Call c) {
  if (!st.prepared || st.second_part || st.walk.remaining > 0) return false;
  if (!is_data_code(ed.code)) return false;
  const int t = type_at(c.desc);
  return t == st.item.type && c.desc[1] == st.arr.form &&
         (st.arr.form == AF_ADDR || st.arr.form == AF_ADDR10) &&
         type_at(c.desc + 2) == TC_END_CALL && type_info(t).cls == TypeClass::Data &&
         !is_complex_type(t);
}

// 1. The implied-DO short path: the element of the call's one scalar.
status_t edit_continuation_scalar(LUB* L, FormattedStatement& st, Call& c,
                                  const EditDescriptor& ed) {
  char* p = reinterpret_cast<char*>(c.addr[0]);
  c.desc += 2;
  c.addr += 1;
  st.item.data = p;
  st.walk.next = p + st.item.elem_len;
  st.last_item_empty = false;
  const EditItem it{p, st.prepared_type, int32_t(st.item.elem_len)};
  return st.input ? input_field(L, st, ed, it) : output_field(L, ed, it);
}

// 1a. The first element of the next record in the same shape, when the
// format is one repeated data descriptor: the format end stands pushed
// back and the call carries one scalar alike the item before it, for which
// the descriptor was kept. The format reverts and the kept descriptor is
// pushed back with its whole repeat count, prepared for the element, as the
// general walk would leave it before the element's field; the caller then
// begins the next record. False, with nothing done, in any other state.
bool reverts_to_kept(FormatState* fs, FormattedStatement& st, Call c) {
  const EditDescriptor& k = st.kept;
  if (st.second_part || st.walk.remaining > 0 || k.entry == nullptr) return false;
  if (k.modes != (fs->flags & FS_EDITING_MODES) || k.scale != fs->scale) return false;
  const int t = type_at(c.desc);
  if (t != st.item.type || t != st.kept_type || int32_t(st.item.elem_len) != st.kept_length ||
      c.desc[1] != st.arr.form || (st.arr.form != AF_ADDR && st.arr.form != AF_ADDR10) ||
      type_at(c.desc + 2) != TC_END_CALL || type_info(t).cls != TypeClass::Data ||
      is_complex_type(t))
    return false;
  int32_t repeat;
  if (!revert_to_only_descriptor(fs, k.entry, &repeat)) return false;
  EditDescriptor& ed = fs->held_descriptor;
  ed = k;
  ed.repeat = repeat;
  st.prepared = true;
  st.prepared_type = st.kept_prepared_type;
  return true;
}

// 2. The next entry of the format. What the items hold next tells the
// interpreter whether it may evaluate variable expressions now (not when
// the call has no further item) and whether their range errors count.
status_t fetch_descriptor(LUB* L, FormattedStatement& st, Call c, EditDescriptor* ed) {
  FormatState* fs = L->stmt.format_state;
  Peek p = peek_items(st, c);
  fs->flags &= ~FS_TERMINAL_SCAN;
  if (p.next == Next::CallEnd) fs->flags |= FS_TERMINAL_SCAN;
  else if (p.next == Next::ListEnd) fs->flags |= FS_NO_RANGE_ERRORS;
  st.prepared = false;
  return next_descriptor(L, ed);
}

// What the transfer loop does after one descriptor: go on with the next,
// end the call with the descriptor pushed back, or end the statement.
enum class Flow { Next, CallDone, StatementDone };

// Where the items end, the format stops: at the end of the call (the next
// call shows whether the statement goes on) or of the statement.
Flow stop_at(FormattedStatement& st, const Peek& p) {
  if (p.next == Next::CallEnd) return Flow::CallDone;
  if (p.skipped_empty) st.last_item_empty = true;
  return Flow::StatementDone;
}

// 3a. The format end: the statement ends, or the format reverts with a new
// record.
status_t format_end(LUB* L, FormattedStatement& st, Call c, Flow* flow) {
  const FormatState* fs = L->stmt.format_state;
  Peek p = peek_items(st, c);
  // Whether the statement ends or the format reverts is known only when
  // the next call shows its items.
  if (p.next == Next::CallEnd) {
    *flow = Flow::CallDone;
    return kOk;
  }
  if (p.next == Next::ListEnd) {
    if (p.skipped_empty && !(fs->flags & FS_DATA_REACHED) &&
        !(st.strict && (fs->flags & FS_EMPTY_FORMAT)))
      return kInfiniteLoop;
    *flow = stop_at(st, p);
    return kOk;
  }
  if (!(fs->flags & FS_DATA_REACHED)) return kInfiniteLoop;
  return next_record(L, st);
}

// Settles w, d, e and the item's type for the descriptor and the item: as
// the last time, when the descriptor comes from the same entry under the
// same modes and the item is alike (the next record's first element after
// reversion), else through prepare_descriptor.
status_t prepare(LUB* L, FormattedStatement& st, EditDescriptor& ed, EditItem& it) {
  const EditDescriptor& k = st.kept;
  if (ed.entry != nullptr && ed.entry == k.entry && ed.modes == k.modes && ed.scale == k.scale &&
      it.type == st.kept_type && it.length == st.kept_length) {
    ed.w = k.w;
    ed.d = k.d;
    ed.e = k.e;
    it.type = st.kept_prepared_type;
  } else {
    const int type = it.type;
    if (status_t s = prepare_descriptor(L, ed, it, st.input)) return s;
    st.kept = ed;
    st.kept_type = type;
    st.kept_length = it.length;
    st.kept_prepared_type = it.type;
  }
  st.prepared = true;
  st.prepared_type = it.type;
  return kOk;
}

// 3b. A data edit descriptor (or Q) and the next element: its field, and
// the rest of a repeat count over further elements of the same item.
status_t edit_data(LUB* L, FormattedStatement& st, Call& c, EditDescriptor& ed, Flow* flow) {
  const uint8_t code = ed.code;
  if (code != EC_Q && !is_data_code(code)) return kFormatSyntax;
  EditItem it;
  Take how;
  if (status_t s = take_element(st, c, &it, &how)) return s;
  if (how != Take::Element) {
    *flow = how == Take::CallEnd ? Flow::CallDone : Flow::StatementDone;
    return kOk;
  }
  if (code == EC_Q) return st.input ? input_q(L, it) : kOk;
  // A repeated descriptor over the elements of one item: w, d, e and the
  // type were settled at its first element.
  if (st.prepared) it.type = st.prepared_type;
  else if (status_t s = prepare(L, st, ed, it)) return s;
  status_t s = st.input ? input_field(L, st, ed, it) : output_field(L, ed, it);
  if (s != kOk) return s;
  if (st.split_parts) return kOk;
  // The same steps as going round the loop, without the dispatch.
  if (!st.input && it.type == TC_INT4 && ed.w > 0 &&
      (code == EC_I || code == EC_IW || code == EC_IWM)) {
    // The commonest run of all: INTEGER(4) elements written under I.
    const int32_t w = ed.w;
    while (ed.repeat > 1 && st.walk.remaining > 0) {
      --ed.repeat;
      const char* p = next_element(&st.walk);
      if ((s = make_room(L, w))) return s;
      s = integer4_output(ed, p, L->buf.current);
      L->buf.skip(w);
      raise_high_water(L);
      if (s == kOutputConversion) {
        defer_failure(L->stmt.control, s);
      } else if (s != kOk) {
        return s;
      }
    }
    return kOk;
  }
  while (ed.repeat > 1 && st.walk.remaining > 0) {
    --ed.repeat;
    it.addr = next_element(&st.walk);
    s = st.input ? input_field(L, st, ed, it) : output_field(L, ed, it);
    if (s != kOk) return s;
  }
  return kOk;
}

// 3. Carries out the descriptor in hand.
status_t carry_out(LUB* L, FormattedStatement& st, Call& c, EditDescriptor& ed, Flow* flow) {
  switch (ed.code) {
    case EC_FORMAT_END: return format_end(L, st, c, flow);
    case EC_SLASH: return next_record(L, st);
    case EC_DOLLAR:
      if (!st.input) {
        st.dollar = true;
        L->pos.flags |= PS_PENDING_PROMPT;
      }
      return kOk;
    case EC_COLON: {
      Peek p = peek_items(st, c);
      if (p.next != Next::Data) *flow = stop_at(st, p);
      return kOk;
    }
    case EC_LITERAL:
      if (st.input) {
        input_literal(L, st, ed);
        return kOk;
      }
      if (status_t s = make_room(L, ed.w)) return s;
      output_literal(L, ed);
      return kOk;
    default: return edit_data(L, st, c, ed, flow);
  }
}

// The general walk of transfer_items: descriptor after descriptor until
// the call's items or the statement end. Out of line, so that the short
// paths in front of it stay short.
[[gnu::noinline]] status_t walk_format(LUB* L, FormattedStatement& st, Call c, bool* ended) {
  FormatState* fs = L->stmt.format_state;
  // The descriptor in hand: the one the last call pushed back, if any.
  bool pushed_back;
  EditDescriptor& ed = in_hand(fs, &pushed_back);
  for (;;) {
    if (!pushed_back) {
      if (ed.repeat > 1 && ed.code != EC_FORMAT_END) {
        --ed.repeat;
      } else {
        if (status_t s = fetch_descriptor(L, st, c, &ed)) return s;
        // Stopped in front of an entry with variable expressions: the next
        // call evaluates it with the values it then has.
        if (ed.code == EC_INVALID) return kOk;
      }
    }
    pushed_back = false;
    Flow flow = Flow::Next;
    if (status_t s = carry_out(L, st, c, ed, &flow)) return s;
    if (flow == Flow::CallDone) {
      push_back(fs, ed);
      return kOk;
    }
    if (flow == Flow::StatementDone) {
      *ended = true;
      return kOk;
    }
  }
}

}  // namespace

status_t begin_formatted(LUB* L, const void* format, bool runtime, const zr_word* vars,
                         bool input) {
  FormatState* fs = L->stmt.format_state;
  if (fs == nullptr) return kInternalError;
  begin_format(L, nullptr);
  fs->flags |= L->modes.edit_modes & FS_EDIT_MODES;
  FormattedStatement& st = fs->statement.emplace<FormattedStatement>();
  st.input = input;
  fs->var_table = vars;
  if (format == nullptr) return kInvalidArgument;
  const uint8_t* compiled = static_cast<const uint8_t*>(format);
  if (runtime) {
    zr_word slot = 0;
    if (status_t s = compile_format(static_cast<const zr_word*>(format), &slot)) return s;
    st.compiled = reinterpret_cast<uint8_t*>(slot);
    fs->flags |= FS_RUNTIME_FORMAT;
    compiled = st.compiled;
  }
  fs->format_start = compiled;
  fs->current = compiled;
  return kOk;
}

void release_format(LUB* L) {
  FormatState* fs = L->stmt.format_state;
  if (fs == nullptr || !(fs->flags & FS_RUNTIME_FORMAT)) return;
  free_compiled_format(formatted_statement(fs).compiled);
  formatted_statement(fs).compiled = nullptr;
  fs->flags &= ~FS_RUNTIME_FORMAT;
}

status_t take_statement_items(LUB* L, uint32_t flags, const char** desc, zr_word** addr) {
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  Item it;
  ArrayRecord a;
  if (flags & CF_ADVANCE) {
    if (type_at(*desc) != TC_CHAR) return kInvalidArgument;
    if (status_t s = decode_item(desc, addr, &it, &a)) return s;
    const char* text = static_cast<const char*>(it.data);
    zr_word n = it.length;
    while (n > 0 && text[n - 1] == ' ') --n;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (n == 2 && up(text[0]) == 'N' && up(text[1]) == 'O') st.nonadvancing = true;
    else if (!(n == 3 && up(text[0]) == 'Y' && up(text[1]) == 'E' && up(text[2]) == 'S'))
      return kInvalidArgument;
  }
  if ((flags & CF_SIZE) && st.input) {
    if (!is_integer_type(type_at(*desc))) return kInvalidArgument;
    if (status_t s = decode_item(desc, addr, &it, &a)) return s;
    st.size_var = it.data;
    st.size_type = it.type;
  }
  return kOk;
}

status_t transfer_items(LUB* L, const char* desc, zr_word* addr, bool* ended) {
  FormatState* fs = L->stmt.format_state;
  FormattedStatement& st = formatted_statement(fs);
  Call c{desc, addr};
  *ended = false;
  const EditDescriptor* held = peek_descriptor(fs);
  if (held && held->code == EC_FORMAT_END && reverts_to_kept(fs, st, c)) {
    if (status_t s = next_record(L, st)) return s;
  }
  if (held && scalar_continuation(*held, st, c)) {
    if (status_t s = edit_continuation_scalar(L, st, c, *held)) return s;
    // The count goes on into the next call, as walk_format would leave it.
    if (repeat_held(fs)) return kOk;
  }
  return walk_format(L, st, c, ended);
}

status_t write_output_record(LUB* L) {
  // A record ended by "$" (or left by a non-advancing WRITE) goes out
  // without its line end; under FORTRAN carriage control its control
  // character says so.
  if ((L->pos.flags & PS_PENDING_PROMPT) && L->conn.carriage_control == CC_FORTRAN &&
      L->buf.capacity > kFortranReserve) {
    char& cc = L->buf.start[kFortranReserve];
    if (cc == ' ') cc = '$';
    else if (cc == '+') cc = '\0';
  }
  status_t s = put_record(L);
  L->pos.flags &= ~PS_PENDING_PROMPT;
  if (s != kOk) return s;
  ++L->pos.record_number;
  L->pos.flags &= ~PS_AS_OPENED;
  return kOk;
}

status_t read_input_record(LUB* L) {
  if (status_t s = read_record(L)) return s;
  ++L->pos.record_number;
  L->buf.begin_record(L->buf.current);
  return kOk;
}

void store_size(LUB* L) {
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  if (st.size_var) store_integer(st.size_var, st.size_type, st.size_count);
}

int32_t fail_statement(LUB* L, status_t m, status_t r) {
  if (L->stmt.format_state == nullptr) return report_unit_failure(ACT_RELEASE, m, r, L);
  FormattedStatement& st = formatted_statement(L->stmt.format_state);
  release_format(L);
  if (st.input) store_size(L);
  if (st.internal) finish_internal_file(L);
  else if (st.input) L->pos.partial_input = 0;
  if (already_reported(m)) return reported_result(m);
  return report_unit_failure(ACT_RELEASE, m, r, L);
}

}  // namespace zr::fmt
