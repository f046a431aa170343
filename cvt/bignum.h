// Fixed-capacity unsigned big integers for exact decimal conversion.
//
// Limbs are 32 bits (so that the same code runs on i386, which has no 128-bit
// integer type) and stored least significant first. The capacity is a
// template argument: callers size it for the largest number they can meet,
// and nothing ever allocates. Every operation is constexpr so that tables of
// powers of ten can be built at compile time with the same arithmetic.
#pragma once
#include <cstdint>

namespace zr {

template <int Cap>
struct BigNum {
  uint32_t limb[Cap] = {};
  int size = 0;  // limbs in use; limb[size - 1] != 0 unless size == 0

  constexpr void set(uint64_t v) {
    size = 0;
    while (v != 0) {
      limb[size++] = static_cast<uint32_t>(v);
      v >>= 32;
    }
  }

  constexpr bool is_zero() const { return size == 0; }

  // Number of significant bits.
  constexpr int bit_length() const {
    if (size == 0) return 0;
    uint32_t top = limb[size - 1];
    int n = 0;
    while (top != 0) {
      ++n;
      top >>= 1;
    }
    return (size - 1) * 32 + n;
  }

  constexpr void mul_small(uint32_t k) {
    uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      uint64_t t = static_cast<uint64_t>(limb[i]) * k + carry;
      limb[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limb[size++] = static_cast<uint32_t>(carry);
  }

  // Multiplies by 5^n.
  constexpr void mul_pow5(int n) {
    constexpr uint32_t k5to13 = 1220703125u;  // the largest power of 5 in 32 bits
    for (; n >= 13; n -= 13) mul_small(k5to13);
    uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    if (rest != 1) mul_small(rest);
  }

  constexpr void shift_left(int bits) {
    if (size == 0 || bits == 0) return;
    int words = bits / 32, b = bits % 32;
    int n = size + words + 1;
    for (int i = n - 1; i >= words; --i) {
      int src = i - words;
      uint32_t hi = src < size ? limb[src] : 0;
      uint32_t lo = (src - 1 >= 0 && src - 1 < size) ? limb[src - 1] : 0;
      limb[i] = b == 0 ? hi : (hi << b) | (lo >> (32 - b));
    }
    for (int i = 0; i < words; ++i) limb[i] = 0;
    size = n;
    trim();
  }

  // Shifts right (floor division by 2^bits); returns true when a nonzero bit
  // was shifted out.
  constexpr bool shift_right(int bits) {
    if (size == 0 || bits == 0) return false;
    int words = bits / 32, b = bits % 32;
    bool lost = false;
    for (int i = 0; i < words && i < size; ++i) lost |= limb[i] != 0;
    if (b != 0 && words < size) lost |= (limb[words] & ((1u << b) - 1)) != 0;
    if (words >= size) {
      size = 0;
      return lost;
    }
    int n = size - words;
    for (int i = 0; i < n; ++i) {
      uint32_t lo = limb[i + words];
      uint32_t hi = i + words + 1 < size ? limb[i + words + 1] : 0;
      limb[i] = b == 0 ? lo : (lo >> b) | (hi << (32 - b));
    }
    size = n;
    trim();
    return lost;
  }

  // Divides in place by K > 0 and returns the remainder. The divisor is a
  // template argument so that the compiler can replace the division by a
  // multiplication.
  template <uint32_t K>
  constexpr uint32_t div_small() {
    uint64_t rem = 0;
    for (int i = size - 1; i >= 0; --i) {
      uint64_t cur = (rem << 32) | limb[i];
      limb[i] = static_cast<uint32_t>(cur / K);
      rem = cur % K;
    }
    trim();
    return static_cast<uint32_t>(rem);
  }

  constexpr void trim() {
    while (size > 0 && limb[size - 1] == 0) --size;
  }
};

}  // namespace zr
