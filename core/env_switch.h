// Environment switches: variables whose value turns a behaviour on.
#pragma once

namespace zr {

// True when the environment variable name is set to a true value: its first
// character is t, T, y or Y, or it consists of decimal digits only and reads
// as a number other than zero. A null name, an unset variable and an empty
// value are false.
bool env_switch(const char* name);

}  // namespace zr
