// The value scanner of list-directed input (and of namelist input's values):
// finds the next value in the records of a READ and says what it is. It
// recognises blanks, commas (semicolons under the connection's decimal
// comma), slashes and record ends as separators, null
// values, repeat counts r*c and r*, parenthesised complex constants (whose
// parts may lie on different records), delimited character constants (with
// doubled delimiters, continuing over record ends), undelimited character
// constants under the standard-semantics option, and logical values. It
// converts nothing: the statement hands the token text to item input editing.
//
// A reader sets up a ListInput with new_list_input, gives it its first
// record (external units: list_read_first_record; internal files:
// list_use_internal_file), and then for every item (every array element,
// and a complex element as one value):
//
//   status_t s = list_next_value(in, target);   // 0, or the status that ends the READ
//   if (s) ...end the statement with s...
//   if (in->flags & TF_SLASH) ...this and every later item keep their values...
//   else if (in->flags & TF_NULL) ...the item keeps its value...
//   else ...assign in->token / in->token_length (and in->part2 for complex)...
//   s = list_item_done(in);                     // 0, or the status that ends the READ
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"
#include "transfer/list_internal_file.h"

namespace zr::list {

// Bytes of the token buffer: character constants of up to 2049 characters.
constexpr int32_t kTokenBufferSize = 2050;

// Token flags.
constexpr uint32_t TF_NULL = 0x1;     // null value (or input ended): the item keeps its value
constexpr uint32_t TF_LOGICAL = 0x2;  // logical value; the token is its letter T, t, F or f
constexpr uint32_t TF_INTEGER = 0x4;  // numeric token without "." and exponent letter
constexpr uint32_t TF_NUMERIC = 0x8;
constexpr uint32_t TF_COMPLEX =
    0x40;  // complex constant: token is its real part, part2 the imaginary
constexpr uint32_t TF_CHARACTER = 0x20;  // character constant, collected in the token buffer
constexpr uint32_t TF_SLASH = 0x200;     // a slash ended the input of this statement
constexpr uint32_t TF_DELIMITED = 0x4000;
constexpr uint32_t TF_OPEN_PARENTHESIS =
    0x1000;                                  // a complex constant's real part went to a real item
constexpr uint32_t TF_COMMA_SEEN = 0x10000;  // the separator after the last value has been consumed
constexpr uint32_t TF_NEW_RECORD = 0x100000;  // a record boundary was crossed since the last item
constexpr uint32_t TF_REPEATED = 0x200000;    // the value came with a repeat count
constexpr uint32_t TF_DOUBLE_QUOTE = 0x800000;
constexpr uint32_t TF_DECIMAL = 0x1000000;  // the numeric token has a decimal point
constexpr uint32_t TF_UNDELIMITED = 0x2000000;
constexpr uint32_t TF_VALUE_BEFORE_BOUNDARY = 0x4000000;  // a record that held a value has ended

// What the item that receives the value is; it decides how "(" is read and,
// under the standard-semantics option, whether undelimited character
// constants are accepted.
enum class Target : uint8_t {
  Other,  // integer and logical items
  Real,   // a complex constant gives its real part (the rest is checked strictly)
  Complex,
  Character,
};

// A piece of text: the imaginary part of a complex constant, and the saved
// parts of a repeated one.
struct Text {
  char* text;
  int32_t length;
  int32_t capacity;
  bool decimal;  // the number has a decimal point
  bool integer;  // neither a decimal point nor an exponent letter
};

struct ListInput {
  LUB* lub;
  // The record being scanned.
  const char* position;
  const char* end;
  const char* record_begin;
  // Internal files: the records (null for external units) and the next one.
  InternalFile* internal;
  zr_word next_record;
  // The current value.
  uint32_t flags;
  const char* token;  // in the record (numbers, logicals), the token buffer or a saved part
  int32_t token_length;
  Text part1, part2;        // complex constants: real and imaginary parts
  int32_t repeat;           // items that still take the current value without a scan
  status_t pending;         // a conversion failure that ends the READ at the next scan
  bool record_holds_value;  // a non-blank character was reached in this statement
  bool undelimited;         // the standard-semantics option: undelimited character constants
  // The value separator: "," or, under the decimal comma, ";" (the comma is
  // then the decimal point and a period is no part of a number).
  char separator;
  char* buffer;  // the token buffer, kTokenBufferSize bytes
};

// A ListInput for L with its token buffer; null without memory.
ListInput* new_list_input(LUB* L, bool undelimited);
// Frees the input state, its texts and its internal file (not the LUB).
void free_list_input(ListInput* in);

// Reads the first record of an external READ; 0 or the record input status.
status_t list_read_first_record(ListInput* in);
// Scans the records of an internal file, starting with the first.
void list_use_internal_file(ListInput* in, InternalFile* f);

// The value for the next item (see above). Returns 0, or the status that
// ends the statement: error 59 for a syntax error, the record input status
// at end of file (error 24) or on a read failure, or the pending conversion
// failure of an earlier item.
status_t list_next_value(ListInput* in, Target target);

// After the item that took the value. When a real item took the real part
// of a complex constant, the rest of the constant is consumed now (a strict
// form: error 59 for anything else).
status_t list_item_done(ListInput* in);

}  // namespace zr::list
