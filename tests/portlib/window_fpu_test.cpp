// The window routines, which a console program may not call, and the
// floating-point unit's words.
#include <cfenv>
#include <cmath>
#include <functional>

#include "portlib_fixture.h"

namespace {

// Checks that the window routines end a console program, then that the floating-point control and
// status words can be read and the control word set. Each window call runs in a child process,
// because it does not return. The floating-point test works in this process and must put the
// control word back.
TEST(Window, EveryWindowRoutineEndsTheProgramWithError655) {
  // Static, so that the lambdas can use them without a capture.
  static const int32_t unit = 6;
  static const int16_t small = 1;
  static zr_word handle = 0;
  static char area[64];
  const std::function<void()> calls[] = {
      [] { FOCUSQQ(&unit); },
      [] {
        int32_t u;
        INQFOCUSQQ(&u);
      },
      [] { GETHANDLEQQ(&unit); },
      [] { GETUNITQQ(&handle); },
      [] { SETWSIZEQQ(&unit, area); },
      [] { GETWSIZEQQ(&unit, &unit, area); },
      [] { _FQclearscreen(&small); },
      [] { _FQdisplaycursor(&small); },
      [] { _FQscrolltextwindow(&small); },
      [] { _fq_outtext("text", 4); },
      [] { _fq_gettextposition(area); },
      [] { _fq_settextposition(&small, &small, area); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    zt::ChildResult r = zt::run_in_child(calls[i]);
    EXPECT_EQ(r.exit_code, 255) << i;  // error 655 is above 255
    EXPECT_EQ(zt::first_line(r.err),
              "forrtl: severe (655): Using Lumen is illegal in console application")
        << i;
  }
}

#if defined(__i386__) || defined(__x86_64__)
TEST(FloatingPointWords, ControlWordLoadsAndStoresAndTheStatusShowsFlags) {
  uint16_t saved;
  SCWRQQ(&saved);
  // Rounding toward zero, everything else as it was.
  const uint16_t chop = static_cast<uint16_t>(saved | 0x0C00);
  LCWRQQ(&chop);
  uint16_t now;
  SCWRQQ(&now);
  EXPECT_EQ(now, chop);
  // volatile keeps the compiler from working out the results beforehand in the default rounding
  // mode.
  volatile double one = 1.0, three = 3.0, zero = 0.0;
  volatile double third = one / three;
  volatile double product = third * three;
  // A third cut off is slightly too small, so three times it lies just below 1. Rounding to
  // nearest would give exactly 1.0.
  EXPECT_EQ(product, std::nextafter(1.0, 0.0));  // rounded down
  LCWRQQ(&saved);
  SCWRQQ(&now);
  EXPECT_EQ(now, saved);

  // The flags stay set until cleared, and the inexact division above has raised one.
  std::feclearexcept(FE_ALL_EXCEPT);
  uint16_t status;
  SSWRQQ(&status);
  EXPECT_EQ(status & 0x3F, 0);
  volatile double inf = one / zero;
  (void)inf;
  SSWRQQ(&status);
  EXPECT_NE(status & 0x04, 0);  // divide by zero
  std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

}  // namespace
