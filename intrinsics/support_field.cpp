// Packed bit fields for compiled code: a field of up to 32 bits at any bit
// position from a base address, bits counted upward from bit 0 of the byte
// at the base. Only the bytes the field covers are read or written.
#include <cstdint>

#include "intrinsics/support_twin.h"
#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

struct FieldSpan {
  uint8_t* first;  // first byte the field touches
  int shift;       // bit of the field's start within that byte
  int bytes;       // bytes covered (at most 5)
  int size;        // bits, 0..32
};

FieldSpan span_of(const void* base, zr_word pos, zr_word size) {
  zr_word byte = pos >= 0 ? pos / 8 : -((-pos + 7) / 8);  // floor division
  int shift = int(pos - byte * 8);
  int n = size < 0 ? 0 : size > 32 ? 32 : int(size);
  return {static_cast<uint8_t*>(const_cast<void*>(base)) + byte, shift, (shift + n + 7) / 8, n};
}

uint64_t mask_of(int size) { return (uint64_t(1) << size) - 1; }

uint32_t extract(const void* base, zr_word pos, zr_word size) {
  FieldSpan f = span_of(base, pos, size);
  uint64_t w = 0;
  for (int i = 0; i < f.bytes; ++i) w |= uint64_t(f.first[i]) << (8 * i);
  return uint32_t((w >> f.shift) & mask_of(f.size));
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API uint32_t _Kpl_FieldExtractUnsigned(const void* base, zr_word pos, zr_word size) {
  return extract(base, pos, size);
}

ZR_API int32_t _Kpl_FieldExtractSigned(const void* base, zr_word pos, zr_word size) {
  uint32_t v = extract(base, pos, size);
  int n = size < 0 ? 0 : size > 32 ? 32 : int(size);
  if (n > 0 && n < 32 && ((v >> (n - 1)) & 1u)) v |= ~uint32_t(mask_of(n));
  return int32_t(v);
}

ZR_API void _Kpl_FieldInsert(void* base, zr_word pos, zr_word size, uint32_t value) {
  FieldSpan f = span_of(base, pos, size);
  uint64_t mask = mask_of(f.size) << f.shift;
  uint64_t bits = (uint64_t(value) << f.shift) & mask;
  for (int i = 0; i < f.bytes; ++i) {
    uint8_t m = uint8_t(mask >> (8 * i));
    f.first[i] = uint8_t((f.first[i] & ~m) | (uint8_t(bits >> (8 * i)) & m));
  }
}

ZR_API int32_t _KplFieldExtractSigned(const void*, zr_word, zr_word)
    ZR_KPL_TWIN(_Kpl_FieldExtractSigned);
ZR_API uint32_t _KplFieldExtractUnsigned(const void*, zr_word, zr_word)
    ZR_KPL_TWIN(_Kpl_FieldExtractUnsigned);
ZR_API void _KplFieldInsert(void*, zr_word, zr_word, uint32_t) ZR_KPL_TWIN(_Kpl_FieldInsert);
