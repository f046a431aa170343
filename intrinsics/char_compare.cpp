// LLT, LLE, LGT and LGE.
#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

// Negative, zero or positive as a is below, equal to or above b. Bytes are
// compared as signed values over the common length; then the rest of the
// longer string is compared against blanks.
int compare_lexical(const char* a, zr_word a_len, const char* b, zr_word b_len) {
  zr_word common = a_len < b_len ? a_len : b_len;
  for (zr_word i = 0; i < common; ++i) {
    int x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
    if (x != y) return x - y;
  }
  for (zr_word i = common; i < a_len; ++i) {
    int x = static_cast<signed char>(a[i]);
    if (x != ' ') return x - ' ';
  }
  for (zr_word i = common; i < b_len; ++i) {
    int y = static_cast<signed char>(b[i]);
    if (y != ' ') return ' ' - y;
  }
  return 0;
}

enum Relation { LT, LE, GT, GE };

bool holds(Relation r, int c) {
  switch (r) {
    case LT: return c < 0;
    case LE: return c <= 0;
    case GT: return c > 0;
    case GE: return c >= 0;
  }
  return false;
}

int32_t fortran_logical(Relation r, const char* a, zr_word al, const char* b, zr_word bl) {
  return holds(r, compare_lexical(a, al, b, bl)) ? -1 : 0;
}

int32_t c_logical(Relation r, const char* a, zr_word al, const char* b, zr_word bl) {
  return holds(r, compare_lexical(a, al, b, bl)) ? 1 : 0;
}

}  // namespace
}  // namespace zr

using namespace zr;

// Each relation comes in four argument orders and result conventions.
#define ZR_LEXICAL(name, rel)                                                                  \
  ZR_API int32_t for_##name(const char* a, zr_word al, const char* b, zr_word bl) {            \
    return fortran_logical(rel, a, al, b, bl);                                                 \
  }                                                                                            \
  ZR_API int32_t for_##name##_ssll(const char* a, const char* b, zr_word al, zr_word bl) {     \
    return fortran_logical(rel, a, al, b, bl);                                                 \
  }                                                                                            \
  ZR_API int32_t for_##name##_msf_slsl(const char* a, zr_word al, const char* b, zr_word bl) { \
    return c_logical(rel, a, al, b, bl);                                                       \
  }                                                                                            \
  ZR_API int32_t for_##name##_msf_ssll(const char* a, const char* b, zr_word al, zr_word bl) { \
    return c_logical(rel, a, al, b, bl);                                                       \
  }

ZR_LEXICAL(llt, LT)
ZR_LEXICAL(lle, LE)
ZR_LEXICAL(lgt, GT)
ZR_LEXICAL(lge, GE)
