// The floating-point unit's control and status words: SCWRQQ, LCWRQQ and
// SSWRQQ.
#include "platform/fpu.h"
#include "zetrun/portlib.h"

using namespace zr;

ZR_API void SCWRQQ(uint16_t* control) { *control = plat::x87_control_word(); }

ZR_API void LCWRQQ(const uint16_t* control) { plat::load_x87_control_word(*control); }

ZR_API void SSWRQQ(uint16_t* status) { *status = plat::fp_status_word(); }
