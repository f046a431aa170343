// What OPEN (or the implicit open of a first statement) settles about a
// unit's connection: the file's form, access, record layout, conversion,
// share mode and dispositions, and the compiler options the connecting
// statement copied from its control-flag word. Only connecting, OPEN on a
// connected unit, DEFINE FILE and CLOSE change these; statements read them.
#pragma once
#include <cstdint>
#include "zetrun/abi.h"

namespace zr {

// Connection flags (Connection::flags).
constexpr uint32_t CN_CONNECTED = 1u << 0;
// Settings made by the open request (io/open_request).
constexpr uint32_t CN_READ_ONLY = 1u << 1;
constexpr uint32_t CN_WRITE_ONLY = 1u << 2;
constexpr uint32_t CN_READONLY_GIVEN = 1u << 3;
constexpr uint32_t CN_SHARED = 1u << 4;
constexpr uint32_t CN_SCRATCH = 1u << 5;
constexpr uint32_t CN_STATUS_OLD = 1u << 6;
constexpr uint32_t CN_APPEND = 1u << 7;  // sequential access with append
constexpr uint32_t CN_FORMATTED = 1u << 8;
constexpr uint32_t CN_BINARY = 1u << 9;        // FORM='BINARY'
constexpr uint32_t CN_UNFORMATTED = 1u << 10;  // FORM='UNFORMATTED', plain form
constexpr uint32_t CN_COMPAT_FORM = 1u << 11;  // FORM='UNFORMATTED', compatible (blocked) form
constexpr uint32_t CN_DIRECT = 1u << 12;
constexpr uint32_t CN_KEYED = 1u << 13;
constexpr uint32_t CN_RECL_DEFAULTED = 1u << 15;  // no RECL given: records may grow
constexpr uint32_t CN_DEFINED = 1u << 18;         // prepared by DEFINE FILE
constexpr uint32_t CN_CONVERT = 1u << 27;         // unformatted numbers are converted
constexpr uint32_t CN_BIG_ENDIAN = 1u << 16;      // big-endian numbers and length words
// Dispositions and share mode (io/open_request).
constexpr uint32_t CN_DISP_DELETE = 1u << 19;
constexpr uint32_t CN_DISP_PRINT = 1u << 20;
constexpr uint32_t CN_DISP_SUBMIT = 1u << 21;
constexpr uint32_t CN_SHARE_COMPAT = 1u << 28;  // COMPAT or DENYNONE
constexpr uint32_t CN_SHARE_DENYRD = 1u << 29;
constexpr uint32_t CN_SHARE_DENYRW = 1u << 30;
constexpr uint32_t CN_SHARE_DENYWR = 1u << 31;
constexpr uint32_t CN_SHARE_MASK = 0xF0000000u;
constexpr uint32_t CN_RECL_WORDS = 1u << 22;  // RECL counts 4-byte units
// State of the connection itself (io/connect, io/open).
constexpr uint32_t CN_DISK_FILE = 1u << 23;        // the handle is a disk file: seekable
constexpr uint32_t CN_USEROPEN_ACTIVE = 1u << 24;  // the OPEN is calling its USEROPEN function
constexpr uint32_t CN_REOPEN_CLOSING = 1u << 25;   // closed by an OPEN of another file

// Compiler options of the connecting statement (Connection::options), copied
// from its control-flag word (core/statement).
constexpr uint32_t OPT_CLASSIC = 1u << 0;  // classic-defaults option
constexpr uint32_t OPT_STD_SEMANTICS = 1u << 1;
constexpr uint32_t OPT_NO_BLANK_BEFORE_CHAR = 1u << 2;  // list-directed output option
// The compatibility option, as the record layer and as the file statements
// consult it, and the choice of the second status of a failure's pair.
constexpr uint32_t OPT_COMPAT_RECORDS = 1u << 3;
constexpr uint32_t OPT_COMPAT = 1u << 4;
constexpr uint32_t OPT_COMPAT_STATUS = 1u << 5;
constexpr uint32_t OPT_NAME_PROMPT = 1u << 6;
constexpr uint32_t OPT_COMPAT_UNFORMATTED = 1u << 7;
constexpr uint32_t OPT_BLOCKED = 1u << 8;  // FORM='UNFORMATTED' means the blocked form
constexpr uint32_t OPT_TRUE_IS_ONE = 1u << 9;

// Record types.
enum : uint8_t {
  RT_UNDECIDED = 0,
  RT_FIXED = ZR_OPEN_RECORDTYPE_FIXED,
  RT_VARIABLE = ZR_OPEN_RECORDTYPE_VARIABLE,
  RT_SEGMENTED = ZR_OPEN_RECORDTYPE_SEGMENTED,
  RT_VARIABLE4 = 4,
  RT_STREAM = ZR_OPEN_RECORDTYPE_STREAM,
  RT_STREAM_LF = ZR_OPEN_RECORDTYPE_STREAM_LF,
  RT_STREAM_CR = ZR_OPEN_RECORDTYPE_STREAM_CR,
};
// Carriage control.
enum : uint8_t {
  CC_UNDECIDED = 0,
  CC_FORTRAN = ZR_OPEN_CARRIAGECONTROL_FORTRAN,
  CC_LIST = ZR_OPEN_CARRIAGECONTROL_LIST,
  CC_NONE = ZR_OPEN_CARRIAGECONTROL_NONE,
};

struct Connection {
  uint32_t flags;           // CN_ bits
  uint32_t options;         // OPT_ bits
  uint32_t handle;          // OS handle; 0 or 0xFFFFFFFF when none
  uint32_t last_sys_error;  // of the last failing call on the handle
  uint32_t file_kind;       // 1..11 from FORM and ACCESS
  uint32_t record_length;   // bytes per record including overhead
  uint32_t recl;            // RECL in the user's units
  uint32_t block_size;
  uint32_t max_record;  // MAXREC / DEFINE FILE record count
  int32_t device;       // device table code, -1 for an ordinary file
  uint16_t ld_width;    // list-directed line width
  uint8_t record_type;
  uint8_t organization;
  uint8_t carriage_control;
  // DEFINE FILE's or OPEN's ASSOCIATEVARIABLE and its item type code.
  void* assoc_var;
  uint8_t assoc_type;
  // Conversion kind of unformatted numbers (0 IEEE, 1 MOR G, 2 MOR D, 3 IBM,
  // 4 CRAY, 5 FDX, 6 FGX) with CN_CONVERT and CN_BIG_ENDIAN.
  uint8_t convert_kind;
  // Stream access (ACCESS='STREAM': the file is a sequence of bytes that POS=
  // addresses, 1 the first); the ENCODING= and ASYNCHRONOUS= codes (bytes
  // pass through either way, transfers always run synchronously).
  uint8_t stream_access;
  uint8_t encoding;
  uint8_t asynchronous;
};

}  // namespace zr
