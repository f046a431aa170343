// FP_CLASS and ISNAN, read from the bit patterns of REAL(4), REAL(8) and the
// 128-bit REAL(16) (15-bit exponent, 112-bit fraction), so that no
// floating-point operation can raise an exception on a signaling NaN.
#include <cstring>

#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

enum FpClass : int32_t {
  kSignalingNaN = 0,
  kQuietNaN = 1,
  kPositiveInfinity = 2,
  kNegativeInfinity = 3,
  kPositiveNormal = 4,
  kNegativeNormal = 5,
  kPositiveDenormal = 6,
  kNegativeDenormal = 7,
  kPositiveZero = 8,
  kNegativeZero = 9,
};

// The parts of a value: exponent all ones / all zeros, the fraction nonzero,
// the top fraction bit, the sign.
struct Parts {
  bool exponent_ones, exponent_zero, fraction_nonzero, fraction_top, negative;
};

int32_t classify(const Parts& p) {
  int32_t sign = p.negative ? 1 : 0;
  if (p.exponent_ones) {
    if (p.fraction_nonzero) return p.fraction_top ? kQuietNaN : kSignalingNaN;
    return kPositiveInfinity + sign;
  }
  if (p.exponent_zero) return (p.fraction_nonzero ? kPositiveDenormal : kPositiveZero) + sign;
  return kPositiveNormal + sign;
}

Parts parts_s(const float* x) {
  uint32_t u;
  std::memcpy(&u, x, 4);
  uint32_t e = (u >> 23) & 0xFFu, f = u & 0x7FFFFFu;
  return {e == 0xFFu, e == 0, f != 0, ((f >> 22) & 1u) != 0, (u >> 31) != 0};
}

Parts parts_t(const double* x) {
  uint64_t u;
  std::memcpy(&u, x, 8);
  uint64_t e = (u >> 52) & 0x7FFu, f = u & 0xFFFFFFFFFFFFFull;
  return {e == 0x7FFu, e == 0, f != 0, ((f >> 51) & 1u) != 0, (u >> 63) != 0};
}

Parts parts_x(const void* x) {
  uint64_t w[2];  // low and high halves, little-endian
  std::memcpy(w, x, 16);
  uint64_t e = (w[1] >> 48) & 0x7FFFu;
  uint64_t f_high = w[1] & 0xFFFFFFFFFFFFull;  // fraction bits 111..64
  return {e == 0x7FFFu, e == 0, (f_high | w[0]) != 0, ((f_high >> 47) & 1u) != 0,
          (w[1] >> 63) != 0};
}

int32_t is_nan(const Parts& p) { return p.exponent_ones && p.fraction_nonzero ? -1 : 0; }

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int32_t for_fp_class_s_(const float* x) { return classify(parts_s(x)); }
ZR_API int32_t for_fp_class_t_(const double* x) { return classify(parts_t(x)); }
ZR_API int32_t for_fp_class_x_(const void* x) { return classify(parts_x(x)); }
ZR_API int32_t for_is_nan_s_(const float* x) { return is_nan(parts_s(x)); }
ZR_API int32_t for_is_nan_t_(const double* x) { return is_nan(parts_t(x)); }
ZR_API int32_t for_is_nan_x_(const void* x) { return is_nan(parts_x(x)); }
