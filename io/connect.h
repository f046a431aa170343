// Connecting a unit to a file or device: the file name rules (FILE=,
// DEFAULTFILE=, FORTn and the special-unit variables, the standard handles,
// "fort.N", scratch files, the name prompt), the device table, opening the
// file with its access, sharing and creation settings, positioning, record
// length, buffers and the file name registry.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

struct OpenRequest;

// Size of the buffer that receives a resolved file name (256 characters and
// the terminating NUL).
constexpr size_t kFileNameBuffer = 257;

// Device codes of the device table; an ordinary file is kDevNone.
enum : int32_t {
  kDevNone = -1,
  kDevConin = 0,    // standard input
  kDevConout = 1,   // standard output
  kDevStderr = 2,   // standard error
  kDevByName = -2,  // a device opened under its own name
  kDevNull = -3,
  kDevSerial = -4,  // serial line, opened as "COM1"
  kDevWindow = -6,  // treated as the console
};

// Connects the unconnected LUB L as the open request says. The option bits
// of the statement are already in L's flag words. Returns 0 with L connected,
// or the failure status with L left unconnected (the caller reports it; what
// was allocated for L is released when L is reset or removed).
status_t connect_unit(OpenRequest* req, LUB* L);

// Settles the name unit L would be connected to. status is the STATUS code
// of the request (3 = SCRATCH gives the placeholder "SCRATCH"); file and
// defaultfile are the FILE= and DEFAULTFILE= texts (null when absent).
// Writes a NUL-terminated name into out (at least kFileNameBuffer bytes).
// *must_open is true when the name is to be opened by the system, false when
// it stands for a standard handle, which is then stored in *std_handle
// (when given). L itself is not changed, so OPEN on a connected unit and
// INQUIRE by file name can use this as well as connect_unit. With STATUS
// SCRATCH a new empty temporary file is created and named; a caller that
// does not connect the unit to it deletes it.
status_t resolve_file_name(const LUB* L, uint32_t status, const char* file, size_t file_len,
                           const char* defaultfile, size_t defaultfile_len, char* out,
                           bool* must_open, uint32_t* std_handle);

// The device code of a name, or kDevNone. On a match the name is cut at its
// last "." in place ("PRN.LST" becomes "PRN").
int32_t device_code_of(char* name);

// Gets a file name for L from the next command-line argument or, when they
// are used up, from the console; writes it NUL-terminated into out (at least
// kFileNameBuffer bytes) and its length into *len.
status_t file_name_prompt(const LUB* L, char* out, size_t* len);

// Sets the command-line arguments the name prompt takes file names from
// (argv[1] .. argv[argc-1]); called by the run-time start-up. Without it the
// prompt uses the process's own command line.
void set_prompt_arguments(int argc, char** argv);

}  // namespace zr
