// Disconnecting units: the CLOSE statement, the close worker with the file
// dispositions (keep, delete, print, submit), and closing every unit at exit.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"
#include "zetrun/abi.h"

namespace zr {

// Disposition codes, as DISPOSE= and CLOSE's STATUS= give them.
enum : int {
  DISP_NONE = 0,
  DISP_KEEP = ZR_OPEN_DISPOSE_KEEP,
  DISP_DELETE = ZR_OPEN_DISPOSE_DELETE,
  DISP_PRINT = ZR_OPEN_DISPOSE_PRINT,
  DISP_SUBMIT = ZR_OPEN_DISPOSE_SUBMIT,
  DISP_PRINT_DELETE = ZR_OPEN_DISPOSE_PRINT_DELETE,
  DISP_SUBMIT_DELETE = ZR_OPEN_DISPOSE_SUBMIT_DELETE,
};

// Finishes what L has pending, leaves the file name registry, closes the
// handle (never a standard handle) and carries out the file's disposition:
// the one given (1..6) replaces those set at OPEN, 0 keeps them. The unit is
// disconnected even when a step fails; the last failing step's status is
// returned. A code above 6 returns 0xC0000030 at once with L untouched.
// Without the to-be-freed mark L is reset for a new connection afterwards.
status_t close_worker(int disposition, LUB* L);

// Closes L with the dispositions set at OPEN. how != 0 marks L to be freed
// and removes it from the unit table afterwards; how == 0 leaves L in the
// table, reset and ready to be connected again (OPEN of another file, the
// name prompt's console units). A failure is reported against the unit.
status_t close_unit(LUB* L, int how);

// Closes every unit still connected, in unit-table order, each with the
// dispositions set at OPEN, and removes its LUB from the table. Units held
// by an unfinished statement are skipped. A failure is reported as fatal
// naming the file. Called by the exit handler (through core/io_hooks.h).
void close_all_units();

// Notes that a unit has been connected, so that close_all_units has work.
// Called by connect_unit on every successful connection.
void note_unit_connected();

}  // namespace zr
