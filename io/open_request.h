// The open request: the decoded specifiers of an OPEN statement, or the
// codes of an implicit open, and their application to a unit (access, form,
// record type, organization, carriage control, blank and pad handling,
// delimiter, record length, sharing, dispositions, file kind, conversion)
// with the checks of their combinations.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"
#include "zetrun/abi.h"
#include "zetrun/types.h"

namespace zr {

// Specifier codes. A character value is looked up by its text; an integer
// value is taken as the code itself and checked when the request is applied.
enum : int32_t {
  ACC_SEQUENTIAL = ZR_OPEN_ACCESS_SEQUENTIAL,
  ACC_DIRECT = ZR_OPEN_ACCESS_DIRECT,
  ACC_APPEND = ZR_OPEN_ACCESS_APPEND,
  ACC_KEYED = ZR_OPEN_ACCESS_KEYED,
  ACC_STREAM = ZR_OPEN_ACCESS_STREAM,
};
enum : int32_t { DECIMAL_POINT = ZR_OPEN_DECIMAL_POINT, DECIMAL_COMMA = ZR_OPEN_DECIMAL_COMMA };
enum : int32_t {
  ROUND_UP_MODE = ZR_OPEN_ROUND_UP,
  ROUND_DOWN_MODE = ZR_OPEN_ROUND_DOWN,
  ROUND_ZERO_MODE = ZR_OPEN_ROUND_ZERO,
  ROUND_NEAREST_MODE = ZR_OPEN_ROUND_NEAREST,
  ROUND_COMPATIBLE_MODE = ZR_OPEN_ROUND_COMPATIBLE,
  ROUND_PROCESSOR_MODE = ZR_OPEN_ROUND_PROCESSOR_DEFINED,
};
enum : int32_t {
  SIGN_PLUS = ZR_OPEN_SIGN_PLUS,
  SIGN_SUPPRESS = ZR_OPEN_SIGN_SUPPRESS,
  SIGN_PROCESSOR = ZR_OPEN_SIGN_PROCESSOR_DEFINED,
};
enum : int32_t { ENC_DEFAULT = ZR_OPEN_ENCODING_DEFAULT, ENC_UTF8 = ZR_OPEN_ENCODING_UTF_8 };
enum : int32_t { ASYNC_NO = ZR_OPEN_ASYNCHRONOUS_NO, ASYNC_YES = ZR_OPEN_ASYNCHRONOUS_YES };
enum : int32_t { BLANK_ZERO = ZR_OPEN_BLANK_ZERO, BLANK_NULL = ZR_OPEN_BLANK_NULL };
enum : int32_t {
  CARR_FORTRAN = ZR_OPEN_CARRIAGECONTROL_FORTRAN,
  CARR_LIST = ZR_OPEN_CARRIAGECONTROL_LIST,
  CARR_NONE = ZR_OPEN_CARRIAGECONTROL_NONE,
};
// DISPOSE codes are the DISP_ codes of io/close.h (1 SAVE/KEEP .. 6 SUBMIT/DELETE).
// An integer FORM= 3 acts as BINARY.
enum : int32_t {
  FORM_FORMATTED = ZR_OPEN_FORM_FORMATTED,
  FORM_UNFORMATTED = ZR_OPEN_FORM_UNFORMATTED,
  FORM_BINARY_ALT = 3,
  FORM_BINARY = ZR_OPEN_FORM_BINARY,
};
enum : int32_t {
  ORG_SEQUENTIAL = ZR_OPEN_ORGANIZATION_SEQUENTIAL,
  ORG_RELATIVE = ZR_OPEN_ORGANIZATION_RELATIVE,
  ORG_INDEXED = ZR_OPEN_ORGANIZATION_INDEXED,
};
// RECORDTYPE codes are the RT_ codes of core/lub.h (an integer 4 acts as 2).
enum : int32_t {
  STAT_OLD = ZR_OPEN_STATUS_OLD,
  STAT_NEW = ZR_OPEN_STATUS_NEW,
  STAT_SCRATCH = ZR_OPEN_STATUS_SCRATCH,
  STAT_UNKNOWN = ZR_OPEN_STATUS_UNKNOWN,
  STAT_REPLACE = ZR_OPEN_STATUS_REPLACE,
};
enum : int32_t {
  CONV_BIG_ENDIAN = ZR_OPEN_CONVERT_BIG_ENDIAN,
  CONV_LITTLE_ENDIAN = ZR_OPEN_CONVERT_LITTLE_ENDIAN,
  CONV_MORD = ZR_OPEN_CONVERT_MORD,
  CONV_MORG = ZR_OPEN_CONVERT_MORG,
  CONV_IBM = ZR_OPEN_CONVERT_IBM,
  CONV_CRAY = ZR_OPEN_CONVERT_CRAY,
  CONV_FDX = ZR_OPEN_CONVERT_FDX,
  CONV_FGX = ZR_OPEN_CONVERT_FGX,
  CONV_NATIVE = ZR_OPEN_CONVERT_NATIVE,
};
enum : int32_t {  // ACTION and MODE
  ACTION_READ = ZR_OPEN_ACTION_READ,
  ACTION_READWRITE = ZR_OPEN_ACTION_READWRITE,
  ACTION_WRITE = ZR_OPEN_ACTION_WRITE,
};
enum : int32_t {
  DELIM_APOSTROPHE = ZR_OPEN_DELIM_APOSTROPHE,
  DELIM_NONE = ZR_OPEN_DELIM_NONE,
  DELIM_QUOTE = ZR_OPEN_DELIM_QUOTE,
};
enum : int32_t { PAD_NO = ZR_OPEN_PAD_NO, PAD_YES = ZR_OPEN_PAD_YES };
enum : int32_t {
  POS_APPEND = ZR_OPEN_POSITION_APPEND,
  POS_ASIS = ZR_OPEN_POSITION_ASIS,
  POS_REWIND = ZR_OPEN_POSITION_REWIND,
};
enum : int32_t {
  SHR_COMPAT = ZR_OPEN_SHARE_COMPAT,
  SHR_DENYNONE = ZR_OPEN_SHARE_DENYNONE,
  SHR_DENYRD = ZR_OPEN_SHARE_DENYRD,
  SHR_DENYRW = ZR_OPEN_SHARE_DENYRW,
  SHR_DENYWR = ZR_OPEN_SHARE_DENYWR,
};

// Conversion kinds kept in LUB::convert_kind.
enum : uint8_t {
  CK_IEEE = ZR_CONVERT_KIND_IEEE,
  CK_MORG = ZR_CONVERT_KIND_MORG,
  CK_MORD = ZR_CONVERT_KIND_MORD,
  CK_IBM = ZR_CONVERT_KIND_IBM,
  CK_CRAY = ZR_CONVERT_KIND_CRAY,
  CK_FDX = ZR_CONVERT_KIND_FDX,
  CK_FGX = ZR_CONVERT_KIND_FGX,
};

// File kind codes (LUB::file_kind).
enum : uint32_t {
  FK_TERMINAL = 1,
  FK_FMT_DIRECT = 2,
  FK_FMT_SEQ = 3,
  FK_BIN_DIRECT = 4,
  FK_BIN_SEQ = 5,
  FK_UNF_DIRECT = 6,
  FK_COMPAT_SEQ = 7,
  FK_FMT_KEYED = 8,
  FK_UNF_KEYED = 9,
  FK_BIN_KEYED = 10,
  FK_UNF_SEQ = 11,
};

// A USEROPEN function: (file name, &desired access, &share mode, &zero,
// &creation disposition, &attributes, &zero, &unit number, name length).
// It returns a file descriptor, which the connection turns into a handle.
using UserOpenFn = int32_t (*)(const char*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*,
                               uint32_t*, int32_t*, zr_word);

// Every field is 0 when its specifier is absent; an implicit open sets only
// access, status, form and implicit (and, for a unit prepared by DEFINE
// FILE, recl, maxrec and the associated variable).
struct OpenRequest {
  int32_t access;
  void* assoc_var;     // ASSOCIATEVARIABLE address
  int32_t assoc_type;  // its item type code
  int32_t blank;
  int32_t blocksize;
  int32_t buffercount;
  int32_t carriagecontrol;
  int32_t convert;
  const char* defaultfile;
  zr_word defaultfile_len;
  int32_t dispose;
  const char* file;
  zr_word file_len;
  int32_t form;
  int32_t maxrec;
  int32_t organization;
  int32_t readonly;  // nonzero when READONLY was given
  int32_t recl;
  int32_t recordtype;
  int32_t shared;  // nonzero when SHARED was given
  int32_t status;
  int32_t extra0, extra1, extra2;  // keyword codes 54, 55, 56: kept, no effect
  UserOpenFn useropen;
  int32_t action;
  int32_t delim;
  int32_t pad;
  int32_t position;
  int32_t recl_in_bytes;  // RECL came with keyword code 65
  int32_t implicit;       // set only by the implicit open
  int32_t iofocus_given;
  int32_t iofocus;
  int32_t mode;
  int32_t share;
  const char* title;
  zr_word title_len;
  int32_t decimal;
  int32_t round;
  int32_t sign;
  int32_t encoding;
  int32_t asynchronous;
};

// The keyword value tables of the coded specifiers.
enum class Specifier : uint8_t {
  Access,
  Blank,
  CarriageControl,
  Dispose,
  Form,
  Organization,
  RecordType,
  Status,
  Convert,
  Action,
  Delim,
  Pad,
  Position,
  Share,
  Decimal,
  Round,
  Sign,
  Encoding,
  Asynchronous,
};

// Looks a character value up in the specifier's table: upper case, trailing
// blanks removed (one character always stays), leading blanks kept, then an
// exact match. Stores the code and returns 0, or returns 0xC000002D (error
// 45) when no row matches. ACTION's table also serves MODE.
status_t lookup_keyword_value(Specifier s, const char* text, size_t len, int32_t* code);

// The text of a code in the specifier's table (the first row that has it),
// or null when no row has it; INQUIRE answers with these texts.
const char* keyword_text(Specifier s, int32_t code);

// Applies the request to the unconnected LUB L after its file name has been
// settled: every setting of the unit with the checks of their combinations,
// in order; the first failure ends it. The option bits of the statement are
// already in L. Returns 0 or the failure status (the compatibility option's
// second status where a failure has two).
status_t apply_open_request(const OpenRequest* req, LUB* L);

// Sets the unit's editing modes (edit_modes, which every formatted and
// list-directed statement starts from) from its DECIMAL=, ROUND= and SIGN=
// codes (decimal_mode, round_mode, sign_mode).
void settle_edit_modes(LUB* L);

// Sets the convert flag, big-endian flag and conversion kind of an
// unformatted, binary or compatible unformatted unit from CONVERT= and then
// from the variable FORT_CONVERTn, which overrides it. Called once the
// buffers are sized. Returns 0 or 0xC000002E for a bad variable value.
status_t apply_convert(const OpenRequest* req, LUB* L);

// The file kind code that FORM and ACCESS give (FK_ codes); form is the
// form setting of L (CN_FORMATTED, CN_UNFORMATTED, CN_COMPAT_FORM or
// CN_BINARY) and access the settled ACC_ code.
uint32_t file_kind_of(uint32_t form_flag, int32_t access);

// The file kind code the request would give L (invalid codes read as
// absent); used to compare an OPEN with a unit's existing connection.
uint32_t request_file_kind(const OpenRequest* req, const LUB* L);

// The status of a failure that has a second status under the compatibility
// option: second when L reports second statuses, else first.
inline status_t pick_status(const LUB* L, status_t first, status_t second) {
  return (L->conn.options & OPT_COMPAT_STATUS) ? second : first;
}

}  // namespace zr
