// The console: keys (GETCHARQQ, PEEKCHARQQ), a line from unit 5 (GETSTRQQ),
// the bell and sleeping.
#include "core/diagnostics.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "portlib/fortran_text.h"
#include "portlib/unit_access.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

constexpr int32_t kConsoleInput = 5;
// GETSTRQQ keeps at most this many characters less two.
constexpr zr_word kLongestLine = 127;
constexpr int32_t kLF = 10;

uint32_t non_negative(int32_t v) { return v > 0 ? static_cast<uint32_t>(v) : 0; }

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API char* GETCHARQQ(char* result, zr_word result_length) {
  end_open_console_line();
  int k = plat::read_key();
  // At the end of the input there is no key: the result is the zero byte.
  if (k == plat::kKeyEnd) set_errsns_record(-2, 0);
  else if (k < 0) set_errsns_record(-1, static_cast<uint32_t>(plat::last_errno()));
  char c = k >= 0 ? static_cast<char>(k) : '\0';
  put_text(result, result_length, &c, 1);
  return result;
}

ZR_API int32_t PEEKCHARQQ(void) { return logical(plat::key_waiting()); }

ZR_API int32_t GETSTRQQ(char* buffer, zr_word length) {
  zr_word limit = (length < kLongestLine ? length : kLongestLine) - 2;
  char line[kLongestLine];
  int32_t n = 0;
  for (;;) {
    int32_t c = __msportlib_d_readchar(kConsoleInput);
    if (c < 0 || c == kLF) break;
    // The character read at the limit is dropped with the rest of the call.
    if (n >= limit) break;
    line[n++] = static_cast<char>(c);
  }
  return put_text(buffer, length, line, static_cast<size_t>(n));
}

ZR_API void BEEPQQ(const int32_t* frequency, const int32_t* duration) {
  plat::beep(non_negative(*frequency), non_negative(*duration));
}

ZR_API void SLEEPQQ(const int32_t* milliseconds) { plat::sleep_ms(non_negative(*milliseconds)); }
