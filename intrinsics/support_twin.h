// Each _Kpl_<op> primitive has a twin _Kpl<op> for compiled code that calls
// without a call frame; on this platform both are the same function, so the
// twin is another name of it.
#pragma once

#define ZR_KPL_TWIN(original) __attribute__((alias(#original)))
