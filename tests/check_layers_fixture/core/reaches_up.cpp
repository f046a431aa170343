// core may include itself and the platform, not io.
#include "core/lub.h"
#include "platform/platform.h"
#include "zetrun/abi.h"
#include "io/open.h"
