// Environment variables, the error code of the last failure, the system's
// error mode and the configuration query.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

// The error-mode bit that keeps the system from asking the user about
// critical errors.
constexpr uint32_t kFailCriticalErrors = 0x1;

void upper_case(char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
  }
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API int32_t GETENVQQ(const char* varname, zr_word varname_length, char* value,
                        zr_word value_length) {
  CString name(varname, varname_length);
  if (!name.ok()) return 0;
  // Names are case-sensitive here: the name as given first (http_proxy),
  // then upper-cased, so that 'path' still finds PATH.
  const char* v = plat::get_env(name.get());
  if (!v) {
    upper_case(name.get(), name.size());
    v = plat::get_env(name.get());
  }
  if (!v) return fail(ENOENT);
  return put_text(value, value_length, v);
}

ZR_API int32_t SETENVQQ(const char* text, zr_word text_length) {
  CString arg(text, text_length);
  if (!arg.ok()) return kFalse;
  char* eq = std::strchr(arg.get(), '=');
  if (!eq || eq == arg.get()) return fail(EINVAL, kFalse);
  upper_case(arg.get(), static_cast<size_t>(eq - arg.get()));
  *eq = '\0';
  // "NAME=" with nothing after it removes the variable.
  const char* value = eq[1] ? eq + 1 : nullptr;
  if (!plat::set_env(arg.get(), value)) return fail(EINVAL, kFalse);
  return kTrue;
}

ZR_API int32_t GETLASTERRORQQ(void) { return errno; }

ZR_API void SETERRORMODEQQ(const int32_t* pmode) {
  uint32_t mode = plat::set_error_mode(0);
  if (*pmode) mode &= ~kFailCriticalErrors;
  else mode |= kFailCriticalErrors;
  plat::set_error_mode(mode);
}

ZR_API int32_t GETCONFIGQQ(void) { return 0; }
