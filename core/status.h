// Status codes: severity in bits 31-30, Fortran error number in bits 15-0.
// Every status the library returns or reports is named here once; the
// message catalog gives each one its text.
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

// A failure deep inside a statement (a record write that cannot complete,
// the flush of another unit's held record) may go through the error
// reporter at once, which releases the unit. What comes back up is then the
// reporter's result, the statement's error number with no severity bits,
// and every caller passes it on unchanged instead of reporting again.
constexpr status_t reported(int32_t result) { return static_cast<status_t>(result); }
constexpr bool already_reported(status_t s) { return s != 0 && (s & kSevSevere) == 0; }
constexpr int32_t reported_result(status_t s) { return static_cast<int16_t>(s); }

constexpr status_t kOk = 0;

// Information.
constexpr status_t kDispositionModified = info(5);  // file not deleted, unit %d, file %s
constexpr status_t kFormatSyntaxAt = info(58);      // format syntax error at or near %.*s
constexpr status_t kConversionFailed = info(95);    // floating point conversion failed
constexpr status_t kInvalidTraps = info(297);       // %d floating invalid traps
constexpr status_t kOverflowTraps = info(298);
constexpr status_t kZeroDivideTraps = info(299);
constexpr status_t kUnderflowTraps = info(300);

// Files, units and records.
constexpr status_t kInternalError = severe(8);  // internal consistency check failure
constexpr status_t kPermissionDenied = severe(9);
constexpr status_t kFileExists = severe(10);  // cannot overwrite existing file
constexpr status_t kNamelistSyntax = severe(17);
constexpr status_t kNamelistTooManyValues = severe(18);
constexpr status_t kNamelistBadReference = severe(19);
constexpr status_t kRewindError = severe(20);
constexpr status_t kDuplicateSpec = severe(21);  // duplicate file specifications
constexpr status_t kRecordTooLong = severe(22);  // input record too long
constexpr status_t kBackspaceError = severe(23);
constexpr status_t kEndOfFile = severe(24);  // end-of-file during read
constexpr status_t kRecordOutOfRange = severe(25);
constexpr status_t kNotDirectUnit = severe(26);  // OPEN or DEFINE FILE required
constexpr status_t kTooManyRecords = severe(27);
constexpr status_t kCloseError = severe(28);
constexpr status_t kFileNotFound = severe(29);
constexpr status_t kOpenFailure = severe(30);
constexpr status_t kMixedAccess = severe(31);
constexpr status_t kInvalidUnit = severe(32);
constexpr status_t kEndfileError = severe(33);
constexpr status_t kUnitOpen = severe(34);       // unit already open
constexpr status_t kSegmentFormat = severe(35);  // segmented record format error
constexpr status_t kNonexistentRecord = severe(36);
constexpr status_t kBadRecordLength = severe(37);  // inconsistent record length
constexpr status_t kWriteError = severe(38);
constexpr status_t kReadError = severe(39);
constexpr status_t kRecursiveIo = severe(40);
constexpr status_t kNoMemory = severe(41);
constexpr status_t kNoSuchDevice = severe(42);
constexpr status_t kNameError = severe(43);  // file name specification error
constexpr status_t kInconsistentRecordType = severe(44);
constexpr status_t kKeywordValue = severe(45);  // keyword value error in OPEN statement
constexpr status_t kInconsistent = severe(46);  // inconsistent OPEN/CLOSE parameters
constexpr status_t kReadOnlyUnit = severe(47);  // write to READONLY file
constexpr status_t kInvalidArgument = severe(48);
constexpr status_t kInconsistentOrganization = severe(51);
constexpr status_t kRecordLocked = severe(52);
constexpr status_t kNoCurrentRecord = severe(53);
constexpr status_t kDeleteError = severe(55);
constexpr status_t kFindError = severe(57);
constexpr status_t kNoSeek = severe(120);  // operation requires seek ability
constexpr status_t kContention = severe(152);
constexpr status_t kUnformattedToFormatted = severe(256);
constexpr status_t kFormattedToUnformatted = severe(257);
constexpr status_t kDirectToKeyed = severe(258);
constexpr status_t kSequentialToDirect = severe(259);
constexpr status_t kNeedsDisk = severe(264);        // operation requires file on disk or tape
constexpr status_t kNeedsSequential = severe(265);  // ... sequential organization and access
constexpr status_t kEndOfRecord = severe(268);      // end of record during read

// Formats, editing and transfers.
constexpr status_t kListSyntax = severe(59);
constexpr status_t kInfiniteLoop = severe(60);  // infinite format loop
constexpr status_t kTypeMismatch = severe(61);  // format/variable-type mismatch
constexpr status_t kFormatSyntax = severe(62);  // also an invalid entry or scale factor
constexpr status_t kOutputConversion = error(63);
constexpr status_t kInputConversion = severe(64);
constexpr status_t kRecordOverflow = severe(66);  // output statement overflows record
constexpr status_t kTooMuchData = severe(67);     // input statement requires too much data
constexpr status_t kVarExprRange = severe(68);    // variable format expression value error

// Arithmetic, exceptions and traps.
constexpr status_t kFloatInvalid = error(65);
constexpr status_t kIntegerOverflow = severe(70);
constexpr status_t kIntegerDivideByZero = severe(71);
constexpr status_t kFloatOverflow = error(72);
constexpr status_t kFloatDivideByZero = error(73);
constexpr status_t kFloatUnderflow = error(74);
constexpr status_t kFloatInexact = severe(140);
constexpr status_t kDecimalOverflow = severe(141);
constexpr status_t kDecimalDivideByZero = severe(142);
constexpr status_t kDecimalInvalid = severe(143);
constexpr status_t kReservedOperand = severe(144);
constexpr status_t kAssertionError = severe(145);
constexpr status_t kNullPointer = severe(146);
constexpr status_t kStackOverflowTrap = severe(147);
constexpr status_t kStringLengthError = severe(148);
constexpr status_t kSubstringError = severe(149);
constexpr status_t kRangeError = severe(150);
constexpr status_t kAlreadyAllocated = severe(151);
constexpr status_t kNotAllocated = severe(153);
constexpr status_t kIndexOutOfBoundsTrap = severe(154);
constexpr status_t kIndexOutOfBounds = severe(155);  // ... for index %d
constexpr status_t kOtherGentrap = severe(156);      // GENTRAP code = 0x%lx (%ld)
constexpr status_t kAccessViolationException = severe(157);
constexpr status_t kMisalignmentException = severe(158);
constexpr status_t kBreakpointException = severe(159);
constexpr status_t kSingleStepException = severe(160);
constexpr status_t kBoundsException = severe(161);
constexpr status_t kDenormalException = severe(162);
constexpr status_t kFloatStackException = severe(163);
constexpr status_t kIntegerDivideException = severe(164);
constexpr status_t kIntegerOverflowException = severe(165);
constexpr status_t kPrivilegedException = severe(166);
constexpr status_t kInPageException = severe(167);
constexpr status_t kIllegalInstructionException = severe(168);
constexpr status_t kStatusNoncontinuable = severe(169);
constexpr status_t kStackOverflowException = severe(170);
constexpr status_t kInvalidDispositionException = severe(171);
constexpr status_t kOtherException = severe(172);  // exception code = 0x%lx (%ld)
constexpr status_t kAbortEvent = error(200);       // program aborting due to %s event
constexpr status_t kFlawedDivision = severe(201);

// Compiler support (__FF_error numbers its messages from the first of
// these) and the alternatives of the compatibility option.
constexpr status_t kSubscriptRange = severe(540);
constexpr status_t kTerminalMismatch = severe(553);   // terminal I/O inconsistent with OPEN options
constexpr status_t kDirectNotAllowed = severe(554);   // direct I/O inconsistent with OPEN options
constexpr status_t kParameterMismatch = severe(560);  // file already open: parameter mismatch
constexpr status_t kIofocus = severe(562);            // IOFOCUS illegal with non-window unit
constexpr status_t kTitle = severe(564);              // TITLE illegal with non-window unit
constexpr status_t kIllegalStatus = severe(570);
constexpr status_t kIllegalMode = severe(571);
constexpr status_t kIllegalAccess = severe(572);
constexpr status_t kIllegalBlank = severe(573);
constexpr status_t kIllegalForm = severe(574);
constexpr status_t kIllegalShare = severe(575);
constexpr status_t kIllegalRecordNumber = severe(577);
constexpr status_t kIllegalRecl = severe(581);
constexpr status_t kEofOnTerminal = severe(587);  // EOF illegal on terminal device
constexpr status_t kAccessNotAllowed = severe(600);
constexpr status_t kFileExistsCompat = severe(601);
constexpr status_t kFileNotFoundCompat = severe(602);
constexpr status_t kOpenFailureCompat = severe(603);  // too many open files
constexpr status_t kBadStructure = severe(605);       // illegal structure for unformatted file
constexpr status_t kUnknownUnit = severe(606);
constexpr status_t kBlockedEndOfFile = severe(613);  // end of file encountered
constexpr status_t kTooManyBytes = severe(620);      // too many bytes read from unformatted record
constexpr status_t kDirectRecordOverflow = severe(630);
constexpr status_t kNoWindows = severe(655);  // window routines illegal in a console program
constexpr status_t kDateTooShort = severe(686);
constexpr status_t kTimeTooShort = severe(687);
constexpr status_t kZoneTooShort = severe(688);
constexpr status_t kNoTemporaryMemory = severe(718);  // cannot allocate array temporary
constexpr status_t kIllegalPosition = severe(748);
constexpr status_t kIllegalAction = severe(749);
constexpr status_t kDelimUnformatted = severe(750);  // DELIM= not allowed for an UNFORMATTED file
constexpr status_t kIllegalDelim = severe(751);
constexpr status_t kPadUnformatted = severe(752);  // PAD= not allowed for an UNFORMATTED file
constexpr status_t kIllegalPad = severe(753);
constexpr status_t kIllegalCarriageControl = severe(754);
constexpr status_t kEndOfRecordAlt = severe(758);  // End of record encountered

}  // namespace zr
