// Character-level access to Fortran units, shared by the console routines.
#pragma once

namespace zr::port {

// Before a key is read from the console: when the console's line was left
// open by output without a line end (a non-advancing WRITE or a prompt),
// the text still held goes out and a line feed ends the line. Unit 5 is
// connected to the console first when it is not connected. A failed write
// is recorded for ERRSNS; the caller reads its key regardless.
void end_open_console_line();

}  // namespace zr::port
