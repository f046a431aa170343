// Item output and input editing: picks the conversion routine for the pair
// of edit code and item type.
#include "transfer/item_editing.h"

#include <cstring>

#include "cvt/int_text.h"
#include "cvt/real_input.h"
#include "cvt/real_output.h"
#include "transfer/compiled_format.h"
#include "transfer/format_interpreter.h"
#include "zetrun/cvt_int.h"
#include "zetrun/cvt_nonnative.h"
#include "zetrun/cvt_real_input.h"
#include "zetrun/cvt_real_output.h"

namespace zr::fmt {
namespace {

// Storage sizes of the real types by precision.
enum Precision { P_NONE, P_SINGLE, P_DOUBLE, P_QUAD };

// The IEEE routine a real type converts with, and whether it is stored in a
// foreign (MOR) form that is converted to IEEE around the text conversion.
enum Foreign { NATIVE, MOR_F, MOR_D, MOR_G };

struct RealType {
  Precision p;
  Foreign foreign;
};

constexpr RealType real_type(int t) {
  switch (t) {
    case 26:
    case 27:
    case 28:
    case 29:
    case 30: return {P_SINGLE, NATIVE};
    case 25:
    case 31: return {P_SINGLE, MOR_F};
    case 40:
    case 41:
    case 44:
    case 48:
    case 49: return {P_DOUBLE, NATIVE};
    case 42:
    case 45: return {P_DOUBLE, MOR_D};
    case 43:
    case 46: return {P_DOUBLE, MOR_G};
    default: return {P_NONE, NATIVE};
  }
}

// Default w, d, e of the real descriptors by item size class.
int real_size_class(int t) {
  if (t >= 25 && t <= 31) return 0;
  if (t == 40 || (t >= 42 && t <= 48)) return 1;
  if (t == 41 || (t >= 49 && t <= 51)) return 2;
  return -1;
}

// Width of I (and G on non-reals) by integer size.
int32_t integer_width(int t) {
  switch (t) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 14:
    case 15: return 7;
    case 9:
    case 10:
    case 13:
    case 16: return 12;
    case 11:
    case 12:
    case 17: return 23;
    default: return 12;
  }
}

// Storage bytes of the radix descriptors.
int32_t storage_bytes(int t, int32_t length) {
  switch (t) {
    case 5:
    case 6:
    case 14: return 1;
    case 7:
    case 8:
    case 15: return 2;
    case 9:
    case 10:
    case 13:
    case 16:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31: return 4;
    case 11:
    case 12:
    case 17:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49: return 8;
    case 56:
    case 57: return length;
    default: return length > 0 ? length : 4;
  }
}

int32_t radix_width(uint8_t code, int t, int32_t length, bool input) {
  bool octhex = code == EC_O || code == EC_Z;
  if (is_integer_type(t) || is_logical_type(t)) {
    if (octhex) return integer_width(t);
    int32_t bytes = storage_bytes(t, length);
    return bytes == 1 || bytes == 2 ? 17 : bytes == 4 ? 33 : 65;
  }
  if (t >= 25 && t <= 31) return octhex ? 12 : 33;
  if (t == 40 || (t >= 42 && t <= 46) || t == 48) return octhex ? 23 : 65;
  if (t == 41 || t == 47 || (t >= 49 && t <= 51)) return octhex ? 44 : 129;
  if (is_character_type(t)) {
    if (code == EC_O || code == EC_Z) return length * 3 > 7 ? length * 3 : 7;
    int32_t per = input ? 8 : 4;
    return length * per > 17 ? length * per : 17;
  }
  return 12;
}

bool real_code(uint8_t c) {
  switch (c) {
    case EC_D:
    case EC_E:
    case EC_F:
    case EC_EN:
    case EC_ES:
    case EC_G:
    case EC_DWD:
    case EC_EWD:
    case EC_EWDE:
    case EC_FWD:
    case EC_GWD:
    case EC_GWDE:
    case EC_ENWD:
    case EC_ENWDE:
    case EC_ESWD:
    case EC_ESWDE:
    case EC_G0: return true;
    default: return false;
  }
}
bool g_code(uint8_t c) { return c == EC_G || c == EC_GWD || c == EC_GWDE || c == EC_G0; }
bool i_code(uint8_t c) { return c == EC_I || c == EC_IW || c == EC_IWM; }
bool l_code(uint8_t c) { return c == EC_L || c == EC_LW; }
int radix_of(uint8_t c) {
  if (c == EC_O || c == EC_OW || c == EC_OWM) return 8;
  if (c == EC_Z || c == EC_ZW || c == EC_ZWM) return 16;
  return 2;
}

int64_t load_signed(const void* p, int t) {
  switch (t) {
    case 5:
    case 14: {
      int8_t v;
      std::memcpy(&v, p, 1);
      return v;
    }
    case 6: {
      uint8_t v;
      std::memcpy(&v, p, 1);
      return v;
    }
    case 7:
    case 15: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 8: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 9:
    case 13:
    case 16: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case 10: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: {
      int64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
}

void store_integer(void* p, int t, int64_t v) {
  switch (storage_bytes(t, 0)) {
    case 1: {
      int8_t x = int8_t(v);
      std::memcpy(p, &x, 1);
      break;
    }
    case 2: {
      int16_t x = int16_t(v);
      std::memcpy(p, &x, 2);
      break;
    }
    case 4: {
      int32_t x = int32_t(v);
      std::memcpy(p, &x, 4);
      break;
    }
    default: std::memcpy(p, &v, 8); break;
  }
}

status_t output_result(int32_t r) {
  if (r == 0 || r == 10 || r == 12) return kOk;
  if (r == 8) return kInputConversion;
  return kOutputConversion;
}
status_t input_result(int32_t r) { return (r == 0 || r == 10 || r == 12) ? kOk : kInputConversion; }

// Converts a real item to IEEE for output (MOR forms through their
// conversion); returns the precision.
Precision load_real(const EditItem& it, float* f, double* d) {
  RealType rt = real_type(it.type);
  if (rt.p == P_SINGLE) {
    if (rt.foreign == MOR_F) cvt_mor_f_to_ieee_single(it.addr, 0, f);
    else std::memcpy(f, it.addr, 4);
  } else if (rt.p == P_DOUBLE) {
    if (rt.foreign == MOR_D) cvt_mor_d_to_ieee_double(it.addr, 0, d);
    else if (rt.foreign == MOR_G) cvt_mor_g_to_ieee_double(it.addr, 0, d);
    else std::memcpy(d, it.addr, 8);
  }
  return rt.p;
}

void store_real(const EditItem& it, float f, double d) {
  RealType rt = real_type(it.type);
  if (rt.p == P_SINGLE) {
    if (rt.foreign == MOR_F) cvt_ieee_single_to_mor_f(&f, 0, it.addr);
    else std::memcpy(it.addr, &f, 4);
  } else if (rt.p == P_DOUBLE) {
    if (rt.foreign == MOR_D) cvt_ieee_double_to_mor_d(&d, 0, it.addr);
    else if (rt.foreign == MOR_G) cvt_ieee_double_to_mor_g(&d, 0, it.addr);
    else std::memcpy(it.addr, &d, 8);
  }
}

// The conversions' option bits for the decimal and rounding modes, by
// rounding mode (RoundMode) and direction.
constexpr int32_t kRoundOutput[8] = {
    0, RO_ROUND_UP, RO_ROUND_DOWN, RO_ROUND_ZERO, RO_ROUND_EVEN, 0, 0, 0};
constexpr int32_t kRoundInput[8] = {
    0, kRealRoundUp, kRealRoundDown, kRealTruncate, 0, kRealRoundAway, 0, 0};
constexpr uint32_t kModeFlags = FS_DECIMAL_COMMA | FS_ROUND_MASK;

int32_t output_modes(uint32_t flags) {
  return kRoundOutput[round_mode(flags) & 7] | ((flags & FS_DECIMAL_COMMA) ? RO_DECIMAL_COMMA : 0);
}
int32_t input_modes(uint32_t flags) {
  return kRoundInput[round_mode(flags) & 7] | ((flags & FS_DECIMAL_COMMA) ? kRealCommaIsPoint : 0);
}

status_t real_output(LUB* L, const EditItem& it, char* field, int32_t options, int32_t limit) {
  FormatState* fs = L->format_state;
  if (fs->flags & kModeFlags) options |= output_modes(fs->flags);
  float f;
  double d;
  Precision p = load_real(it, &f, &d);
  int32_t r;
  if (p == P_SINGLE)
    r = cvt_ieee_s_to_text(&f, fs->w, fs->scale, fs->d, limit, fs->e, options, field);
  else if (p == P_DOUBLE)
    r = cvt_ieee_t_to_text(&d, fs->w, fs->scale, fs->d, limit, fs->e, options, field);
  else return kTypeMismatch;
  return output_result(r);
}

}  // namespace

status_t prepare_descriptor(LUB* L, EditItem& it, bool input) {
  FormatState* fs = L->format_state;
  uint8_t c = fs->code;
  int t = it.type;
  bool reinterpret = L->control.reinterpret;
  // Mismatched numeric items taken as another type of the same size.
  if (reinterpret) {
    if (real_code(c) && !g_code(c)) {
      if (t == TC_INT4 || t == TC_UINT4 || t == TC_LOG4) t = TC_REAL4;
      else if (t == TC_INT8 || t == TC_UINT8 || t == TC_LOG8) t = TC_REAL8;
    } else if (i_code(c) || l_code(c)) {
      if (t == TC_REAL4_F || t == TC_REAL4) t = TC_INT4;
      else if (t == TC_REAL8_D || t == TC_REAL8_G || t == TC_REAL8) t = TC_INT8;
    }
    it.type = t;
  }
  switch (c) {
    case EC_A: fs->w = it.length; return kOk;
    case EC_D:
    case EC_E:
    case EC_F:
    case EC_EN:
    case EC_ES:
    case EC_G: {
      int k = real_size_class(t);
      if (k >= 0) {
        static constexpr int16_t kW[3] = {15, 25, 42}, kD[3] = {7, 16, 33}, kE[3] = {2, 2, 3};
        fs->w = kW[k];
        fs->d = kD[k];
        fs->e = kE[k];
      } else if (c == EC_G) {
        if (is_character_type(t)) fs->w = it.length;
        else if (is_integer_type(t) || is_logical_type(t)) fs->w = integer_width(t);
      }
      break;
    }
    case EC_G0: {
      // The digits that read back as the same value; the exponent takes
      // what it needs.
      static constexpr int16_t kD[3] = {9, 17, 36};
      int k = real_size_class(t);
      fs->w = 0;
      fs->e = 0;
      if (k >= 0) fs->d = kD[k];
      else if (is_integer_type(t)) fs->d = 1;
      else if (is_logical_type(t)) fs->w = 1;
      else if (is_character_type(t)) fs->w = it.length;
      break;
    }
    case EC_I: fs->w = integer_width(t); break;
    case EC_L: fs->w = 2; break;
    case EC_O:
    case EC_Z:
    case EC_B: fs->w = radix_width(c, t, it.length, input); break;
    default: break;
  }
  if (real_code(c) && !g_code(c) && !is_real_type(t)) return kTypeMismatch;
  if ((i_code(c) || l_code(c)) && !is_integer_type(t) && !is_logical_type(t)) return kTypeMismatch;
  // A width of zero is an output form only.
  if (input && minimal_width(fs, t)) return kFormatSyntax;
  return kOk;
}

bool minimal_width(const FormatState* fs, int type) {
  if (fs->w != 0 || !(is_integer_type(type) || is_real_type(type))) return false;
  switch (fs->code) {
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

int32_t minimal_field_bound(const FormatState* fs, const EditItem& it) {
  const uint8_t c = fs->code;
  const int32_t m = fs->d > 0 ? fs->d : 0;
  if (is_real_type(it.type) && (c == EC_FWD || g_code(c)))
    return c == EC_FWD ? m + 460 : m + 40;  // F: 309 integer digits and a scale of 127
  if (i_code(c) || g_code(c)) return (m > 20 ? m : 20) + 2;
  const int32_t bits = 8 * storage_bytes(it.type, it.length);
  return (m > bits ? m : bits) + 2;
}

status_t item_output_minimal(LUB* L, const EditItem& it, char* field, int32_t* width) {
  FormatState* fs = L->format_state;
  const uint8_t c = fs->code;
  const bool real = is_real_type(it.type) && (c == EC_FWD || g_code(c));
  const int32_t bound = minimal_field_bound(fs, it);
  fs->w = bound;
  status_t s;
  if (real && c != EC_FWD) {
    // G0 and G0.d: the G rules with zero in the F form, the exponent as
    // long as it needs to be, and no blanks around the text.
    int32_t opt = RO_G_ZERO_F | RO_EXP_AS_NEEDED | ((fs->flags & FS_SP) ? RO_PLUS : 0);
    s = real_output(L, it, field, opt, bound);
  } else {
    s = item_output_editing(L, it, field);
  }
  fs->w = 0;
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
    char sign = end - lead == 9 ? '-' : (fs->flags & FS_SP) ? '+' : 0;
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

status_t integer4_output(const FormatState* fs, const void* addr, char* field) {
  int32_t v;
  std::memcpy(&v, addr, 4);
  return output_result(integer_to_text(v, fs->w, fs->d, (fs->flags & FS_SP) ? 16 : 0, field));
}

status_t item_output_editing(LUB* L, const EditItem& it, char* field) {
  FormatState* fs = L->format_state;
  const int32_t w = fs->w;
  const int t = it.type;
  const bool sp = fs->flags & FS_SP;
  uint8_t c = fs->code;
  // The most common field of all: INTEGER(4) under I, Iw or Iw.m.
  if (t == TC_INT4 && i_code(c)) return integer4_output(fs, it.addr, field);
  // G on non-reals edits as I, L or A.
  if (g_code(c)) {
    if (is_integer_type(t)) c = EC_IWM;
    else if (is_logical_type(t)) c = EC_LW;
    else if (is_character_type(t)) c = EC_AW;
  }
  switch (c) {
    case EC_Q: return kOk;
    case EC_A:
    case EC_LITERAL:
    case EC_AW: {
      const char* src = static_cast<const char*>(it.addr);
      if (w > it.length) {
        std::memset(field, ' ', size_t(w - it.length));
        std::memcpy(field + (w - it.length), src, size_t(it.length));
      } else {
        std::memcpy(field, src, size_t(w));
      }
      return kOk;
    }
    case EC_I:
    case EC_IW:
    case EC_IWM: {
      int32_t m = g_code(fs->code) ? 1 : fs->d;
      int32_t opt = sp ? 16 : 0;
      switch (t) {
        case 5:
        case 7:
        case 9:
        case 13:
        case 14:
        case 15:
        case 16:
          return output_result(
              cvt_integer_to_text(int32_t(load_signed(it.addr, t)), w, m, opt, field));
        case 6:
        case 8:
        case 10:
          return output_result(
              cvt_unsigned_to_text(uint32_t(load_signed(it.addr, t)), w, 10, m, field));
        case 11:
        case 17:
          return output_result(cvt_integer64_to_text(load_signed(it.addr, t), w, m, opt, field));
        case 12:
          return output_result(
              cvt_unsigned64_to_text(uint64_t(load_signed(it.addr, t)), w, 10, m, field));
        default: return kTypeMismatch;
      }
    }
    case EC_L:
    case EC_LW: {
      if (!is_integer_type(t) && !is_logical_type(t)) return kTypeMismatch;
      int32_t opt = (L->flags3 & F3_TRUE_IS_ONE) ? 0x4000800 : 0x4000000;
      if (storage_bytes(t, 0) == 8)
        return output_result(cvt_boolean64_to_text(load_signed(it.addr, t), w, opt, field));
      return output_result(cvt_boolean_to_text(int32_t(load_signed(it.addr, t)), w, opt, field));
    }
    case EC_O:
    case EC_OW:
    case EC_OWM:
    case EC_Z:
    case EC_ZW:
    case EC_ZWM:
    case EC_B:
    case EC_BW:
    case EC_BWM: {
      int radix = radix_of(c);
      int32_t m = fs->d;
      switch (t) {
        case 11:
        case 12:
        case 17: return output_result(cvt_data64_to_text(it.addr, w, 8, radix, m, field));
        case 5:
        case 6:
        case 14:
        case 7:
        case 8:
        case 15:
        case 9:
        case 10:
        case 16:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 40:
        case 41:
        case 44:
        case 48:
        case 49:
        case 56:
          return output_result(
              cvt_data_to_text(it.addr, w, storage_bytes(t, it.length), radix, m, field));
        default: {
          uint32_t v;
          std::memcpy(&v, it.addr, 4);
          return output_result(cvt_unsigned_to_text(v, w, radix, m, field));
        }
      }
    }
    case EC_F:
    case EC_FWD: {
      int32_t opt = 2 | (sp ? 16 : 0) | ((fs->flags & FS_MINIMAL) ? 256 : 0);
      return real_output(L, it, field, opt, w);
    }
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
    case EC_ESWDE: {
      int32_t opt;
      switch (c) {
        case EC_D:
        case EC_DWD: opt = 5; break;
        case EC_E:
        case EC_EWD: opt = 1; break;
        case EC_EWDE: opt = 65; break;
        case EC_EN:
        case EC_ENWD: opt = 512; break;
        case EC_ENWDE: opt = 576; break;
        case EC_ES:
        case EC_ESWD: opt = 1024; break;
        default: opt = 1088; break;
      }
      if (sp) opt |= 16;
      return real_output(L, it, field, opt, 0);
    }
    case EC_G:
    case EC_GWD:
    case EC_GWDE:
    case EC_G0: {
      if (!is_real_type(t)) return kTypeMismatch;
      int32_t opt = c == EC_GWDE ? 64 : 0;
      if ((L->flags2 & F2_STD_SEMANTICS) && !(fs->flags & FS_NO_G_ZERO_RULE)) opt |= 0x100000;
      if (L->flags3 & F3_COMPAT_UNFORMATTED) opt |= 0x800;
      if (sp) opt |= 16;
      if (fs->flags & FS_MINIMAL) opt |= 256;
      return real_output(L, it, field, opt, w);
    }
    default: return kInvalidArgument;
  }
}

status_t item_input_editing(LUB* L, const char* field, const EditItem& it) {
  FormatState* fs = L->format_state;
  const int32_t w = fs->w;
  const int t = it.type;
  const bool list = fs->flags & FS_LIST_DIRECTED;
  const int32_t blank_opt = (fs->flags & FS_BZ) ? 64 : 2;
  uint8_t c = fs->code;
  // INTEGER(4) under I, Iw or Iw.m outside list-directed input.
  if (t == TC_INT4 && i_code(c) && !list) {
    int32_t x = 0;
    int32_t r = text_to_integer(field, w, blank_opt, &x);
    if (r != 0 && r != 10 && r != 12) x = 0;
    std::memcpy(it.addr, &x, 4);
    return input_result(r);
  }
  if (g_code(c)) {
    if (is_integer_type(t)) {
      c = EC_IWM;
    } else if (is_logical_type(t)) c = EC_LW;
    else if (is_character_type(t)) c = EC_AW;
  }
  if (c < EC_A || c > EC_ESWDE) return kInvalidArgument;
  switch (c) {
    case EC_A:
    case EC_LITERAL:
    case EC_AW: {
      char* dst = static_cast<char*>(it.addr);
      if (w < it.length) {
        std::memcpy(dst, field, size_t(w));
        std::memset(dst + w, ' ', size_t(it.length - w));
      } else {
        std::memcpy(dst, list ? field : field + (w - it.length), size_t(it.length));
      }
      return kOk;
    }
    case EC_I:
    case EC_IW:
    case EC_IWM: {
      if (!is_integer_type(t) && !is_logical_type(t)) return kTypeMismatch;
      bool is_unsigned = t == TC_UINT1 || t == TC_UINT2 || t == TC_UINT4 || t == TC_UINT8;
      int32_t r;
      int64_t v = 0;
      if (list && !is_unsigned) {
        if (storage_bytes(t, 0) == 8) {
          r = cvt_text_to_boolean64(field, w, 0x4000000, &v);
        } else {
          int32_t x = 0;
          r = cvt_text_to_boolean(field, w, 0x4000000, &x);
          v = x;
        }
      } else if (t == TC_INT8 || t == TC_LOG8) {
        r = cvt_text_to_integer64(field, w, blank_opt, &v);
      } else if (t == TC_UINT8) {
        uint64_t u = 0;
        r = cvt_text_to_unsigned64(field, w, 10, blank_opt, &u);
        v = int64_t(u);
      } else if (is_unsigned) {
        uint32_t u = 0;
        r = cvt_text_to_unsigned(field, w, 10, blank_opt, &u);
        v = u;
      } else {
        int32_t x = 0;
        r = cvt_text_to_integer(field, w, blank_opt, &x);
        v = x;
      }
      // Narrow to the item's size.
      if (r == 0) {
        bool fits = true;
        switch (t) {
          case 5:
          case 14: fits = v >= -128 && v <= 127; break;
          case 6: fits = v >= 0 && v <= 255; break;
          case 7:
          case 15: fits = v >= -32768 && v <= 32767; break;
          case 8: fits = v >= 0 && v <= 65535; break;
        }
        if (!fits) {
          r = 8;
          v = 0;
        }
      }
      store_integer(it.addr, t, r == 0 || r == 10 || r == 12 ? v : 0);
      return input_result(r);
    }
    case EC_L:
    case EC_LW: {
      if (!is_integer_type(t) && !is_logical_type(t)) return kTypeMismatch;
      int32_t r;
      int64_t v = 0;
      if (storage_bytes(t, 0) == 8) {
        r = cvt_text_to_boolean64(field, w, 0x4000000, &v);
      } else {
        int32_t x = 0;
        r = cvt_text_to_boolean(field, w, 0x4000000, &x);
        v = x;
      }
      // True is stored as 1 under the true-is-one option.
      if (v && (L->flags3 & F3_TRUE_IS_ONE)) v = 1;
      store_integer(it.addr, t, v);
      return input_result(r);
    }
    case EC_O:
    case EC_OW:
    case EC_OWM:
    case EC_Z:
    case EC_ZW:
    case EC_ZWM:
    case EC_B:
    case EC_BW:
    case EC_BWM: {
      int radix = radix_of(c);
      switch (t) {
        case 5:
        case 6:
        case 14:
        case 7:
        case 8:
        case 15:
        case 9:
        case 10:
        case 16:
        case 11:
        case 12:
        case 17:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 40:
        case 41:
        case 44:
        case 48:
        case 49:
        case 56:
          return input_result(
              cvt_text_to_data(field, w, storage_bytes(t, it.length), radix, blank_opt, it.addr));
        default: {
          uint32_t v = 0;
          int32_t r = cvt_text_to_unsigned(field, w, radix, blank_opt, &v);
          std::memcpy(it.addr, &v, 4);
          return input_result(r);
        }
      }
    }
    default: {
      if (!real_code(c)) return kInvalidArgument;
      RealType rt = real_type(t);
      if (rt.p != P_SINGLE && rt.p != P_DOUBLE) return kTypeMismatch;
      if (list) {
        // A logical constant read into a real item.
        bool f_text = w > 0 && (field[0] == 'F' || field[0] == 'f');
        store_real(it, f_text ? 0.0f : -1.0f, f_text ? 0.0 : -1.0);
        return kOk;
      }
      int32_t opt = 0;
      if (fs->flags & FS_BN) opt |= 2;
      if ((fs->flags & FS_BZ) || c == EC_EWDE || c == EC_GWDE || c == EC_ENWDE || c == EC_ESWDE)
        opt |= 64;
      if (fs->flags & FS_NO_DQ_EXPONENT) opt |= 0x1000;
      if (fs->flags & FS_SIGN_ENDS) opt |= 0x800;
      if (fs->flags & FS_OVERFLOW_ERROR) opt |= 0x2000;
      if (fs->flags & FS_SCALE_WITH_EXPONENT) opt |= 0x400;
      if (fs->flags & FS_UNDERFLOW_ERROR) opt |= 0x4000;
      if (fs->flags & kModeFlags) opt |= input_modes(fs->flags);
      float f = 0;
      double d = 0;
      int32_t r;
      if (rt.p == P_SINGLE) r = cvt_text_to_ieee_s(field, w, fs->scale, fs->d, opt, &f);
      else r = cvt_text_to_ieee_t(field, w, fs->scale, fs->d, opt, &d);
      store_real(it, f, d);
      return r == 0 ? kOk : kInputConversion;
    }
  }
}

}  // namespace zr::fmt
