// INDEX, SCAN and VERIFY.
#include <cstdlib>
#include <string_view>

#include "intrinsics/char_set.h"
#include "zetrun/intrinsics_char.h"

namespace zr {
namespace {

std::string_view view(const char* s, zr_word n) {
  return n > 0 ? std::string_view(s, size_t(n)) : std::string_view();
}

int32_t one_based(zr_word pos) { return pos < 0 ? 0 : int32_t(pos + 1); }

// The 0-based start of the last occurrence of sub in s, -1 if none, or -2
// when the work table cannot be had. Both texts are read from their ends
// (s' = s reversed, p' = sub reversed) and p' is looked for in s' with the
// failure table of p', so that no byte of s is read twice.
zr_word last_occurrence(const char* s, zr_word n, const char* sub, zr_word m) {
  auto sr = [&](zr_word i) { return s[n - 1 - i]; };
  auto pr = [&](zr_word j) { return sub[m - 1 - j]; };
  zr_word* fail = static_cast<zr_word*>(std::malloc(size_t(m) * sizeof(zr_word)));
  if (!fail) return -2;
  // fail[j]: length of the longest proper border of p'[0..j].
  fail[0] = 0;
  for (zr_word j = 1, k = 0; j < m; ++j) {
    while (k > 0 && pr(j) != pr(k)) k = fail[k - 1];
    if (pr(j) == pr(k)) ++k;
    fail[j] = k;
  }
  zr_word found = -1;
  for (zr_word i = 0, k = 0; i < n; ++i) {
    while (k > 0 && sr(i) != pr(k)) k = fail[k - 1];
    if (sr(i) == pr(k)) ++k;
    if (k == m) {
      found = n - 1 - i;  // p' ends at i in s': sub starts at n-1-i in s
      break;
    }
  }
  std::free(fail);
  return found;
}

int32_t scan(const char* s, zr_word n, const char* set, zr_word set_len, bool back, bool member) {
  return one_based(find_in_set(s, n, CharSet(set, set_len), member, back));
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int32_t for_index(const char* string, zr_word string_len, const char* sub, zr_word sub_len) {
  size_t p = view(string, string_len).find(view(sub, sub_len));
  return p == std::string_view::npos ? 0 : int32_t(p + 1);
}

ZR_API int32_t for_index_ssll(const char* string, const char* sub, zr_word string_len,
                              zr_word sub_len) {
  return for_index(string, string_len, sub, sub_len);
}

ZR_API int32_t for_index_back(const char* string, zr_word string_len, const char* sub,
                              zr_word sub_len) {
  zr_word n = string_len > 0 ? string_len : 0;
  if (sub_len <= 0) return int32_t(n + 1);
  if (sub_len > n) return 0;
  zr_word p = last_occurrence(string, n, sub, sub_len);
  return p < 0 ? 0 : int32_t(p + 1);
}

ZR_API int32_t for_f90_index(const char* string, zr_word string_len, const char* sub,
                             zr_word sub_len, int32_t back) {
  return back ? for_index_back(string, string_len, sub, sub_len)
              : for_index(string, string_len, sub, sub_len);
}

ZR_API int32_t for_f90_scan(const char* string, zr_word string_len, const char* set,
                            zr_word set_len, int32_t back) {
  return scan(string, string_len, set, set_len, back != 0, true);
}

ZR_API int32_t for_scan_back(const char* string, zr_word string_len, const char* set,
                             zr_word set_len) {
  return scan(string, string_len, set, set_len, true, true);
}

ZR_API int32_t for_f90_verify(const char* string, zr_word string_len, const char* set,
                              zr_word set_len, int32_t back) {
  return scan(string, string_len, set, set_len, back != 0, false);
}

ZR_API int32_t for_verify_back(const char* string, zr_word string_len, const char* set,
                               zr_word set_len) {
  return scan(string, string_len, set, set_len, true, false);
}
