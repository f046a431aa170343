// String search, verification and comparison for compiled code. Positions
// are 0-based, -1 meaning none; comparisons answer -1 (true) or 0.
#include <cstring>
#include <string_view>

#include "intrinsics/char_set.h"
#include "intrinsics/support_twin.h"
#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

// A length of zero or less gives an empty view and s is not looked at. Without the test a negative
// length would turn into a huge size_t.
std::string_view view(const char* s, zr_word n) {
  return n > 0 ? std::string_view(s, size_t(n)) : std::string_view();
}

// npos is the largest size_t, so "not found" is turned into -1 by an explicit test, not left to a
// narrowing conversion.
zr_word position(size_t p) { return p == std::string_view::npos ? -1 : zr_word(p); }

// The mask holds one bit for each byte value, lowest bit first, so it must be 32 bytes long. For
// 'A' (65) the test reads byte 8, bit 1. Taking c as uint8_t keeps the index within 0..31 for
// characters above 127.
bool in_mask(const unsigned char* mask, uint8_t c) { return (mask[c >> 3] >> (c & 7)) & 1u; }

// With member true the scan stops at the first byte in the mask, with false at the first byte
// outside it. An empty string gives -1 either way.
zr_word find_mask(const char* s, zr_word len, const unsigned char* mask, bool member) {
  for (zr_word i = 0; i < len; ++i)
    if (in_mask(mask, uint8_t(s[i])) == member) return i;
  return -1;
}

// Negative, zero or positive by unsigned bytes; a proper prefix is the lesser.
int compare_plain(const char* a, zr_word al, const char* b, zr_word bl) {
  return view(a, al).compare(view(b, bl));
}

// As compare_plain, with the shorter string extended with blanks.
int compare_padded(const char* a, zr_word al, const char* b, zr_word bl) {
  zr_word common = al < bl ? al : bl;
  if (common > 0) {
    // memcmp orders bytes as unsigned, which agrees with the uint8_t casts in the tail loops
    // below.
    int c = std::memcmp(a, b, size_t(common));
    if (c != 0) return c;
  }
  // The common part is equal here, so only the longer string's tail can decide, and at most one of
  // the two loops has anything to scan. Trailing blanks are passed over.
  for (zr_word i = common; i < al; ++i)
    if (a[i] != ' ') return uint8_t(a[i]) < uint8_t(' ') ? -1 : 1;
  // The signs are reversed because the deciding byte belongs to b. With a = "ab" and b = "ab" plus
  // a tab (9, below the blank's 32), b is the lesser and the result is 1.
  for (zr_word i = common; i < bl; ++i)
    if (b[i] != ' ') return uint8_t(b[i]) < uint8_t(' ') ? 1 : -1;
  return 0;
}

// One length for both: memcmp compares a word at a time where it can.
int compare_same(const char* a, zr_word len, const char* b) {
  return len > 0 ? std::memcmp(a, b, size_t(len)) : 0;
}

// True has every bit set, so a bitwise complement turns it into 0 and back.
int32_t truth(bool b) { return b ? -1 : 0; }

}  // namespace
}  // namespace zr

using namespace zr;

// An empty sub is found at position 0, even in an empty s.
ZR_API zr_word _Kpl_String_Index(const char* s, zr_word len, const char* sub, zr_word sub_len) {
  return position(view(s, len).find(view(sub, sub_len)));
}

ZR_API zr_word _Kpl_String_Index_Char(const char* s, zr_word len, int32_t c) {
  if (len <= 0) return -1;
  // Only the low byte of c counts, so a sign-extended character still matches: -23 becomes 233.
  const void* p = std::memchr(s, c & 0xFF, size_t(len));
  return p ? zr_word(static_cast<const char*>(p) - s) : -1;
}

// The CharSet is built for each call and lives until find_in_set returns. The mask forms below
// take a ready table instead.
ZR_API zr_word _Kpl_String_Search(const char* s, zr_word len, const char* set, zr_word set_len) {
  return find_in_set(s, len, CharSet(set, set_len), true, false);
}

ZR_API zr_word _Kpl_String_Search_Char(const char* s, zr_word len, int32_t c) {
  return _Kpl_String_Index_Char(s, len, c);
}

ZR_API zr_word _Kpl_String_Verify(const char* s, zr_word len, const char* set, zr_word set_len) {
  return find_in_set(s, len, CharSet(set, set_len), false, false);
}

ZR_API zr_word _Kpl_StringSearchMask(const char* s, zr_word len, const unsigned char* mask) {
  return find_mask(s, len, mask, true);
}

ZR_API zr_word _Kpl_StringVerifyMask(const char* s, zr_word len, const unsigned char* mask) {
  return find_mask(s, len, mask, false);
}

// Gives the first byte that differs from c, so "aab" with 'a' gives 2. The result is -1 if all
// match or the string is empty.
ZR_API zr_word _Kpl_StringVerifyChar(const char* s, zr_word len, int32_t c) {
  for (zr_word i = 0; i < len; ++i)
    if (uint8_t(s[i]) != uint8_t(c)) return i;
  return -1;
}

// Different lengths settle the answer before any byte is read, so "ab" and "ab " are unequal here
// but equal in the padded form.
ZR_API int32_t _Kpl_StringCompareEql(const char* a, zr_word al, const char* b, zr_word bl) {
  return truth(al == bl && compare_same(a, al, b) == 0);
}
ZR_API int32_t _Kpl_StringCompareLeq(const char* a, zr_word al, const char* b, zr_word bl) {
  return truth(compare_plain(a, al, b, bl) <= 0);
}
ZR_API int32_t _Kpl_StringCompareLss(const char* a, zr_word al, const char* b, zr_word bl) {
  return truth(compare_plain(a, al, b, bl) < 0);
}
ZR_API int32_t _Kpl_StringCompareEqlPadded(const char* a, zr_word al, const char* b, zr_word bl) {
  return truth(compare_padded(a, al, b, bl) == 0);
}
ZR_API int32_t _Kpl_StringCompareLeqPadded(const char* a, zr_word al, const char* b, zr_word bl) {
  return truth(compare_padded(a, al, b, bl) <= 0);
}
ZR_API int32_t _Kpl_StringCompareLssPadded(const char* a, zr_word al, const char* b, zr_word bl) {
  return truth(compare_padded(a, al, b, bl) < 0);
}
// Both areas must hold len bytes. With a length of zero or less they count as equal, so this form
// and Leq answer -1 and Lss answers 0.
ZR_API int32_t _Kpl_StringCompareEqlSameLen(const char* a, zr_word len, const char* b) {
  return truth(compare_same(a, len, b) == 0);
}
ZR_API int32_t _Kpl_StringCompareLeqSameLen(const char* a, zr_word len, const char* b) {
  return truth(compare_same(a, len, b) <= 0);
}
ZR_API int32_t _Kpl_StringCompareLssSameLen(const char* a, zr_word len, const char* b) {
  return truth(compare_same(a, len, b) < 0);
}

// Each declaration from here on repeats the parameter types of the function named in its macro, so
// a change to one signature must be made in both places.
ZR_API zr_word _KplString_Index(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_String_Index);
ZR_API zr_word _KplString_Index_Char(const char*, zr_word, int32_t)
    ZR_KPL_TWIN(_Kpl_String_Index_Char);
ZR_API zr_word _KplString_Search(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_String_Search);
ZR_API zr_word _KplString_Search_Char(const char*, zr_word, int32_t)
    ZR_KPL_TWIN(_Kpl_String_Search_Char);
ZR_API zr_word _KplString_Verify(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_String_Verify);
ZR_API zr_word _KplStringSearchMask(const char*, zr_word, const unsigned char*)
    ZR_KPL_TWIN(_Kpl_StringSearchMask);
ZR_API zr_word _KplStringVerifyMask(const char*, zr_word, const unsigned char*)
    ZR_KPL_TWIN(_Kpl_StringVerifyMask);
ZR_API zr_word _KplStringVerifyChar(const char*, zr_word, int32_t)
    ZR_KPL_TWIN(_Kpl_StringVerifyChar);
ZR_API int32_t _KplStringCompareEql(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_StringCompareEql);
ZR_API int32_t _KplStringCompareLeq(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_StringCompareLeq);
ZR_API int32_t _KplStringCompareLss(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_StringCompareLss);
ZR_API int32_t _KplStringCompareEqlPadded(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_StringCompareEqlPadded);
ZR_API int32_t _KplStringCompareLeqPadded(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_StringCompareLeqPadded);
ZR_API int32_t _KplStringCompareLssPadded(const char*, zr_word, const char*, zr_word)
    ZR_KPL_TWIN(_Kpl_StringCompareLssPadded);
ZR_API int32_t _KplStringCompareEqlSameLen(const char*, zr_word, const char*)
    ZR_KPL_TWIN(_Kpl_StringCompareEqlSameLen);
ZR_API int32_t _KplStringCompareLeqSameLen(const char*, zr_word, const char*)
    ZR_KPL_TWIN(_Kpl_StringCompareLeqSameLen);
ZR_API int32_t _KplStringCompareLssSameLen(const char*, zr_word, const char*)
    ZR_KPL_TWIN(_Kpl_StringCompareLssSameLen);
