// The command line: NARGS and GETARG.
#include <cstring>

#include "core/lifecycle.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

using namespace zr;
using namespace zr::port;

ZR_API int32_t NARGS(void) { return command_argument_count(); }

ZR_API void GETARG(const int16_t* n, char* buffer, zr_word buffer_length, int16_t* status) {
  const char* arg = command_argument(*n);
  if (!arg) {
    // The buffer keeps what it held.
    if (status) *status = -1;
    return;
  }
  int32_t length = put_text(buffer, buffer_length, arg);
  if (status) *status = static_cast<int16_t>(length);
}
