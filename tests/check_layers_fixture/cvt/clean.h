// Nothing wrong here.
#include "cvt/cvt_result.h"
