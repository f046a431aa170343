// The control-flag word: the 32 bits that compiled code passes as the third
// argument of a statement's first call. Bits marked "connection option" are
// copied into the LUB only when the statement connects the unit (implicit
// open, OPEN); the others act for the running statement. The values are
// those of the public header, so the two cannot disagree.
#pragma once
#include <cstdint>
#include "zetrun/abi.h"

namespace zr {

constexpr uint32_t CF_ERR_RETURN = ZR_CF_ERR_RETURN;  // IOSTAT= or ERR= present
constexpr uint32_t CF_END_RETURN = ZR_CF_END_RETURN;  // END= present
constexpr uint32_t CF_RUNTIME_FORMAT =
    ZR_CF_RUNTIME_FORMAT;               // the format argument is text to compile
constexpr uint32_t CF_POS = ZR_CF_POS;  // a POS= value is the first item
constexpr uint32_t CF_DELETE_CURRENT = ZR_CF_DELETE_CURRENT;      // DELETE without a record number
constexpr uint32_t CF_NAMES_AS_SPELLED = ZR_CF_NAMES_AS_SPELLED;  // namelist names keep their case
constexpr uint32_t CF_NAMES_ONLY = ZR_CF_NAMES_ONLY;              // namelist output without values
constexpr uint32_t CF_CLASSIC = ZR_CF_CLASSIC;  // connection option: classic defaults
constexpr uint32_t CF_CONVERT_KIND_MASK =
    ZR_CF_CONVERT_KIND_MASK;  // connection option: default conversion kind
constexpr unsigned CF_CONVERT_KIND_SHIFT = ZR_CF_CONVERT_KIND_SHIFT;
constexpr uint32_t CF_BIG_ENDIAN = ZR_CF_BIG_ENDIAN;        // connection option
constexpr uint32_t CF_NML_QUERY = ZR_CF_NML_QUERY;          // namelist input answering a query
constexpr uint32_t CF_STD_SEMANTICS = ZR_CF_STD_SEMANTICS;  // connection option
constexpr uint32_t CF_ADVANCE = ZR_CF_ADVANCE;              // an ADVANCE= value is the first item
constexpr uint32_t CF_SIZE = ZR_CF_SIZE;                    // a SIZE= variable follows
constexpr uint32_t CF_EOR_RETURN = ZR_CF_EOR_RETURN;        // EOR= present
constexpr uint32_t CF_BIT22 = ZR_CF_BIT22;
constexpr uint32_t CF_BIT23 = ZR_CF_BIT23;
constexpr uint32_t CF_REINTERPRET = ZR_CF_REINTERPRET;  // mismatched items are used as another type
constexpr uint32_t CF_QUIET_CONVERSION =
    ZR_CF_QUIET_CONVERSION;  // output conversion error returned silently
constexpr uint32_t CF_NO_BLANK_BEFORE_CHAR =
    ZR_CF_NO_BLANK_BEFORE_CHAR;                         // connection option (list-directed output)
constexpr uint32_t CF_COMPAT = ZR_CF_COMPAT;            // connection option: compatibility
constexpr uint32_t CF_NAME_PROMPT = ZR_CF_NAME_PROMPT;  // connection option: prompt for file names
constexpr uint32_t CF_COMPAT_UNFORMATTED = ZR_CF_COMPAT_UNFORMATTED;  // connection option
constexpr uint32_t CF_TRUE_IS_ONE = ZR_CF_TRUE_IS_ONE;  // connection option: .TRUE. is 1
constexpr uint32_t CF_SPECIFIERS =
    ZR_CF_SPECIFIERS;  // the statement's BLANK= ... ROUND= are the first item

}  // namespace zr
