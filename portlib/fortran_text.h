// What every portability routine does with its arguments: CHARACTER
// arguments made into C strings without their trailing blanks, results
// copied blank-padded into CHARACTER variables, LOGICAL results, failures
// left in errno, and names that begin with a drive letter.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include "zetrun/types.h"

namespace zr::port {

// LOGICAL(4) results.
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
inline int32_t logical(bool b) { return b ? kTrue : kFalse; }

// Stores e in errno and returns value: the failure value of the routine.
inline int32_t fail(int e, int32_t value = 0) {
  errno = e;
  return value;
}

// A CHARACTER argument (address, length) copied to a fresh NUL-terminated
// heap string without its trailing blanks; only blanks are trimmed. When
// the memory cannot be had, ok() is false and errno is ENOMEM. The copy is
// freed when the object goes.
class CString {
 public:
  CString(const char* text, zr_word length);
  ~CString();
  CString(const CString&) = delete;
  CString& operator=(const CString&) = delete;
  bool ok() const { return text_ != nullptr; }
  char* get() const { return text_; }
  size_t size() const { return size_; }

 private:
  char* text_;
  size_t size_;
};

// Copies n bytes of text into the CHARACTER variable (dest, length), cut to
// its length or padded with blanks; returns n, the full length.
int32_t put_text(char* dest, zr_word length, const char* text, size_t n);
int32_t put_text(char* dest, zr_word length, const char* text);

// The one drive there is: C, whose root is "/". A name that begins with a
// letter and ":" names a drive: for C (either case) *name moves past the
// prefix ("C:x" is x in the current directory, "C:/x" is /x) and the result
// is true; for another letter the result is false.
bool strip_drive(const char** name);
// The number of drive letter c (1 for A ... 26 for Z, either case), or 0.
int drive_number(char c);
constexpr int kOnlyDrive = 3;  // C

}  // namespace zr::port
