// The numbers of zetrun's statement protocol that the bridge uses: item type
// codes, address forms, control-flag bits and keyword codes.
#pragma once
#include <cstdint>

namespace zg {

// Item type codes.
enum : char {
  TC_END = 1,
  TC_END_CALL = 2,
  TC_INT1 = 5,
  TC_INT2 = 7,
  TC_INT4 = 9,
  TC_INT8 = 11,
  TC_LOG1 = 14,
  TC_LOG2 = 15,
  TC_LOG4 = 16,
  TC_LOG8 = 17,
  TC_REAL4 = 26,
  TC_COMPLEX4 = 28,
  TC_COMPLEX8 = 40,
  TC_REAL8 = 48,
  TC_CHAR = 56,
  TC_STRUCT_BEGIN = 60,
  TC_STRUCT_END = 61,
};

// Address forms.
enum : char {
  AF_ADDR = 3,
  AF_LEN_ADDR = 4,
  AF_ARRAY = 5,
  AF_ARRAY_LEN = 6,
  AF_BOUNDS = 7,
  AF_BOUNDS_LEN = 8,
};

// The deepest array an item may describe.
constexpr int kMaxItemRank = 7;

// Control-flag bits.
namespace ctl {
constexpr uint32_t kErrorReturn = 1u << 0;  // failures come back as numbers
constexpr uint32_t kEndReturn = 1u << 1;    // end of file comes back as -1
constexpr uint32_t kPos = 1u << 2;          // the first item is the POS= value
constexpr uint32_t kRuntimeFormat = 1u << 3;
constexpr uint32_t kBigEndian = 1u << 16;  // unformatted default conversion
constexpr uint32_t kStandard = 1u << 18;   // standard-semantics option
constexpr uint32_t kAdvance = 1u << 19;    // the first item is the ADVANCE= value
constexpr uint32_t kSize = 1u << 20;       // then the SIZE= variable
constexpr uint32_t kEorReturn = 1u << 21;  // end of record comes back as -2
constexpr uint32_t kTrueIsOne = 1u << 30;
constexpr uint32_t kSpecifiers = 1u << 31;  // the very first item packs BLANK= ... ROUND=
}  // namespace ctl

// Keyword codes of OPEN, CLOSE and INQUIRE.
namespace kw {
constexpr char kAccess = 2, kBlank = 6, kCarriagecontrol = 8, kDispose = 12, kFile = 13, kForm = 15,
               kOrganization = 18, kReadonly = 20, kRecl = 21, kRecordtype = 23, kShared = 25,
               kStatus = 26, kExist = 27, kNamed = 29, kNextrec = 31, kNumber = 33, kOpened = 35,
               kDirect = 37, kFormatted = 39, kName = 43, kSequential = 45, kUnformatted = 47,
               kConvert = 52, kAction = 58, kDelim = 59, kPad = 60, kPosition = 61, kRead = 62,
               kReadwrite = 63, kWrite = 64, kReclBytes = 65, kShare = 68, kBinary = 70,
               kDecimal = 71, kRound = 72, kSign = 73, kEncoding = 74, kAsynchronous = 75,
               kStream = 78, kPos = 79, kSize = 80, kPending = 81;
}  // namespace kw

// Error numbers the bridge itself returns.
constexpr int32_t kErrRecordNumber = 25;  // record number outside range
constexpr int32_t kErrInvalidUnit = 32;   // invalid logical unit number
constexpr int32_t kErrKeywordValue = 45;  // keyword value error in OPEN

}  // namespace zg
