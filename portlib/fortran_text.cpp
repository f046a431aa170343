// Arguments and results of the portability routines.
#include "portlib/fortran_text.h"

#include <cstdlib>
#include <cstring>

namespace zr::port {

CString::CString(const char* text, zr_word length) : text_(nullptr), size_(0) {
  // A null address or a length of zero or less counts as an empty argument, which still yields a
  // valid "" copy.
  size_t n = (text && length > 0) ? static_cast<size_t>(length) : 0;
  while (n > 0 && text[n - 1] == ' ') --n;
  // The extra byte holds the NUL and keeps the request above zero, since malloc(0) may return null
  // and would look like a failure.
  text_ = static_cast<char*>(std::malloc(n + 1));
  if (!text_) {
    errno = ENOMEM;
    return;
  }
  if (n) std::memcpy(text_, text, n);
  text_[n] = '\0';
  size_ = n;
}

CString::~CString() { std::free(text_); }

// "ABC" into 5 characters gives "ABC" and two blanks; into 2 it gives "AB". Both return 3, so a
// result above length tells the caller of a cut.
int32_t put_text(char* dest, zr_word length, const char* text, size_t n) {
  size_t room = (dest && length > 0) ? static_cast<size_t>(length) : 0;
  size_t k = n < room ? n : room;
  if (k) std::memcpy(dest, text, k);
  if (room > k) std::memset(dest + k, ' ', room - k);
  return static_cast<int32_t>(n);
}

int32_t put_text(char* dest, zr_word length, const char* text) {
  return put_text(dest, length, text, std::strlen(text));
}

int drive_number(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  return 0;
}

bool strip_drive(const char** name) {
  const char* s = *name;
  if (!s[0] || s[1] != ':' || drive_number(s[0]) == 0) return true;
  if (drive_number(s[0]) != kOnlyDrive) return false;
  *name = s + 2;
  return true;
}

}  // namespace zr::port
