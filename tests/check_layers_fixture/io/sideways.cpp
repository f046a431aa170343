// io and intrinsics share a layer: neither includes the other.
#include <cstdint>
#include <sys/stat.h>
#include "core/status.h"
#include "intrinsics/math_state.h"
