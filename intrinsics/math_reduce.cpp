// SUM, PRODUCT, MAXVAL and MINVAL with a DIM argument (and MAXVAL and MINVAL
// with a mask) over array descriptors: the result is an array temporary of
// one dimension less, each element starting at the reduction's identity and
// combined with the source elements that map to it, in array element order.
#include <cstring>
#include <limits>

#include "core/diagnostics.h"
#include "intrinsics/math_kernels.h"
#include "services/allocation.h"

using namespace zr;
using namespace zr::math;

namespace {

// Words of an array descriptor: base, element length, offset, flags, rank,
// then extent, byte stride and lower bound for each dimension.
constexpr int kBaseWord = 0, kDimWords = 5, kWordsPerDim = 3;
constexpr int kExtent = 0, kStride = 1;
constexpr int kMaxRank = 7;

zr_word& dim_word(zr_word* d, int k, int which) { return d[kDimWords + kWordsPerDim * k + which]; }
zr_word dim_word(const zr_word* d, int k, int which) {
  return d[kDimWords + kWordsPerDim * k + which];
}

// The messages of a DIM below 1 and of a DIM above the rank.
struct DimErrors {
  int32_t below, above;
};
constexpr DimErrors kSumErrors = {697, 694};
constexpr DimErrors kProductErrors = {692, 693};
constexpr DimErrors kMaxvalErrors = {716, 717};
constexpr DimErrors kMinvalErrors = {730, 731};

// A mask of LOGICAL(1), (2) or (4) elements, or none (size 0).
struct Mask {
  const zr_word* descriptor;
  int size;
};
constexpr Mask kNoMask = {nullptr, 0};

bool mask_allows(const char* element, int size) {
  uint32_t v = 0;
  std::memcpy(&v, element, static_cast<size_t>(size));
  return v != 0;
}

template <class T, class Combine>
void reduce(zr_word* result, int32_t rank, const zr_word* source, int32_t dim, Mask mask,
            DimErrors errors, T identity, Combine combine) {
  if (dim < 1) __FF_error(errors.below - 540, kErrorContext, dim);
  if (dim > rank) __FF_error(errors.above - 540, kErrorContext, dim, rank);
  if (rank > kMaxRank) report_status(kInvalidArgument, 0);
  const int skipped = dim - 1;

  // The result's extents are the source's without DIM; its elements are
  // contiguous in array element order.
  zr_word extent[kMaxRank], result_extent[kMaxRank];
  size_t multiplier[kMaxRank];  // result-index step of each source dimension
  size_t count = 1;
  bool empty = false;
  for (int k = 0, j = 0; k < rank; ++k) {
    extent[k] = dim_word(source, k, kExtent);
    if (extent[k] <= 0) {
      extent[k] = 0;
      empty = true;
    }
    if (k == skipped) {
      multiplier[k] = 0;
      continue;
    }
    result_extent[j++] = extent[k];
    multiplier[k] = count;
    count *= static_cast<size_t>(extent[k]);
  }
  array_temporary(result, sizeof(T), result_extent, rank - 1);
  zr_word stride = static_cast<zr_word>(sizeof(T));
  for (int j = 0; j < rank - 1; ++j) {
    dim_word(result, j, kStride) = stride;
    stride *= result_extent[j];
  }
  T* out = reinterpret_cast<T*>(result[kBaseWord]);
  for (size_t i = 0; i < count; ++i) out[i] = identity;
  if (empty) return;

  // Walk the source (and the mask beside it) with an odometer over the
  // indices, first dimension fastest, keeping the byte offsets and the
  // result index up to date.
  const char* src = reinterpret_cast<const char*>(source[kBaseWord]);
  const char* msk = mask.size ? reinterpret_cast<const char*>(mask.descriptor[kBaseWord]) : nullptr;
  zr_word index[kMaxRank] = {};
  zr_word src_offset = 0, mask_offset = 0;
  size_t out_index = 0;
  for (;;) {
    if (!msk || mask_allows(msk + mask_offset, mask.size)) {
      T v;
      std::memcpy(&v, src + src_offset, sizeof v);
      out[out_index] = combine(out[out_index], v);
    }
    int k = 0;
    for (; k < rank; ++k) {
      zr_word s = dim_word(source, k, kStride);
      zr_word m = msk ? dim_word(mask.descriptor, k, kStride) : 0;
      if (++index[k] < extent[k]) {
        src_offset += s;
        mask_offset += m;
        out_index += multiplier[k];
        break;
      }
      zr_word back = extent[k] - 1;
      src_offset -= s * back;
      mask_offset -= m * back;
      out_index -= multiplier[k] * static_cast<size_t>(back);
      index[k] = 0;
    }
    if (k == rank) break;
  }
}

template <class T>
T add(T a, T b) {
  return a + b;
}
template <class T>
Complex<T> add(Complex<T> a, Complex<T> b) {
  return {a.re + b.re, a.im + b.im};
}
template <class T>
T mul(T a, T b) {
  return a * b;
}
template <class T>
Complex<T> mul(Complex<T> a, Complex<T> b) {
  return multiply(a, b);
}

template <class T>
void sum(zr_word* result, const int32_t* rank, const zr_word* source, const int32_t* dim) {
  reduce(result, *rank, source, *dim, kNoMask, kSumErrors, T{}, [](T a, T b) { return add(a, b); });
}
template <class T>
void product(zr_word* result, const int32_t* rank, const zr_word* source, const int32_t* dim,
             T one) {
  reduce(result, *rank, source, *dim, kNoMask, kProductErrors, one,
         [](T a, T b) { return mul(a, b); });
}

// MAXVAL starts at -HUGE and MINVAL at +HUGE; only a strictly greater
// (smaller) element replaces, so NaN elements are passed over.
template <class T>
void maxval(zr_word* result, const int32_t* rank, const zr_word* source, const int32_t* dim,
            Mask mask) {
  reduce(result, *rank, source, *dim, mask, kMaxvalErrors, -std::numeric_limits<T>::max(),
         [](T a, T b) { return b > a ? b : a; });
}
template <class T>
void minval(zr_word* result, const int32_t* rank, const zr_word* source, const int32_t* dim,
            Mask mask) {
  reduce(result, *rank, source, *dim, mask, kMinvalErrors, std::numeric_limits<T>::max(),
         [](T a, T b) { return b < a ? b : a; });
}

using C4 = Complex<float>;
using C8 = Complex<double>;

}  // namespace

#define ZR_REDUCTION(name, call)                                                \
  ZR_API void name(zr_word* result, const int32_t* rank, const zr_word* source, \
                   const int32_t* dim) {                                        \
    call;                                                                       \
  }
#define ZR_MASKED(name, fn, T, size)                                            \
  ZR_API void name(zr_word* result, const int32_t* rank, const zr_word* source, \
                   const int32_t* dim, const zr_word* mask) {                   \
    fn<T>(result, rank, source, dim, Mask{mask, size});                         \
  }

ZR_REDUCTION(dimsum_r, sum<float>(result, rank, source, dim))
ZR_REDUCTION(dimsum_d, sum<double>(result, rank, source, dim))
ZR_REDUCTION(dimsum_c, sum<C4>(result, rank, source, dim))
ZR_REDUCTION(dimsum_dc, sum<C8>(result, rank, source, dim))
ZR_REDUCTION(dimprod_r, product<float>(result, rank, source, dim, 1.0f))
ZR_REDUCTION(dimprod_d, product<double>(result, rank, source, dim, 1.0))
ZR_REDUCTION(dimprod_c, product<C4>(result, rank, source, dim, C4{1.0f, 0.0f}))
ZR_REDUCTION(dimprod_dc, product<C8>(result, rank, source, dim, C8{1.0, 0.0}))
ZR_REDUCTION(maxv_dim_r, maxval<float>(result, rank, source, dim, kNoMask))
ZR_REDUCTION(maxv_dim_d, maxval<double>(result, rank, source, dim, kNoMask))
ZR_REDUCTION(minv_dim_r, minval<float>(result, rank, source, dim, kNoMask))
ZR_REDUCTION(minv_dim_d, minval<double>(result, rank, source, dim, kNoMask))

ZR_MASKED(m_l_maxvd_r, maxval, float, 4)
ZR_MASKED(m_l_maxvd_d, maxval, double, 4)
ZR_MASKED(m_l1_maxvd_r, maxval, float, 1)
ZR_MASKED(m_l1_maxvd_d, maxval, double, 1)
ZR_MASKED(m_l2_maxvd_r, maxval, float, 2)
ZR_MASKED(m_l2_maxvd_d, maxval, double, 2)
ZR_MASKED(m_l_minvd_r, minval, float, 4)
ZR_MASKED(m_l_minvd_d, minval, double, 4)
ZR_MASKED(m_l1_minvd_r, minval, float, 1)
ZR_MASKED(m_l1_minvd_d, minval, double, 1)
ZR_MASKED(m_l2_minvd_r, minval, float, 2)
ZR_MASKED(m_l2_minvd_d, minval, double, 2)
