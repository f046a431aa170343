// IBITS, IBSET, IBCLR, BTEST, ISHFT, ISHFTC and MVBITS on INTEGER(2) and
// INTEGER(4). Every operation works on the unsigned bits of the value and
// answers an out-of-range position, length or shift with a fixed result
// instead of shifting by more than the width.
#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

// 2^n - 1 for n = 0 .. 32: the rightmost n bits.
constexpr uint32_t kLowMask[33] = {
    0x0u,       0x1u,        0x3u,        0x7u,        0xFu,       0x1Fu,      0x3Fu,
    0x7Fu,      0xFFu,       0x1FFu,      0x3FFu,      0x7FFu,     0xFFFu,     0x1FFFu,
    0x3FFFu,    0x7FFFu,     0xFFFFu,     0x1FFFFu,    0x3FFFFu,   0x7FFFFu,   0xFFFFFu,
    0x1FFFFFu,  0x3FFFFFu,   0x7FFFFFu,   0xFFFFFFu,   0x1FFFFFFu, 0x3FFFFFFu, 0x7FFFFFFu,
    0xFFFFFFFu, 0x1FFFFFFFu, 0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu};

template <typename T>
constexpr int kBits = int(sizeof(T) * 8);

// Converting a negative INTEGER(2) to uint32_t sign-extends it, so the mask drops the copies of
// the sign: -1 becomes 0xFFFFFFFF, then 0xFFFF. Without it the right shifts in ibits and ishft
// would bring ones into the top of a 16-bit value.
template <typename T>
uint32_t bits_of(T v) {
  return uint32_t(v) & kLowMask[kBits<T>];
}

// Cuts off whatever a left shift or a complement left above the kind's width, then reinterprets
// the pattern as signed: 0x8000 gives -32768 for INTEGER(2).
template <typename T>
T from_bits(uint32_t u) {
  return T(u & kLowMask[kBits<T>]);
}

template <typename T>
bool valid_position(T pos) {
  return pos >= 0 && pos < kBits<T>;
}

// A field that does not fit gives back i unchanged, whereas ibset and ibclr answer a bad position
// with 0. For i = 0x1234, pos = 4, len = 8 the shift gives 0x123 and the mask leaves 0x23.
template <typename T>
T ibits(T i, T pos, T len) {
  constexpr int B = kBits<T>;
  // pos == B is refused even when len is 0, which keeps the shift below the width. pos and len are
  // each bounded before they are added, so the sum cannot overflow.
  if (pos < 0 || len < 0 || pos >= B || len > B || int(pos) + int(len) > B) return i;
  return from_bits<T>((bits_of(i) >> pos) & kLowMask[len]);
}

template <typename T>
T ibset(T i, T pos) {
  return valid_position(pos) ? from_bits<T>(bits_of(i) | (1u << pos)) : T(0);
}

template <typename T>
T ibclr(T i, T pos) {
  return valid_position(pos) ? from_bits<T>(bits_of(i) & ~(1u << pos)) : T(0);
}

template <typename T>
bool btest(T i, T pos) {
  return valid_position(pos) && ((bits_of(i) >> pos) & 1u);
}

template <typename T>
T ishft(T i, T shift) {
  constexpr int B = kBits<T>;
  // Must come before the shifts: it keeps the count below the width, and it catches the most
  // negative shift, which could not be negated.
  if (shift >= B || shift <= -B) return T(0);
  if (shift >= 0) return from_bits<T>(bits_of(i) << shift);
  return from_bits<T>(bits_of(i) >> -shift);  // logical: zeros come in from the left
}

template <typename T>
T circular_shift(T i, T shift, T size) {
  constexpr int B = kBits<T>;
  // size is tested before it divides. Whole turns leave here, so the remainder s below lies in 1
  // .. n-1.
  if (size <= 0 || size > B || shift == 0 || shift % size == 0) return i;
  int n = int(size);
  // The magnitude in 64 bits: the most negative shift has none in its kind.
  int s = int((shift < 0 ? -int64_t(shift) : int64_t(shift)) % n);
  // For size 8, a shift of -3 becomes a left rotation by 5.
  if (shift < 0) s = n - s;  // a right rotation is the complementary left one
  // 64 bits hold a 32-bit field shifted left by up to 31. With i = 0x1234, shift 4, size 8, the
  // field 0x34 gives 0x340 | 0x3, masked to 0x43, and the untouched upper bits make it 0x1243.
  uint64_t mask = kLowMask[n];
  uint64_t u = bits_of(i);
  uint64_t field = u & mask;
  uint64_t rotated = ((field << s) | (field >> (n - s))) & mask;
  return from_bits<T>(uint32_t((u & ~mask) | rotated));
}

template <typename T>
void mvbits(T from, T frompos, T len, T* to, T topos) {
  constexpr int B = kBits<T>;
  // A field that does not lie inside both values moves nothing.
  if (len <= 0 || frompos < 0 || topos < 0 || int(frompos) + int(len) > B ||
      int(topos) + int(len) > B)
    return;
  // The source field is taken before *to is written, so both may be the same variable. Moving 8
  // bits from position 4 of 0xABCD to position 8 of 0x1111 takes 0xBC, clears 0xFF00 and stores
  // 0xBC11.
  uint32_t field = (bits_of(from) >> frompos) & kLowMask[len];
  uint32_t mask = kLowMask[len] << topos;
  *to = from_bits<T>((bits_of(*to) & ~mask) | (field << topos));
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int16_t for_iibits(const int16_t* i, const int16_t* pos, const int16_t* len) {
  return ibits(*i, *pos, *len);
}
ZR_API int32_t for_jibits(const int32_t* i, const int32_t* pos, const int32_t* len) {
  return ibits(*i, *pos, *len);
}
ZR_API int16_t for_iibset(const int16_t* i, const int16_t* pos) { return ibset(*i, *pos); }
ZR_API int32_t for_jibset(const int32_t* i, const int32_t* pos) { return ibset(*i, *pos); }
ZR_API int16_t for_iibclr(const int16_t* i, const int16_t* pos) { return ibclr(*i, *pos); }
ZR_API int32_t for_jibclr(const int32_t* i, const int32_t* pos) { return ibclr(*i, *pos); }
// True is -1 here, all bits set; the _msf forms return 1 for the same test.
ZR_API int32_t for_bitest(const int16_t* i, const int16_t* pos) { return btest(*i, *pos) ? -1 : 0; }
ZR_API int32_t for_bjtest(const int32_t* i, const int32_t* pos) { return btest(*i, *pos) ? -1 : 0; }
ZR_API int32_t for_bitest_msf(const int16_t* i, const int16_t* pos) {
  return btest(*i, *pos) ? 1 : 0;
}
ZR_API int32_t for_bjtest_msf(const int32_t* i, const int32_t* pos) {
  return btest(*i, *pos) ? 1 : 0;
}
ZR_API int16_t for_iishft(const int16_t* i, const int16_t* shift) { return ishft(*i, *shift); }
ZR_API int32_t for_jishft(const int32_t* i, const int32_t* shift) { return ishft(*i, *shift); }

ZR_API int16_t for_iishftc(const int16_t* i, const int16_t* shift, const int16_t* size) {
  return circular_shift(*i, *shift, *size);
}
ZR_API int32_t for_jishftc(const int32_t* i, const int32_t* shift, const int32_t* size) {
  return circular_shift(*i, *shift, *size);
}
ZR_API int32_t ishftc(const int32_t* i, const int32_t* shift, const int32_t* size) {
  return circular_shift(*i, *shift, *size);
}

ZR_API void for_imvbits(const int16_t* from, const int16_t* frompos, const int16_t* len,
                        int16_t* to, const int16_t* topos) {
  mvbits(*from, *frompos, *len, to, *topos);
}
ZR_API void for_jmvbits(const int32_t* from, const int32_t* frompos, const int32_t* len,
                        int32_t* to, const int32_t* topos) {
  mvbits(*from, *frompos, *len, to, *topos);
}
