// ADJUSTL, ADJUSTR, TRIM, LEN_TRIM and LEN.
#include <cstring>

#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

zr_word trimmed_length(const char* s, zr_word n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

zr_word leading_blanks(const char* s, zr_word n) {
  zr_word k = 0;
  while (k < n && s[k] == ' ') ++k;
  return k;
}

// Stores into the result the text s[from .. from+count) preceded by lead
// blanks and followed by blanks up to the result's length. Overlap of the
// result with the argument is allowed (X = ADJUSTL(X)).
void place(char* result, zr_word result_len, zr_word lead, const char* s, zr_word from,
           zr_word count) {
  if (result_len <= 0) return;
  if (lead > result_len) lead = result_len;
  if (count > result_len - lead) count = result_len - lead;
  if (count > 0) std::memmove(result + lead, s + from, size_t(count));
  if (lead > 0) std::memset(result, ' ', size_t(lead));
  zr_word end = lead + count;
  if (end < result_len) std::memset(result + end, ' ', size_t(result_len - end));
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API char* for_adjustl(char* result, zr_word result_len, const char* string, zr_word string_len) {
  zr_word n = string_len > 0 ? string_len : 0;
  zr_word k = leading_blanks(string, n);
  place(result, result_len, 0, string, k, n - k);
  return result;
}

ZR_API char* for_adjustr(char* result, zr_word result_len, const char* string, zr_word string_len) {
  zr_word n = string_len > 0 ? string_len : 0;
  zr_word t = trimmed_length(string, n);
  // The trailing blanks go to the front: with a result of the argument's
  // length the text ends at the result's end.
  place(result, result_len, n - t, string, 0, t);
  return result;
}

ZR_API zr_word for_trim(char* result, zr_word result_len, const char* string, zr_word string_len) {
  zr_word t = trimmed_length(string, string_len > 0 ? string_len : 0);
  if (t > result_len) t = result_len > 0 ? result_len : 0;
  if (t > 0) std::memmove(result, string, size_t(t));
  return t;
}

ZR_API int32_t for_len_trim(const char* string, zr_word string_len) {
  return int32_t(trimmed_length(string, string_len > 0 ? string_len : 0));
}

// LEN needs only the length that comes with the string.
ZR_API int32_t for_length(const char* /*string*/, zr_word string_len) {
  return int32_t(string_len);
}
