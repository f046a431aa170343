// Real output conversion: cvt_ieee_s_to_text and cvt_ieee_t_to_text.
//
// The digit generator (real_output_digits.cpp) gives the exact leading digits
// of the value and its decimal exponent m (value = 0.d1d2... * 10^m); the
// layouts here place sign, digits, point and exponent into the field from its
// right end. Digits are never approximated: a scale factor moves the decimal
// point over the exact digits instead of multiplying the value.
#include "zetrun/cvt_real_output.h"

#include <cfenv>
#include <cstring>

#include "cvt/real_output.h"
#include "cvt/real_output_digits.h"

namespace zr {
namespace {

int32_t fill_stars(char* field, int64_t w) {
  if (w > 0) std::memset(field, '*', static_cast<size_t>(w));
  return RO_OVERFLOW;
}

bool is_special(const RealValue& v) { return v.cls == REAL_NAN || v.cls == REAL_INFINITY; }

// NaN and Infinity: left-aligned after one blank (none in a minimal field),
// a minus sign only for a negative infinity.
int32_t layout_special(const RealValue& v, int64_t w, int32_t opt, char* field) {
  bool nan = v.cls == REAL_NAN;
  int32_t result = nan ? RO_NAN : RO_INFINITY;
  const char* text = nan ? "NaN" : "Infinity";
  int len = nan ? 3 : 8;
  bool minus = !nan && v.negative;
  int lead = (opt & RO_MINIMAL) ? 0 : 1;
  if (lead + (minus ? 1 : 0) + len > w) {
    fill_stars(field, w);
    return result;
  }
  std::memset(field, ' ', static_cast<size_t>(w));
  char* p = field + lead;
  if (minus) *p++ = '-';
  std::memcpy(p, text, static_cast<size_t>(len));
  return result;
}

// The rounding rule on the magnitude for the options and the sign. Without
// a mode bit, ties round away from zero.
inline DigitRounding digit_rounding(int32_t opt, bool negative) {
  constexpr int32_t kModes = RO_TRUNCATE | RO_ROUND_ZERO | RO_ROUND_UP | RO_ROUND_DOWN |
                             RO_ROUND_EVEN;
  if (!(opt & kModes)) return DR_HALF_AWAY;
  if (opt & (RO_TRUNCATE | RO_ROUND_ZERO)) return DR_CUT;
  if (opt & RO_ROUND_UP) return negative ? DR_CUT : DR_UP_IF_INEXACT;
  if (opt & RO_ROUND_DOWN) return negative ? DR_UP_IF_INEXACT : DR_CUT;
  if (opt & RO_ROUND_EVEN) return DR_HALF_EVEN;
  return DR_HALF_AWAY;
}

// Writes digits [from, from + n) of g leftwards ending at p; returns the new p.
char* put_digits(char* p, const DigitString& g, int64_t from, int64_t n) {
  for (int64_t i = from + n - 1; i >= from; --i) *--p = g.at(i);
  return p;
}

// Fixed-point placement of 0.ddd * 10^m with d fraction digits.
int32_t place_f(const DigitString& g, bool negative, int64_t w, int64_t d, int64_t limit,
                int32_t opt, char* field) {
  int64_t m = g.m;
  bool sign = negative || (opt & RO_PLUS);
  int64_t need = d + 1 + (sign ? 1 : 0) + (m > 0 ? m : 0);
  if (m == 0 && need + 1 <= w) ++need;  // the leading "0", when it fits
  if (need > w || (limit != 0 && m > limit)) return fill_stars(field, w);
  if (opt & RO_MINIMAL) w = need;
  char* p = field + w;
  // Fraction digit j is digit m + j of the string; before the first digit
  // (m < 0) that reads as a zero.
  p = put_digits(p, g, m, d);
  *--p = '.';
  if (m > 0) {
    p = put_digits(p, g, 0, m);
  } else if (p > field && !(p - field == 1 && sign)) {
    *--p = '0';
  }
  if (negative) *--p = '-';
  else if (opt & RO_PLUS) *--p = '+';
  std::memset(field, ' ', static_cast<size_t>(p - field));
  return RO_OK;
}

// Whether the value, scaled by 10^k in its own precision one product at a
// time, is subnormal or zero: the test of the subnormals-as-zero option for a
// scaled F field. Only the class is taken from the products, never digits.
// They run with floating-point traps held off, so that an enabled underflow
// trap cannot fire inside a conversion.
bool scaled_is_tiny(const void* value, bool single, int64_t k) {
  fenv_t env;
  feholdexcept(&env);
  const double tiny = single ? 1.17549435082228750797e-38 : 2.2250738585072013830902e-308;
  float sf = 0;
  double sd = 0;
  if (single) std::memcpy(&sf, value, sizeof sf);
  else std::memcpy(&sd, value, sizeof sd);
  // Stored after each product, so that the x87 unit on i386 rounds to the
  // value's own precision.
  volatile float vf = sf;
  volatile double vd = sd;
  auto magnitude = [&] {
    double cur = single ? static_cast<double>(vf) : static_cast<double>(vd);
    return cur < 0 ? -cur : cur;
  };
  bool result = false;
  for (int64_t i = 0, n = k < 0 ? -k : k;; ++i) {
    double mag = magnitude();
    if (i == n || mag == 0 || (k > 0 && mag >= tiny)) {
      result = mag < tiny;  // once normal, further products stay normal
      break;
    }
    if (single) vf = vf * (k > 0 ? 10.0f : 0.1f);
    else vd = vd * (k > 0 ? 10.0 : 0.1);
  }
  fesetenv(&env);
  return result;
}

struct Field {
  const RealValue& v;
  const void* value;  // the caller's value, for the subnormals-as-zero test
  bool single;
  char* field;
};

int32_t layout_f(const Field& f, int64_t w, int64_t k, int64_t d, int64_t limit, int32_t opt) {
  const RealValue& v = f.v;
  if (is_special(v)) return layout_special(v, w, opt, f.field);
  if (w < 1 || d < 0) return fill_stars(f.field, w);
  char buf[kDigitBufSize];
  DigitString g{buf, 0, 0};
  bool negative = v.negative;
  bool zero = v.cls == REAL_ZERO;
  if (!zero && (opt & RO_SUBNORMAL_ZERO))
    zero = k == 0 ? v.cls == REAL_SUBNORMAL : scaled_is_tiny(f.value, f.single, k);
  if (!zero) {
    DigitRounding rounding = digit_rounding(opt, negative);
    int64_t count = v.m + k + d;
    // A value below half a unit of the last place reads as zero (and
    // loses its sign); one below a unit does so when cutting. Rounded
    // away from zero whenever inexact it becomes one unit of the last
    // place.
    if (count < 0 && rounding == DR_UP_IF_INEXACT) {
      buf[0] = '1';
      g.stored = 1;
      g.m = 1 - d;
    } else if (count < 0 || (count == 0 && rounding == DR_CUT)) {
      zero = true;
    } else {
      // More digits than the field holds overflow anyway.
      exact_digits(v, count < w ? count : w, rounding, buf, g);
      g.m += k;
    }
  }
  if (zero) {
    negative = false;
    g.stored = 0;
    g.m = 0;
  }
  return place_f(g, negative, w, d, limit, opt, f.field);
}

int decimal_length(uint64_t v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

int32_t layout_e(const Field& f, int64_t w, int64_t k, int64_t d, int64_t e, int32_t opt) {
  const RealValue& v = f.v;
  char* field = f.field;
  bool en = (opt & RO_EN) != 0;
  bool es = !en && (opt & RO_ES) != 0;
  int64_t d_given = d;
  if (en) {
    k = 3;
    d += 2;
  } else if (es) {
    k = 1;
  }
  if (d < 1 && k < 1) return fill_stars(field, w);
  int64_t n = k > 0 ? d + 1 : d + k;
  if (is_special(v)) return layout_special(v, w, opt, field);
  if (n < 1) return fill_stars(field, w);
  DigitRounding rounding = digit_rounding(opt, v.negative);
  char buf[kDigitBufSize];
  DigitString g{buf, 0, 0};
  bool negative = v.negative;
  bool zero = v.cls == REAL_ZERO || (v.cls == REAL_SUBNORMAL && (opt & RO_SUBNORMAL_ZERO));
  if (zero) {
    negative = false;  // a negative zero prints without sign
    k = 0;
  }
  int64_t p;  // digits before the point
  bool extra_one = false;
  int64_t fd;  // fraction digits
  if (en) {
    if (d_given < 0) return fill_stars(field, w);
    if (zero) {
      p = 3;
    } else {
      p = ((v.m % 3) + 3) % 3;
      if (p == 0) p = 3;
      if (exact_digits(v, p + d_given, rounding, buf, g)) {
        if (p < 3) {
          // 99.99996 in EN: the integer digits become 100 under
          // the same exponent, a "1" in front of zeros.
          extra_one = true;
          g.stored = 0;
          g.m = v.m;
        } else {
          p = 1;  // 999.9996 becomes 1.000 with the next exponent
        }
      }
    }
    fd = d_given;
  } else {
    if (!zero) exact_digits(v, n, rounding, buf, g);
    p = es ? 1 : k;
    if (es || p <= 0) {
      fd = d;
    } else {
      fd = d - p + 1;
      if (fd < 0) return fill_stars(field, w);
    }
  }
  int64_t x = g.m - p;
  uint64_t ax = static_cast<uint64_t>(x < 0 ? -x : x);
  int64_t i = decimal_length(ax);
  bool omit_letter = false;
  if (opt & RO_EXP_AS_NEEDED) {
    e = i;
  } else {
    if ((opt & RO_FIXED_EXP) && e < i) return fill_stars(field, w);
    omit_letter = e == 0 && i > 2;  // the form 0.1000+101
    if (e < i) e = i > 2 ? i : 2;
  }
  bool sign = negative || (opt & RO_PLUS);
  int64_t need = (p > 0 ? p : 0) + 1 + fd + (omit_letter ? 0 : 1) + 1 + e + (sign ? 1 : 0) +
                 (extra_one ? 1 : 0);
  if (need > w) return fill_stars(field, w);
  if (opt & RO_MINIMAL) w = (zero && need != w) ? need + 1 : need;
  char* q = field + w;
  for (int64_t j = 0; j < e; ++j) {
    *--q = static_cast<char>('0' + ax % 10);
    ax /= 10;
  }
  *--q = x < 0 ? '-' : '+';
  if (!omit_letter) *--q = (opt & RO_D_LETTER) ? 'D' : 'E';
  // Fraction digit j is digit p + j; with p <= 0 the first -p read as zeros.
  q = put_digits(q, g, p, fd);
  *--q = '.';
  if (p > 0) {
    q = put_digits(q, g, 0, p);
  } else if (q > field && !(q - field == 1 && sign)) {
    *--q = '0';
  }
  if (extra_one) *--q = '1';
  if (q > field) {
    if (negative) *--q = '-';
    else if (opt & RO_PLUS) *--q = '+';
  }
  std::memset(field, ' ', static_cast<size_t>(q - field));
  return RO_OK;
}

// The F form chosen by the G rules: k = 0 and n blanks kept at the right end.
// `pre` holds the digits already generated for the choice when they are the
// ones this layout needs.
int32_t g_fixed(const Field& f, int64_t w, int64_t n, int64_t d, int64_t limit, int32_t opt,
                const DigitString* pre) {
  int64_t fw = w - n;
  if (fw < 1) return fill_stars(f.field, w);
  int32_t result = pre ? place_f(*pre, f.v.negative, fw, d, limit, opt, f.field)
                       : layout_f(f, fw, 0, d, limit, opt);
  if (!(opt & RO_MINIMAL)) std::memset(f.field + fw, ' ', static_cast<size_t>(n));
  return result;
}

int32_t layout_g(const Field& f, int64_t w, int64_t k, int64_t d, int64_t limit, int64_t e,
                 int32_t opt) {
  const RealValue& v = f.v;
  int32_t eopt = opt | RO_E_FORM;
  if (is_special(v) || v.cls == REAL_SUBNORMAL) return layout_e(f, w, k, d, e, eopt);
  // Room kept blank for the exponent; a negative count counts as not given
  // (it must never widen the field).
  int64_t n = e <= 0 ? 4 : e + 2;
  if (v.cls == REAL_ZERO) {
    if (!(opt & RO_G_ZERO_F)) return layout_e(f, w, k, d, e, eopt);
    if (opt & RO_G_MAGNITUDE) return layout_f(f, w, 0, d, limit, opt);
    if (d == 0) return fill_stars(f.field, w);
    return g_fixed(f, w, n, d - 1, limit, opt, nullptr);
  }
  if ((opt & RO_G_MAGNITUDE) && !(opt & RO_G_ZERO_F)) {
    // 1 <= |x| < 10^7
    if (v.m >= 1 && v.m <= 7) return layout_f(f, w, 0, d, limit, opt);
    return layout_e(f, w, k, d, e, eopt);
  }
  // The rounding-aware rule, on the exact value: m is its decimal exponent
  // and "carry" means that rounding it to d significant digits reaches
  // 10^m (the first d digits are 9 and the next is 5 or more).
  int64_t m = v.m;
  if (d < 0 || m < -1 || m > d) return layout_e(f, w, k, d, e, eopt);
  char buf[kDigitBufSize];
  DigitString g{buf, 0, 0};
  // The rounding modes decide by the value rounded in their own way (RZ:
  // 0.9996 in G10.3 is 0.999). Plain truncation keeps the choice of
  // rounding to nearest and only cuts the digits shown.
  bool cut_only = (opt & RO_TRUNCATE) != 0;
  DigitRounding rounding = cut_only ? DR_HALF_AWAY : digit_rounding(opt, v.negative);
  bool carry = exact_digits(v, d, rounding, buf, g);
  int64_t b;  // fraction digits of the F form
  if (!carry) {
    if (m == -1) return layout_e(f, w, k, d, e, eopt);
    b = d - m;
  } else {
    if (m == d) return layout_e(f, w, k, d, e, eopt);
    b = d - (m + 1);
  }
  // Rounded to b fraction digits the value shows exactly the d digits just
  // made (after a carry, "1" and zeros), rounded at the same place.
  return g_fixed(f, w, n, b, limit, opt, cut_only ? nullptr : &g);
}

int32_t convert(const RealValue& v, const void* value, bool single, int32_t w, int32_t k, int32_t d,
                int32_t limit, int32_t e, int32_t opt, char* field) {
  if (w == 0) return RO_OK;
  if (w < 0) return RO_BAD_WIDTH;
  if (opt < 0) return RO_BAD_OPTIONS;
  Field f{v, value, single, field};
  int32_t result;
  if (opt & (RO_E_FORM | RO_EN | RO_ES)) result = layout_e(f, w, k, d, e, opt);
  else if (opt & RO_F_FORM) result = layout_f(f, w, k, d, limit, opt);
  else result = layout_g(f, w, k, d, limit, e, opt);
  // The decimal comma replaces the one point a layout writes.
  if (opt & RO_DECIMAL_COMMA) {
    if (void* point = std::memchr(field, '.', static_cast<size_t>(w)))
      *static_cast<char*>(point) = ',';
  }
  return result;
}

}  // namespace
}  // namespace zr

ZR_API int32_t cvt_ieee_s_to_text(const float* value, int32_t width, int32_t scale, int32_t digits,
                                  int32_t int_limit, int32_t exp_digits, int32_t options,
                                  char* field) {
  uint32_t bits;
  std::memcpy(&bits, value, sizeof bits);
  zr::RealValue v = zr::decode_single(bits);
  return zr::convert(v, value, true, width, scale, digits, int_limit, exp_digits, options, field);
}

ZR_API int32_t cvt_ieee_t_to_text(const double* value, int32_t width, int32_t scale, int32_t digits,
                                  int32_t int_limit, int32_t exp_digits, int32_t options,
                                  char* field) {
  uint64_t bits;
  std::memcpy(&bits, value, sizeof bits);
  zr::RealValue v = zr::decode_double(bits);
  return zr::convert(v, value, false, width, scale, digits, int_limit, exp_digits, options, field);
}
