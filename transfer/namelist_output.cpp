// Namelist output: WRITE (u, NML=group). The group is written as records
// that each begin with a blank: a header "&GROUP" (the Fortran 90 form,
// chosen by the unit's standard-semantics option) or "$GROUP" (the
// traditional form), one record or more per member holding "NAME    =" and
// its values, and a last record "/" or "$END". Values are edited under the
// list-directed edit table's descriptor of their type; equal neighbouring
// elements of arrays passed with bounds share one value behind a repeat
// count. Namelist input answers the queries "?" and "=?" through here too.
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/format_state.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/record_output.h"
#include "io/statement_modes.h"
#include "io/statement_start.h"
#include "transfer/item_editing.h"
#include "transfer/list_edit_table.h"
#include "transfer/list_internal_file.h"
#include "transfer/namelist_group.h"
#include "zetrun/transfer.h"

namespace zr {

namespace {

using fmt::EditItem;
using fmt::ListEdit;
using nml::Cursor;
using nml::Member;
using nml::Shape;

// The path of the structure component being written grows in steps of
// this many characters.
constexpr size_t kPathStep = 5000;
// Fields edited away from the record (complex parts, values after a repeat
// count) use scratch of this size.
constexpr int kScratch = 64;

struct NamelistOutput {
  LUB* L;
  bool f90;         // "&GROUP ... /"
  bool as_spelled;  // names keep their case
  bool names_only;
  bool second_table;
  char delimiter;                // of character values; 0 for none
  char separator;                // between values: ",", or ";" under the decimal comma
  uint32_t modes;                // the statement's decimal, rounding and sign modes
  char* limit;                   // the record's last usable byte + 1
  size_t line_room;              // columns of a record after its leading blanks
  size_t reserve;                // columns kept after a value for the comma behind it
  list::InternalFile* internal;  // WRITE (internal-file, NML=group): its records
  zr_word record;                // the internal record being written
  char* path;                    // component path of a derived-type member
  size_t path_length;
  size_t path_capacity;
};

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The blank columns at the start of a record: the first column, and under
// FORTRAN carriage control (unless the classic defaults) a second one, the
// first of them being the carriage-control character.
inline int leading_blanks(const LUB* L) {
  return (L->conn.carriage_control == CC_FORTRAN && !(L->conn.options & OPT_CLASSIC)) ? 2 : 1;
}

// Starts a record: writes the one in the buffer first when asked, then
// prepares a blank record with its leading blank columns. A record that
// continues a character constant of the Fortran 90 form keeps only the
// carriage-control column: input reads column 1 there, and a blank would
// become part of the value.
status_t start_record(NamelistOutput* o, bool write, bool continuation = false) {
  LUB* L = o->L;
  if (o->internal) {
    // Each record of the group is the next element of the internal file.
    list::InternalFile* f = o->internal;
    if (write && f->records == 1) {
      // A scalar internal file holds the whole group in its one record:
      // each line goes on after a blank. A character constant that would
      // go on in a next record has none.
      const int blanks = leading_blanks(L);
      if (continuation || o->limit - L->buf.current < 1 + blanks) return kRecordOverflow;
      std::memset(L->buf.current, ' ', 1 + static_cast<size_t>(blanks));
      L->buf.skip(1 + blanks);
      return kOk;
    }
    if (write) {
      if (o->record + 1 >= f->records) return kRecordOverflow;
      ++o->record;
      L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
    }
    char* rec = f->data + o->record * f->length;
    std::memset(rec, ' ', static_cast<size_t>(f->length));
    L->buf.use_storage(rec, static_cast<size_t>(f->length));
  } else {
    if (write) {
      status_t s = put_record(L);
      if (s != kOk) return s;
      L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
      L->pos.flags &= ~PS_AS_OPENED;
    }
    status_t s = start_output_record(L);
    if (s != kOk) return s;
  }
  const bool fortran = L->conn.carriage_control == CC_FORTRAN;
  // The line width of list-directed output bounds namelist lines as well.
  char* limit = L->buf.end;
  if (L->conn.ld_width > 0) {
    char* w = L->buf.start + L->conn.ld_width - (fortran ? 1 : 0);
    if (w < limit) limit = w;
  }
  o->limit = limit;
  const int blanks = leading_blanks(L);
  for (int i = 0; i < blanks && L->buf.current < o->limit; ++i) L->buf.put(' ');
  o->line_room = static_cast<size_t>(o->limit - L->buf.current);
  if (continuation && o->f90) L->buf.back(fortran ? blanks - 1 : blanks);
  return kOk;
}

inline bool fits(const NamelistOutput* o, size_t n) {
  return static_cast<size_t>(o->limit - o->L->buf.current) >= n;
}

inline bool record_empty(const NamelistOutput* o) {
  // Only the blank columns of start_record are in the record.
  const LUB* L = o->L;
  return L->buf.position() <= leading_blanks(L);
}

// Puts n bytes as one piece: on a new record when this one has no room
// for it and o->reserve columns more, error 66 when not even an empty
// record has room for the piece.
status_t put_piece(NamelistOutput* o, const char* p, size_t n) {
  if (!fits(o, n + o->reserve) && !record_empty(o)) {
    status_t s = start_record(o, true);
    if (s != kOk) return s;
  }
  if (!fits(o, n)) return kRecordOverflow;
  o->L->buf.put(p, n);
  return kOk;
}

inline status_t put_char(NamelistOutput* o, char c) { return put_piece(o, &c, 1); }

// Descriptor e for one field of width w.
EditDescriptor descriptor(const ListEdit* e, int32_t w, uint32_t modes, bool integer) {
  EditDescriptor ed{};
  ed.code = e->code;
  ed.w = w;
  ed.d = (integer || e->d == 0) ? 1 : e->d;
  ed.e = e->e;
  ed.modes = modes;
  return ed;
}

// Keeps an output conversion error for the statement's end; any other
// editing failure ends it.
status_t note_editing(NamelistOutput* o, status_t s) {
  if (s == kOutputConversion) {
    defer_failure(o->L->stmt.control, s);
    return kOk;
  }
  return s;
}

// Edits one value (or one complex part) in minimal width into scratch;
// *from and *length select its text without surrounding blanks.
status_t edit_minimal(NamelistOutput* o, const ListEdit* e, int type, void* value, int32_t size,
                      char* scratch, int* from, int* length) {
  std::memset(scratch, ' ', kScratch);
  int32_t w = e->w < kScratch ? e->w : kScratch;
  bool integer = fmt::is_integer_type(type) || fmt::is_logical_type(type);
  const EditDescriptor ed = descriptor(e, w, FS_NO_G_ZERO_RULE | FS_MINIMAL | o->modes, integer);
  status_t s = note_editing(
      o, fmt::item_output_editing(o->L, ed, EditItem{value, type, size}, scratch));
  if (s != kOk) return s;
  int a = 0;
  while (a < w && scratch[a] == ' ') ++a;
  int b = a;
  while (b < w && scratch[b] != ' ') ++b;
  *from = a;
  *length = b - a;
  return kOk;
}

// The text of a repeat count, " r*", before the value it goes with.
size_t repeat_text(zr_word r, char* text, size_t size) {
  text[0] = ' ';
  auto res = std::to_chars(text + 1, text + size - 1, static_cast<uint64_t>(r));
  *res.ptr++ = '*';
  return static_cast<size_t>(res.ptr - text);
}

// A value's text goes out with its repeat count as one piece, so that no
// record ends in "r*" (which input reads as r null values).
status_t put_complex(NamelistOutput* o, const ListEdit* e, int type, char* value, int32_t part,
                     zr_word r) {
  char re[kScratch], im[kScratch];
  int ra, rn, ia, in;
  status_t s = edit_minimal(o, e, type, value, part, re, &ra, &rn);
  if (s == kOk) s = edit_minimal(o, e, type, value + part, part, im, &ia, &in);
  if (s != kOk) return s;
  char text[2 * kScratch + 32];
  size_t n = r >= 2 ? repeat_text(r, text, 32) : 0;
  if (r < 2) text[n++] = ' ';
  text[n++] = '(';
  std::memcpy(text + n, re + ra, static_cast<size_t>(rn));
  n += static_cast<size_t>(rn);
  text[n++] = o->separator;
  std::memcpy(text + n, im + ia, static_cast<size_t>(in));
  n += static_cast<size_t>(in);
  text[n++] = ')';
  return put_piece(o, text, n);
}

// Integers, logicals and reals: the field of the descriptor's width, or
// after a repeat count the value's text alone.
status_t put_number(NamelistOutput* o, const ListEdit* e, int type, char* value, int32_t size,
                    zr_word r) {
  const bool integer = fmt::is_integer_type(type) || fmt::is_logical_type(type);
  if (r >= 2) {
    char field[kScratch];
    int a, n;
    status_t s = edit_minimal(o, e, type, value, size, field, &a, &n);
    if (s != kOk) return s;
    char text[kScratch + 32];
    size_t m = repeat_text(r, text, 32);
    std::memcpy(text + m, field + a, static_cast<size_t>(n));
    return put_piece(o, text, m + static_cast<size_t>(n));
  }
  const size_t w = static_cast<size_t>(e->w);
  if (!fits(o, w + o->reserve) && !record_empty(o)) {
    status_t s = start_record(o, true);
    if (s != kOk) return s;
  }
  if (!fits(o, w)) return kRecordOverflow;
  const EditDescriptor ed = descriptor(e, e->w, FS_NO_G_ZERO_RULE | o->modes, integer);
  status_t s = note_editing(
      o, fmt::item_output_editing(o->L, ed, EditItem{value, type, size}, o->L->buf.current));
  if (s != kOk) return s;
  o->L->buf.skip(w);
  return kOk;
}

// A character value: delimited (with every delimiter inside doubled) or
// copied as it is. A delimited value that does not fit the rest of the
// record goes whole to the next one when it fits there; a longer one fills
// each record and goes on in the next, never parting a doubled delimiter
// (input of the Fortran 90 form rejects one split by a record end).
status_t put_character(NamelistOutput* o, const char* value, zr_word n, zr_word r) {
  status_t s;
  const char q = o->delimiter;
  if (q == 0) {
    for (zr_word i = 0; i < n; ++i)
      if ((s = put_char(o, value[i])) != kOk) return s;
    return kOk;
  }
  char head[32];
  size_t h = r >= 2 ? repeat_text(r, head, sizeof head) : 0;
  if (r < 2) head[h++] = ' ';
  head[h++] = q;
  size_t total = h + 1 + o->reserve;
  for (zr_word i = 0; i < n; ++i) total += value[i] == q ? 2 : 1;

  if (!fits(o, total) && !record_empty(o) && (total <= o->line_room || !fits(o, h + 1))) {
    if ((s = start_record(o, true)) != kOk) return s;
  }
  if (!fits(o, h + 1)) return kRecordOverflow;
  o->L->buf.put(head, h);
  // Characters one by one (a delimiter with its double), then the closing
  // delimiter, each starting a continuation record when it does not fit.
  for (zr_word i = 0; i <= n; ++i) {
    const size_t unit = i < n && value[i] == q ? 2 : 1;
    const size_t room = i < n ? unit : 1 + o->reserve;
    if (!fits(o, room)) {
      if ((s = start_record(o, true, true)) != kOk) return s;
      if (!fits(o, unit)) return kRecordOverflow;
    }
    const char c = i < n ? value[i] : q;
    o->L->buf.fill(c, unit);
  }
  return kOk;
}

// How many bytes decide whether two elements are equal.
zr_word compared_bytes(int type, zr_word size) {
  if (type == TC_CHAR) return size;
  return type_info(type).size;
}

status_t put_values(NamelistOutput* o, const Member& m) {
  const Shape sh = nml::shape_of(m);
  const int type = m.value.type;
  const bool character = type == TC_CHAR;
  const ListEdit* e = character ? nullptr : fmt::list_edit(type, o->second_table);
  if (!character && (e == nullptr || type_info(type).cls != TypeClass::Data))
    return kInvalidArgument;
  const bool complex = fmt::is_complex_type(type);
  const int32_t part = character ? 0 : type_info(type).part;
  const bool repeat_counts = sh.bounds && !(o->f90 && character && o->delimiter == 0);
  const zr_word cmp = compared_bytes(type, sh.size);
  status_t s;
  for (zr_word k = 0; k < sh.count;) {
    char* p = nml::element_at(sh, k);
    zr_word r = 1;
    if (repeat_counts) {
      while (k + r < sh.count && std::memcmp(p, nml::element_at(sh, k + r), cmp) == 0) ++r;
    }
    // A value keeps a column for the comma behind it: other programs read
    // a record that begins with that comma as a null value.
    o->reserve = character && o->delimiter == 0 ? 0 : 1;
    if (character) s = put_character(o, p, sh.size, r);
    else if (complex) s = put_complex(o, e, type, p, part, r);
    else s = put_number(o, e, type, p, part, r);
    o->reserve = 0;
    if (s != kOk) return s;
    k += r;
    // Undelimited character values run together; everything else is
    // separated by commas (semicolons under the decimal comma).
    if (k < sh.count && !(character && o->delimiter == 0) && (s = put_char(o, o->separator)) != kOk)
      return s;
  }
  return kOk;
}

// Appends text to the component path.
bool path_append(NamelistOutput* o, const char* text, size_t n) {
  if (o->path_length + n + 2 > o->path_capacity) {
    size_t cap = o->path_capacity;
    while (o->path_length + n + 2 > cap) cap += kPathStep;
    char* p = static_cast<char*>(std::realloc(o->path, cap));
    if (p == nullptr) return false;
    o->path = p;
    o->path_capacity = cap;
  }
  std::memcpy(o->path + o->path_length, text, n);
  o->path_length += n;
  return true;
}

// Puts the component path; a path longer than a record is split after
// a "%" or ")".
status_t put_path(NamelistOutput* o) {
  size_t at = 0;
  while (at < o->path_length) {
    size_t room = static_cast<size_t>(o->limit - o->L->buf.current);
    size_t n = o->path_length - at;
    if (n > room) {
      // The longest piece that fits and ends at a boundary.
      size_t cut = 0;
      for (size_t i = 0; i < room; ++i)
        if (o->path[at + i] == '%' || o->path[at + i] == ')') cut = i + 1;
      if (cut == 0) {
        if (record_empty(o)) return kRecordOverflow;
        status_t s = start_record(o, true);
        if (s != kOk) return s;
        continue;
      }
      n = cut;
    }
    o->L->buf.put(o->path + at, n);
    at += n;
  }
  return kOk;
}

status_t write_member(NamelistOutput* o, const Member& m, bool* wrote, ptrdiff_t shift);

// The components of every element of a derived-type member, each with the
// member's name, the element's subscripts and "%" in front. The component
// items address the components of the outermost member's first element:
// shift is how far m itself has been moved from there.
status_t write_derived(NamelistOutput* o, const Member& m, bool* wrote, ptrdiff_t shift) {
  const Shape sh = nml::shape_of(m);
  const size_t saved = o->path_length;
  char* first = static_cast<char*>(m.value.data);
  status_t s = kOk;
  zr_word sub[kMaxRank];
  for (int i = 0; i < sh.rank; ++i) sub[i] = sh.dim[i].lower;
  for (zr_word k = 0; k < sh.count; ++k) {
    o->path_length = saved;
    bool ok = true;
    for (zr_word i = 0; i < m.name_length; ++i) {
      char c = o->as_spelled ? m.name[i] : upper(m.name[i]);
      ok = ok && path_append(o, &c, 1);
    }
    if (sh.array) {
      ok = ok && path_append(o, "(", 1);
      for (int i = 0; i < sh.rank; ++i) {
        char num[24];
        auto res = std::to_chars(num, num + sizeof num, static_cast<int64_t>(sub[i]));
        if (i > 0) ok = ok && path_append(o, ",", 1);
        ok = ok && path_append(o, num, static_cast<size_t>(res.ptr - num));
      }
      ok = ok && path_append(o, ")", 1);
    }
    ok = ok && path_append(o, "%", 1);
    if (!ok) return kNoMemory;

    const ptrdiff_t delta = shift + (nml::element_at(sh, k) - first);
    Cursor c = m.components;
    for (;;) {
      Member comp;
      bool found;
      if ((s = nml::read_member(&c, &comp, &found)) != kOk) return s;
      if (!found) break;
      nml::shift_member(&comp, delta);
      bool comp_wrote = false;
      const Shape csh = nml::shape_of(comp);
      if (o->f90 && !comp.derived && csh.array && csh.count == 0) continue;
      if (*wrote) {
        if (!o->names_only && (s = put_char(o, o->separator)) != kOk) return s;
        if ((s = start_record(o, true)) != kOk) return s;
      }
      if ((s = write_member(o, comp, &comp_wrote, delta)) != kOk) return s;
      if (comp_wrote) *wrote = true;
    }
    // The next element's subscripts.
    for (int i = 0; i < sh.rank; ++i) {
      if (sub[i] < sh.dim[i].upper) {
        ++sub[i];
        break;
      }
      sub[i] = sh.dim[i].lower;
    }
  }
  o->path_length = saved;
  return kOk;
}

status_t write_member(NamelistOutput* o, const Member& m, bool* wrote, ptrdiff_t shift) {
  *wrote = false;
  const Shape sh = nml::shape_of(m);
  if (o->f90 && sh.array && sh.count == 0) return kOk;
  if (m.derived) return write_derived(o, m, wrote, shift);
  *wrote = true;

  // The name with at least one more character must fit in a record.
  const size_t need = static_cast<size_t>(m.name_length) + 1;
  if (!fits(o, need) && record_empty(o)) return kRecordOverflow;
  status_t s = put_path(o);
  if (s != kOk) return s;
  if (!fits(o, need)) {
    if ((s = start_record(o, true)) != kOk) return s;
    if (!fits(o, need)) return kRecordOverflow;
  }
  for (zr_word i = 0; i < m.name_length; ++i)
    o->L->buf.put(o->as_spelled ? m.name[i] : upper(m.name[i]));
  if (o->names_only) return kOk;

  // Blanks up to the next multiple of 8 characters of the name, then "=".
  char pad[9];
  size_t blanks = 8 - static_cast<size_t>(m.name_length) % 8;
  std::memset(pad, ' ', blanks);
  pad[blanks] = '=';
  for (size_t i = 0; i <= blanks; ++i)
    if ((s = put_char(o, pad[i])) != kOk) return s;
  return put_values(o, m);
}

// Frees the path and reports s (the path goes first).
int32_t fail(NamelistOutput* o, status_t s) {
  std::free(o->path);
  o->path = nullptr;
  list::close_internal_file(o->internal, true);
  o->internal = nullptr;
  if (already_reported(s)) return reported_result(s);
  return report_unit_failure(ACT_RELEASE, s, s, o->L);
}

// Values are edited under the statement's decimal, rounding and sign modes;
// the decimal comma makes the semicolon their separator.
void set_modes(NamelistOutput* o, const LUB* L) {
  o->modes = L->modes.edit_modes & FS_EDIT_MODES;
  o->separator = (o->modes & FS_DECIMAL_COMMA) ? ';' : ',';
}

// The writer of one statement on L: the connection's and the control-flag
// word's options, the statement's modes.
NamelistOutput new_output(LUB* L, uint32_t control) {
  NamelistOutput o{};
  o.L = L;
  o.f90 = (L->conn.options & OPT_STD_SEMANTICS) != 0;
  o.as_spelled = (control & CF_NAMES_AS_SPELLED) != 0;
  o.names_only = (control & CF_NAMES_ONLY) != 0;
  o.second_table = fmt::uses_second_list_table(L);
  set_modes(&o, L);
  return o;
}

int32_t write_group(NamelistOutput* o, uint32_t control, Cursor c) {
  LUB* L = o->L;
  const char* group;
  zr_word group_length;
  status_t s = nml::read_group_name(&c, &group, &group_length);
  if (s != kOk) return fail(o, s);

  if ((s = start_record(o, false)) != kOk) return fail(o, s);
  if (!fits(o, group_length + 1)) return fail(o, kRecordOverflow);
  L->buf.put(o->f90 ? '&' : '$');
  for (zr_word i = 0; i < group_length; ++i) L->buf.put(o->as_spelled ? group[i] : upper(group[i]));
  if ((s = start_record(o, true)) != kOk) return fail(o, s);

  if (o->f90) {
    o->path = static_cast<char*>(std::malloc(kPathStep));
    if (o->path == nullptr) return fail(o, kNoMemory);
    o->path_capacity = kPathStep;
  }
  for (;;) {
    Member m;
    bool found;
    if ((s = nml::read_member(&c, &m, &found)) != kOk) return fail(o, s);
    if (!found) break;
    o->path_length = 0;
    bool wrote;
    if ((s = write_member(o, m, &wrote, 0)) != kOk) return fail(o, s);
    if (!wrote) continue;
    const bool last = static_cast<signed char>(c.desc[0]) == TC_END;
    if (!last && !o->names_only) {
      const bool bare_text = m.value.type == TC_CHAR && !m.derived && o->delimiter == 0;
      if (!bare_text && (s = put_char(o, o->separator)) != kOk) return fail(o, s);
    }
    if ((s = start_record(o, true)) != kOk) return fail(o, s);
  }
  if (static_cast<signed char>(c.desc[0]) != TC_END) return fail(o, kInvalidArgument);
  std::free(o->path);
  o->path = nullptr;

  const char* end = o->f90 ? "/" : ((control & CF_NAMES_AS_SPELLED) ? "$end" : "$END");
  const size_t n = std::strlen(end);
  if (!fits(o, n)) return fail(o, kRecordOverflow);
  L->buf.put(end, n);
  s = o->internal ? kOk : put_record(L);
  if (s != kOk) return fail(o, s);
  list::close_internal_file(o->internal, true);
  o->internal = nullptr;
  L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
  L->pos.flags &= ~PS_AS_OPENED;

  if (status_t d = L->stmt.control.deferred) return report_unit_failure(ACT_RELEASE, d, d, L);
  L->pos.flags &= ~PS_EOF_CONDITION;
  end_statement(L);
  return 0;
}

}  // namespace

}  // namespace zr

using namespace zr;

// WRITE (internal-file, NML=group): the first item is the internal file, a
// CHARACTER scalar or array; the group descriptor follows as for
// for_write_seq_nml. An array takes one line of the group per element, a
// scalar the whole group in its one record, the lines one after the other
// with a blank between them. A group that does not fit fails with error 66.
ZR_API int32_t for_write_int_nml(zr_word* block, uint32_t control, const char* desc,
                                 zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::WriteIntNml, {block, kAnonymousUnit, control, &desc, &addr},
                           &result);
  if (L == nullptr) return result;
  list::InternalFile* f = nullptr;
  status_t s = list::open_internal_file(&desc, &addr, &f);
  if (s == kOk && f->records == 0) {
    list::close_internal_file(f, false);
    s = kRecordOverflow;
  }
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  L->pos.record_number = 1;

  NamelistOutput o = new_output(L, control);
  o.internal = f;
  // No OPEN gives an internal file a DELIM=: unless the statement gives
  // one, its character values are delimited, so that a namelist READ of
  // the file takes them back.
  o.delimiter = (L->stmt.specifiers & SM_DELIM) ? static_cast<char>(L->modes.delimiter) : '\'';
  return write_group(&o, control, Cursor{desc, addr});
}

ZR_API int32_t for_write_seq_nml(zr_word* block, zr_word unit, uint32_t control, const char* desc,
                                 zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::WriteSeqNml, {block, unit, control, &desc, &addr}, &result);
  if (L == nullptr) return result;
  L->stmt.format_state->flags = 0;

  NamelistOutput o = new_output(L, control);
  o.delimiter = o.f90 ? static_cast<char>(L->modes.delimiter) : '\'';
  return write_group(&o, control, Cursor{desc, addr});
}
