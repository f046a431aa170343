// SORTQQ and BSEARCHQQ over arrays of the element types their size code
// names, or of CHARACTER elements of a given length.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

using Compare = int (*)(const void*, const void*);

template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
int compare_integer(const void* a, const void* b) {
  T x = load<T>(a), y = load<T>(b);
  return (x > y) - (x < y);
}

// Reals by value; NaNs sort after every number and equal to each other, so
// that the order is total and the sort stays well defined.
template <class T>
int compare_real(const void* a, const void* b) {
  T x = load<T>(a), y = load<T>(b);
  bool xn = std::isnan(x), yn = std::isnan(y);
  if (xn || yn) return int(xn) - int(yn);
  return (x > y) - (x < y);
}

int compare_signed_byte(const void* a, const void* b) {
  return int(*static_cast<const signed char*>(a)) - int(*static_cast<const signed char*>(b));
}

struct ElementType {
  int32_t code;
  size_t width;
  Compare compare;
};
constexpr ElementType kElementTypes[] = {
    {ZR_SRT_REAL4, 4, compare_real<float>},         {ZR_SRT_REAL8, 8, compare_real<double>},
    {ZR_SRT_CHARACTER1, 1, compare_signed_byte},    {ZR_SRT_INTEGER2, 2, compare_integer<int16_t>},
    {ZR_SRT_INTEGER4, 4, compare_integer<int32_t>},
};
constexpr int32_t kLongestCharacter = 0xFFFF;

// CHARACTER(n) elements compare unsigned byte by byte. qsort and bsearch
// pass no length to the comparison: it is kept here for the one call.
thread_local size_t g_character_length = 0;  // of the calling thread's sort

int compare_characters(const void* a, const void* b) {
  return std::memcmp(a, b, g_character_length);
}

// The element width and comparison of a size argument; false for a size
// that is neither a type code nor a length 1..0xFFFF.
bool element_type(int32_t size, size_t* width, Compare* compare) {
  if (size >= 1 && size <= kLongestCharacter) {
    g_character_length = static_cast<size_t>(size);
    *width = g_character_length;
    *compare = compare_characters;
    return true;
  }
  for (const ElementType& t : kElementTypes) {
    if (t.code == size) {
      *width = t.width;
      *compare = t.compare;
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API void SORTQQ(const zr_word* adrarray, int32_t* count, const int32_t* size) {
  size_t width;
  Compare compare;
  // A negative count is refused like a zero one: it cannot be a length.
  if (*adrarray == 0 || *count <= 0 || !element_type(*size, &width, &compare)) {
    errno = EINVAL;
    *count = 0;
    return;
  }
  std::qsort(reinterpret_cast<void*>(*adrarray), static_cast<size_t>(*count), width, compare);
}

ZR_API int32_t BSEARCHQQ(const zr_word* adrkey, const zr_word* adrarray, const int32_t* length,
                         const int32_t* size) {
  size_t width;
  Compare compare;
  if (!element_type(*size, &width, &compare)) return fail(EINVAL);
  if (*length <= 0) return 0;
  if (*adrkey == 0 || *adrarray == 0) return fail(EINVAL);
  const char* base = reinterpret_cast<const char*>(*adrarray);
  const void* hit = std::bsearch(reinterpret_cast<const void*>(*adrkey), base,
                                 static_cast<size_t>(*length), width, compare);
  if (!hit) return 0;
  return static_cast<int32_t>((static_cast<const char*>(hit) - base) / width + 1);
}
