// The control-flag word: the 32 bits that compiled code passes as the third
// argument of a statement's first call. Bits marked "connection option" are
// copied into the LUB only when the statement connects the unit (implicit
// open, OPEN); the others act for the running statement.
#pragma once
#include <cstdint>

namespace zr {

constexpr uint32_t CF_ERR_RETURN = 1u << 0;        // IOSTAT= or ERR= present
constexpr uint32_t CF_END_RETURN = 1u << 1;        // END= present
constexpr uint32_t CF_RUNTIME_FORMAT = 1u << 3;    // the format argument is text to compile
constexpr uint32_t CF_NAMES_AS_SPELLED = 1u << 5;  // namelist names keep their case
constexpr uint32_t CF_NAMES_ONLY = 1u << 6;        // namelist output without values
constexpr uint32_t CF_CLASSIC = 1u << 7;           // connection option: classic defaults
constexpr uint32_t CF_CONVERT_KIND_MASK = 0xFFu << 8;  // connection option: default conversion kind
constexpr unsigned CF_CONVERT_KIND_SHIFT = 8;
constexpr uint32_t CF_BIG_ENDIAN = 1u << 16;       // connection option
constexpr uint32_t CF_NML_QUERY = 1u << 17;        // namelist input answering a query
constexpr uint32_t CF_STD_SEMANTICS = 1u << 18;    // connection option
constexpr uint32_t CF_ADVANCE = 1u << 19;          // an ADVANCE= value is the first item
constexpr uint32_t CF_SIZE = 1u << 20;             // a SIZE= variable follows
constexpr uint32_t CF_EOR_RETURN = 1u << 21;       // EOR= present
constexpr uint32_t CF_BIT22 = 1u << 22;
constexpr uint32_t CF_BIT23 = 1u << 23;
constexpr uint32_t CF_REINTERPRET = 1u << 24;      // mismatched items are used as another type
constexpr uint32_t CF_QUIET_CONVERSION = 1u << 25; // output conversion error returned silently
constexpr uint32_t CF_NO_BLANK_BEFORE_CHAR = 1u << 26;  // connection option (list-directed output)
constexpr uint32_t CF_COMPAT = 1u << 27;           // connection option: compatibility
constexpr uint32_t CF_NAME_PROMPT = 1u << 28;      // connection option: prompt for file names
constexpr uint32_t CF_COMPAT_UNFORMATTED = 1u << 29;  // connection option
constexpr uint32_t CF_TRUE_IS_ONE = 1u << 30;      // connection option: .TRUE. is 1

}  // namespace zr
