/* zetrun: Fortran run-time library, public C interface.
 * Every exported entry point is declared in one of the headers below. */
#ifndef ZETRUN_H
#define ZETRUN_H

#include "zetrun/types.h"
#include "zetrun/version.h"
#include "zetrun/abi.h"
#include "zetrun/core.h"
#include "zetrun/lifecycle.h"
#include "zetrun/io.h"
#include "zetrun/services.h"
#include "zetrun/services_time.h"
#include "zetrun/intrinsics_char.h"
#include "zetrun/intrinsics_math.h"
#include "zetrun/cvt_int.h"
#include "zetrun/cvt_nonnative.h"
#include "zetrun/cvt_real_input.h"
#include "zetrun/cvt_real_output.h"
#include "zetrun/transfer.h"
#include "zetrun/portlib.h"

#endif
