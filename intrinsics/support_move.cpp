// Moves, fills and translation of bytes for compiled code.
#include <cstring>

#include "intrinsics/support_twin.h"
#include "zetrun/intrinsics_char.h"

ZR_API void _Kpl_Move(void* dst, zr_word len, const void* src) {
  // Overlapping areas: memmove copies backward when the source lies below
  // the destination, as character assignment of overlapping substrings needs.
  if (len > 0) std::memmove(dst, src, size_t(len));
}

ZR_API void _Kpl_Move_Minimum(void* dst, zr_word dst_len, const void* src, zr_word src_len) {
  _Kpl_Move(dst, dst_len < src_len ? dst_len : src_len, src);
}

ZR_API void _Kpl_Fill(void* dst, zr_word len, int32_t byte) {
  if (len > 0) std::memset(dst, byte & 0xFF, size_t(len));
}

ZR_API void _Kpl_Zero(void* dst, zr_word len) { _Kpl_Fill(dst, len, 0); }

ZR_API void _Kpl_String_Translate(char* dst, zr_word len, const char* src,
                                  const unsigned char* table) {
  for (zr_word i = 0; i < len; ++i) dst[i] = char(table[static_cast<unsigned char>(src[i])]);
}

ZR_API void _KplMove(void*, zr_word, const void*) ZR_KPL_TWIN(_Kpl_Move);
ZR_API void _KplMove_Minimum(void*, zr_word, const void*, zr_word) ZR_KPL_TWIN(_Kpl_Move_Minimum);
ZR_API void _KplFill(void*, zr_word, int32_t) ZR_KPL_TWIN(_Kpl_Fill);
ZR_API void _KplZero(void*, zr_word) ZR_KPL_TWIN(_Kpl_Zero);
ZR_API void _KplString_Translate(char*, zr_word, const char*, const unsigned char*)
    ZR_KPL_TWIN(_Kpl_String_Translate);
