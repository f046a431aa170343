// Item output and input editing: the type's category picks the editor, and
// the editor picks the conversion routine for the descriptor.
#include "transfer/item_editing.h"

#include <cstring>

#include "cvt/cvt_result.h"
#include "cvt/int_text.h"
#include "cvt/real_input.h"
#include "cvt/real_input_fast.h"
#include "cvt/real_output.h"
#include "transfer/compiled_format.h"
#include "transfer/format_interpreter.h"
#include "zetrun/cvt_int.h"
#include "zetrun/cvt_nonnative.h"
#include "zetrun/cvt_real_input.h"
#include "zetrun/cvt_real_output.h"

namespace zr::fmt {
namespace {

// The edit descriptors by what they do with a value.
enum class Edit : uint8_t { None, A, Q, I, L, Radix, F, E, G };

constexpr Edit edit_of(uint8_t c) {
  switch (c) {
    case EC_A:
    case EC_AW:
    case EC_LITERAL: return Edit::A;
    case EC_Q: return Edit::Q;
    case EC_I:
    case EC_IW:
    case EC_IWM: return Edit::I;
    case EC_L:
    case EC_LW: return Edit::L;
    case EC_O:
    case EC_OW:
    case EC_OWM:
    case EC_Z:
    case EC_ZW:
    case EC_ZWM:
    case EC_B:
    case EC_BW:
    case EC_BWM: return Edit::Radix;
    case EC_F:
    case EC_FWD: return Edit::F;
    case EC_D:
    case EC_DWD:
    case EC_E:
    case EC_EWD:
    case EC_EWDE:
    case EC_EN:
    case EC_ENWD:
    case EC_ENWDE:
    case EC_ES:
    case EC_ESWD:
    case EC_ESWDE: return Edit::E;
    case EC_G:
    case EC_GWD:
    case EC_GWDE:
    case EC_G0: return Edit::G;
    default: return Edit::None;
  }
}

bool real_code(uint8_t c) {
  const Edit e = edit_of(c);
  return e == Edit::F || e == Edit::E || e == Edit::G;
}
bool g_code(uint8_t c) { return edit_of(c) == Edit::G; }
bool i_code(uint8_t c) { return c == EC_I || c == EC_IW || c == EC_IWM; }
bool l_code(uint8_t c) { return c == EC_L || c == EC_LW; }
int radix_of(uint8_t c) {
  if (c == EC_O || c == EC_OW || c == EC_OWM) return 8;
  if (c == EC_Z || c == EC_ZW || c == EC_ZWM) return 16;
  return 2;
}

// The conversion options of the exponent forms D, E, EN and ES.
int32_t exponent_form(uint8_t c) {
  switch (c) {
    case EC_D:
    case EC_DWD: return RO_E_FORM | RO_D_LETTER;
    case EC_E:
    case EC_EWD: return RO_E_FORM;
    case EC_EWDE: return RO_E_FORM | RO_FIXED_EXP;
    case EC_EN:
    case EC_ENWD: return RO_EN;
    case EC_ENWDE: return RO_EN | RO_FIXED_EXP;
    case EC_ES:
    case EC_ESWD: return RO_ES;
    default: return RO_ES | RO_FIXED_EXP;
  }
}

// Bytes of a value's storage as B, O and Z see it.
int32_t storage_bytes(int t, int32_t length) {
  const TypeInfo& ti = type_info(t);
  if (ti.category == TypeCategory::Character) return length;
  if (ti.category == TypeCategory::None) return length > 0 ? length : 4;
  return ti.part;
}

int32_t radix_width(uint8_t code, int t, int32_t length, bool input) {
  const bool octhex = code == EC_O || code == EC_Z;
  const TypeInfo& ti = type_info(t);
  if (ti.category == TypeCategory::Character) {
    if (octhex) return length * 3 > 7 ? length * 3 : 7;
    int32_t per = input ? 8 : 4;
    return length * per > 17 ? length * per : 17;
  }
  return octhex ? ti.width_oz : ti.width_b;
}

// NaN and Infinity leave their words in the field and are no error; a
// value out of range is an input error even where an output routine says so.
bool conversion_ok(int32_t r) { return r == CVT_OK || r == RO_NAN || r == RO_INFINITY; }
status_t output_result(int32_t r) {
  if (conversion_ok(r)) return kOk;
  if (r == CVT_OUT_OF_RANGE) return kInputConversion;
  return kOutputConversion;
}
status_t input_result(int32_t r) { return conversion_ok(r) ? kOk : kInputConversion; }

// A real value (one complex part) converted to IEEE for output; the foreign
// forms through their conversion.
enum class Precision { None, Single, Double };

Precision load_real(const EditItem& it, float* f, double* d) {
  switch (type_info(it.type).fp) {
    case FloatFormat::IeeeSingle: std::memcpy(f, it.addr, 4); return Precision::Single;
    case FloatFormat::MorF: cvt_mor_f_to_ieee_single(it.addr, 0, f); return Precision::Single;
    case FloatFormat::IeeeDouble: std::memcpy(d, it.addr, 8); return Precision::Double;
    case FloatFormat::MorD: cvt_mor_d_to_ieee_double(it.addr, 0, d); return Precision::Double;
    case FloatFormat::MorG: cvt_mor_g_to_ieee_double(it.addr, 0, d); return Precision::Double;
    case FloatFormat::None: break;
  }
  return Precision::None;
}

void store_real(const EditItem& it, float f, double d) {
  switch (type_info(it.type).fp) {
    case FloatFormat::IeeeSingle: std::memcpy(it.addr, &f, 4); break;
    case FloatFormat::MorF: cvt_ieee_single_to_mor_f(&f, 0, it.addr); break;
    case FloatFormat::IeeeDouble: std::memcpy(it.addr, &d, 8); break;
    case FloatFormat::MorD: cvt_ieee_double_to_mor_d(&d, 0, it.addr); break;
    case FloatFormat::MorG: cvt_ieee_double_to_mor_g(&d, 0, it.addr); break;
    case FloatFormat::None: break;
  }
}

// A converted value's bit pattern into the item. The bits never pass
// through a floating-point register, which on x87 would turn a signaling
// NaN read from the text into a quiet one.
void store_real_bits(const EditItem& it, uint64_t bits) {
  const uint32_t b32 = uint32_t(bits);
  switch (type_info(it.type).fp) {
    case FloatFormat::IeeeSingle: std::memcpy(it.addr, &b32, 4); break;
    case FloatFormat::MorF: cvt_ieee_single_to_mor_f(&b32, 0, it.addr); break;
    case FloatFormat::IeeeDouble: std::memcpy(it.addr, &bits, 8); break;
    case FloatFormat::MorD: cvt_ieee_double_to_mor_d(&bits, 0, it.addr); break;
    case FloatFormat::MorG: cvt_ieee_double_to_mor_g(&bits, 0, it.addr); break;
    case FloatFormat::None: break;
  }
}

// The conversions' option bits for the decimal and rounding modes, by
// rounding mode (RoundMode) and direction.
constexpr int32_t kRoundOutput[8] = {
    0, RO_ROUND_UP, RO_ROUND_DOWN, RO_ROUND_ZERO, RO_ROUND_EVEN, 0, 0, 0};
constexpr int32_t kRoundInput[8] = {
    0, kRealRoundUp, kRealRoundDown, kRealTruncate, 0, kRealRoundAway, 0, 0};
constexpr uint32_t kModeFlags = FS_DECIMAL_COMMA | FS_ROUND_MASK;

int32_t output_modes(uint32_t modes) {
  return kRoundOutput[round_mode(modes) & 7] | ((modes & FS_DECIMAL_COMMA) ? RO_DECIMAL_COMMA : 0);
}
int32_t input_modes(uint32_t modes) {
  return kRoundInput[round_mode(modes) & 7] | ((modes & FS_DECIMAL_COMMA) ? kRealCommaIsPoint : 0);
}

int32_t plus_option(const EditDescriptor& ed, int32_t plus) {
  return (ed.modes & FS_SP) ? plus : 0;
}
int32_t blank_option(const EditDescriptor& ed) {
  return (ed.modes & FS_BZ) ? OPT_BLANK_ZERO : OPT_SKIP_BLANK;
}

// ---- Output editors, one per category of item.

status_t real_text(const EditDescriptor& ed, const EditItem& it, char* field, int32_t options,
                   int32_t limit) {
  if (ed.modes & kModeFlags) options |= output_modes(ed.modes);
  float f;
  double d;
  int32_t r;
  switch (load_real(it, &f, &d)) {
    case Precision::Single:
      r = cvt_ieee_s_to_text(&f, ed.w, ed.scale, ed.d, limit, ed.e, options, field);
      break;
    case Precision::Double:
      r = cvt_ieee_t_to_text(&d, ed.w, ed.scale, ed.d, limit, ed.e, options, field);
      break;
    default: return kTypeMismatch;
  }
  return output_result(r);
}

// A and A-like editing of any item: its bytes, right-aligned in a wider field.
status_t character_output(const EditDescriptor& ed, const EditItem& it, char* field) {
  const char* src = static_cast<const char*>(it.addr);
  const int32_t w = ed.w;
  if (w > it.length) {
    std::memset(field, ' ', size_t(w - it.length));
    std::memcpy(field + (w - it.length), src, size_t(it.length));
  } else {
    std::memcpy(field, src, size_t(w));
  }
  return kOk;
}

// B, O and Z of any item: its storage digits.
status_t radix_output(const EditDescriptor& ed, const EditItem& it, char* field) {
  const TypeInfo& ti = type_info(it.type);
  const int radix = radix_of(ed.code);
  const bool integer = ti.category == TypeCategory::Integer || ti.category == TypeCategory::Logical;
  if (integer && ti.size == 8)
    return output_result(cvt_data64_to_text(it.addr, ed.w, 8, radix, ed.d, field));
  if (ti.radix == RadixStorage::Word32 || ti.category == TypeCategory::None) {
    uint32_t v;
    std::memcpy(&v, it.addr, 4);
    return output_result(cvt_unsigned_to_text(v, ed.w, radix, ed.d, field));
  }
  return output_result(
      cvt_data_to_text(it.addr, ed.w, storage_bytes(it.type, it.length), radix, ed.d, field));
}

// I (and G) of an integer or logical item; m is the minimum digit count.
status_t integer_output(const EditDescriptor& ed, const EditItem& it, int32_t m, char* field) {
  const TypeInfo& ti = type_info(it.type);
  const int64_t v = load_integer(it.addr, it.type);
  const int32_t opt = plus_option(ed, OPT_PLUS);
  if (ti.size == 8) {
    if (ti.is_signed) return output_result(cvt_integer64_to_text(v, ed.w, m, opt, field));
    return output_result(cvt_unsigned64_to_text(uint64_t(v), ed.w, 10, m, field));
  }
  if (ti.is_signed) return output_result(cvt_integer_to_text(int32_t(v), ed.w, m, opt, field));
  return output_result(cvt_unsigned_to_text(uint32_t(v), ed.w, 10, m, field));
}

// L (and G on a logical) of an integer or logical item.
status_t logical_output(LUB* L, const EditDescriptor& ed, const EditItem& it, char* field) {
  // Under the true-is-one option any nonzero value is written as T.
  const int32_t opt = (L->conn.options & OPT_TRUE_IS_ONE) ? OPT_LETTER_FORM | OPT_NONZERO_TRUE
                                                          : OPT_LETTER_FORM;
  const int64_t v = load_integer(it.addr, it.type);
  if (type_info(it.type).size == 8)
    return output_result(cvt_boolean64_to_text(v, ed.w, opt, field));
  return output_result(cvt_boolean_to_text(int32_t(v), ed.w, opt, field));
}

// F, D, E, EN, ES and G of a real item or one part of a complex item.
status_t real_output(LUB* L, const EditDescriptor& ed, Edit e, const EditItem& it, char* field) {
  const int32_t minimal = (ed.modes & FS_MINIMAL) ? RO_MINIMAL : 0;
  if (e == Edit::F)
    return real_text(ed, it, field, RO_F_FORM | plus_option(ed, RO_PLUS) | minimal, ed.w);
  if (e == Edit::E)
    return real_text(ed, it, field, exponent_form(ed.code) | plus_option(ed, RO_PLUS), 0);
  int32_t opt = ed.code == EC_GWDE ? RO_FIXED_EXP : 0;
  if ((L->conn.options & OPT_STD_SEMANTICS) && !(ed.modes & FS_NO_G_ZERO_RULE)) opt |= RO_G_ZERO_F;
  if (L->conn.options & OPT_COMPAT_UNFORMATTED) opt |= RO_G_MAGNITUDE;
  return real_text(ed, it, field, opt | plus_option(ed, RO_PLUS) | minimal, ed.w);
}

// ---- Input editors.

status_t character_input(const EditDescriptor& ed, const char* field, const EditItem& it) {
  char* dst = static_cast<char*>(it.addr);
  const int32_t w = ed.w;
  if (w < it.length) {
    std::memcpy(dst, field, size_t(w));
    std::memset(dst + w, ' ', size_t(it.length - w));
  } else {
    // A list-directed value is as long as its text.
    const bool list = ed.modes & FS_LIST_DIRECTED;
    std::memcpy(dst, list ? field : field + (w - it.length), size_t(it.length));
  }
  return kOk;
}

status_t radix_input(const EditDescriptor& ed, const char* field, const EditItem& it) {
  const TypeInfo& ti = type_info(it.type);
  const int radix = radix_of(ed.code);
  if (ti.radix == RadixStorage::Word32 || ti.category == TypeCategory::None) {
    uint32_t v = 0;
    int32_t r = cvt_text_to_unsigned(field, ed.w, radix, blank_option(ed), &v);
    std::memcpy(it.addr, &v, 4);
    return input_result(r);
  }
  return input_result(cvt_text_to_data(field, ed.w, storage_bytes(it.type, it.length), radix,
                                       blank_option(ed), it.addr));
}

// True when v fits an integer of the type's size and signedness (the
// 4-byte and 8-byte ones are read at their size).
bool fits_integer(int t, int64_t v) {
  const TypeInfo& ti = type_info(t);
  if (ti.size == 1) return ti.is_signed ? v >= -128 && v <= 127 : v >= 0 && v <= 255;
  if (ti.size == 2) return ti.is_signed ? v >= -32768 && v <= 32767 : v >= 0 && v <= 65535;
  return true;
}

// A logical value's text as an integer: -1 (true) or 0.
int32_t read_logical(const EditDescriptor& ed, const char* field, int t, int64_t* v) {
  if (type_info(t).size == 8) return cvt_text_to_boolean64(field, ed.w, OPT_LETTER_FORM, v);
  int32_t x = 0;
  int32_t r = cvt_text_to_boolean(field, ed.w, OPT_LETTER_FORM, &x);
  *v = x;
  return r;
}

status_t integer_input(const EditDescriptor& ed, const char* field, const EditItem& it) {
  const int t = it.type;
  const TypeInfo& ti = type_info(t);
  const int32_t w = ed.w;
  const int32_t blank_opt = blank_option(ed);
  int32_t r;
  int64_t v = 0;
  if ((ed.modes & FS_LIST_DIRECTED) && ti.is_signed) {
    r = read_logical(ed, field, t, &v);
  } else if (ti.size == 8 && ti.is_signed) {
    r = cvt_text_to_integer64(field, w, blank_opt, &v);
  } else if (ti.size == 8) {
    uint64_t u = 0;
    r = cvt_text_to_unsigned64(field, w, 10, blank_opt, &u);
    v = int64_t(u);
  } else if (!ti.is_signed) {
    uint32_t u = 0;
    r = cvt_text_to_unsigned(field, w, 10, blank_opt, &u);
    v = u;
  } else {
    int32_t x = 0;
    r = cvt_text_to_integer(field, w, blank_opt, &x);
    v = x;
  }
  if (r == CVT_OK && !fits_integer(t, v)) {
    r = CVT_OUT_OF_RANGE;
    v = 0;
  }
  store_integer(it.addr, t, conversion_ok(r) ? v : 0);
  return input_result(r);
}

status_t logical_input(LUB* L, const EditDescriptor& ed, const char* field, const EditItem& it) {
  int64_t v = 0;
  int32_t r = read_logical(ed, field, it.type, &v);
  // True is stored as 1 under the true-is-one option.
  if (v && (L->conn.options & OPT_TRUE_IS_ONE)) v = 1;
  store_integer(it.addr, it.type, v);
  return input_result(r);
}

// The real conversion's options for the descriptor and the modes in force.
int32_t real_input_options(const EditDescriptor& ed) {
  const uint32_t m = ed.modes;
  const uint8_t c = ed.code;
  int32_t opt = 0;
  if (m & FS_BN) opt |= kRealSkipBlank;
  if ((m & FS_BZ) || c == EC_EWDE || c == EC_GWDE || c == EC_ENWDE || c == EC_ESWDE)
    opt |= kRealBlankIsZero;
  // Most statements set none of the rest.
  constexpr uint32_t kOtherModes = FS_NO_DQ_EXPONENT | FS_SIGN_ENDS | FS_OVERFLOW_ERROR |
                                   FS_SCALE_WITH_EXPONENT | FS_UNDERFLOW_ERROR | kModeFlags;
  if (!(m & kOtherModes)) return opt;
  if (m & FS_NO_DQ_EXPONENT) opt |= kRealOnlyLetterE;
  if (m & FS_SIGN_ENDS) opt |= kRealSignEndsNumber;
  if (m & FS_OVERFLOW_ERROR) opt |= kRealReportOverflow;
  if (m & FS_SCALE_WITH_EXPONENT) opt |= kRealScaleWithExponent;
  if (m & FS_UNDERFLOW_ERROR) opt |= kRealReportUnderflow;
  if (m & kModeFlags) opt |= input_modes(m);
  return opt;
}

status_t real_input(const EditDescriptor& ed, const char* field, const EditItem& it) {
  const FloatFormat fp = type_info(it.type).fp;
  if (fp == FloatFormat::None) return kTypeMismatch;
  const bool single = fp == FloatFormat::IeeeSingle || fp == FloatFormat::MorF;
  if (ed.modes & FS_LIST_DIRECTED) {
    // A logical constant read into a real item.
    bool f_text = ed.w > 0 && (field[0] == 'F' || field[0] == 'f');
    store_real(it, f_text ? 0.0f : -1.0f, f_text ? 0.0 : -1.0);
    return kOk;
  }
  // The conversion the exported cvt_text_to_ieee_s and _t make, without
  // their call.
  const int32_t opt = real_input_options(ed) | kRealAlwaysOptions;
  uint64_t bits;
  const int32_t r = real_input_convert(field, ed.w, ed.scale, ed.d, opt,
                                       single ? kRealSingle : kRealDouble, bits);
  store_real_bits(it, bits);
  return r == kRealOk ? kOk : kInputConversion;
}

// The real input editing of a field read in one pass: the field, the
// descriptor and the item are those real_input would take, and the options
// are the ones it would pass.
bool real_field_plain(const EditDescriptor& ed, const char* field, const EditItem& it) {
  // Only real and complex types have a floating format.
  const FloatFormat fp = type_info(it.type).fp;
  if ((fp != FloatFormat::IeeeDouble && fp != FloatFormat::IeeeSingle) ||
      (ed.modes & FS_LIST_DIRECTED))
    return false;
  const bool single = fp == FloatFormat::IeeeSingle;
  uint64_t bits;
  if (!real_input_fast(field, ed.w, ed.scale, ed.d, real_input_options(ed) | kRealAlwaysOptions,
                       single ? kRealSingle : kRealDouble, bits))
    return false;
  // As store_real_bits stores the two IEEE forms, without its dispatch on
  // the type again (about 20 instructions a field on this path).
  if (single) {
    const uint32_t b32 = uint32_t(bits);
    std::memcpy(it.addr, &b32, 4);
  } else {
    std::memcpy(it.addr, &bits, 8);
  }
  return true;
}

}  // namespace

status_t prepare_descriptor(LUB* L, EditDescriptor& ed, EditItem& it, bool input) {
  const uint8_t c = ed.code;
  int t = it.type;
  // Under the reinterpretation option a mismatched numeric item is taken as
  // the type of the same size the descriptor wants.
  if (L->stmt.control.reinterpret) {
    if (real_code(c) && !g_code(c)) {
      if (t == TC_INT4 || t == TC_UINT4 || t == TC_LOG4) t = TC_REAL4;
      else if (t == TC_INT8 || t == TC_UINT8 || t == TC_LOG8) t = TC_REAL8;
    } else if (i_code(c) || l_code(c)) {
      if (t == TC_REAL4_F || t == TC_REAL4) t = TC_INT4;
      else if (t == TC_REAL8_D || t == TC_REAL8_G || t == TC_REAL8) t = TC_INT8;
    }
    it.type = t;
  }
  const TypeInfo& ti = type_info(t);
  switch (c) {
    case EC_A: ed.w = it.length; return kOk;
    case EC_D:
    case EC_E:
    case EC_F:
    case EC_EN:
    case EC_ES:
    case EC_G:
      if (ti.real_w) {
        ed.w = ti.real_w;
        ed.d = ti.real_d;
        ed.e = ti.real_e;
      } else if (c == EC_G) {
        if (is_character_type(t)) ed.w = it.length;
        else if (is_integer_type(t) || is_logical_type(t)) ed.w = ti.width_i;
      }
      break;
    case EC_G0:
      // The digits that read back as the same value; the exponent takes
      // what it needs.
      ed.w = 0;
      ed.e = 0;
      if (ti.real_w) ed.d = ti.g0_d;
      else if (is_integer_type(t)) ed.d = 1;
      else if (is_logical_type(t)) ed.w = 1;
      else if (is_character_type(t)) ed.w = it.length;
      break;
    case EC_I: ed.w = ti.width_i; break;
    case EC_L: ed.w = 2; break;
    case EC_O:
    case EC_Z:
    case EC_B: ed.w = radix_width(c, t, it.length, input); break;
    default: break;
  }
  if (real_code(c) && !g_code(c) && !is_real_type(t)) return kTypeMismatch;
  if ((i_code(c) || l_code(c)) && !is_integer_type(t) && !is_logical_type(t)) return kTypeMismatch;
  // A width of zero is an output form only.
  if (input && minimal_width(ed, t)) return kFormatSyntax;
  return kOk;
}

bool minimal_width(const EditDescriptor& ed, int type) {
  if (ed.w != 0 || !(is_integer_type(type) || is_real_type(type))) return false;
  switch (ed.code) {
    case EC_IW:
    case EC_IWM:
    case EC_OW:
    case EC_OWM:
    case EC_ZW:
    case EC_ZWM:
    case EC_BW:
    case EC_BWM:
    case EC_FWD:
    case EC_GWD:
    case EC_G0: return true;
    default: return false;
  }
}

int32_t minimal_field_bound(const EditDescriptor& ed, const EditItem& it) {
  const uint8_t c = ed.code;
  const int32_t m = ed.d > 0 ? ed.d : 0;
  if (is_real_type(it.type) && (c == EC_FWD || g_code(c)))
    return c == EC_FWD ? m + 460 : m + 40;  // F: 309 integer digits and a scale of 127
  if (i_code(c) || g_code(c)) return (m > 20 ? m : 20) + 2;
  const int32_t bits = 8 * storage_bytes(it.type, it.length);
  return (m > bits ? m : bits) + 2;
}

status_t item_output_minimal(LUB* L, const EditDescriptor& ed, const EditItem& it, char* field,
                             int32_t* width) {
  const uint8_t c = ed.code;
  const bool real = is_real_type(it.type) && (c == EC_FWD || g_code(c));
  const int32_t bound = minimal_field_bound(ed, it);
  EditDescriptor wide = ed;
  wide.w = bound;
  status_t s;
  if (real && c != EC_FWD) {
    // G0 and G0.d: the G rules with zero in the F form, the exponent as
    // long as it needs to be, and no blanks around the text.
    int32_t opt = RO_G_ZERO_F | RO_EXP_AS_NEEDED | plus_option(ed, RO_PLUS);
    s = real_text(wide, it, field, opt, bound);
  } else {
    s = item_output_editing(L, wide, it, field);
  }
  int32_t lead = 0, end = bound;
  while (lead < end && field[lead] == ' ') ++lead;
  while (end > lead && field[end - 1] == ' ') --end;
  if (lead == end) {
    // A zero under I0.0 (and its kin) is one blank.
    field[0] = ' ';
    *width = 1;
    return s;
  }
  // F: the zero in front of the point is optional, so the smallest field
  // leaves it out unless it is the only digit.
  if (c == EC_FWD) {
    char* p = field + lead;
    int sign = (*p == '-' || *p == '+') ? 1 : 0;
    if (end - lead > sign + 2 && p[sign] == '0' && (p[sign + 1] == '.' || p[sign + 1] == ',')) {
      if (sign) p[1] = p[0];
      ++lead;
    }
  }
  // An infinity takes the short form of its word.
  if (real && end - lead >= 8 && std::memcmp(field + end - 8, "Infinity", 8) == 0) {
    char sign = end - lead == 9 ? '-' : (ed.modes & FS_SP) ? '+' : 0;
    int32_t n = 0;
    if (sign) field[n++] = sign;
    std::memcpy(field + n, "Inf", 3);
    *width = n + 3;
    return s;
  }
  std::memmove(field, field + lead, size_t(end - lead));
  *width = end - lead;
  return s;
}

status_t integer4_output(const EditDescriptor& ed, const void* addr, char* field) {
  int32_t v;
  std::memcpy(&v, addr, 4);
  return output_result(integer_to_text(v, ed.w, ed.d, plus_option(ed, OPT_PLUS), field));
}

status_t item_output_editing(LUB* L, const EditDescriptor& ed, const EditItem& it, char* field) {
  const int t = it.type;
  // The most common field of all: INTEGER(4) under I, Iw or Iw.m.
  if (t == TC_INT4 && i_code(ed.code)) return integer4_output(ed, it.addr, field);
  const Edit e = edit_of(ed.code);
  switch (e) {
    case Edit::None: return kInvalidArgument;
    case Edit::Q: return kOk;
    case Edit::A: return character_output(ed, it, field);
    case Edit::Radix: return radix_output(ed, it, field);
    default: break;
  }
  switch (type_category(t)) {
    case TypeCategory::Integer:
    case TypeCategory::Logical:
      // G edits an integer as I with one digit at least, a logical as L.
      if (e == Edit::I) return integer_output(ed, it, ed.d, field);
      if (e == Edit::G && is_integer_type(t)) return integer_output(ed, it, 1, field);
      if (e == Edit::L || e == Edit::G) return logical_output(L, ed, it, field);
      return kTypeMismatch;
    case TypeCategory::Real:
    case TypeCategory::Complex:
      if (e == Edit::I || e == Edit::L) return kTypeMismatch;
      return real_output(L, ed, e, it, field);
    case TypeCategory::Character:
      if (e == Edit::G) return character_output(ed, it, field);
      return kTypeMismatch;
    case TypeCategory::None: break;
  }
  return kTypeMismatch;
}

bool item_input_plain(const EditDescriptor& ed, const char* field, const EditItem& it) {
  // The codes that reach real_input for a real item (G0 is refused on
  // input before any field is read); real_field_plain checks the type.
  const uint8_t c = ed.code;
  if (c < EC_A || c > EC_ESWDE || !real_code(c)) return false;
  return real_field_plain(ed, field, it);
}

status_t item_input_editing(LUB* L, const EditDescriptor& ed, const char* field,
                            const EditItem& it) {
  const int t = it.type;
  const uint8_t c = ed.code;
  // INTEGER(4) under I, Iw or Iw.m outside list-directed input.
  if (t == TC_INT4 && i_code(c) && !(ed.modes & FS_LIST_DIRECTED)) {
    int32_t x = 0;
    int32_t r = text_to_integer(field, ed.w, blank_option(ed), &x);
    if (!conversion_ok(r)) x = 0;
    std::memcpy(it.addr, &x, 4);
    return input_result(r);
  }
  const Edit e = edit_of(c);
  const TypeCategory category = type_category(t);
  // Q and the control codes have no input editing here, and G0 only where
  // it stands for I, L or A.
  const bool g_as_other = e == Edit::G &&
                          (category == TypeCategory::Integer || category == TypeCategory::Logical ||
                           category == TypeCategory::Character);
  if (!g_as_other && (c < EC_A || c > EC_ESWDE)) return kInvalidArgument;
  if (e == Edit::A) return character_input(ed, field, it);
  if (e == Edit::Radix) return radix_input(ed, field, it);
  switch (category) {
    case TypeCategory::Integer:
    case TypeCategory::Logical:
      if (e == Edit::I) return integer_input(ed, field, it);
      if (e == Edit::G && is_integer_type(t)) return integer_input(ed, field, it);
      if (e == Edit::L || e == Edit::G) return logical_input(L, ed, field, it);
      return kTypeMismatch;
    case TypeCategory::Real:
    case TypeCategory::Complex:
      if (e == Edit::I || e == Edit::L) return kTypeMismatch;
      return real_input(ed, field, it);
    case TypeCategory::Character:
      if (e == Edit::G) return character_input(ed, field, it);
      return kTypeMismatch;
    case TypeCategory::None: break;
  }
  return kTypeMismatch;
}

}  // namespace zr::fmt
