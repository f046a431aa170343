// Status codes: severity in bits 31-30, Fortran error number in bits 15-0.
#pragma once
#include <cstdint>

namespace zr {

using status_t = uint32_t;

constexpr status_t kSevInfo = 0x40000000u;
constexpr status_t kSevError = 0x80000000u;
constexpr status_t kSevSevere = 0xC0000000u;

constexpr status_t severe(uint32_t n) { return kSevSevere | n; }
constexpr status_t error(uint32_t n) { return kSevError | n; }
constexpr status_t info(uint32_t n) { return kSevInfo | n; }
constexpr uint32_t error_number(status_t s) { return s & 0xFFFFu; }

// Codes that several modules name.
constexpr status_t kOk = 0;
constexpr status_t kInternalError = severe(8);       // internal consistency check failure
constexpr status_t kEndOfFile = severe(24);          // end-of-file during read
constexpr status_t kTooManyRecords = severe(27);
constexpr status_t kMixedAccess = severe(31);
constexpr status_t kInvalidUnit = severe(32);
constexpr status_t kRecursiveIo = severe(40);
constexpr status_t kNoMemory = severe(41);
constexpr status_t kInvalidArgument = severe(48);
constexpr status_t kOutputConversion = error(63);
constexpr status_t kContention = severe(152);
constexpr status_t kEndOfRecord = severe(268);

}  // namespace zr
