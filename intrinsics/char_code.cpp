// CHAR and ICHAR.
#include "zetrun/intrinsics_char.h"

ZR_API char* for_char(char* result, zr_word result_len, const void* code) {
  // The low byte of a little-endian integer of any kind is its first byte,
  // so no more than that one byte is read.
  if (result_len > 0) {
    result[0] = *static_cast<const char*>(code);
    for (zr_word i = 1; i < result_len; ++i) result[i] = ' ';
  }
  return result;
}

ZR_API int32_t for_ichar(const char* c, zr_word c_len) {
  // Bytes 128-255 give -128 to -1. An empty argument has no byte to read.
  return c_len > 0 ? int32_t(static_cast<signed char>(c[0])) : 0;
}
