#include "transfer/list_scanner.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/format_state.h"
#include "core/item_descriptor.h"
#include "io/record_input.h"
#include "transfer/compiled_format.h"
#include "transfer/item_editing.h"

namespace zr::list {

namespace {

// Classes of the characters of a numeric token.
enum : uint8_t { K_OTHER, K_DIGIT, K_SIGN, K_POINT, K_EXPONENT, K_STAR, K_END };

struct CharTable {
  uint8_t k[256];
};

// comma: the classes under the decimal comma, where "," is the point and
// ";" the separator.
constexpr CharTable make_numeric_classes(bool comma) {
  CharTable t{};
  for (int c = '0'; c <= '9'; ++c) t.k[c] = K_DIGIT;
  t.k['+'] = t.k['-'] = K_SIGN;
  t.k[static_cast<uint8_t>(comma ? ',' : '.')] = K_POINT;
  for (char c : {'D', 'E', 'Q', 'd', 'e', 'q'}) t.k[static_cast<uint8_t>(c)] = K_EXPONENT;
  t.k['*'] = K_STAR;
  // A numeric token ends, unconsumed, at these.
  for (char c : {' ', '\t', comma ? ';' : ',', '/', ')'}) t.k[static_cast<uint8_t>(c)] = K_END;
  return t;
}
constexpr CharTable kNumeric = make_numeric_classes(false);
constexpr CharTable kNumericComma = make_numeric_classes(true);

inline uint8_t numeric_class(const ListInput* in, char c) {
  return (in->separator == ',' ? kNumeric : kNumericComma).k[static_cast<uint8_t>(c)];
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_logical_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

// The rest of a logical value ends at these (or at the record end).
inline bool ends_logical(char c, char separator) {
  return c == ' ' || c == '\t' || c == '\n' || c == separator || c == '/' || c == ')';
}
// An undelimited character constant ends at these (or at the record end).
inline bool ends_undelimited(char c, char separator) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\0' || c == separator || c == '/';
}

void count_record(LUB* L) {
  L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
}

// Moves the scan to the next record. 0, kEndOfFile after the last record,
// or the record input's failure.
status_t next_record(ListInput* in) {
  LUB* L = in->lub;
  if (in->internal) {
    InternalFile* f = in->internal;
    if (in->next_record >= f->records) return kEndOfFile;
    in->record_begin = in->position = f->data + in->next_record * f->length;
    in->end = in->position + f->length;
    ++in->next_record;
  } else {
    status_t s = read_record(L);
    if (s != kOk) return s;
    in->record_begin = in->position = L->buf.current;
    in->end = L->buf.end;
  }
  count_record(L);
  in->flags |= TF_NEW_RECORD;
  return kOk;
}

// Whether the last non-blank character of the current record is a comma.
bool record_ends_in_comma(const ListInput* in) {
  const char* p = in->end;
  while (p > in->record_begin && is_blank(p[-1])) --p;
  return p > in->record_begin && p[-1] == in->separator;
}

// Skips blanks and tabs, crossing record ends (which count as blanks).
// Returns 0 at a character that is not a blank; at end of file the value is
// null and the status ends the READ.
status_t skip_blanks(ListInput* in) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  for (;;) {
    const char* p = in->position;
    const char* e = in->end;
    while (e - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      if (w != kEightBlanks) break;
      p += 8;
    }
    while (p < e && is_blank(*p)) ++p;
    in->position = p;
    if (p < e) {
      in->record_holds_value = true;
      return kOk;
    }
    if (in->record_holds_value) {
      in->flags |= TF_VALUE_BEFORE_BOUNDARY;
      if (!(in->flags & TF_COMMA_SEEN) && record_ends_in_comma(in)) in->flags |= TF_COMMA_SEEN;
    }
    status_t s = next_record(in);
    if (s != kOk) {
      in->flags |= TF_NULL;
      return s;
    }
  }
}

// Whether the comma at p, within the current record, follows a comma or a
// repeat count's "*" (directly) or a comma (across blanks): it is then a
// null value rather than the separator after a value.
bool comma_follows_separator(const ListInput* in, const char* p) {
  if (p > in->record_begin && (p[-1] == in->separator || p[-1] == '*')) return true;
  while (p > in->record_begin && is_blank(p[-1])) --p;
  return p > in->record_begin && p[-1] == in->separator;
}

bool keep_text(Text* t, const char* s, int32_t n) {
  if (n > t->capacity) {
    int32_t cap = n < 64 ? 64 : n;
    char* p = static_cast<char*>(std::realloc(t->text, static_cast<size_t>(cap)));
    if (p == nullptr) return false;
    t->text = p;
    t->capacity = cap;
  }
  if (n) std::memcpy(t->text, s, static_cast<size_t>(n));
  t->length = n;
  return true;
}

// The characters of a number from the position: "+", "-", digits, one "."
// and one exponent letter (not first). It stops, unconsumed, at a blank,
// tab, comma, slash, ")" or the record end; a "*" is taken into it and
// *star set. Any other character is a syntax error.
struct Number {
  const char* text;
  int32_t length;
  bool point;
  bool exponent;
  bool star;
};

status_t scan_number(ListInput* in, Number* n) {
  const char* s = in->position;
  const char* p = s;
  const char* e = in->end;
  *n = Number{s, 0, false, false, false};
  for (; p < e; ++p) {
    switch (numeric_class(in, *p)) {
      case K_DIGIT:
      case K_SIGN: continue;
      case K_POINT:
        if (n->point) return kListSyntax;
        n->point = true;
        continue;
      case K_EXPONENT:
        if (n->exponent || p == s) return kListSyntax;
        n->exponent = true;
        continue;
      case K_STAR:
        n->star = true;
        ++p;
        break;
      case K_END: break;
      default: return kListSyntax;
    }
    break;
  }
  n->length = static_cast<int32_t>(p - s);
  in->position = p;
  return kOk;
}

inline bool starts_number(const ListInput* in, char c) {
  uint8_t k = numeric_class(in, c);
  return k == K_DIGIT || k == K_SIGN || k == K_POINT;
}

// One part of a complex constant, kept in t.
status_t complex_part(ListInput* in, Text* t) {
  status_t s = skip_blanks(in);
  if (s != kOk) return s;
  if (!starts_number(in, *in->position)) return kListSyntax;
  Number n;
  if ((s = scan_number(in, &n)) != kOk) return s;
  if (n.star) return kListSyntax;
  if (!keep_text(t, n.text, n.length)) return kNoMemory;
  t->decimal = n.point;
  t->integer = !n.point && !n.exponent;
  return kOk;
}

// What follows the real part of a complex constant read into a real item:
// a comma, an optionally signed number of digits with optional fraction and
// exponent (no sign after the letter), and ")", all on the record. The
// value itself is not used.
status_t check_rest_of_complex(ListInput* in) {
  status_t s = skip_blanks(in);
  if (s != kOk) return s;
  const char* p = in->position;
  const char* e = in->end;
  if (*p++ != in->separator) return kListSyntax;
  if (p < e && (*p == '+' || *p == '-')) ++p;
  if (p >= e || !is_digit(*p)) return kListSyntax;
  while (p < e && is_digit(*p)) ++p;
  if (p < e && numeric_class(in, *p) == K_POINT) {
    ++p;
    while (p < e && is_digit(*p)) ++p;
  }
  if (p < e && numeric_class(in, *p) == K_EXPONENT) {
    ++p;
    while (p < e && is_digit(*p)) ++p;
  }
  if (p >= e || *p != ')') return kListSyntax;
  in->position = p + 1;
  return kOk;
}

// A complex constant at "(". Record ends may stand anywhere between its
// parts; the closing parenthesis is consumed with it.
status_t scan_complex(ListInput* in, Target target) {
  ++in->position;
  status_t s = complex_part(in, &in->part1);
  if (s != kOk) return s;
  in->token = in->part1.text;
  in->token_length = in->part1.length;
  if (target == Target::Real) {
    // The item takes the real part first; list_item_done checks the rest.
    in->flags |= TF_NUMERIC | TF_OPEN_PARENTHESIS | (in->part1.decimal ? TF_DECIMAL : 0) |
                 (in->part1.integer ? TF_INTEGER : 0);
    return kOk;
  }
  if ((s = skip_blanks(in)) != kOk) return s;
  if (*in->position != in->separator) return kListSyntax;
  ++in->position;
  if ((s = complex_part(in, &in->part2)) != kOk) return s;
  if ((s = skip_blanks(in)) != kOk) return s;
  if (*in->position != ')') return kListSyntax;
  ++in->position;
  in->flags |= TF_COMPLEX | TF_NUMERIC | (in->part1.decimal ? TF_DECIMAL : 0);
  return kOk;
}

// A character constant delimited by q, at q. Doubled delimiters stand for
// one; a record end inside the constant adds nothing and the constant goes
// on in the next record.
status_t scan_delimited(ListInput* in, char q) {
  ++in->position;
  int32_t n = 0;
  char* buf = in->buffer;
  constexpr int32_t kMax = kTokenBufferSize - 1;
  for (;;) {
    const char* p = in->position;
    const char* e = in->end;
    while (p < e) {
      const char* hit = static_cast<const char*>(std::memchr(p, q, static_cast<size_t>(e - p)));
      const char* stop = hit ? hit : e;
      int32_t k = static_cast<int32_t>(stop - p);
      if (k > kMax - n) return kListSyntax;
      std::memcpy(buf + n, p, static_cast<size_t>(k));
      n += k;
      if (hit == nullptr) break;
      if (hit + 1 < e && hit[1] == q) {
        if (n == kMax) return kListSyntax;
        buf[n++] = q;
        p = hit + 2;
        continue;
      }
      in->position = hit + 1;
      in->token = buf;
      in->token_length = n;
      in->flags |= TF_CHARACTER | TF_DELIMITED | (q == '"' ? TF_DOUBLE_QUOTE : 0);
      return kOk;
    }
    in->position = e;
    status_t s = next_record(in);
    if (s != kOk) {
      // An internal file has nothing after its last record for the
      // constant to continue in.
      return (in->internal && s == kEndOfFile) ? kListSyntax : s;
    }
  }
}

status_t scan_logical(ListInput* in) {
  const char* p = in->position;
  in->token = p;
  in->token_length = 1;
  ++p;
  while (p < in->end && !ends_logical(*p, in->separator)) ++p;
  in->position = p;
  in->flags |= TF_LOGICAL;
  return kOk;
}

status_t scan_value(ListInput* in, Target target, bool after_repeat);

// The repeat count r of r*c or r*: its digits are text[0..n). The value
// after "*" is scanned at once, unless a blank or the record end follows,
// which makes r null values.
status_t scan_repeat(ListInput* in, Target target, const char* text, int32_t n) {
  if (n <= 0) return kListSyntax;  // "*" without a count
  int32_t r = 0;
  LUB* L = in->lub;
  EditDescriptor ed{};
  ed.code = fmt::EC_IW;
  ed.w = n;
  status_t s = fmt::item_input_editing(L, ed, text, fmt::EditItem{&r, TC_INT4, 4});
  if (s != kOk) return s;
  // No range applies: a count of 0 or below serves one item.
  if (r < 1) r = 1;
  in->flags &= ~0xFFu;
  const char* p = in->position;
  if (p >= in->end || is_blank(*p) || *p == '\n') {
    in->flags |= TF_NULL;
  } else if (*p == in->separator) {
    // r*, : r null values, the comma being their separator.
    ++in->position;
    in->flags |= TF_NULL;
  } else {
    if ((s = scan_value(in, target, true)) != kOk) return s;
    in->flags |= TF_REPEATED;
  }
  in->repeat = r - 1;
  return kOk;
}

// A numeric value, or a repeat count.
status_t scan_numeric(ListInput* in, Target target, bool after_repeat) {
  Number n;
  status_t s = scan_number(in, &n);
  if (s != kOk) return s;
  if (n.star) {
    if (after_repeat) return kListSyntax;  // a second repeat count
    return scan_repeat(in, target, n.text, n.length - 1);
  }
  in->token = n.text;
  in->token_length = n.length;
  in->flags |= TF_NUMERIC | (n.point ? TF_DECIMAL : 0) | (!n.point && !n.exponent ? TF_INTEGER : 0);
  return kOk;
}

// Under the standard-semantics option a character item also takes an
// undelimited constant; digits followed directly by "*" still make a
// repeat count.
status_t scan_undelimited(ListInput* in, Target target, bool after_repeat) {
  const char* p = in->position;
  const char* e = in->end;
  const char* q = p;
  while (q < e && is_digit(*q)) ++q;
  if (q > p && q < e && *q == '*') {
    if (after_repeat) return kListSyntax;
    in->position = q + 1;
    return scan_repeat(in, target, p, static_cast<int32_t>(q - p));
  }
  // A NUL character ends an undelimited constant and cannot begin one.
  if (*p == '\0') return kListSyntax;
  int32_t n = 0;
  char* buf = in->buffer;
  while (p < e && !ends_undelimited(*p, in->separator)) {
    if (n == kTokenBufferSize - 1) return kListSyntax;
    buf[n++] = *p++;
  }
  in->position = p;
  in->token = buf;
  in->token_length = n;
  in->flags |= TF_CHARACTER | TF_DELIMITED | TF_UNDELIMITED;
  return kOk;
}

// Characters that keep their meaning before an undelimited constant.
inline bool separates_undelimited(char c, char separator) {
  return c == '\'' || c == '"' || c == separator || c == '/' || c == '\n';
}

status_t scan_value(ListInput* in, Target target, bool after_repeat) {
  for (;;) {
    status_t s = skip_blanks(in);
    if (s != kOk) return s;
    const char* p = in->position;
    const char c = *p;
    if (in->undelimited && target == Target::Character && !separates_undelimited(c, in->separator))
      return scan_undelimited(in, target, after_repeat);
    if (c == in->separator) {
      if (in->flags & TF_NEW_RECORD) {
        // First in a record (or in the statement's input): the separator
        // after the value that ended the previous record, else a null value.
        ++in->position;
        if ((in->flags & TF_VALUE_BEFORE_BOUNDARY) && !(in->flags & TF_COMMA_SEEN)) {
          in->flags |= TF_COMMA_SEEN;
          continue;
        }
        in->flags |= TF_NULL;
        return kOk;
      }
      ++in->position;
      if ((in->flags & TF_COMMA_SEEN) || comma_follows_separator(in, p)) {
        in->flags |= TF_NULL;
        return kOk;
      }
      in->flags = (in->flags | TF_COMMA_SEEN) & ~TF_DECIMAL;
      continue;
    }
    switch (c) {
      case '/':
        ++in->position;
        in->flags |= TF_SLASH;
        return kOk;
      case '\'':
      case '"': return scan_delimited(in, c);
      case '\n': ++in->position; continue;
      case '(':
        if (target == Target::Complex || target == Target::Real) return scan_complex(in, target);
        return kListSyntax;
      case ')': return kListSyntax;  // closes nothing
      case 'T':
      case 't':
      case 'F':
      case 'f': return scan_logical(in);
      case '.':
        if (p + 1 < in->end && is_logical_letter(p[1])) {
          ++in->position;
          return scan_logical(in);
        }
        return scan_numeric(in, target, after_repeat);
      default: return scan_numeric(in, target, after_repeat);
    }
  }
}

}  // namespace

ListInput* new_list_input(LUB* L, bool undelimited) {
  // The token buffer needs no clearing: only collected characters are read.
  auto* in = static_cast<ListInput*>(std::malloc(sizeof(ListInput) + kTokenBufferSize));
  if (in == nullptr) return nullptr;
  std::memset(static_cast<void*>(in), 0, sizeof(ListInput));
  in->lub = L;
  in->buffer = reinterpret_cast<char*>(in + 1);
  in->undelimited = undelimited;
  in->separator = (L->modes.edit_modes & FS_DECIMAL_COMMA) ? ';' : ',';
  in->flags = TF_NEW_RECORD;
  return in;
}

void free_list_input(ListInput* in) {
  if (in == nullptr) return;
  std::free(in->part1.text);
  std::free(in->part2.text);
  close_internal_file(in->internal, false);
  std::free(in);
}

status_t list_read_first_record(ListInput* in) {
  LUB* L = in->lub;
  status_t s = read_record(L);
  if (s != kOk) return s;
  count_record(L);
  in->record_begin = in->position = L->buf.current;
  in->end = L->buf.end;
  in->flags |= TF_NEW_RECORD;
  return kOk;
}

void list_use_internal_file(ListInput* in, InternalFile* f) {
  in->internal = f;
  in->record_begin = in->position = f->data;
  if (f->records > 0) {
    in->end = f->data + f->length;
    in->next_record = 1;
  } else {
    in->end = f->data;
  }
  in->flags |= TF_NEW_RECORD;
}

status_t list_next_value(ListInput* in, Target target) {
  if (in->flags & TF_SLASH) return kOk;
  if (in->repeat > 0) {
    --in->repeat;
    return kOk;
  }
  if (in->pending != kOk) return in->pending;
  in->flags &= TF_NEW_RECORD;
  in->token = nullptr;
  in->token_length = 0;
  return scan_value(in, target, false);
}

status_t list_item_done(ListInput* in) {
  in->flags &= ~TF_NEW_RECORD;
  if (!(in->flags & TF_OPEN_PARENTHESIS)) return kOk;
  in->flags &= ~TF_OPEN_PARENTHESIS;
  return check_rest_of_complex(in);
}

}  // namespace zr::list
