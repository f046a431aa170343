// The bridge works through the public headers only.
#include "bridge/gfortran/blocks.h"
#include "zetrun.h"
#include "core/lub.h"
