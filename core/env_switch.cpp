// Environment switches (FOR_GENERATE_DEBUG_EXCEPTION, FOR_NOERROR_DIALOGS,
// FOR_IGNORE_EXCEPTIONS, ...) and their exported test.
#include "core/env_switch.h"

#include "platform/platform.h"
#include "zetrun/core.h"

namespace zr {

bool env_switch(const char* name) {
  const char* v = name ? plat::get_env(name) : nullptr;
  if (!v || !*v) return false;
  char c = v[0];
  if (c == 't' || c == 'T' || c == 'y' || c == 'Y') return true;
  // All digits and not zero: any nonzero digit makes the number nonzero,
  // however long the text is.
  bool nonzero = false;
  for (const char* p = v; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (*p != '0') nonzero = true;
  }
  return nonzero;
}

}  // namespace zr

ZR_API int32_t for_check_env_name(const char* name) { return zr::env_switch(name) ? 1 : 0; }
