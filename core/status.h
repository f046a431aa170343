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

// The exit status of a program that failure s ends: its error number where
// that fits the 8 bits a parent process sees (1 to 255), else 255, so that
// no failure reads as success (error 256 would be status 0).
constexpr int32_t failure_exit_status(status_t s) {
  const uint32_t n = error_number(s);
  return n >= 1 && n <= 255 ? static_cast<int32_t>(n) : 255;
}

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
