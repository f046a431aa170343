// SORTQQ and BSEARCHQQ on every element type, and their refusals.
#include <array>
#include <cmath>
#include <cstring>

#include "portlib_fixture.h"

namespace {

// Sorts arrays in place with SORTQQ and then searches them with BSEARCHQQ, checking that both
// follow the same order for an element code. The code is a ZR_SRT constant or, for character
// elements, their length in bytes. Arguments go by reference, the array's address included, so
// addresses are first stored in word variables. The search relies on the sort having run on the
// same array with the same code. Refused arguments leave EINVAL.
zr_word address_of(const void* p) { return reinterpret_cast<zr_word>(p); }

// Sorts the elements, then looks each one up and one that is absent.
template <class T>
void sort_and_search(int32_t code, std::vector<T> values, const std::vector<T>& sorted, T absent) {
  // The address stays good because values is sorted in place and not resized. It is the function's
  // own copy, so the caller's data is not changed.
  zr_word adr = address_of(values.data());
  int32_t count = int32_t(values.size());
  SORTQQ(&adr, &count, &code);
  EXPECT_EQ(count, int32_t(values.size())) << std::hex << code;
  // Bytes are compared, not values, so 0.0 and -0.0 would count as different.
  EXPECT_EQ(std::memcmp(values.data(), sorted.data(), sizeof(T) * sorted.size()), 0)
      << std::hex << code;
  for (size_t i = 0; i < sorted.size(); ++i) {
    zr_word key = address_of(&sorted[i]);
    // Positions count from 1, which leaves 0 for an absent key. The expected lists hold no
    // duplicates, as the position found would then be ambiguous.
    EXPECT_EQ(BSEARCHQQ(&key, &adr, &count, &code), int32_t(i + 1)) << std::hex << code << " " << i;
  }
  zr_word key = address_of(&absent);
  EXPECT_EQ(BSEARCHQQ(&key, &adr, &count, &code), 0) << std::hex << code;
}

TEST(SortSearch, EveryElementTypeSortsByItsOwnOrder) {
  // Negative values of different size catch a comparison of raw bits as integers, which would put
  // -3.5e-3 before -1.0.
  sort_and_search<float>(ZR_SRT_REAL4, {2.5f, -1.0f, 1e30f, -3.5e-3f, 0.0f},
                         {-1.0f, -3.5e-3f, 0.0f, 2.5f, 1e30f}, 7.0f);
  sort_and_search<double>(ZR_SRT_REAL8, {1e300, -2.0, 0.5, -1e-300}, {-2.0, -1e-300, 0.5, 1e300},
                          3.0);
  // CHARACTER(1) compares signed: bytes from 128 up come first.
  sort_and_search<char>(ZR_SRT_CHARACTER1, {'b', '\x90', 'A', '\xff', '0'},
                        {'\x90', '\xff', '0', 'A', 'b'}, 'z');
  sort_and_search<int16_t>(ZR_SRT_INTEGER2, {300, -32768, 32767, -1, 0},
                           {-32768, -1, 0, 300, 32767}, 5);
  // The extremes catch a comparison by subtraction: INT32_MIN - 7 overflows.
  sort_and_search<int32_t>(ZR_SRT_INTEGER4, {7, INT32_MIN, 100000, -100000, INT32_MAX},
                           {INT32_MIN, -100000, 7, 100000, INT32_MAX}, 8);
}

TEST(SortSearch, CharacterElementsCompareUnsignedOverTheirLength) {
  using E = std::array<char, 3>;
  std::vector<E> values = {
      {'a', 'b', 'c'}, {'\x90', 'a', 'a'}, {'a', 'b', ' '}, {'a', 'a', 'z'}, {'A', 'z', 'z'}};
  const std::vector<E> sorted = {
      {'A', 'z', 'z'}, {'a', 'a', 'z'}, {'a', 'b', ' '}, {'a', 'b', 'c'}, {'\x90', 'a', 'a'}};
  // The code 3 is the element length. Byte 0x90 counts as 144 here and sorts last, whereas
  // CHARACTER(1) puts it first.
  sort_and_search<E>(3, values, sorted, E{'a', 'b', 'd'});
}

TEST(SortSearch, NaNsGoLastAndTheRestStaysInOrder) {
  // A NaN is neither less nor greater than any number, so a plain comparison would give the sort
  // no consistent order.
  std::vector<double> v = {3.0, NAN, -1.0, NAN, 2.0};
  zr_word adr = address_of(v.data());
  int32_t count = 5, code = ZR_SRT_REAL8;
  SORTQQ(&adr, &count, &code);
  EXPECT_EQ(v[0], -1.0);
  EXPECT_EQ(v[1], 2.0);
  EXPECT_EQ(v[2], 3.0);
  EXPECT_TRUE(std::isnan(v[3]) && std::isnan(v[4]));
}

TEST(SortSearch, BadArgumentsSetEinvalAndCountZero) {
  int32_t data[3] = {3, 1, 2};
  const zr_word adr = address_of(data), none = 0;
  struct Case {
    zr_word adr;
    int32_t count, size;
  } cases[] = {
      {adr, 3, 0},
      {adr, 3, 0x60000},
      {adr, 3, 0x10001},
      {adr, 3, -4},
      {none, 3, ZR_SRT_INTEGER4},
      {adr, 0, ZR_SRT_INTEGER4},
      {adr, -2, ZR_SRT_INTEGER4},
  };
  for (const Case& c : cases) {
    // A copy, because SORTQQ reports the refusal by writing zero into the count.
    int32_t count = c.count;
    errno = 0;
    SORTQQ(&c.adr, &count, &c.size);
    EXPECT_EQ(count, 0) << c.size;
    EXPECT_EQ(GETLASTERRORQQ(), EINVAL) << c.size;
  }
  EXPECT_EQ(data[0], 3);  // untouched

  int32_t key = 1, length = 3;
  const zr_word k = address_of(&key);
  for (int32_t size : {0, 0x10000 + 1, 0x70000}) {
    errno = 0;
    EXPECT_EQ(BSEARCHQQ(&k, &adr, &length, &size), 0) << size;
    // The result 0 also means not found, so only the error code tells a refused size apart.
    EXPECT_EQ(GETLASTERRORQQ(), EINVAL) << size;
  }
  const int32_t size = ZR_SRT_INTEGER4, empty = 0;
  // An empty array simply holds no match.
  EXPECT_EQ(BSEARCHQQ(&k, &adr, &empty, &size), 0);
}

}  // namespace
