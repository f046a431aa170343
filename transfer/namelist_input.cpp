// Namelist input: READ (u, NML=group). The input is searched for the group's
// start ("&GROUP" or "$GROUP"), then assignments NAME = values,
// NAME(subscripts) = values, NAME(first:last) = value and, for derived
// types, NAME(subscripts)%COMPONENT = values are read up to the group's end
// ("/", "$END", "&END"). A table-driven parser takes the tokens of a
// scanner that converts each value for the member it goes to; "?" and "=?"
// in the input list the group's names, or names and values, on unit -2.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/format_state.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/record_input.h"
#include "io/statement_start.h"
#include "transfer/item_editing.h"
#include "transfer/list_edit_table.h"
#include "transfer/list_internal_file.h"
#include "transfer/namelist_group.h"
#include "zetrun/transfer.h"

namespace zr {

namespace {

using fmt::EditItem;
using nml::Cursor;
using nml::Member;
using nml::Shape;

// Names, character constants and numbers are collected in a buffer of this
// size; a longer one is a syntax error.
constexpr int32_t kTokenBuffer = 2000;

// What the reader delivers besides the record's bytes.
constexpr int kEndOfRecord = '\n';
constexpr int kEndOfInput = -1;

// Token classes.
enum : int {
  K_PAREN = 0,
  K_EOF = 1,
  K_GROUP = 2,
  K_NAME = 3,
  K_EQUALS = 4,
  K_QUERY = 5,
  K_EOR = 6,
  K_INTEGER = 7,
  K_REAL = 8,
  K_CHARACTER = 9,
  K_LOGICAL = 10,
  K_COMPLEX = 11,
  K_SUBSCRIPTS = 12,
  K_RANGE = 13,
  K_COMMA = 14,
  K_QUERY_VALUES = 15,
  K_PERCENT = 16,
  kClasses = 17,
};

// The parser's transitions: kTransitions[state][class], 0 for a syntax
// error. States 2, 3 and 11 take no token. A name right after "=" starts
// the next assignment, leaving the member before unchanged: other programs
// write a zero-sized array as "NAME=" and nothing more.
constexpr uint8_t kTransitions[13][kClasses] = {
    {},
    {0, 11, 4, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 0},  // 1 searching for the group
    {},
    {},
    {0, 11, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},          // 4 group delimiter seen
    {0, 11, 11, 6, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0},         // 5 group name
    {0, 11, 0, 0, 9, 0, 6, 0, 0, 0, 0, 0, 8, 7, 0, 0, 12},         // 6 member name
    {0, 11, 0, 0, 9, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 7 range
    {0, 11, 0, 0, 9, 0, 8, 0, 0, 0, 0, 0, 0, 7, 0, 0, 12},         // 8 subscripts
    {0, 11, 11, 6, 0, 0, 9, 10, 10, 10, 10, 10, 0, 0, 10, 0, 0},   // 9 after "="
    {0, 11, 11, 6, 0, 2, 10, 10, 10, 10, 10, 10, 0, 0, 10, 3, 0},  // 10 values
    {},
    {0, 11, 0, 6, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 12 after "%"
};

struct NamelistInput {
  LUB* L;
  const list::InternalFile* internal;  // READ (internal-file, NML=group): its records
  zr_word next_record;                 // the internal record read next
  uint32_t control;
  bool f90;
  bool as_spelled;
  // The decimal and rounding modes of real values; the value separator
  // and the decimal symbol: "," and "." or, under the decimal comma, ";"
  // and ",".
  uint32_t modes;
  char separator;
  char decimal;
  const char* desc;  // the statement's lists, for the queries
  zr_word* addr;
  Cursor members;  // the first member
  const char* group;
  zr_word group_length;

  // Reading position.
  const char* pos;
  const char* end;
  const char* begin;  // first character read from the record
  bool need_record;
  bool at_end;  // end of file (or a failed read) reached
  bool skip_column1;
  bool last_was_first;  // the last character read was the record's first
  int last;
  status_t read_failure;

  // The current token.
  char* buf;
  int32_t length;
  int pending;  // a class decided ahead, or -1
  int64_t repeat;
  bool repeated;
  bool null;
  bool mismatch;  // the value's kind does not suit the member
  unsigned char value[32];
  int nsub;
  int64_t sub[kMaxRank];
  int64_t first, last_value;
  bool has_first, has_last;

  // The current member and where its values go.
  bool have_member;
  Member member;
  Shape shape;
  ptrdiff_t offset;  // of the member's element within the group's storage
  zr_word chosen;    // element chosen by subscripts
  bool subscripted;
  bool ranged;
  zr_word position, limit;  // elements still to fill: [position, limit)
  bool char_range;          // character: the range [char_from, char_from + char_length)
  bool range_on_storage;    // the range counts over the whole array
  zr_word char_from, char_length;
  bool comma_skips;  // a "," now stands for an element left unchanged
  bool after_equals;
  bool value_seen;
  int delimiter;
};

inline bool same_name(const NamelistInput* in, const char* a, zr_word an, const char* b,
                      zr_word bn) {
  if (an != bn) return false;
  for (zr_word i = 0; i < an; ++i) {
    char x = a[i], y = b[i];
    if (!in->as_spelled) {
      x = static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
      y = static_cast<char>(std::toupper(static_cast<unsigned char>(y)));
    }
    if (x != y) return false;
  }
  return true;
}

// ---- Reading position.

int get(NamelistInput* in) {
  if (in->at_end) return in->last = kEndOfInput;
  if (in->need_record) {
    LUB* L = in->L;
    if (in->internal) {
      // The next element of the internal file; after the last one, the end.
      const list::InternalFile* f = in->internal;
      if (in->next_record >= f->records) {
        in->at_end = true;
        return in->last = kEndOfInput;
      }
      in->pos = f->data + in->next_record * f->length;
      in->end = in->pos + f->length;
      ++in->next_record;
    } else {
      status_t s = read_record(L);
      if (s != kOk) {
        if (s != kEndOfFile) in->read_failure = s;
        in->at_end = true;
        return in->last = kEndOfInput;
      }
      in->pos = L->buf.current;
      in->end = L->buf.end;
    }
    L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
    if (in->skip_column1 && in->pos < in->end) ++in->pos;
    in->begin = in->pos;
    in->need_record = false;
  }
  in->last_was_first = in->pos == in->begin;
  if (in->pos < in->end) return in->last = static_cast<unsigned char>(*in->pos++);
  in->need_record = true;
  return in->last = kEndOfRecord;
}

// Gives back the last character read (never past the record's start).
void unget(NamelistInput* in) {
  if (in->last == kEndOfInput) return;
  if (in->last == kEndOfRecord) in->need_record = false;
  else if (in->pos > in->begin) --in->pos;
  in->last = 0;
}

// Discards the rest of the record; the next character is its end.
void skip_record(NamelistInput* in) {
  int c;
  do c = get(in);
  while (c != kEndOfRecord && c != kEndOfInput);
  unget(in);
}

inline bool is_blank(int c) { return c == ' ' || c == '\t'; }
inline bool is_alnum(int c) { return c >= 0 && std::isalnum(c); }
inline bool is_name_char(int c) { return is_alnum(c) || c == '_' || c == '$'; }
inline bool is_quote(int c) { return c == '\'' || c == '"'; }
inline int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool append(NamelistInput* in, int c) {
  if (in->length >= kTokenBuffer) return false;
  in->buf[in->length++] = static_cast<char>(c);
  return true;
}

// Skips blanks, tabs and, when asked, ends of record and comments.
int skip_space(NamelistInput* in, bool records) {
  for (;;) {
    int c = get(in);
    if (is_blank(c)) continue;
    if (records && c == kEndOfRecord) continue;
    if (records && c == '!') {
      skip_record(in);
      continue;
    }
    return c;
  }
}

// ---- Conversions for the current member.

EditDescriptor descriptor(uint8_t code, int32_t w, int16_t d, int16_t e, uint32_t modes) {
  EditDescriptor ed{};
  ed.code = code;
  ed.w = w;
  ed.d = d;
  ed.e = e;
  ed.modes = modes;
  return ed;
}

// The real type that receives a number for a member of type t (the part
// type of a complex member), or 0.
int real_type_for(int t) {
  switch (t) {
    case TC_REAL4:
    case TC_COMPLEX4:
    case TC_COMPLEX4B: return TC_REAL4;
    case TC_REAL8:
    case TC_COMPLEX8:
    case TC_COMPLEX8B: return TC_REAL8;
    case TC_REAL4_F:
    case TC_COMPLEX4_F: return TC_REAL4_F;
    case TC_REAL8_D:
    case TC_COMPLEX8_D: return TC_REAL8_D;
    case TC_REAL8_G:
    case TC_COMPLEX8_G: return TC_REAL8_G;
    case TC_REAL16: return TC_REAL16;
    default: return 0;
  }
}

inline int member_type(const NamelistInput* in) {
  return in->have_member && !in->member.derived ? in->member.value.type : 0;
}

// Converts a number's text into dest for the member type t; the class it
// makes (integer or real). A failure is a syntax error.
status_t convert_number(NamelistInput* in, const char* text, int32_t n, bool point, int t,
                        unsigned char* dest, int* cls) {
  if (n <= 0) return kNamelistSyntax;
  if (fmt::is_integer_type(t) || fmt::is_logical_type(t)) {
    int type = text[0] == '-' ? TC_INT8 : TC_UINT8;
    if (fmt::item_input_editing(in->L, descriptor(fmt::EC_IW, n, 0, 0, 0), text,
                                EditItem{dest, type, 8}) != kOk)
      return kNamelistSyntax;
    *cls = K_INTEGER;
    return kOk;
  }
  int rt = real_type_for(t);
  if (rt == 0) return kNamelistSyntax;
  const fmt::ListEdit* row = fmt::list_edit(rt, false);
  if (fmt::item_input_editing(in->L,
                              descriptor(fmt::EC_GWDE, n, point ? row->d : 0, row->e, in->modes),
                              text, EditItem{dest, rt, type_info(rt).size}) != kOk)
    return kNamelistSyntax;
  *cls = K_REAL;
  return kOk;
}

// A logical value's text for the member: integers and logicals take -1 or
// 0 (1 under the true-is-one option), reals -1.0 or 0.0.
status_t convert_logical(NamelistInput* in, const char* text, int32_t n) {
  const int t = member_type(in);
  std::memset(in->value, 0, sizeof in->value);
  if (t == TC_CHAR || t == 0) {
    // A character member takes only character constants.
    in->mismatch = true;
    return kOk;
  }
  if (n > 0 && text[0] == '.') {
    ++text;
    --n;
  }
  if (n <= 0) return kNamelistSyntax;
  if (fmt::is_integer_type(t) || fmt::is_logical_type(t)) {
    if (fmt::item_input_editing(in->L, descriptor(fmt::EC_LW, n, 0, 0, FS_LIST_DIRECTED), text,
                                EditItem{in->value, TC_LOG8, 8}) != kOk)
      return kNamelistSyntax;
    return kOk;
  }
  int rt = real_type_for(t);
  if (rt == 0) return kNamelistSyntax;
  if (fmt::item_input_editing(in->L, descriptor(fmt::EC_GWDE, n, 0, 0, FS_LIST_DIRECTED), text,
                              EditItem{in->value, rt, type_info(rt).size}) != kOk)
    return kNamelistSyntax;
  return kOk;
}

// ---- The scanner.

// The text of a number from c on: signs, digits, "." and exponent letters,
// up to a separator (left unread). *star is set when a "*" ended it.
status_t collect_number(NamelistInput* in, int c, bool* star, bool* point) {
  in->length = 0;
  *star = *point = false;
  bool digit = false;
  for (;; c = get(in)) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '+') {
      if (!digit) continue;
    } else if (c == '-') {
    } else if (c == in->decimal) {
      *point = true;
    } else if (c == 'D' || c == 'E' || c == 'Q' || c == 'd' || c == 'e' || c == 'q') {
      c = upper(c);
    } else if (c == '*') {
      *star = true;
      return kOk;
    } else if (is_blank(c) || c == kEndOfRecord || c == kEndOfInput || c == '!' || c == '$' ||
               c == '&' || c == ')' || c == in->separator || (c == '/' && in->f90)) {
      unget(in);
      return kOk;
    } else {
      return kNamelistSyntax;
    }
    if (!append(in, c)) return kNamelistSyntax;
  }
}

// A number converted for the current member.
status_t scan_number_value(NamelistInput* in, int c, int* cls) {
  bool star, point;
  status_t s = collect_number(in, c, &star, &point);
  if (s != kOk) return s;
  if (star) return kNamelistSyntax;
  std::memset(in->value, 0, sizeof in->value);
  const int t = member_type(in);
  return convert_number(in, in->buf, in->length, point, t, in->value, cls);
}

// The text of a logical value from c on, up to a separator.
status_t scan_logical(NamelistInput* in, int c) {
  in->length = 0;
  for (;; c = get(in)) {
    if (is_blank(c) || c == kEndOfRecord || c == kEndOfInput || c == '!' || c == '$' || c == '&' ||
        c == in->separator || (c == '/' && in->f90)) {
      unget(in);
      break;
    }
    if (!append(in, c)) return kNamelistSyntax;
  }
  return convert_logical(in, in->buf, in->length);
}

// A character constant opened by q; its text goes to the token buffer.
status_t scan_character(NamelistInput* in, int q, int* cls) {
  in->length = 0;
  for (;;) {
    int c = get(in);
    if (c == kEndOfInput) {
      *cls = K_EOF;
      return kOk;
    }
    if (c == kEndOfRecord) continue;
    if (c == q) {
      int c2 = get(in);
      if (c2 == kEndOfRecord) {
        int c3 = get(in);
        if (c3 == q) {
          // A doubled delimiter split by the record end.
          if (in->f90 && !in->skip_column1) return kNamelistSyntax;
          if (!append(in, q)) return kNamelistSyntax;
          continue;
        }
        unget(in);
        break;
      }
      if (c2 != q) {
        unget(in);
        break;
      }
    }
    if (!append(in, c)) return kNamelistSyntax;
  }
  *cls = K_CHARACTER;
  if (member_type(in) != TC_CHAR) in->mismatch = true;
  return kOk;
}

// One part of a complex constant into dest.
status_t complex_part(NamelistInput* in, int t, unsigned char* dest) {
  int c = skip_space(in, in->f90);
  if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == in->decimal)) return kNamelistSyntax;
  bool star, point;
  status_t s = collect_number(in, c, &star, &point);
  if (s != kOk || star) return kNamelistSyntax;
  int cls;
  return convert_number(in, in->buf, in->length, point, t, dest, &cls);
}

// "(re, im)" after the "(".
status_t scan_complex(NamelistInput* in) {
  std::memset(in->value, 0, sizeof in->value);
  const int t = member_type(in);
  const int rt = real_type_for(t);
  if (!fmt::is_complex_type(t)) {
    in->mismatch = true;
  }
  // Parts of a member that is not complex are checked as REAL(8) text.
  const int part_type = fmt::is_complex_type(t) ? t : TC_REAL8;
  const int part = fmt::is_complex_type(t) ? type_info(rt).size : 8;
  unsigned char scratch[16];
  unsigned char* re = fmt::is_complex_type(t) ? in->value : scratch;
  unsigned char* im = fmt::is_complex_type(t) ? in->value + part : scratch;
  status_t s = complex_part(in, part_type, re);
  if (s != kOk) return s;
  if (skip_space(in, in->f90) != in->separator) return kNamelistSyntax;
  if ((s = complex_part(in, part_type, im)) != kOk) return s;
  if (skip_space(in, in->f90) != ')') return kNamelistSyntax;
  return kOk;
}

// A value after a repeat count's "*" (or a null value).
status_t scan_repeated(NamelistInput* in, int* cls) {
  int c = get(in);
  if (is_blank(c) || c == kEndOfRecord || c == in->separator || c == '!') {
    unget(in);
    in->null = true;
    *cls = member_type(in) == TC_CHAR ? K_CHARACTER : K_COMPLEX;
    return kOk;
  }
  if (is_quote(c)) return scan_character(in, c, cls);
  if (c == '(') {
    *cls = K_COMPLEX;
    return scan_complex(in);
  }
  if (c == '.') {
    int d = get(in);
    unget(in);
    if (d == 'T' || d == 't' || d == 'F' || d == 'f') {
      *cls = K_LOGICAL;
      return scan_logical(in, c);
    }
    return scan_number_value(in, c, cls);
  }
  if (c == 'T' || c == 't' || c == 'F' || c == 'f') {
    *cls = K_LOGICAL;
    return scan_logical(in, c);
  }
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == in->decimal)
    return scan_number_value(in, c, cls);
  return kNamelistSyntax;
}

// A number, or a repeat count and what follows it.
status_t scan_number_or_repeat(NamelistInput* in, int c, int* cls) {
  bool star, point;
  status_t s = collect_number(in, c, &star, &point);
  if (s != kOk) return s;
  if (star) {
    if (in->length == 0 || in->buf[0] == '-') return kNamelistSyntax;
    int64_t r = 0;
    if (fmt::item_input_editing(in->L, descriptor(fmt::EC_IW, in->length, 0, 0, 0), in->buf,
                                EditItem{&r, TC_INT8, 8}) != kOk)
      return kNamelistSyntax;
    in->repeat = r;
    in->repeated = true;
    return scan_repeated(in, cls);
  }
  std::memset(in->value, 0, sizeof in->value);
  return convert_number(in, in->buf, in->length, point, member_type(in), in->value, cls);
}

// A signed integer of a subscript list from c on.
status_t subscript_number(NamelistInput* in, int c, int64_t* v) {
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = get(in);
  }
  if (!(c >= '0' && c <= '9')) return kNamelistSyntax;
  int64_t n = 0;
  for (; c >= '0' && c <= '9'; c = get(in)) {
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, c - '0', &n))
      return kNamelistSyntax;
  }
  unget(in);
  *v = negative ? -n : n;
  return kOk;
}

// "(s1, s2, ...)" or "(first:last)" after the "(".
status_t scan_subscripts(NamelistInput* in, int* cls) {
  in->nsub = 0;
  in->has_first = in->has_last = false;
  int c = skip_space(in, true);
  if (c == ':') {
    *cls = K_RANGE;
  } else {
    for (;;) {
      int64_t v;
      status_t s = subscript_number(in, c, &v);
      if (s != kOk) return s;
      if (in->nsub >= kMaxRank) return kNamelistSyntax;
      in->sub[in->nsub++] = v;
      c = skip_space(in, true);
      if (c == ')') {
        *cls = K_SUBSCRIPTS;
        return kOk;
      }
      if (c == ':' && in->nsub == 1) {
        *cls = K_RANGE;
        in->has_first = true;
        in->first = v;
        in->nsub = 0;
        break;
      }
      if (c != ',') return kNamelistSyntax;
      c = skip_space(in, true);
    }
  }
  if (in->has_first && in->first < 0) return kNamelistSyntax;
  c = skip_space(in, true);
  if (c != ')') {
    if (c == '-') return kNamelistSyntax;
    int64_t v;
    status_t s = subscript_number(in, c, &v);
    if (s != kOk) return s;
    in->has_last = true;
    in->last_value = v;
    c = skip_space(in, true);
    if (c != ')') return kNamelistSyntax;
  }
  return kOk;
}

// A name from c on: letters, digits, "_" and "$" (and "+", "-" for a word).
status_t collect_name(NamelistInput* in, int c, bool word) {
  in->length = 0;
  for (; is_name_char(c) || (word && (c == '+' || c == '-')); c = get(in))
    if (!append(in, c)) return kNamelistSyntax;
  unget(in);
  return kOk;
}

// A word beginning with D, E, F, Q or T where a value may stand: a name
// when "=" or "(" follows, otherwise a logical value (T, F) or an error.
status_t scan_word(NamelistInput* in, int c0, int* cls) {
  status_t s = collect_name(in, c0, true);
  if (s != kOk) return s;
  const int letter = upper(c0);
  const bool logical_letter = letter == 'T' || letter == 'F';
  bool blank = false;
  int c;
  for (;;) {
    c = get(in);
    if (is_blank(c) || c == kEndOfRecord) {
      blank = true;
      continue;
    }
    if (c == '!') {
      skip_record(in);
      blank = true;
      continue;
    }
    break;
  }
  if (c == '=') {
    int c2 = get(in);
    if (c2 == '?') {
      in->pending = K_QUERY_VALUES;
    } else {
      unget(in);
      in->pending = K_EQUALS;
    }
    *cls = K_NAME;
    return kOk;
  }
  // "(" or "%" directly after the word: subscripts or a component follow
  // (derived-type members such as TV%K come after values in the Fortran 90
  // form).
  if ((c == '(' || c == '%') && !blank) {
    unget(in);
    *cls = K_NAME;
    return kOk;
  }
  if (c == '?') {
    if (!logical_letter) return kNamelistSyntax;
  } else if (c == in->separator || c == '$' || c == '&' || (c == '/' && in->f90) || is_alnum(c) ||
             c == kEndOfInput || (c == '.' && blank && in->f90)) {
    // In the Fortran 90 form a "." after a blank opens the next value
    // (T .F.); directly after the word it is part of nothing.
    unget(in);
  } else {
    // Among them a quotation mark, and "/" or "." in the traditional form.
    return kNamelistSyntax;
  }
  if (!logical_letter) return kNamelistSyntax;
  *cls = K_LOGICAL;
  return convert_logical(in, in->buf, in->length);
}

// The next token, for the parser in state `state`.
status_t scan(NamelistInput* in, int state, int* cls) {
  in->repeated = false;
  in->repeat = 0;
  in->null = false;
  in->mismatch = false;
  if (in->pending >= 0) {
    *cls = in->pending;
    in->pending = -1;
    return kOk;
  }
  const bool searching = state == 1 || state == 4;
  for (;;) {
    int c = get(in);
    if (is_blank(c)) continue;
    if (c == kEndOfRecord) return *cls = K_EOR, kOk;
    if (c == kEndOfInput) return *cls = K_EOF, kOk;
    if (c == '?') return *cls = K_QUERY, kOk;
    if (c == '=') {
      if (get(in) == '?') return *cls = K_QUERY_VALUES, kOk;
      unget(in);
      return *cls = K_EQUALS, kOk;
    }
    if (c == in->separator) return *cls = K_COMMA, kOk;
    if (c == '$' || c == '&') {
      if (!searching || in->f90 || state == 4 || in->last_was_first) {
        in->delimiter = c;
        return *cls = K_GROUP, kOk;
      }
      skip_record(in);
      continue;
    }
    if (c == '!') {
      skip_record(in);
      continue;
    }
    const bool letter = is_alnum(c) && !(c >= '0' && c <= '9');
    if (searching) {
      if (letter) {
        *cls = K_NAME;
        return collect_name(in, c, false);
      }
      skip_record(in);
      continue;
    }
    switch (c) {
      case '/':
        if (!in->f90) return kNamelistSyntax;
        in->delimiter = c;
        return *cls = K_GROUP, kOk;
      case '%': return *cls = K_PERCENT, kOk;
      case '(':
        if (state == 6 || state == 8) return scan_subscripts(in, cls);
        if (state == 9 || state == 10) {
          *cls = K_COMPLEX;
          return scan_complex(in);
        }
        return *cls = K_PAREN, kOk;
      case '\'':
      case '"': return scan_character(in, c, cls);
      case '.': {
        int d = get(in);
        unget(in);
        if (d == 'T' || d == 't' || d == 'F' || d == 'f') {
          *cls = K_LOGICAL;
          return scan_logical(in, c);
        }
        return scan_number_or_repeat(in, c, cls);
      }
      default: break;
    }
    // Under the decimal comma a number may begin with its comma (",5").
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == in->decimal)
      return scan_number_or_repeat(in, c, cls);
    if (letter) {
      const int u = upper(c);
      // After "%" only a component name can follow.
      const bool word = state != 5 && state != 12 &&
                        (u == 'D' || u == 'E' || u == 'F' || u == 'Q' || u == 'T');
      if (word) return scan_word(in, c, cls);
      *cls = K_NAME;
      return collect_name(in, c, false);
    }
    return kNamelistSyntax;
  }
}

// ---- Actions.

void choose_member(NamelistInput* in, const Member& m, ptrdiff_t offset) {
  in->have_member = true;
  in->member = m;
  in->shape = nml::shape_of(m);
  in->offset = offset;
  in->chosen = 0;
  in->subscripted = in->ranged = false;
  in->char_range = in->range_on_storage = false;
}

// Action 6: the member named in the buffer; from state 12 a component of
// the current derived-type member.
status_t find_member(NamelistInput* in, int from) {
  Cursor c;
  ptrdiff_t offset = 0;
  if (from == 12) {
    if (!in->have_member || !in->member.derived) return kNamelistBadReference;
    c = in->member.components;
    offset = in->offset + (nml::element_at(in->shape, in->chosen) - in->shape.data);
  } else {
    c = in->members;
  }
  for (;;) {
    Member m;
    bool found;
    status_t s = nml::read_member(&c, &m, &found);
    if (s != kOk) return s;
    if (!found) return kNamelistBadReference;
    if (same_name(in, m.name, m.name_length, in->buf, in->length)) {
      // A component's value item addresses the first element of its
      // parent: it moves to the chosen element, at every level.
      if (from == 12) nml::shift_member(&m, offset);
      choose_member(in, m, offset);
      return kOk;
    }
  }
}

// Action 8: the element the values start at.
status_t apply_subscripts(NamelistInput* in) {
  const Shape& sh = in->shape;
  if (in->nsub != sh.rank || sh.rank == 0) return kNamelistBadReference;
  zr_word k = 0, scale = 1;
  for (int i = 0; i < sh.rank; ++i) {
    const ArrayDim& d = sh.dim[i];
    if (in->sub[i] < d.lower || in->sub[i] > d.upper) return kNamelistBadReference;
    k += static_cast<zr_word>(in->sub[i] - d.lower) * scale;
    scale *= d.upper - d.lower + 1;
  }
  in->chosen = k;
  in->subscripted = true;
  return kOk;
}

// Action 7: a substring, or a section along the last dimension.
status_t apply_range(NamelistInput* in) {
  const Shape& sh = in->shape;
  if (in->member.derived) return kNamelistBadReference;
  int64_t first = in->has_first && in->first > 0 ? in->first : 1;
  const bool character = in->member.value.type == TC_CHAR;
  int64_t limit;
  if (character) {
    in->range_on_storage = sh.array && !in->subscripted;
    limit = static_cast<int64_t>(in->range_on_storage ? sh.count * sh.size : sh.size);
  } else {
    if (!sh.array || in->subscripted) return kNamelistBadReference;
    limit = static_cast<int64_t>(sh.dim[sh.rank - 1].upper);
  }
  int64_t last = in->has_last ? in->last_value : limit;
  if (first > last || last > limit) return kNamelistBadReference;
  in->ranged = true;
  if (character) {
    in->char_range = true;
    in->char_from = static_cast<zr_word>(first - 1);
    in->char_length = static_cast<zr_word>(last - first + 1);
  } else {
    zr_word inner = sh.count / (sh.dim[sh.rank - 1].upper - sh.dim[sh.rank - 1].lower + 1);
    in->chosen = static_cast<zr_word>(first - 1) * inner;
    in->limit = static_cast<zr_word>(last) * inner;
    if (in->limit > sh.count) in->limit = sh.count;
  }
  return kOk;
}

// Action 9: the values that follow go to the chosen place.
status_t begin_values(NamelistInput* in) {
  if (in->member.derived) return kNamelistBadReference;
  in->position = in->chosen;
  if (in->char_range) in->limit = in->position + 1;
  else if (!in->ranged) in->limit = in->shape.count;
  in->comma_skips = true;
  in->after_equals = true;
  in->value_seen = false;
  return kOk;
}

// Stores the token's value into element k.
void store(NamelistInput* in, zr_word k) {
  const Member& m = in->member;
  const int t = m.value.type;
  char* p = in->range_on_storage ? in->shape.data : nml::element_at(in->shape, k);
  if (t == TC_CHAR) {
    zr_word n = in->shape.size;
    if (in->char_range) {
      p += in->char_from;
      n = in->char_length;
    }
    zr_word take = static_cast<zr_word>(in->length) < n ? in->length : n;
    std::memcpy(p, in->buf, static_cast<size_t>(take));
    std::memset(p + take, ' ', static_cast<size_t>(n - take));
    return;
  }
  // Integers and logicals take the low-order bytes of the 64-bit value;
  // reals and complex values their converted bytes.
  std::memcpy(p, in->value, type_info(t).size);
}

// Action 10.
status_t assign(NamelistInput* in, int cls) {
  const bool scalar = !in->shape.array;
  if (cls == K_EOR) return kOk;
  if (cls == K_COMMA) {
    if (in->comma_skips) {
      if (!in->after_equals && scalar) return kNamelistTooManyValues;
      ++in->position;
    }
    in->comma_skips = true;
    in->after_equals = false;
    return kOk;
  }
  in->after_equals = false;
  in->comma_skips = false;
  if (!in->null && in->mismatch) return kInputConversion;
  if (scalar && (in->value_seen || (in->repeated && in->repeat != 0)))
    return kNamelistTooManyValues;
  in->value_seen = true;
  const int64_t r = in->repeated && in->repeat > 0 ? in->repeat : 1;
  if (in->null) {
    in->position += static_cast<zr_word>(r);
    return kOk;
  }
  for (int64_t i = 0; i < r; ++i) {
    if (in->position >= in->limit) return kNamelistTooManyValues;
    store(in, in->position++);
  }
  return kOk;
}

// "?" and "=?": the group on unit -2.
void answer_query(NamelistInput* in, bool values) {
  // The reading statement's own items (its specifiers) are behind it.
  uint32_t flags = (in->control & ~CF_SPECIFIERS) | CF_NML_QUERY;
  if (values) flags &= ~CF_NAMES_ONLY;
  else flags |= CF_NAMES_ONLY;
  zr_word block[2] = {0, 0};
  for_write_seq_nml(block, -2, flags, in->desc, in->addr);
}

status_t run_parser(NamelistInput* in) {
  int state = 1;
  for (;;) {
    int cls;
    status_t s = scan(in, state, &cls);
    if (s != kOk) return kNamelistSyntax;
    if (in->read_failure) return kNamelistSyntax;
    const int from = state;
    state = kTransitions[state][cls];
    if (state == 0) return kNamelistSyntax;
    switch (state) {
      case 2:
      case 3:
        answer_query(in, state == 3);
        state = from == 10 ? 5 : from;
        break;
      case 5:
        if (from == 4 && cls == K_NAME) {
          if (!same_name(in, in->group, in->group_length, in->buf, in->length)) {
            state = 1;
          } else if (in->f90 && !(in->control & CF_COMPAT) && in->delimiter == '$') {
            in->skip_column1 = true;
          }
        }
        break;
      case 6:
        if (cls == K_NAME && (s = find_member(in, from)) != kOk) return s;
        break;
      case 7:
        if (cls == K_RANGE && (s = apply_range(in)) != kOk) return s;
        break;
      case 8:
        if (cls == K_SUBSCRIPTS && (s = apply_subscripts(in)) != kOk) return s;
        break;
      case 9:
        if (cls == K_EQUALS && (s = begin_values(in)) != kOk) return s;
        break;
      case 10:
        if ((s = assign(in, cls)) != kOk) return s;
        break;
      case 11: return cls == K_EOF ? kEndOfFile : kOk;
      default: break;
    }
  }
}

}  // namespace

}  // namespace zr

namespace zr {
namespace {
// The namelist READ of a held, connected unit or (internal not null) of an
// internal file on the anonymous unit L: parses the group, ends the statement.
int32_t read_namelist(LUB* L, const list::InternalFile* internal, uint32_t control,
                      const char* desc, zr_word* addr);
}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int32_t for_read_seq_nml(zr_word* block, zr_word unit, uint32_t control, const char* desc,
                                zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::ReadSeqNml, {block, unit, control, &desc, &addr}, &result);
  if (L == nullptr) return result;
  return read_namelist(L, nullptr, control, desc, addr);
}

// READ (internal-file, NML=group): the first item is the internal file, a
// CHARACTER scalar (one record) or array (one record per element); the
// group descriptor follows as for for_read_seq_nml. The end of the file
// before the group's end is the end-of-file condition.
ZR_API int32_t for_read_int_nml(zr_word* block, uint32_t control, const char* desc, zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::ReadIntNml, {block, kAnonymousUnit, control, &desc, &addr},
                           &result);
  if (L == nullptr) return result;
  list::InternalFile* f = nullptr;
  status_t s = list::open_internal_file(&desc, &addr, &f);
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  const int32_t r = read_namelist(L, f, control, desc, addr);
  list::close_internal_file(f, false);
  return r;
}

namespace zr {
namespace {

int32_t read_namelist(LUB* L, const list::InternalFile* internal, uint32_t control,
                      const char* desc, zr_word* addr) {
  NamelistInput in{};
  in.L = L;
  in.internal = internal;
  in.control = control;
  in.f90 = (L->conn.options & OPT_STD_SEMANTICS) != 0;
  in.as_spelled = (control & CF_NAMES_AS_SPELLED) != 0;
  in.modes = L->modes.edit_modes & (FS_DECIMAL_COMMA | FS_ROUND_MASK);
  in.separator = (in.modes & FS_DECIMAL_COMMA) ? ';' : ',';
  in.decimal = (in.modes & FS_DECIMAL_COMMA) ? ',' : '.';
  in.desc = desc;
  in.addr = addr;
  in.members = Cursor{desc, addr};
  status_t s = nml::read_group_name(&in.members, &in.group, &in.group_length);
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);

  // A namelist READ always starts with a new record.
  L->pos.partial_input = 0;
  in.need_record = true;
  in.skip_column1 = !in.f90;
  in.pending = -1;
  in.buf = static_cast<char*>(std::malloc(kTokenBuffer));
  if (in.buf == nullptr) return report_unit_failure(ACT_RELEASE, kNoMemory, kNoMemory, L);

  s = run_parser(&in);
  std::free(in.buf);
  if (!in.need_record && !in.at_end) L->buf.move_to(const_cast<char*>(in.pos));
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  end_statement(L);
  return 0;
}

}  // namespace
}  // namespace zr
