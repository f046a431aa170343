// The library's identification text (catalog entry 6 and the demo banner)
// and its version.
#include "core/identification.h"

#include "zetrun/version.h"

#define ZR_STRINGIFY_(x) #x
#define ZR_STRINGIFY(x) ZR_STRINGIFY_(x)

namespace zr {
const char kIdentification[] = "zetrun Fortran run-time library " ZR_STRINGIFY(
    ZETRUN_VERSION_MAJOR) "." ZR_STRINGIFY(ZETRUN_VERSION_MINOR);
}

// The string the header's macros spell, so a program can compare the two.
ZR_API const char* zetrun_version(void) { return ZETRUN_VERSION_STRING; }
