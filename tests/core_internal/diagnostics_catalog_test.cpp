// The message catalog: its size, order, severities and a sample of texts.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

#include "core/identification.h"
#include "core/message_catalog.h"

namespace {

using namespace zr;

// Three checks complete each other: the entry count, a strictly rising order, and equality with a
// set of numbers written out by hand. Order alone would let a number go missing, and the set alone
// would hide a duplicate. Severity is left to the next test.
TEST(Catalog, HasEveryNumberOnceInOrder) {
  // 368 is the sum of the ranges listed below: 7 + 4 + 68 + 3 + 3 + 1 + 1 + 2 + 40 + 2 + 13 + 4 +
  // 220. Adding an entry with a new number means changing this count and the ranges together.
  ASSERT_EQ(kCatalogSize, 368u);
  for (size_t i = 1; i < kCatalogSize; ++i) {
    // Strictly less, so that a repeated number fails as well as one out of order, even if the two
    // severities differ. Whole statuses would not do for this comparison, because the severity
    // sits in the high bits: 0xC0000008 is greater than 0x4000000B, though 8 comes before 11.
    EXPECT_LT(error_number(kCatalog[i - 1].status), error_number(kCatalog[i].status)) << i;
  }
  // The numbers, as ranges.
  std::set<uint32_t> numbers;
  for (size_t i = 0; i < kCatalogSize; ++i) numbers.insert(error_number(kCatalog[i].status));
  std::set<uint32_t> expected;
  // Adds a through b, both ends included, so range(108, 108) adds the single number 108.
  auto range = [&](uint32_t a, uint32_t b) {
    for (uint32_t n = a; n <= b; ++n) expected.insert(n);
  };
  // The comma operator just strings the calls together, and their order does not matter because
  // they fill a set. Numbers between the ranges must be absent from the catalog, for instance 7,
  // 12 to 16, and 85 and 86.
  range(0, 6), range(8, 11), range(17, 84), range(87, 89), range(93, 95), range(108, 108);
  range(120, 120), range(130, 131), range(133, 172), range(200, 201), range(256, 268);
  range(297, 300), range(540, 759);
  // Equality works both ways: a listed number that the catalog lacks fails, and so does a catalog
  // number outside the ranges.
  EXPECT_EQ(numbers, expected);
}

// Lists the exceptions and takes the rest as severe: of the 368 entries 12 are informational, 13
// are errors, number 0 has no severity, and the remaining 342 must be severe. A new informational
// or error entry has to be added to its set, or the test expects it to be severe.
TEST(Catalog, Severities) {
  const std::set<uint32_t> info = {3, 4, 5, 6, 11, 58, 95, 267, 297, 298, 299, 300};
  const std::set<uint32_t> errors = {63, 65, 69, 72, 73, 74, 75, 76, 78, 79, 89, 200, 266};
  for (size_t i = 0; i < kCatalogSize; ++i) {
    status_t s = kCatalog[i].status;
    uint32_t n = error_number(s);
    // Number 0 is handled first, since success carries no severity bits; otherwise it would fall
    // through to severe. The two sets share no number, so the order of their checks has no effect.
    // For example 58 gives kSevInfo, 63 gives kSevError, and 24, in neither set, gives kSevSevere.
    status_t sev = n == 0 ? 0 : info.count(n) ? kSevInfo : errors.count(n) ? kSevError : kSevSevere;
    // The whole status is rebuilt from severity and number, so a stray bit in either part fails.
    // For 63 the result is 0x8000003F, the value that Texts looks up.
    EXPECT_EQ(s, sev | n) << n;
    EXPECT_EQ(catalog_text(s), kCatalog[i].text);
    // The std::string makes this a comparison of characters; a char pointer compared with a
    // literal would compare addresses.
    EXPECT_NE(std::string(kCatalog[i].text), "") << n;
  }
  // Looked up by the exact status: the number with another severity is absent.
  EXPECT_EQ(catalog_text(severe(63)), nullptr);
  // 24 is in neither set above, so the catalog holds it as severe and its error form finds
  // nothing.
  EXPECT_EQ(catalog_text(error(24)), nullptr);
  // 7 falls in the gap between the ranges 0 to 6 and 8 to 11; a missing number gives null, not a
  // substitute text.
  EXPECT_EQ(catalog_text(severe(7)), nullptr);
}

// Statuses are written as hex values, so the expected numbers do not depend on the named
// constants, which have a test of their own below. The top digit holds the severity and the low
// digits the number: 0x4000012B is informational 299, and 0xC00002F7 is severe 759.
TEST(Catalog, Texts) {
  struct Case {
    status_t s;
    const char* text;
  } cases[] = {
      {0x00000000, "operation completed successfully"},
      {0x40000006, kIdentification},
      {0xC0000008, "internal consistency check failure, file %s, line %d"},
      {0xC000001D, "file not found, unit %d, file %s"},
      {0x4000003A, "format syntax error at or near %.*s"},
      {0x8000003F, "output conversion error, unit %d, file %s"},
      {0xC000009C, "GENTRAP code = 0x%lx (%ld)"},
      {0xC0000098, "unresolved contention for Zet Fortran RTL global resource"},
      {0xC00000C9, "Intel Pentium fdiv flaw detected, please update the processor"},
      {0xC000010C, "end of record during read, unit %d, file %s"},
      {0x4000012B, "%d floating divide-by-zero traps"},
      {0xC000021C, "array or substring subscript expression out of range"},
      {0xC000028B, "%c or $ : nonstandard edit descriptor in format"},
      {0xC0000299, "Subscript %d of %s (value %d) is out of range (%d:%d)"},
      {0xC00002E8, "Out of range: DIM argument (%d) to UBOUND greater than array rank (%d)"},
      {0xC00002F7, "Illegal subcript in namelist input record"},
  };
  // Compares the full text, with printf placeholders taken as plain characters because no
  // arguments are filled in. EXPECT_STREQ reports a null from the lookup as a failure and does not
  // read through it.
  for (const Case& c : cases) EXPECT_STREQ(catalog_text(c.s), c.text) << std::hex << c.s;
}

// Every status the library names is in the catalog with the severity and
// number its name promises: a name bound to the wrong number, or to the
// right number with another severity, would print "Message not found" or
// the wrong text in place of its report.
TEST(Catalog, NamedStatusesMeanWhatTheirNamesSay) {
  struct Case {
    status_t s;
    // A beginning is enough because a text can go on with details, as "file not found" does with
    // ", unit %d, file %s".
    const char* text;  // how the catalog text begins
  } cases[] = {
      {kDispositionModified, "requested disposition modified"},
      {kFormatSyntaxAt, "format syntax error at or near %.*s"},
      {kConversionFailed, "floating point conversion failed"},
      {kInvalidTraps, "%d floating invalid traps"},
      {kOverflowTraps, "%d floating overflow traps"},
      {kZeroDivideTraps, "%d floating divide-by-zero traps"},
      {kUnderflowTraps, "%d floating underflow traps"},
      {kInternalError, "internal consistency check failure, file %s, line %d"},
      {kPermissionDenied, "permission to access file denied"},
      {kFileExists, "cannot overwrite existing file"},
      {kNamelistSyntax, "syntax error in NAMELIST input"},
      {kNamelistTooManyValues, "too many values for NAMELIST variable"},
      {kNamelistBadReference, "invalid reference to variable in NAMELIST input"},
      {kRewindError, "REWIND error"},
      {kDuplicateSpec, "duplicate file specifications"},
      {kRecordTooLong, "input record too long"},
      {kBackspaceError, "BACKSPACE error"},
      {kEndOfFile, "end-of-file during read"},
      {kRecordOutOfRange, "record number outside range"},
      {kNotDirectUnit, "OPEN or DEFINE FILE required"},
      {kTooManyRecords, "too many records in I/O statement"},
      {kCloseError, "CLOSE error"},
      {kFileNotFound, "file not found"},
      {kOpenFailure, "open failure"},
      {kMixedAccess, "mixed file access modes"},
      {kInvalidUnit, "invalid logical unit number"},
      {kEndfileError, "ENDFILE error"},
      {kUnitOpen, "unit already open"},
      {kSegmentFormat, "segmented record format error"},
      {kNonexistentRecord, "attempt to access non-existent record"},
      {kBadRecordLength, "inconsistent record length"},
      {kWriteError, "error during write"},
      {kReadError, "error during read"},
      {kRecursiveIo, "recursive I/O operation"},
      {kNoMemory, "insufficient virtual memory"},
      {kNoSuchDevice, "no such device"},
      {kNameError, "file name specification error"},
      {kInconsistentRecordType, "inconsistent record type"},
      {kKeywordValue, "keyword value error in OPEN statement"},
      {kInconsistent, "inconsistent OPEN/CLOSE parameters"},
      {kReadOnlyUnit, "write to READONLY file"},
      {kInvalidArgument, "invalid argument to FORTRAN Run-Time Library"},
      {kInconsistentOrganization, "inconsistent file organization"},
      {kRecordLocked, "specified record locked"},
      {kNoCurrentRecord, "no current record"},
      {kDeleteError, "DELETE error"},
      {kFindError, "FIND error"},
      {kNoSeek, "operation requires seek ability"},
      {kContention, "unresolved contention for Zet Fortran RTL global resource"},
      {kUnformattedToFormatted, "unformatted I/O to unit open for formatted transfers"},
      {kFormattedToUnformatted, "formatted I/O to unit open for unformatted transfers"},
      {kDirectToKeyed, "direct-access I/O to unit open for keyed access"},
      {kSequentialToDirect, "sequential-access I/O to unit open for direct access"},
      {kNeedsDisk, "operation requires file to be on disk or tape"},
      {kNeedsSequential, "operation requires sequential file organization and access"},
      {kEndOfRecord, "end of record during read"},
      {kListSyntax, "list-directed I/O syntax error"},
      {kInfiniteLoop, "infinite format loop"},
      {kTypeMismatch, "format/variable-type mismatch"},
      {kFormatSyntax, "syntax error in format"},
      {kOutputConversion, "output conversion error"},
      {kInputConversion, "input conversion error"},
      {kRecordOverflow, "output statement overflows record"},
      {kTooMuchData, "input statement requires too much data"},
      {kVarExprRange, "variable format expression value error"},
      {kFloatInvalid, "floating invalid"},
      {kIntegerOverflow, "integer overflow"},
      {kIntegerDivideByZero, "integer divide by zero"},
      {kFloatOverflow, "floating overflow"},
      {kFloatDivideByZero, "floating divide by zero"},
      {kFloatUnderflow, "floating underflow"},
      {kFloatInexact, "floating inexact"},
      {kDecimalOverflow, "decimal overflow"},
      {kDecimalDivideByZero, "decimal divide by zero"},
      {kDecimalInvalid, "decimal invalid"},
      {kReservedOperand, "reserved operand"},
      {kAssertionError, "assertion error"},
      {kNullPointer, "null pointer error"},
      {kStackOverflowTrap, "stack overflow"},
      {kStringLengthError, "string length error"},
      {kSubstringError, "substring error"},
      {kRangeError, "range error"},
      {kAlreadyAllocated, "allocatable array is already allocated"},
      {kNotAllocated, "allocatable array or pointer is not allocated"},
      {kIndexOutOfBoundsTrap, "array index out of bounds"},
      {kIndexOutOfBounds, "array index out of bounds for index %d"},
      {kOtherGentrap, "GENTRAP code = 0x%lx (%ld)"},
      {kAccessViolationException, "Program Exception - access violation"},
      {kMisalignmentException, "Program Exception - datatype misalignment"},
      {kBreakpointException, "Program Exception - breakpoint"},
      {kSingleStepException, "Program Exception - single step"},
      {kBoundsException, "Program Exception - array bounds exceeded"},
      {kDenormalException, "Program Exception - denormal floating-point operand"},
      {kFloatStackException, "Program Exception - floating stack check"},
      {kIntegerDivideException, "Program Exception - integer divide by zero"},
      {kIntegerOverflowException, "Program Exception - integer overflow"},
      {kPrivilegedException, "Program Exception - privileged instruction"},
      {kInPageException, "Program Exception - in page error"},
      {kIllegalInstructionException, "Program Exception - illegal instruction"},
      {kStatusNoncontinuable, "Program Exception - noncontinuable exception"},
      {kStackOverflowException, "Program Exception - stack overflow"},
      {kInvalidDispositionException, "Program Exception - invalid disposition"},
      {kOtherException, "Program Exception - exception code = 0x%lx (%ld)"},
      {kAbortEvent, "program aborting due to %s event"},
      {kSubscriptRange, "array or substring subscript expression out of range"},
      {kTerminalMismatch, "terminal I/O not consistent with OPEN options"},
      {kDirectNotAllowed, "direct I/O not consistent with OPEN options"},
      {kParameterMismatch, "file already open : parameter mismatch"},
      {kIofocus, "IOFOCUS illegal with non-window unit"},
      {kTitle, "TITLE illegal with non-window unit"},
      {kIllegalStatus, "illegal STATUS value"},
      {kIllegalMode, "illegal MODE value"},
      {kIllegalAccess, "illegal ACCESS value"},
      {kIllegalBlank, "illegal BLANK value"},
      {kIllegalForm, "illegal FORM value"},
      {kIllegalShare, "illegal SHARE value"},
      {kIllegalRecordNumber, "illegal record number"},
      {kIllegalRecl, "illegal RECL value"},
      {kEofOnTerminal, "EOF illegal on terminal device"},
      {kAccessNotAllowed, "access not allowed"},
      {kFileExistsCompat, "file already exists"},
      {kFileNotFoundCompat, "file not found"},
      {kOpenFailureCompat, "too many open files"},
      {kBadStructure, "illegal structure for unformatted file"},
      {kUnknownUnit, "unknown unit number"},
      {kBlockedEndOfFile, "end of file encountered"},
      {kTooManyBytes, "too many bytes read from unformatted record"},
      {kDirectRecordOverflow, "direct record overflow"},
      {kDateTooShort, "DATE argument to DATE_AND_TIME is too short (LEN=%d)"},
      {kTimeTooShort, "TIME argument to DATE_AND_TIME is too short (LEN=%d)"},
      {kZoneTooShort, "ZONE argument to DATE_AND_TIME is too short (LEN=%d)"},
      {kNoTemporaryMemory, "Cannot allocate array temporary - out of memory"},
      {kIllegalPosition, "Illegal POSITION value"},
      {kIllegalAction, "Illegal ACTION value"},
      {kDelimUnformatted, "DELIM= specifier not allowed for an UNFORMATTED file"},
      {kIllegalDelim, "Illegal DELIM value"},
      {kPadUnformatted, "PAD= specifier not allowed for an UNFORMATTED file"},
      {kIllegalPad, "illegal PAD value"},
      {kIllegalCarriageControl, "illegal CARRIAGECONTROL value"},
      {kEndOfRecordAlt, "End of record encountered"},
  };
  for (const Case& c : cases) {
    // The lookup goes by exact status, so a name with the right number but the wrong severity
    // yields null here, while one bound to another entry's status yields that entry's text.
    const char* text = catalog_text(c.s);
    // ASSERT and not EXPECT, since building a string_view from null in the next check would be
    // undefined. The first name not found ends the test, so the names after it go unchecked in
    // that run.
    ASSERT_NE(text, nullptr) << std::hex << c.s;
    // On failure the text that was found is printed, which shows the entry the name is really
    // bound to.
    EXPECT_TRUE(std::string_view(text).starts_with(c.text)) << std::hex << c.s << ": " << text;
  }
  // __FF_error numbers the compiler-support messages from kSubscriptRange.
  EXPECT_STREQ(catalog_text(kSubscriptRange + 1), "CHARACTER substring expression out of range");
}

}  // namespace
