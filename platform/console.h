// Keys from the console, waiting and the bell.
//
// When standard input is a terminal, a key is read in non-canonical mode
// without echo (Enter gives a carriage return, 13), and the escape sequences
// of the cursor, editing and function keys become the two-call form of the
// console's extended keys: a first call gives 224 (or 0 for F1-F10) and the
// second the key's scan code. Otherwise a key is one byte read as it is.
#pragma once
#include <cstdint>

namespace zr::plat {

// Results of read_key besides a byte 0..255.
constexpr int kKeyEnd = -1;    // standard input is at its end
constexpr int kKeyError = -2;  // the read failed (the last error says why)

int read_key();

// True when read_key would return at once with a key: one is waiting on
// the terminal or pipe, or the second half of an extended key is due.
bool key_waiting();

// Suspends the calling thread for ms milliseconds.
void sleep_ms(uint32_t ms);

// Sounds the terminal's bell when standard error is a terminal, then waits
// for the duration. A frequency of 0 only waits.
void beep(uint32_t frequency, uint32_t ms);

}  // namespace zr::plat
