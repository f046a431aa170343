// Whether two handles stand for the same file: the same device and the same
// file number, whatever names they were opened under.
#pragma once
#include "platform/platform.h"

namespace zr::plat {

// False when either handle cannot be examined.
bool same_file(handle_t a, handle_t b);

}  // namespace zr::plat
