// Real input conversion: cvt_text_to_ieee_s and cvt_text_to_ieee_t, and the
// scanner they share. The assembler lives in real_input_assemble.cpp.
#include "cvt/real_input.h"
#include "cvt/real_input_fast.h"

#include <cstring>

#include "zetrun/cvt_real_input.h"

namespace zr {

namespace {

constexpr int64_t kExponentCap = 1000000000000000;  // far beyond any field's reach

inline bool is_white(unsigned c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline unsigned upper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// What a character other than a decimal digit does inside the mantissa.
enum class Action { kZero, kSkip, kPoint, kExponent, kWord, kEnd };

inline Action mantissa_action(unsigned c, int32_t options) {
  // The usual point and exponent letter first.
  if (c == '.') {
    if (options & kRealSkipPeriod) return Action::kSkip;
    // Under the decimal-comma option an unskipped period is invalid.
    return (options & kRealCommaIsPoint) ? Action::kEnd : Action::kPoint;
  }
  if ((c | 0x20) == 'e') return Action::kExponent;
  switch (c) {
    case ' ':
      if (options & kRealSkipBlank) return Action::kSkip;
      return (options & kRealBlankIsZero) ? Action::kZero : Action::kEnd;
    case '\t': return (options & kRealSkipTab) ? Action::kSkip : Action::kEnd;
    case '_': return (options & kRealSkipUnderscore) ? Action::kSkip : Action::kEnd;
    case ',':
      if (options & kRealSkipComma) return Action::kSkip;
      return (options & kRealCommaIsPoint) ? Action::kPoint : Action::kEnd;
    case 'D':
    case 'd':
    case 'Q':
    case 'q': return (options & kRealOnlyLetterE) ? Action::kEnd : Action::kExponent;
    case '+':
    case '-': return (options & kRealSignEndsNumber) ? Action::kEnd : Action::kExponent;
    case 'I':
    case 'i':
    case 'N':
    case 'n': return (options & kRealAcceptWords) ? Action::kWord : Action::kEnd;
    default: return Action::kEnd;
  }
}

enum class WordMatch { kComplete, kShort, kDiffers };

// Compares the text at p with the upper-case word, without case. On a
// complete match p moves past the word.
WordMatch match_word(const char*& p, const char* end, const char* word) {
  const char* q = p;
  for (; *word; ++word, ++q) {
    if (q == end) return WordMatch::kShort;
    if (upper(static_cast<unsigned char>(*q)) != static_cast<unsigned char>(*word))
      return WordMatch::kDiffers;
  }
  p = q;
  return WordMatch::kComplete;
}

// The mantissa as the scanner reads it.
struct Mantissa {
  bool point = false;
  int64_t after_point = 0;  // digits (and blanks read as zeros) after the point
  int64_t leading_zeros = 0;
  int64_t digits = 0;  // significant digits
  uint64_t lead = 0;   // the first 19 of them
  bool tail_nonzero = false;
  bool has_exponent = false;  // the scan stopped at an exponent letter or sign
  bool exponent_negative = false;
  bool word_read = false;    // "Infinity" or "NaN"
  bool inside_word = false;  // the field ends inside one of those words
};

// A run of plain digits after the first significant one: the bulk of most
// fields, eight at a time where they allow.
inline void digit_run(const char*& p, const char* end, Mantissa& m) {
  const char* run = p;
  while (end - p >= 8 && m.digits <= 19 - 8) {
    uint32_t eight;
    if (!eight_digits(p, eight)) break;
    m.lead = m.lead * 100000000 + eight;
    m.digits += 8;
    p += 8;
  }
  for (; p < end; ++p) {
    unsigned v = static_cast<unsigned char>(*p) - '0';
    if (v > 9) break;
    if (m.digits < 19) m.lead = m.lead * 10 + v;
    else if (v != 0) m.tail_nonzero = true;
    ++m.digits;
  }
  if (m.point) m.after_point += p - run;
}

// "Infinity" or "NaN" where the mantissa would begin. Where the word
// cannot stand, or the text differs from it, the number ends at p.
void scan_word(const char*& p, const char* end, unsigned c, bool has_sign, Mantissa& m,
               RealScan& out) {
  const bool infinity = upper(c) == 'I';
  // "Infinity" may follow a sign, "NaN" may not; neither may follow a
  // digit or a point.
  if (m.point || m.digits != 0 || m.leading_zeros != 0 || (!infinity && has_sign)) return;
  WordMatch w = match_word(p, end, infinity ? "INFINITY" : "NAN");
  if (w == WordMatch::kShort) {
    m.inside_word = true;
  } else if (w == WordMatch::kComplete) {
    out.kind = infinity ? RealScan::kInfinity : RealScan::kNaN;
    m.word_read = true;
  }
}

// 2. The mantissa from p on; p ends at the exponent's letter or sign, or
// where the number ends.
void scan_mantissa(const char*& p, const char* end, int32_t options, bool has_sign, Mantissa& m,
                   RealScan& out) {
  for (; p < end; ++p) {
    if (m.digits != 0) {
      digit_run(p, end, m);
      if (p == end) break;
    }
    const unsigned c = static_cast<unsigned char>(*p);
    unsigned v = c - '0';
    if (v > 9) {
      switch (mantissa_action(c, options)) {
        case Action::kZero: v = 0; break;
        case Action::kSkip: continue;
        case Action::kPoint:
          if (m.point) return;  // a second decimal point ends the number
          m.point = true;
          m.after_point = 0;
          continue;
        case Action::kExponent:
          m.has_exponent = true;
          m.exponent_negative = c == '-';
          return;
        case Action::kWord: scan_word(p, end, c, has_sign, m, out); return;
        case Action::kEnd: return;
      }
    }
    // A digit (or a blank counting as zero).
    if (m.point) ++m.after_point;
    if (m.digits == 0) {
      if (v == 0) {
        ++m.leading_zeros;
        continue;
      }
      out.first = p;
    }
    if (m.digits < 19) m.lead = m.lead * 10 + v;
    else if (v != 0) m.tail_nonzero = true;
    ++m.digits;
  }
}

// 3. The exponent's digits after its letter or sign at p; *negative may
// change with one sign before the first counted digit.
int64_t scan_exponent(const char*& p, const char* end, int32_t options, bool blank_zero,
                      bool* negative) {
  int64_t exponent = 0;
  bool sign_seen = *p == '+' || *p == '-';
  for (++p; p < end; ++p) {
    unsigned c = static_cast<unsigned char>(*p);
    unsigned v = c - '0';
    if (v <= 9 || (c == ' ' && blank_zero)) {
      if (v > 9) v = 0;
      // Saturating: a longer exponent cannot change which of overflow and
      // underflow a field reaches.
      if (exponent < kExponentCap) exponent = exponent * 10 + v;
      continue;
    }
    bool skip = false;
    switch (c) {
      case ' ': skip = options & kRealSkipBlank; break;
      case '\t': skip = options & kRealSkipTab; break;
      case ',': skip = options & kRealSkipComma; break;
      case '.': skip = options & kRealSkipPeriod; break;
      case '_': skip = options & kRealSkipUnderscore; break;
      case '+':
      case '-':
        // One sign, before the first counted (nonzero-led) digit.
        if (!sign_seen && exponent == 0) {
          sign_seen = true;
          *negative = c == '-';
          skip = true;
        }
        break;
      default: break;
    }
    if (!skip) break;
  }
  return exponent;
}

}  // namespace

int32_t real_input_scan(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                        RealScan& out) {
  out = RealScan{};
  const char* p = text;
  const char* const end = text + length;

  // 1. Leading white space (under its bit) and the sign.
  if (options & kRealSkipLeadingSpace)
    while (p < end && is_white(static_cast<unsigned char>(*p))) ++p;
  bool has_sign = false;
  if (p < end && (*p == '+' || *p == '-')) {
    out.negative = *p == '-';
    has_sign = true;
    ++p;
  }

  // A blank is skipped under its own bit; only without it can it be a zero.
  const bool blank_zero = !(options & kRealSkipBlank) && (options & kRealBlankIsZero);
  out.blank_is_zero = blank_zero;

  Mantissa m;
  scan_mantissa(p, end, options, has_sign, m, out);
  if (m.inside_word) {
    // The field ends inside the word: nothing is read, and the field
    // counts as consumed.
    out.negative = false;
    return kRealOk;
  }
  out.last = p;

  int64_t exponent = 0;
  bool exponent_negative = m.exponent_negative;
  if (m.has_exponent) exponent = scan_exponent(p, end, options, blank_zero, &exponent_negative);

  // 4. What the text holds.
  if (p < end && (options & kRealTrailingIsError)) return kRealTrailing;
  if (m.word_read) return kRealOk;
  if (m.digits == 0) {
    out.kind = RealScan::kZero;
    out.negative = false;
    return kRealOk;
  }

  int64_t scale;
  if (m.has_exponent) {
    scale = exponent_negative ? -exponent : exponent;
    if (options & kRealScaleWithExponent) scale -= k;
  } else {
    scale = -int64_t(k);
  }
  scale -= m.point ? m.after_point : int64_t(d);

  out.kind = RealScan::kNumber;
  out.lead = m.lead;
  out.digits = m.digits;
  out.tail_nonzero = m.tail_nonzero;
  out.scale = scale;
  return kRealOk;
}

int32_t real_input_convert(const char* text, int32_t length, int32_t k, int32_t d, int32_t options,
                           const RealFormat& fmt, uint64_t& bits) {
  bits = 0;
  if (length < 0) return kRealBadLength;
  if (length == 0) return kRealOk;
  if (real_input_fast(text, length, k, d, options, fmt, bits)) return kRealOk;

  RealScan scan;
  int32_t status = real_input_scan(text, length, k, d, options, scan);
  if (status != kRealOk) return status;

  const uint64_t sign = scan.negative ? fmt.sign_bit : 0;
  const uint64_t inf = real_inf_bits(fmt);
  switch (scan.kind) {
    case RealScan::kZero: return kRealOk;
    case RealScan::kInfinity:
      bits = inf | sign;
      return (options & kRealReportWords) ? kRealInfRead : kRealOk;
    case RealScan::kNaN:
      bits = fmt.nan_bits;
      return (options & kRealReportWords) ? kRealNanRead : kRealOk;
    case RealScan::kNumber: break;
  }

  RealRounding rounding = kRoundHalfEven;
  constexpr int32_t kModes = kRealTruncate | kRealRoundUp | kRealRoundDown | kRealRoundAway;
  if (!(options & kModes))
    ;
  else if (options & kRealTruncate) rounding = kRoundCut;
  else if (options & kRealRoundUp) rounding = scan.negative ? kRoundCut : kRoundOut;
  else if (options & kRealRoundDown) rounding = scan.negative ? kRoundOut : kRoundCut;
  else if (options & kRealRoundAway) rounding = kRoundHalfAway;
  uint64_t magnitude = real_input_assemble(scan, fmt, rounding);
  if (magnitude == inf) {
    status = (options & kRealReportOverflow) ? kRealOverflow : kRealOk;
  } else if (magnitude < (uint64_t(1) << fmt.mant_bits)) {
    // Zero or subnormal: the value has left the normal range.
    if (options & kRealFlushSubnormal) magnitude = 0;
    status = (options & kRealReportUnderflow) ? kRealUnderflow : kRealOk;
  }
  bits = magnitude | sign;
  return status;
}

}  // namespace zr

using namespace zr;

ZR_API int32_t cvt_text_to_ieee_s(const char* text, int32_t length, int32_t k, int32_t d,
                                  int32_t options, float* result) {
  uint64_t bits;
  int32_t status = real_input_convert(text, length, k, d, options | kRealAlwaysOptions, kRealSingle,
                                      bits);
  uint32_t b32 = static_cast<uint32_t>(bits);
  std::memcpy(result, &b32, sizeof b32);
  return status == kRealOk ? 0 : 1;
}

ZR_API int32_t cvt_text_to_ieee_t(const char* text, int32_t length, int32_t k, int32_t d,
                                  int32_t options, double* result) {
  uint64_t bits;
  int32_t status = real_input_convert(text, length, k, d, options | kRealAlwaysOptions, kRealDouble,
                                      bits);
  std::memcpy(result, &bits, sizeof bits);
  return status == kRealOk ? 0 : 1;
}
