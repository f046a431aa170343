// The text of an error for IOMSG=: the catalog's message for the error
// number, with its unit and file inserts filled in, as a CHARACTER value.
#include <cstdio>
#include <cstring>

#include "core/message_catalog.h"
#include "zetrun/core.h"

namespace zr {
namespace {

// The catalog lists each number once, with the severity it is reported
// with; callers know only the number.
const char* text_of_number(int32_t number) {
  for (size_t i = 0; i < kCatalogSize; ++i) {
    if (static_cast<int32_t>(error_number(kCatalog[i].status)) == number && number != 0) {
      return kCatalog[i].text;
    }
  }
  return nullptr;
}

}  // namespace
}  // namespace zr

ZR_API zr_word for_error_text(int32_t number, int32_t unit, const char* file, zr_word file_length,
                              char* buffer, zr_word length) {
  const char* text = zr::text_of_number(number);
  char out[1024];
  size_t n = 0;
  auto put = [&](const char* s, size_t len) {
    if (len > sizeof out - n) len = sizeof out - n;
    std::memcpy(out + n, s, len);
    n += len;
  };
  if (text == nullptr) {
    n = static_cast<size_t>(std::snprintf(out, sizeof out, "error %d", static_cast<int>(number)));
  } else {
    // Catalog inserts are the unit's number (%d, %ld) and its file name
    // (%s); a message without them stands as it is.
    for (const char* p = text; *p;) {
      if (p[0] == '%' && p[1] == 'd') {
        char t[16];
        put(t, static_cast<size_t>(std::snprintf(t, sizeof t, "%d", static_cast<int>(unit))));
        p += 2;
      } else if (p[0] == '%' && p[1] == 'l' && p[2] == 'd') {
        char t[16];
        put(t, static_cast<size_t>(std::snprintf(t, sizeof t, "%d", static_cast<int>(unit))));
        p += 3;
      } else if (p[0] == '%' && p[1] == 's') {
        if (file != nullptr && file_length > 0) put(file, static_cast<size_t>(file_length));
        else put("unknown", 7);
        p += 2;
      } else {
        put(p, 1);
        ++p;
      }
    }
  }
  if (buffer != nullptr && length > 0) {
    size_t room = static_cast<size_t>(length);
    size_t k = n < room ? n : room;
    std::memcpy(buffer, out, k);
    std::memset(buffer + k, ' ', room - k);
  }
  return static_cast<zr_word>(n);
}
