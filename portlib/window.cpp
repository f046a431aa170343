// The routines of windowed programs. A console program has no windows:
// each of them is a severe error that ends the program, except GETHWNDQQ,
// which answers that there is no window.
#include "core/diagnostics.h"
#include "core/status.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

[[noreturn]] void no_windows() {
  report_status(kNoWindows, 0);
  // A severe report does not return.
  __builtin_unreachable();
}

}  // namespace
}  // namespace zr::port

using zr::port::no_windows;

ZR_API int32_t FOCUSQQ(const int32_t*) { no_windows(); }
ZR_API int32_t INQFOCUSQQ(int32_t*) { no_windows(); }
ZR_API zr_word GETHANDLEQQ(const int32_t*) { no_windows(); }
ZR_API int32_t GETUNITQQ(const zr_word*) { no_windows(); }
ZR_API int32_t SETWSIZEQQ(const int32_t*, void*) { no_windows(); }
ZR_API int32_t GETWSIZEQQ(const int32_t*, const int32_t*, void*) { no_windows(); }
ZR_API zr_word GETHWNDQQ(const int32_t*) { return 0; }
ZR_API void _FQclearscreen(const int16_t*) { no_windows(); }
ZR_API int16_t _FQdisplaycursor(const int16_t*) { no_windows(); }
ZR_API void _FQscrolltextwindow(const int16_t*) { no_windows(); }
ZR_API void _fq_outtext(const char*, zr_word) { no_windows(); }
ZR_API void _fq_gettextposition(void*) { no_windows(); }
ZR_API void _fq_settextposition(const int16_t*, const int16_t*, void*) { no_windows(); }
