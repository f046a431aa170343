// Integer, logical and raw-storage text conversion: the leaf conversions
// beneath the I, L, B, O and Z edit descriptors and list-directed integers
// and logicals.
//
// Output fills the caller's field in place from its right end; input reads
// exactly the given number of bytes. Nothing here allocates, formats through
// the C library or knows about units and records.
#include <bit>
#include <cstring>

#include "cvt/cvt_result.h"
#include "cvt/int_text.h"
#include "zetrun/cvt_int.h"

namespace zr {
namespace {

constexpr int32_t INT_INPUT_OPTIONS = OPT_SKIP_TAB | OPT_SKIP_BLANK | OPT_SKIP_UNDERSCORE |
                                      OPT_BLANK_ZERO | OPT_INT_ACCEPTED;
constexpr int32_t MAX_INT_OUTPUT_OPTIONS = 16;
constexpr int32_t MAX_DATA_INPUT_OPTIONS = 83;

constexpr char DIGITS[] = "0123456789ABCDEF";

// "00" "01" ... "99": two decimal digits per division keep the hot path of
// I editing at half the divisions.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs PAIRS;

// Digit value of an input character, or -1 for a character that is no digit.
struct DigitValues {
  int8_t value[256];
  constexpr DigitValues() : value() {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) {
      value['A' + i] = static_cast<int8_t>(10 + i);
      value['a' + i] = static_cast<int8_t>(10 + i);
    }
  }
};
constexpr DigitValues DIGIT_VALUE;

inline void fill(char* field, int32_t count, char c) {
  std::memset(field, c, static_cast<size_t>(count));
}

inline int32_t overflow(char* field, int32_t width) {
  fill(field, width, '*');
  return CVT_OVERFLOW;
}

// Decimal digits of `mag` written leftwards ending just before field[pos];
// returns the new left position, or -1 when digits do not fit.
template <typename U>
inline int32_t put_decimal(U mag, char* field, int32_t pos) {
  if constexpr (sizeof(U) > sizeof(uint32_t)) {
    // 64-bit division only while the value needs it (it is a library
    // call on i386); the rest goes the 32-bit way.
    while (mag > UINT32_MAX) {
      if (pos < 2) return -1;
      unsigned pair = static_cast<unsigned>(mag % 100);
      mag /= 100;
      pos -= 2;
      field[pos] = PAIRS.text[2 * pair];
      field[pos + 1] = PAIRS.text[2 * pair + 1];
    }
    return put_decimal<uint32_t>(static_cast<uint32_t>(mag), field, pos);
  } else {
    while (mag >= 100) {
      // At least three digits are left: two positions are not enough.
      if (pos < 2) return -1;
      unsigned pair = static_cast<unsigned>(mag % 100);
      mag /= 100;
      pos -= 2;
      field[pos] = PAIRS.text[2 * pair];
      field[pos + 1] = PAIRS.text[2 * pair + 1];
    }
    if (mag >= 10) {
      if (pos < 2) return -1;
      pos -= 2;
      field[pos] = PAIRS.text[2 * mag];
      field[pos + 1] = PAIRS.text[2 * mag + 1];
    } else if (mag > 0) {
      if (pos < 1) return -1;
      field[--pos] = static_cast<char>('0' + mag);
    }
    return pos;
  }
}

// Digits of `mag` in a power-of-two radix (shift bits per digit).
template <typename U>
inline int32_t put_pow2(U mag, unsigned shift, char* field, int32_t pos) {
  const U mask = (U(1) << shift) - 1;
  while (mag != 0) {
    if (pos < 1) return -1;
    field[--pos] = DIGITS[mag & mask];
    mag >>= shift;
  }
  return pos;
}

template <typename U>
inline int32_t put_radix(U mag, U radix, char* field, int32_t pos) {
  while (mag != 0) {
    if (pos < 1) return -1;
    field[--pos] = DIGITS[mag % radix];
    mag /= radix;
  }
  return pos;
}

// Zero-fills to `min_digits` digits, adds the sign and the leading blanks.
// `pos` is the left end of the digits already written (width when none).
inline int32_t finish_number(char* field, int32_t width, int32_t pos, int32_t min_digits,
                             char sign) {
  int32_t digits = width - pos;
  if (digits < min_digits) {
    if (min_digits > width) return overflow(field, width);
    int32_t zeros = min_digits - digits;
    pos -= zeros;
    fill(field + pos, zeros, '0');
  }
  if (sign != 0) {
    if (pos == 0) return overflow(field, width);
    field[--pos] = sign;
  }
  fill(field, pos, ' ');
  return CVT_OK;
}

// The two characters of a digit pair as one 16-bit unit in memory order.
inline uint16_t pair_chars(uint32_t pair) {
  uint16_t chars;
  std::memcpy(&chars, PAIRS.text + 2 * pair, 2);
  return chars;
}

// Blanks n bytes (1..16) with at most four fixed-size stores.
inline void blank_short(char* field, int32_t n) {
  const uint64_t blanks = 0x2020202020202020u;
  if (n >= 8) {
    std::memcpy(field, &blanks, 8);
    std::memcpy(field + n - 8, &blanks, 8);
  } else if (n >= 4) {
    std::memcpy(field, &blanks, 4);
    std::memcpy(field + n - 4, &blanks, 4);
  } else {
    for (int32_t k = 0; k < n; ++k) field[k] = ' ';
  }
}

// A 32-bit magnitude in a field of 1..16 positions with at most one
// required digit: the field is blanked first and the digits and sign put
// over it.
inline int32_t short_integer_field(uint32_t mag, char sign, int32_t width, int32_t min_digits,
                                   char* field) {
  blank_short(field, width);
  if (width >= 8 && mag < 100000000u) {
    // Eight digit characters at once, the most significant in the lowest
    // byte: two independent halves of two pairs each keep the chain of
    // divisions short. Leading zeros then turn into blanks.
    const uint32_t high = mag / 10000, low = mag % 10000;
    const uint64_t text = uint64_t(pair_chars(high / 100)) |
                          uint64_t(pair_chars(high % 100)) << 16 |
                          uint64_t(pair_chars(low / 100)) << 32 |
                          uint64_t(pair_chars(low % 100)) << 48;
    const uint64_t values = text - 0x3030303030303030u;
    int32_t zeros = values == 0 ? 8 : __builtin_ctzll(values) >> 3;
    if (zeros == 8 && min_digits > 0) zeros = 7;
    const int32_t used = 8 - zeros + (sign != 0 ? 1 : 0);
    if (used > width) return overflow(field, width);
    const uint64_t lead = zeros == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * zeros)) - 1;
    const uint64_t out = (text & ~lead) | (0x2020202020202020u & lead);
    std::memcpy(field + width - 8, &out, 8);
    if (sign != 0) field[width - used] = sign;
    return CVT_OK;
  }
  int32_t pos = put_decimal<uint32_t>(mag, field, width);
  if (pos < 0) return overflow(field, width);
  if (pos == width && min_digits > 0) field[--pos] = '0';
  if (sign != 0) {
    if (pos == 0) return overflow(field, width);
    field[--pos] = sign;
  }
  return CVT_OK;
}

template <typename S, typename U>
int32_t signed_to_text(S value, int32_t width, int32_t min_digits, int32_t options, char* field) {
  if (width == 0) return CVT_OK;
  if (width < 0 || min_digits < 0) return CVT_BAD_WIDTH;
  if (options < 0 || options > MAX_INT_OUTPUT_OPTIONS) return CVT_BAD_OPTIONS;
  // The magnitude as an unsigned number, so that the most negative value
  // keeps its 2^31 (2^63).
  U mag = value < 0 ? U(0) - static_cast<U>(value) : static_cast<U>(value);
  char sign = 0;
  if (value < 0) {
    sign = '-';
  } else if ((options & OPT_PLUS) != 0 && !(value == 0 && min_digits == 0)) {
    sign = '+';
  }
  // The short-field way assembles digits in machine words in memory order.
  if constexpr (sizeof(U) == sizeof(uint32_t) && std::endian::native == std::endian::little) {
    if (width <= 16 && min_digits <= 1)
      return short_integer_field(mag, sign, width, min_digits, field);
  }
  int32_t pos = put_decimal<U>(mag, field, width);
  if (pos < 0) return overflow(field, width);
  return finish_number(field, width, pos, min_digits, sign);
}

template <typename U>
int32_t unsigned_to_text(U value, int32_t width, int32_t radix, int32_t min_digits, char* field) {
  if (width == 0) return CVT_OK;
  if (width < 0 || min_digits < 0) return CVT_BAD_WIDTH;
  if (radix < 2 || radix > 16) return CVT_BAD_RADIX;
  int32_t pos;
  switch (radix) {
    case 2: pos = put_pow2<U>(value, 1, field, width); break;
    case 8: pos = put_pow2<U>(value, 3, field, width); break;
    case 16: pos = put_pow2<U>(value, 4, field, width); break;
    case 10: pos = put_decimal<U>(value, field, width); break;
    default: pos = put_radix<U>(value, static_cast<U>(radix), field, width); break;
  }
  if (pos < 0) return overflow(field, width);
  return finish_number(field, width, pos, min_digits, 0);
}

int32_t data_to_text(const void* storage, int32_t width, int32_t size, int32_t radix,
                     int32_t min_digits, char* field) {
  if (width == 0) return CVT_OK;
  if (width < 0 || min_digits < 0 || size < 1) return CVT_BAD_WIDTH;
  if (radix < 2 || radix > 16) return CVT_BAD_RADIX;
  unsigned shift;
  switch (radix) {
    case 2: shift = 1; break;
    case 8: shift = 3; break;
    case 16: shift = 4; break;
    default: return CVT_OVERFLOW;  // field untouched
  }
  const unsigned char* bytes = static_cast<const unsigned char*>(storage);
  int32_t significant = size;
  while (significant > 0 && bytes[significant - 1] == 0) --significant;

  // Feed the bytes, least significant first, through a bit accumulator and
  // emit digits from the right. Once every significant byte is in and the
  // accumulator holds no nonzero bit, the value is exhausted: the last digit
  // written is its highest nonzero one, and anything further left would be
  // a leading zero (those are blanks).
  const unsigned mask = (1u << shift) - 1;
  uint32_t acc = 0;
  unsigned bits = 0;
  int32_t next = 0;
  int32_t pos = width;
  while (next < significant || acc != 0) {
    if (bits < shift && next < significant) {
      acc |= static_cast<uint32_t>(bytes[next++]) << bits;
      bits += 8;
    }
    if (pos == 0) return overflow(field, width);
    field[--pos] = DIGITS[acc & mask];
    acc >>= shift;
    bits = bits > shift ? bits - shift : 0;
  }
  // Zeros up to the minimum digit count, as far as the field reaches (never
  // an overflow here, unlike the integer routines).
  int32_t start = pos;
  int32_t digits = width - pos;
  if (digits < min_digits) {
    int32_t zeros = min_digits - digits;
    if (zeros > pos) zeros = pos;
    start = pos - zeros;
    fill(field + start, zeros, '0');
  }
  fill(field, start, ' ');
  return CVT_OK;
}

template <typename T>
int32_t boolean_to_text(T value, int32_t width, int32_t options, char* field) {
  if (width == 0) return CVT_OK;
  if (width < 0) return CVT_BAD_WIDTH;
  if (options < 0) return CVT_BAD_OPTIONS;
  const bool low_bit = (value & 1) != 0;
  if (options == 0) {
    // The digit form writes 0 for true and 1 for false.
    fill(field, width - 1, ' ');
    field[width - 1] = low_bit ? '0' : '1';
  } else if ((options & OPT_LETTER_FORM) != 0) {
    bool truth = low_bit || ((options & OPT_NONZERO_TRUE) != 0 && value != 0);
    fill(field, width - 1, ' ');
    field[width - 1] = truth ? 'T' : 'F';
  } else if ((options & OPT_WORD_FORM) != 0) {
    const char* word = value != 0 ? "TRUE" : "FALSE";
    int32_t len = value != 0 ? 4 : 5;
    if (width >= len) {
      fill(field, width - len, ' ');
      std::memcpy(field + width - len, word, static_cast<size_t>(len));
    } else {
      // Too narrow for the word: show as much of it as fits, from its
      // first letter, so T and F stay apart.
      std::memcpy(field, word, static_cast<size_t>(width));
    }
  }
  return CVT_OK;
}

inline bool is_space(char c) { return c == ' ' || c == '\t'; }

// Skips the blanks and tabs in front of a number. Returns the index of the
// first other character, or -1 for a tab the options do not allow.
inline int32_t skip_leading(const char* text, int32_t i, int32_t length, int32_t options) {
  for (; i < length && is_space(text[i]); ++i) {
    if (text[i] == '\t' && (options & OPT_SKIP_TAB) == 0) return -1;
  }
  return i;
}

// Reads text[i..length) as an unsigned number in `radix` (2..16), after any
// leading blanks and tabs. The caller has validated everything else.
int32_t read_unsigned(const char* text, int32_t i, int32_t length, uint32_t radix, int32_t options,
                      uint64_t* result) {
  i = skip_leading(text, i, length, options);
  if (i < 0) return CVT_BAD_CHAR;
  const uint64_t limit = UINT64_MAX / radix;
  uint64_t value = 0;
  for (; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit = DIGIT_VALUE.value[c];
    if (digit < 0) {
      if (c == '\t') {
        if ((options & OPT_SKIP_TAB) != 0) continue;
        return CVT_BAD_CHAR;
      }
      if (c == ' ') {
        if ((options & OPT_BLANK_ZERO) != 0) {
          digit = 0;
        } else if ((options & OPT_SKIP_BLANK) != 0) {
          continue;
        } else {
          return CVT_BAD_CHAR;
        }
      } else if (c == '_' && (options & OPT_SKIP_UNDERSCORE) != 0) {
        continue;
      } else {
        return CVT_BAD_CHAR;
      }
    }
    if (static_cast<uint32_t>(digit) >= radix) return CVT_BAD_CHAR;
    if (value > limit) return CVT_OUT_OF_RANGE;
    value *= radix;
    if (value > UINT64_MAX - static_cast<uint64_t>(digit)) return CVT_OUT_OF_RANGE;
    value += static_cast<uint64_t>(digit);
  }
  *result = value;
  return CVT_OK;
}

// The usual decimal field: nothing but digits up to its end, and few
// enough of them that no overflow is possible. False for anything else
// (blanks, tabs, underscores, letters, long digit strings), which the
// general scan then reads with all its rules.
inline bool scan_decimal(const char* text, int32_t n, uint64_t* result) {
  if (n > 18) return false;
  if (n <= 9) {
    // 32-bit arithmetic while it suffices (cheaper on i386).
    uint32_t value = 0;
    for (int32_t k = 0; k < n; ++k) {
      uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(text[k])) - '0';
      if (digit > 9) return false;
      value = value * 10 + digit;
    }
    *result = value;
    return true;
  }
  uint64_t value = 0;
  for (int32_t k = 0; k < n; ++k) {
    uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(text[k])) - '0';
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  *result = value;
  return true;
}

int32_t check_int_input(int32_t length, int32_t options) {
  if (length < 0) return CVT_BAD_WIDTH;
  if ((options & ~INT_INPUT_OPTIONS) != 0) return CVT_BAD_OPTIONS;
  return CVT_OK;
}

int32_t text_to_unsigned64(const char* text, int32_t length, int32_t radix, int32_t options,
                           uint64_t* result) {
  *result = 0;
  if (int32_t r = check_int_input(length, options); r != CVT_OK) return r;
  if (radix < 2 || radix > 16) return CVT_BAD_RADIX;
  uint64_t value = 0;
  int32_t r = read_unsigned(text, 0, length, static_cast<uint32_t>(radix), options, &value);
  if (r == CVT_OK) *result = value;
  return r;
}

int32_t text_to_integer64(const char* text, int32_t length, int32_t options, int64_t* result) {
  *result = 0;
  if (int32_t r = check_int_input(length, options); r != CVT_OK) return r;
  int32_t i = skip_leading(text, 0, length, options);
  if (i < 0) return CVT_BAD_CHAR;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t mag = 0;
  if (!scan_decimal(text + i, length - i, &mag)) {
    int32_t r = read_unsigned(text, i, length, 10, options, &mag);
    if (r != CVT_OK) return r;
  }
  constexpr uint64_t MAX_POSITIVE = static_cast<uint64_t>(INT64_MAX);
  if (mag > MAX_POSITIVE + (negative ? 1 : 0)) return CVT_OUT_OF_RANGE;
  *result = negative ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
  return CVT_OK;
}

// Logical input. A letter-form true stores all bits set; the digit form's
// true stores 1.
template <typename T>
int32_t text_to_boolean(const char* text, int32_t length, int32_t options, T* result) {
  *result = 0;
  if (length == 0) return CVT_OK;
  if (length < 0) return CVT_BAD_WIDTH;
  if (options < 0) return CVT_BAD_OPTIONS;
  int32_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  if (options == 0) {
    // Digit form: "0" is true (stored as 1), "1" is false.
    if (i == length) return CVT_BAD_LOGICAL;
    if (text[i] == '0') {
      *result = 1;
      return CVT_OK;
    }
    return text[i] == '1' ? CVT_OK : CVT_BAD_LOGICAL;
  }
  if ((options & (OPT_LETTER_FORM | OPT_WORD_FORM)) == 0) return CVT_OK;
  if (i == length) return CVT_OK;
  if (text[i] == '.') {
    if (++i == length) return CVT_BAD_LOGICAL;
  }
  // Only the letter decides: ".T.", "TRUE" and "Tuesday" are all true.
  switch (text[i]) {
    case 'T':
    case 't': *result = static_cast<T>(-1); return CVT_OK;
    case 'F':
    case 'f': return CVT_OK;
    default: return CVT_BAD_LOGICAL;
  }
}

int32_t text_to_data(const char* text, int32_t length, int32_t size, int32_t radix, int32_t options,
                     void* storage) {
  unsigned char* bytes = static_cast<unsigned char*>(storage);
  if (size > 0) std::memset(bytes, 0, static_cast<size_t>(size));
  if (length == 0) return CVT_OK;
  if (length < 0) return CVT_BAD_WIDTH;
  if (options < 0 || options > MAX_DATA_INPUT_OPTIONS) return CVT_BAD_OPTIONS;
  unsigned shift;
  switch (radix) {
    case 2: shift = 1; break;
    case 8: shift = 3; break;
    case 16: shift = 4; break;
    default: return CVT_BAD_RADIX;
  }
  int32_t first = skip_leading(text, 0, length, options);
  if (first < 0) return CVT_BAD_CHAR;
  if (first == length) return CVT_OK;

  // The whole field, leading blanks included, from its right end: each
  // digit supplies the next higher bits of the value.
  uint32_t acc = 0;
  unsigned bits = 0;
  int32_t stored = 0;
  int32_t r = CVT_OK;
  for (int32_t i = length - 1; i >= 0 && r == CVT_OK; --i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit = DIGIT_VALUE.value[c];
    if (digit < 0) {
      if (c == '\t') {
        if ((options & OPT_SKIP_TAB) != 0) continue;
        r = CVT_BAD_CHAR;
        break;
      }
      if (c == ' ') {
        if ((options & OPT_BLANK_ZERO) != 0) {
          digit = 0;
        } else if ((options & OPT_SKIP_BLANK) != 0) {
          continue;
        } else {
          r = CVT_BAD_CHAR;
          break;
        }
      } else if (c == '_' && (options & OPT_SKIP_UNDERSCORE) != 0) {
        continue;
      } else {
        r = CVT_BAD_CHAR;
        break;
      }
    }
    if (static_cast<unsigned>(digit) >= static_cast<unsigned>(radix)) {
      r = CVT_BAD_CHAR;
      break;
    }
    acc |= static_cast<uint32_t>(digit) << bits;
    bits += shift;
    if (bits >= 8) {
      unsigned char byte = static_cast<unsigned char>(acc);
      acc >>= 8;
      bits -= 8;
      if (stored < size) {
        bytes[stored++] = byte;
      } else if (byte != 0) {
        r = CVT_OUT_OF_RANGE;
      }
    }
  }
  if (r == CVT_OK && acc != 0) {
    if (stored < size) {
      bytes[stored] = static_cast<unsigned char>(acc);
    } else {
      r = CVT_OUT_OF_RANGE;
    }
  }
  if (r != CVT_OK && size > 0) std::memset(bytes, 0, static_cast<size_t>(size));
  return r;
}

}  // namespace

int32_t integer_to_text(int32_t value, int32_t width, int32_t min_digits, int32_t options,
                        char* field) {
  return signed_to_text<int32_t, uint32_t>(value, width, min_digits, options, field);
}

int32_t text_to_integer(const char* text, int32_t length, int32_t options, int32_t* result) {
  *result = 0;
  int64_t wide = 0;
  int32_t r = text_to_integer64(text, length, options, &wide);
  if (r != CVT_OK) return r;
  if (wide < INT32_MIN || wide > INT32_MAX) return CVT_OUT_OF_RANGE;
  *result = static_cast<int32_t>(wide);
  return CVT_OK;
}

}  // namespace zr

using namespace zr;

ZR_API int32_t cvt_integer_to_text(int32_t value, int32_t width, int32_t min_digits,
                                   int32_t options, char* field) {
  return integer_to_text(value, width, min_digits, options, field);
}

ZR_API int32_t cvt_integer64_to_text(int64_t value, int32_t width, int32_t min_digits,
                                     int32_t options, char* field) {
  return signed_to_text<int64_t, uint64_t>(value, width, min_digits, options, field);
}

ZR_API int32_t cvt_unsigned_to_text(uint32_t value, int32_t width, int32_t radix,
                                    int32_t min_digits, char* field) {
  return unsigned_to_text<uint32_t>(value, width, radix, min_digits, field);
}

ZR_API int32_t cvt_unsigned64_to_text(uint64_t value, int32_t width, int32_t radix,
                                      int32_t min_digits, char* field) {
  return unsigned_to_text<uint64_t>(value, width, radix, min_digits, field);
}

ZR_API int32_t cvt_boolean_to_text(int32_t value, int32_t width, int32_t options, char* field) {
  return boolean_to_text<int32_t>(value, width, options, field);
}

ZR_API int32_t cvt_boolean64_to_text(int64_t value, int32_t width, int32_t options, char* field) {
  return boolean_to_text<int64_t>(value, width, options, field);
}

ZR_API int32_t cvt_data_to_text(const void* storage, int32_t width, int32_t size, int32_t radix,
                                int32_t min_digits, char* field) {
  return data_to_text(storage, width, size, radix, min_digits, field);
}

ZR_API int32_t cvt_data64_to_text(const void* storage, int32_t width, int32_t size, int32_t radix,
                                  int32_t min_digits, char* field) {
  return data_to_text(storage, width, size, radix, min_digits, field);
}

ZR_API int32_t cvt_text_to_integer(const char* text, int32_t length, int32_t options,
                                   int32_t* result) {
  return text_to_integer(text, length, options, result);
}

ZR_API int32_t cvt_text_to_integer64(const char* text, int32_t length, int32_t options,
                                     int64_t* result) {
  return text_to_integer64(text, length, options, result);
}

ZR_API int32_t cvt_text_to_unsigned(const char* text, int32_t length, int32_t radix,
                                    int32_t options, uint32_t* result) {
  *result = 0;
  uint64_t wide = 0;
  int32_t r = text_to_unsigned64(text, length, radix, options, &wide);
  if (r != CVT_OK) return r;
  if (wide > UINT32_MAX) return CVT_OUT_OF_RANGE;
  *result = static_cast<uint32_t>(wide);
  return CVT_OK;
}

ZR_API int32_t cvt_text_to_unsigned64(const char* text, int32_t length, int32_t radix,
                                      int32_t options, uint64_t* result) {
  return text_to_unsigned64(text, length, radix, options, result);
}

ZR_API int32_t cvt_text_to_boolean(const char* text, int32_t length, int32_t options,
                                   int32_t* result) {
  return text_to_boolean<int32_t>(text, length, options, result);
}

ZR_API int32_t cvt_text_to_boolean64(const char* text, int32_t length, int32_t options,
                                     int64_t* result) {
  return text_to_boolean<int64_t>(text, length, options, result);
}

ZR_API int32_t cvt_text_to_data(const char* text, int32_t length, int32_t size, int32_t radix,
                                int32_t options, void* storage) {
  return text_to_data(text, length, size, radix, options, storage);
}

ZR_API int32_t cvt_text_to_data64(const char* text, int32_t length, int32_t size, int32_t radix,
                                  int32_t options, void* storage) {
  return cvt_text_to_data(text, length, size, radix, options, storage);
}
