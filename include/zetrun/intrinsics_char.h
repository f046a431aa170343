/* zetrun: character, bit and floating-point classification intrinsics, and
 * the string, move and bit-field primitives of compiled code.
 *
 * A CHARACTER argument is its address followed by its length; a CHARACTER
 * result is a hidden (address, length) pair in front of the arguments.
 * Positions returned to Fortran are 1-based (0: not found); the _Kpl
 * primitives return 0-based positions (-1: not found). Logical results are
 * -1 and 0, except the _msf forms, which return 1 and 0. */
#ifndef ZETRUN_INTRINSICS_CHAR_H
#define ZETRUN_INTRINSICS_CHAR_H

#include "types.h"

/* INDEX, SCAN, VERIFY. back is passed by value; nonzero means BACK=.TRUE. */
ZR_API int32_t for_index(const char* string, zr_word string_len, const char* sub, zr_word sub_len);
ZR_API int32_t for_index_ssll(const char* string, const char* sub, zr_word string_len,
                              zr_word sub_len);
ZR_API int32_t for_index_back(const char* string, zr_word string_len, const char* sub,
                              zr_word sub_len);
ZR_API int32_t for_f90_index(const char* string, zr_word string_len, const char* sub,
                             zr_word sub_len, int32_t back);
ZR_API int32_t for_f90_scan(const char* string, zr_word string_len, const char* set,
                            zr_word set_len, int32_t back);
ZR_API int32_t for_scan_back(const char* string, zr_word string_len, const char* set,
                             zr_word set_len);
ZR_API int32_t for_f90_verify(const char* string, zr_word string_len, const char* set,
                              zr_word set_len, int32_t back);
ZR_API int32_t for_verify_back(const char* string, zr_word string_len, const char* set,
                               zr_word set_len);

/* ADJUSTL, ADJUSTR (the result is cut or blank-filled to its length; it may
 * be the argument itself), TRIM (returns the length copied), LEN_TRIM, LEN,
 * CHAR (the low byte of an integer of any kind) and ICHAR (signed). */
ZR_API char* for_adjustl(char* result, zr_word result_len, const char* string, zr_word string_len);
ZR_API char* for_adjustr(char* result, zr_word result_len, const char* string, zr_word string_len);
ZR_API zr_word for_trim(char* result, zr_word result_len, const char* string, zr_word string_len);
ZR_API int32_t for_len_trim(const char* string, zr_word string_len);
ZR_API int32_t for_length(const char* string, zr_word string_len);
ZR_API char* for_char(char* result, zr_word result_len, const void* code);
ZR_API int32_t for_ichar(const char* c, zr_word c_len);

/* LLT, LLE, LGT, LGE: bytes compared as signed values, the shorter string
 * extended with blanks. _ssll: both addresses first, then both lengths. */
ZR_API int32_t for_llt(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_lle(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_lgt(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_lge(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_llt_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_lle_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_lgt_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_lge_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_llt_msf_slsl(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_lle_msf_slsl(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_lgt_msf_slsl(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_lge_msf_slsl(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t for_llt_msf_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_lle_msf_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_lgt_msf_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);
ZR_API int32_t for_lge_msf_ssll(const char* a, const char* b, zr_word a_len, zr_word b_len);

/* Bit intrinsics: for_i* on INTEGER(2), for_j* (and ishftc) on INTEGER(4),
 * every argument of the same kind. */
ZR_API int16_t for_iibits(const int16_t* i, const int16_t* pos, const int16_t* len);
ZR_API int32_t for_jibits(const int32_t* i, const int32_t* pos, const int32_t* len);
ZR_API int16_t for_iibset(const int16_t* i, const int16_t* pos);
ZR_API int32_t for_jibset(const int32_t* i, const int32_t* pos);
ZR_API int16_t for_iibclr(const int16_t* i, const int16_t* pos);
ZR_API int32_t for_jibclr(const int32_t* i, const int32_t* pos);
ZR_API int32_t for_bitest(const int16_t* i, const int16_t* pos);
ZR_API int32_t for_bjtest(const int32_t* i, const int32_t* pos);
ZR_API int32_t for_bitest_msf(const int16_t* i, const int16_t* pos);
ZR_API int32_t for_bjtest_msf(const int32_t* i, const int32_t* pos);
ZR_API int16_t for_iishft(const int16_t* i, const int16_t* shift);
ZR_API int32_t for_jishft(const int32_t* i, const int32_t* shift);
ZR_API int16_t for_iishftc(const int16_t* i, const int16_t* shift, const int16_t* size);
ZR_API int32_t for_jishftc(const int32_t* i, const int32_t* shift, const int32_t* size);
ZR_API int32_t ishftc(const int32_t* i, const int32_t* shift, const int32_t* size);
ZR_API void for_imvbits(const int16_t* from, const int16_t* frompos, const int16_t* len,
                        int16_t* to, const int16_t* topos);
ZR_API void for_jmvbits(const int32_t* from, const int32_t* frompos, const int32_t* len,
                        int32_t* to, const int32_t* topos);

/* FP_CLASS: 0 signaling NaN, 1 quiet NaN, 2 +infinity, 3 -infinity,
 * 4 +normal, 5 -normal, 6 +denormal, 7 -denormal, 8 +zero, 9 -zero.
 * The _x forms take a 128-bit real with a 15-bit exponent. ISNAN: -1 or 0. */
ZR_API int32_t for_fp_class_s_(const float* x);
ZR_API int32_t for_fp_class_t_(const double* x);
ZR_API int32_t for_fp_class_x_(const void* x);
ZR_API int32_t for_is_nan_s_(const float* x);
ZR_API int32_t for_is_nan_t_(const double* x);
ZR_API int32_t for_is_nan_x_(const void* x);

/* Primitives of compiled code, arguments by value. Every _Kpl_<op> has a
 * twin _Kpl<op> that does the same. */
ZR_API void _Kpl_Move(void* dst, zr_word len, const void* src);
ZR_API void _KplMove(void* dst, zr_word len, const void* src);
ZR_API void _Kpl_Move_Minimum(void* dst, zr_word dst_len, const void* src, zr_word src_len);
ZR_API void _KplMove_Minimum(void* dst, zr_word dst_len, const void* src, zr_word src_len);
ZR_API void _Kpl_Fill(void* dst, zr_word len, int32_t byte);
ZR_API void _KplFill(void* dst, zr_word len, int32_t byte);
ZR_API void _Kpl_Zero(void* dst, zr_word len);
ZR_API void _KplZero(void* dst, zr_word len);

ZR_API zr_word _Kpl_String_Index(const char* s, zr_word len, const char* sub, zr_word sub_len);
ZR_API zr_word _KplString_Index(const char* s, zr_word len, const char* sub, zr_word sub_len);
ZR_API zr_word _Kpl_String_Index_Char(const char* s, zr_word len, int32_t c);
ZR_API zr_word _KplString_Index_Char(const char* s, zr_word len, int32_t c);
ZR_API zr_word _Kpl_String_Search(const char* s, zr_word len, const char* set, zr_word set_len);
ZR_API zr_word _KplString_Search(const char* s, zr_word len, const char* set, zr_word set_len);
ZR_API zr_word _Kpl_String_Search_Char(const char* s, zr_word len, int32_t c);
ZR_API zr_word _KplString_Search_Char(const char* s, zr_word len, int32_t c);
ZR_API zr_word _Kpl_String_Verify(const char* s, zr_word len, const char* set, zr_word set_len);
ZR_API zr_word _KplString_Verify(const char* s, zr_word len, const char* set, zr_word set_len);
/* dst[i] = table[src[i]] for i < len; dst may be src. */
ZR_API void _Kpl_String_Translate(char* dst, zr_word len, const char* src,
                                  const unsigned char* table);
ZR_API void _KplString_Translate(char* dst, zr_word len, const char* src,
                                 const unsigned char* table);

/* Comparisons in the byte order of unsigned values: -1 when a = b, a <= b,
 * a < b, else 0. Plain: strings of different lengths are never equal and a
 * proper prefix is the lesser. Padded: the shorter counts as blank-extended.
 * SameLen: both strings have the one length given. */
ZR_API int32_t _Kpl_StringCompareEql(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t _KplStringCompareEql(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t _Kpl_StringCompareLeq(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t _KplStringCompareLeq(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t _Kpl_StringCompareLss(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t _KplStringCompareLss(const char* a, zr_word a_len, const char* b, zr_word b_len);
ZR_API int32_t _Kpl_StringCompareEqlPadded(const char* a, zr_word a_len, const char* b,
                                           zr_word b_len);
ZR_API int32_t _KplStringCompareEqlPadded(const char* a, zr_word a_len, const char* b,
                                          zr_word b_len);
ZR_API int32_t _Kpl_StringCompareLeqPadded(const char* a, zr_word a_len, const char* b,
                                           zr_word b_len);
ZR_API int32_t _KplStringCompareLeqPadded(const char* a, zr_word a_len, const char* b,
                                          zr_word b_len);
ZR_API int32_t _Kpl_StringCompareLssPadded(const char* a, zr_word a_len, const char* b,
                                           zr_word b_len);
ZR_API int32_t _KplStringCompareLssPadded(const char* a, zr_word a_len, const char* b,
                                          zr_word b_len);
ZR_API int32_t _Kpl_StringCompareEqlSameLen(const char* a, zr_word len, const char* b);
ZR_API int32_t _KplStringCompareEqlSameLen(const char* a, zr_word len, const char* b);
ZR_API int32_t _Kpl_StringCompareLeqSameLen(const char* a, zr_word len, const char* b);
ZR_API int32_t _KplStringCompareLeqSameLen(const char* a, zr_word len, const char* b);
ZR_API int32_t _Kpl_StringCompareLssSameLen(const char* a, zr_word len, const char* b);
ZR_API int32_t _KplStringCompareLssSameLen(const char* a, zr_word len, const char* b);

/* Search and verify against a character class, given as a 256-bit mask
 * (32 bytes; character c is in the class when bit c % 8 of byte c / 8 is
 * set), or against one character. 0-based position, -1 when none. */
ZR_API zr_word _Kpl_StringSearchMask(const char* s, zr_word len, const unsigned char* mask);
ZR_API zr_word _KplStringSearchMask(const char* s, zr_word len, const unsigned char* mask);
ZR_API zr_word _Kpl_StringVerifyMask(const char* s, zr_word len, const unsigned char* mask);
ZR_API zr_word _KplStringVerifyMask(const char* s, zr_word len, const unsigned char* mask);
ZR_API zr_word _Kpl_StringVerifyChar(const char* s, zr_word len, int32_t c);
ZR_API zr_word _KplStringVerifyChar(const char* s, zr_word len, int32_t c);

/* Packed bit fields: bit position counted from bit 0 of the byte at base,
 * size 0 to 32 bits. */
ZR_API int32_t _Kpl_FieldExtractSigned(const void* base, zr_word pos, zr_word size);
ZR_API int32_t _KplFieldExtractSigned(const void* base, zr_word pos, zr_word size);
ZR_API uint32_t _Kpl_FieldExtractUnsigned(const void* base, zr_word pos, zr_word size);
ZR_API uint32_t _KplFieldExtractUnsigned(const void* base, zr_word pos, zr_word size);
ZR_API void _Kpl_FieldInsert(void* base, zr_word pos, zr_word size, uint32_t value);
ZR_API void _KplFieldInsert(void* base, zr_word pos, zr_word size, uint32_t value);

#endif
