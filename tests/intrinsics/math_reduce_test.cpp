// SUM, PRODUCT, MAXVAL and MINVAL with DIM (and MAXVAL, MINVAL with a mask)
// over array descriptors: the result temporary's descriptor, the values in
// array element order, strided sources, masks of three kinds, identities of
// empty extents, and the fatal DIM values.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "math_expect.h"

namespace {

using mt::bits;

// An array descriptor: base, element length, offset, flags word, rank, then
// (extent, byte stride, lower bound) per dimension.
struct Descriptor {
  // Five header words, then three for each of up to seven dimensions. Zero filling gives a fresh
  // result descriptor a null base.
  zr_word w[5 + 3 * 7] = {};
  Descriptor() = default;
  // The base is borrowed, so the array must outlive the descriptor. Strides are in bytes and may
  // be negative; when given, there must be one for each extent.
  Descriptor(const void* base, size_t element, std::vector<zr_word> extents,
             std::vector<zr_word> strides = {}) {
    w[0] = reinterpret_cast<zr_word>(base);
    w[1] = zr_word(element);
    w[4] = zr_word(extents.size());
    zr_word stride = zr_word(element);
    for (size_t k = 0; k < extents.size(); ++k) {
      w[5 + 3 * k] = extents[k];
      w[6 + 3 * k] = strides.empty() ? stride : strides[k];
      w[7 + 3 * k] = 1;
      // The running product gives column-major packing: extents {2, 3} of 4-byte elements get
      // strides 4 and 8. An extent of 0 makes the strides after it 0.
      stride *= extents[k];
    }
  }
  zr_word extent(int k) const { return w[5 + 3 * k]; }
  zr_word stride(int k) const { return w[6 + 3 * k]; }
  template <class T>
  std::vector<T> values(size_t n) const {
    // Reads n packed elements from the base and ignores extents and strides, so it suits
    // contiguous result temporaries and the caller must pass the right count.
    const T* p = reinterpret_cast<const T*>(w[0]);
    return std::vector<T>(p, p + n);
  }
};

// A result descriptor, freed with its temporary.
struct Result : Descriptor {
  // The reduction puts its allocated block in word 0 and the caller owns it. Freeing a null base
  // does nothing, so a Result that was never filled is harmless, but copying a filled one would
  // free the block twice.
  ~Result() { std::free(reinterpret_cast<void*>(w[0])); }
};

int32_t rank_of(const Descriptor& d) { return int32_t(d.w[4]); }

// The 2 x 3 array, column-major:  1 3 5
//                                 2 4 6
const float kA23[6] = {1, 2, 3, 4, 5, 6};

TEST(MathReduce, SumAndProductAlongEachDimension) {
  Descriptor a(kA23, 4, {2, 3});
  // Rank and DIM are passed by address, and the rank goes in separately from the one in the source
  // descriptor.
  int32_t rank = 2;
  struct Case {
    void (*f)(zr_word*, const int32_t*, const zr_word*, const int32_t*);
    int32_t dim;
    std::vector<float> expected;
  } const cases[] = {
      {dimsum_r, 1, {3, 7, 11}},
      {dimsum_r, 2, {9, 12}},
      {dimprod_r, 1, {2, 12, 30}},
      {dimprod_r, 2, {15, 48}},
  };
  // DIM 1 collapses each column (1+2, 3+4, 5+6) and leaves extent 3; DIM 2 collapses each row
  // (1+3+5, 2+4+6) and leaves extent 2. A new Result in each pass frees that pass's temporary.
  for (const Case& c : cases) {
    Result r;
    r.w[7] = 77;  // a lower bound the caller set stays
    c.f(r.w, &rank, a.w, &c.dim);
    EXPECT_EQ(rank_of(r), 1);
    EXPECT_EQ(r.extent(0), zr_word(c.expected.size()));
    EXPECT_EQ(r.stride(0), 4);
    EXPECT_EQ(r.w[7], 77);
    EXPECT_EQ(r.w[1], 0);  // element length 0 in a temporary
    // The flags word is examined byte by byte in memory order, not as an integer.
    const unsigned char* flags = reinterpret_cast<const unsigned char*>(&r.w[3]);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 30);
    EXPECT_EQ(r.values<float>(c.expected.size()), c.expected) << "dim " << c.dim;
  }
  const double d[6] = {1, 2, 3, 4, 5, 6};
  Descriptor ad(d, 8, {2, 3});
  Result s, p;
  int32_t dim = 2;
  dimsum_d(s.w, &rank, ad.w, &dim);
  dimprod_d(p.w, &rank, ad.w, &dim);
  EXPECT_EQ(s.values<double>(2), (std::vector<double>{9, 12}));
  EXPECT_EQ(p.values<double>(2), (std::vector<double>{15, 48}));
}

TEST(MathReduce, ThreeDimensionsAndStridedSource) {
  // A 2 x 3 x 2 array of 1..12; reduce over the middle dimension.
  double v[12];
  for (int i = 0; i < 12; ++i) v[i] = i + 1;
  Descriptor a(v, 8, {2, 3, 2});
  int32_t rank = 3, dim = 2;
  Result r;
  dimsum_d(r.w, &rank, a.w, &dim);
  ASSERT_EQ(rank_of(r), 2);
  EXPECT_EQ(r.extent(0), 2);
  EXPECT_EQ(r.extent(1), 2);
  // The result is packed afresh: two 8-byte elements in the first dimension put the second stride
  // at 16.
  EXPECT_EQ(r.stride(1), 16);
  // (1+3+5, 2+4+6, 7+9+11, 8+10+12)
  EXPECT_EQ(r.values<double>(4), (std::vector<double>{9, 12, 27, 30}));

  // Every other element of a 12-element vector, viewed as 2 x 3 with a
  // negative second stride (a reversed section).
  float w[12];
  for (int i = 0; i < 12; ++i) w[i] = float(i);
  // The base is the first element of the section, not the lowest address. Counting from zero,
  // element (i, j) is w[8 + 2i - 4j], so the third column reaches back to w[0] and w[2].
  Descriptor s(&w[8], 4, {2, 3}, {8, -16});
  // Elements: (8,10), (4,6), (0,2).
  int32_t rank2 = 2, dim1 = 1;
  Result m;
  maxv_dim_r(m.w, &rank2, s.w, &dim1);
  EXPECT_EQ(m.values<float>(3), (std::vector<float>{10, 6, 2}));
  int32_t dim2 = 2;
  Result n;
  // Along the second dimension the rows are (8, 4, 0) and (10, 6, 2), with minima 0 and 2.
  minv_dim_r(n.w, &rank2, s.w, &dim2);
  EXPECT_EQ(n.values<float>(2), (std::vector<float>{0, 2}));
}

TEST(MathReduce, RankOneGivesAScalarTemporary) {
  const float v[4] = {1.5f, -2.0f, 4.0f, 0.5f};
  Descriptor a(v, 4, {4});
  int32_t rank = 1, dim = 1;
  Result s, mx;
  dimsum_r(s.w, &rank, a.w, &dim);
  // A rank-0 result has no extents to read, yet its base still points to a temporary holding one
  // element.
  EXPECT_EQ(rank_of(s), 0);
  EXPECT_EQ(s.values<float>(1)[0], 4.0f);
  maxv_dim_r(mx.w, &rank, a.w, &dim);
  EXPECT_EQ(mx.values<float>(1)[0], 4.0f);
}

TEST(MathReduce, ComplexSumAndProduct) {
  const zr_complex c[4] = {{1, 1}, {1, 1}, {0, 2}, {3, -1}};
  // Each element is a pair of 4-byte reals, hence length 8. The columns are (1+i, 1+i) and (2i,
  // 3-i).
  Descriptor a(c, 8, {2, 2});
  int32_t rank = 2, dim = 1;
  Result s, p;
  dimsum_c(s.w, &rank, a.w, &dim);
  dimprod_c(p.w, &rank, a.w, &dim);
  std::vector<zr_complex> sum = s.values<zr_complex>(2), prod = p.values<zr_complex>(2);
  EXPECT_EQ(sum[0].re, 2.0f);
  EXPECT_EQ(sum[0].im, 2.0f);
  EXPECT_EQ(sum[1].re, 3.0f);
  EXPECT_EQ(sum[1].im, 1.0f);
  EXPECT_EQ(prod[0].re, 0.0f);  // (1+i)^2 = 2i
  EXPECT_EQ(prod[0].im, 2.0f);
  EXPECT_EQ(prod[1].re, 2.0f);  // 2i (3 - i) = 2 + 6i
  EXPECT_EQ(prod[1].im, 6.0f);

  const zr_dcomplex dc[3] = {{1, 2}, {3, 4}, {-1, 0.5}};
  Descriptor ad(dc, 16, {3});
  int32_t rank1 = 1;
  Result ds, dp;
  dimsum_dc(ds.w, &rank1, ad.w, &dim);
  dimprod_dc(dp.w, &rank1, ad.w, &dim);
  zr_dcomplex t = ds.values<zr_dcomplex>(1)[0], q = dp.values<zr_dcomplex>(1)[0];
  // The parts add separately: 1 + 3 - 1 = 3 and 2 + 4 + 0.5 = 6.5.
  EXPECT_EQ(t.re, 3.0);
  EXPECT_EQ(t.im, 6.5);
  // (1+2i)(3+4i) = -5+10i; times (-1+0.5i) = 5 - 2.5i - 10i - 5 = 0 - 12.5i
  EXPECT_EQ(q.re, 0.0);
  EXPECT_EQ(q.im, -12.5);
}

// An element replaces the current extreme only when strictly greater or strictly less. So the
// first of two equal values stays, and a NaN, which compares false with everything, never wins
// over a number.
TEST(MathReduce, MaxvalAndMinvalStrictness) {
  // Columns: (NaN, 1), (-0, 0), (2, 2).
  const double v[6] = {NAN, 1, -0.0, 0.0, 2, 2};
  Descriptor a(v, 8, {2, 3});
  int32_t rank = 2, dim = 1;
  Result mx, mn;
  maxv_dim_d(mx.w, &rank, a.w, &dim);
  minv_dim_d(mn.w, &rank, a.w, &dim);
  std::vector<double> hi = mx.values<double>(3), lo = mn.values<double>(3);
  EXPECT_EQ(hi[0], 1.0);                          // a NaN element is passed over
  // Compared as bits, because an ordinary comparison cannot tell -0 from +0.
  EXPECT_EQ(bits(hi[1]), 0x8000000000000000ull);  // +0 is not greater than -0
  EXPECT_EQ(hi[2], 2.0);
  EXPECT_EQ(lo[0], 1.0);
  // Likewise +0 is not less than -0, so the first element stays as the minimum.
  EXPECT_EQ(bits(lo[1]), 0x8000000000000000ull);
}

TEST(MathReduce, EmptyExtentsGiveTheIdentity) {
  const float none[1] = {0};
  // Extent 0 along DIM 1 still leaves a result of extent 3, each element reduced over nothing.
  Descriptor a(none, 4, {0, 3});
  int32_t rank = 2, dim = 1;
  Result mx, mn, s, p;
  maxv_dim_r(mx.w, &rank, a.w, &dim);
  minv_dim_r(mn.w, &rank, a.w, &dim);
  dimsum_r(s.w, &rank, a.w, &dim);
  dimprod_r(p.w, &rank, a.w, &dim);
  ASSERT_EQ(mx.extent(0), 3);
  // The identity of MAXVAL is -FLT_MAX, the most negative finite value, and not -Infinity; MINVAL
  // mirrors it with FLT_MAX.
  for (float x : mx.values<float>(3)) EXPECT_EQ(bits(x), 0xFF7FFFFFu);
  for (float x : mn.values<float>(3)) EXPECT_EQ(bits(x), 0x7F7FFFFFu);
  for (float x : s.values<float>(3)) EXPECT_EQ(x, 0.0f);
  for (float x : p.values<float>(3)) EXPECT_EQ(x, 1.0f);
  const double dnone[1] = {0};
  Descriptor ad(dnone, 8, {3, 0});
  int32_t dim2 = 2;
  Result dmx, dmn;
  maxv_dim_d(dmx.w, &rank, ad.w, &dim2);
  minv_dim_d(dmn.w, &rank, ad.w, &dim2);
  for (double x : dmx.values<double>(3)) EXPECT_EQ(bits(x), 0xFFEFFFFFFFFFFFFFull);
  for (double x : dmn.values<double>(3)) EXPECT_EQ(bits(x), 0x7FEFFFFFFFFFFFFFull);
  // Reducing along the empty dimension's partner leaves nothing to hold.
  Result z;
  // DIM is 1 here, so the extent 3 is removed and the extent 0 is what remains.
  maxv_dim_d(z.w, &rank, ad.w, &dim);
  EXPECT_EQ(z.extent(0), 0);
}

TEST(MathReduce, MasksOfEachLogicalKind) {
  // 2 x 3:  5 1 9      mask  T F F
  //         7 3 8            T T F
  const float v[6] = {5, 7, 1, 3, 9, 8};
  const double dv[6] = {5, 7, 1, 3, 9, 8};
  const int32_t m4[6] = {-1, -1, 0, -1, 0, 0};
  const int8_t m1[6] = {1, 1, 0, 1, 0, 0};
  // Both -1 and 1 stand for true in this mask, so the members must accept either.
  const int16_t m2[6] = {-1, 1, 0, 1, 0, 0};
  Descriptor a(v, 4, {2, 3}), ad(dv, 8, {2, 3});
  // The element length differs with the logical kind, so each mask has its own packed strides,
  // unlike those of the array it selects from.
  Descriptor k4(m4, 4, {2, 3}), k1(m1, 1, {2, 3}), k2(m2, 2, {2, 3});
  int32_t rank = 2, dim = 1;
  using Masked = void (*)(zr_word*, const int32_t*, const zr_word*, const int32_t*, const zr_word*);
  struct Case {
    const char* name;
    Masked fr, fd;
    const Descriptor* mask;
    bool max;
  } const cases[] = {
      {"l max", m_l_maxvd_r, m_l_maxvd_d, &k4, true},
      {"l1 max", m_l1_maxvd_r, m_l1_maxvd_d, &k1, true},
      {"l2 max", m_l2_maxvd_r, m_l2_maxvd_d, &k2, true},
      {"l min", m_l_minvd_r, m_l_minvd_d, &k4, false},
      {"l1 min", m_l1_minvd_r, m_l1_minvd_d, &k1, false},
      {"l2 min", m_l2_minvd_r, m_l2_minvd_d, &k2, false},
  };
  const float huge = FLT_MAX;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r, rd;
    c.fr(r.w, &rank, a.w, &dim, c.mask->w);
    c.fd(rd.w, &rank, ad.w, &dim, c.mask->w);
    // The columns are (5, 7) with both selected, (1, 3) with only 3 selected, and (9, 8) with
    // neither, which gives the identity.
    std::vector<float> want = c.max ? std::vector<float>{7, 3, -huge}
                                    : std::vector<float>{5, 3, huge};
    EXPECT_EQ(r.values<float>(3), want);
    std::vector<double> got = rd.values<double>(3);
    EXPECT_EQ(got[0], want[0]);
    EXPECT_EQ(got[1], want[1]);
    // Checked apart from the other two because the double members use the double limits, which the
    // float list cannot hold.
    EXPECT_EQ(got[2], c.max ? -DBL_MAX : DBL_MAX);
  }
  // The mask keeps its own strides: a LOGICAL(4) mask read every other word.
  const int32_t sparse[12] = {-1, 9, 0, 9, -1, 9, -1, 9, 0, 9, 0, 9};
  // Mask element (i, j), counted from zero, is sparse[2i + 4j]. The 9s lie in the gaps, and
  // reading the mask with packed strides would pick them up.
  Descriptor ks(sparse, 4, {2, 3}, {8, 16});
  int32_t dim2 = 2;
  Result r;
  m_l_maxvd_r(r.w, &rank, a.w, &dim2, ks.w);
  // Row 1: 5 (T), 1 (T), 9 (F) -> 5; row 2: 7 (F), 3 (T), 8 (F) -> 3.
  EXPECT_EQ(r.values<float>(2), (std::vector<float>{5, 3}));
}

TEST(MathReduce, DimOutOfRangeIsFatal) {
  static const float v[6] = {1, 2, 3, 4, 5, 6};
  // Static storage lets the lambdas below name the descriptors without capturing them; the arrays
  // are static as well because the descriptors hold their addresses.
  static Descriptor a(v, 4, {2, 3});
  static const int32_t m[6] = {};
  static Descriptor k(m, 4, {2, 3});
  using Plain = void (*)(zr_word*, const int32_t*, const zr_word*, const int32_t*);
  auto plain = [](Plain f, int32_t dim) {
    // The function pointer and DIM are captured by value because the returned closure outlives
    // this call's parameters. The member then receives the address of the closure's own copy.
    return [f, dim] {
      Result r;
      int32_t rank = 2;
      f(r.w, &rank, a.w, &dim);
    };
  };
  // DIM must lie in 1..rank. A value below 1 and one above the rank have different error numbers,
  // and only the second message names the rank.
  const mt::Fatal cases[] = {
      {"sum 0", plain(dimsum_r, 0), 697, "Out of range: DIM argument to SUM has value 0"},
      {"sum 3", plain(dimsum_dc, 3), 694,
       "Out of range: DIM argument to SUM has value 3 with ARRAY of rank 2"},
      {"product -1", plain(dimprod_d, -1), 692,
       "Out of range: DIM argument to PRODUCT has value -1"},
      {"product 5", plain(dimprod_c, 5), 693,
       "Out of range: DIM argument to PRODUCT has value 5 with ARRAY of rank 2"},
      {"maxval 0", plain(maxv_dim_d, 0), 716, "Out of range: DIM argument to MAXVAL has value 0"},
      {"maxval 3", plain(maxv_dim_r, 3), 717,
       "Out of range: DIM argument to MAXVAL has value 3 with ARRAY of rank 2"},
      {"minval 0", plain(minv_dim_r, 0), 730, "Out of range: DIM argument to MINVAL has value 0"},
      {"minval 4", plain(minv_dim_d, 4), 731,
       "Out of range: DIM argument to MINVAL has value 4 with ARRAY of rank 2"},
      {"masked maxval 3",
       [] {
         Result r;
         int32_t rank = 2, dim = 3;
         // The masked members are expected to give the same numbers and texts as the unmasked
         // ones.
         m_l1_maxvd_r(r.w, &rank, a.w, &dim, k.w);
       },
       717, "Out of range: DIM argument to MAXVAL has value 3 with ARRAY of rank 2"},
      {"masked minval 0",
       [] {
         Result r;
         int32_t rank = 2, dim = 0;
         m_l2_minvd_d(r.w, &rank, a.w, &dim, k.w);
       },
       730, "Out of range: DIM argument to MINVAL has value 0"},
  };
  for (const mt::Fatal& c : cases) mt::expect_fatal(c);
}

}  // namespace
