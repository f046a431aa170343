// The library's identification text (catalog entry 6 and the demo banner).
#include "core/identification.h"

namespace zr {
const char kIdentification[] = "zetrun Fortran run-time library 0.1";
}
