// The parameter blocks that gfortran-compiled code passes to its I/O entry
// points, as measured from the compiler's own annotated assembly (the
// offset check under tests/ measures them again on every build). Only the
// fields whose presence bit is set are filled in; the others hold whatever
// was on the stack.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zg {

// Character specifiers come in two shapes, pointer first or length first;
// the blocks alternate between them field by field.
struct Char1 {
  const char* ptr;
  size_t len;
};
struct Char2 {
  size_t len;
  const char* ptr;
};

// Either shape, as the bridge uses it.
struct CharRef {
  char* ptr;
  size_t len;
};
inline CharRef ref(const Char1& c) { return {const_cast<char*>(c.ptr), c.len}; }
inline CharRef ref(const Char2& c) { return {const_cast<char*>(c.ptr), c.len}; }

// The head of every block.
struct Common {
  uint32_t flags;  // bits 0-1 our answer, the rest set by the compiler
  int32_t unit;
  const char* filename;  // the source file of the statement
  int32_t line;
  int32_t unused;
  size_t iomsg_len;
  char* iomsg;
  int32_t* iostat;
};

// Bits of Common::flags.
namespace cf {
constexpr uint32_t kResultMask = 3;  // what the compiled code branches on
constexpr uint32_t kResultError = 1;
constexpr uint32_t kResultEnd = 2;
constexpr uint32_t kResultEor = 3;
constexpr uint32_t kErr = 1u << 2;
constexpr uint32_t kEnd = 1u << 3;
constexpr uint32_t kEor = 1u << 4;
constexpr uint32_t kIostat = 1u << 5;
constexpr uint32_t kIomsg = 1u << 6;
}  // namespace cf

// Array descriptor: transfer_array items, internal array units, namelist.
struct Dim {
  ptrdiff_t stride;  // in elements of `span` bytes
  ptrdiff_t lower;
  ptrdiff_t upper;
};
struct ArrayDesc {
  char* base;
  ptrdiff_t offset;
  size_t elem_len;
  int32_t version;
  int8_t rank;
  int8_t type;
  int16_t attribute;
  ptrdiff_t span;  // bytes per element step
  Dim dim[15];
};

// Data-transfer statements (READ, WRITE, PRINT, INQUIRE IOLENGTH=).
struct DtBlock {
  Common common;
  int64_t rec;
  int64_t* size;
  int64_t* iolength;
  ArrayDesc* internal_array;
  Char1 format;
  Char2 advance;
  Char1 internal_unit;
  Char2 namelist_name;
  int32_t* id;
  int64_t pos;
  Char1 asynchronous;
  Char2 blank;
  Char1 decimal;
  Char2 delim;
  Char1 pad;
  Char2 round;
  Char1 sign;
  alignas(8) unsigned char priv[256];  // the library's own, one statement long
};

namespace dt {
constexpr uint32_t kList = 1u << 7;
constexpr uint32_t kNamelistRead = 1u << 8;
constexpr uint32_t kRec = 1u << 9;
constexpr uint32_t kSize = 1u << 10;
constexpr uint32_t kIolength = 1u << 11;
constexpr uint32_t kFormat = 1u << 12;
constexpr uint32_t kAdvance = 1u << 13;
constexpr uint32_t kInternalUnit = 1u << 14;
constexpr uint32_t kNamelist = 1u << 15;
constexpr uint32_t kId = 1u << 16;
constexpr uint32_t kPos = 1u << 17;
constexpr uint32_t kAsynchronous = 1u << 18;
constexpr uint32_t kBlank = 1u << 19;
constexpr uint32_t kDecimal = 1u << 20;
constexpr uint32_t kDelim = 1u << 21;
constexpr uint32_t kPad = 1u << 22;
constexpr uint32_t kRound = 1u << 23;
constexpr uint32_t kSign = 1u << 24;
constexpr uint32_t kF2003 = 1u << 25;
constexpr uint32_t kDtio = 1u << 26;
constexpr uint32_t kDec = 1u << 27;  // compiled with -fdec
}  // namespace dt

struct OpenBlock {
  Common common;
  int64_t recl;
  Char2 file;
  Char1 status;
  Char2 access;
  Char1 form;
  Char2 blank;
  Char1 position;
  Char2 action;
  Char1 delim;
  Char2 pad;
  Char1 convert;
  Char2 decimal;
  Char1 encoding;
  Char2 round;
  Char1 sign;
  Char2 asynchronous;
  int32_t* newunit;
  int32_t readonly;
  int32_t unused;
  Char2 carriagecontrol;
  Char1 share;
};

// Presence bits of OpenBlock, in field order from RECL.
namespace op {
constexpr uint32_t kRecl = 1u << 7, kFile = 1u << 8, kStatus = 1u << 9, kAccess = 1u << 10,
                   kForm = 1u << 11, kBlank = 1u << 12, kPosition = 1u << 13, kAction = 1u << 14,
                   kDelim = 1u << 15, kPad = 1u << 16, kConvert = 1u << 17, kDecimal = 1u << 18,
                   kEncoding = 1u << 19, kRound = 1u << 20, kSign = 1u << 21,
                   kAsynchronous = 1u << 22, kNewunit = 1u << 23, kReadonly = 1u << 24,
                   kCarriagecontrol = 1u << 25, kShare = 1u << 26;
}  // namespace op

struct CloseBlock {
  Common common;
  Char1 status;
};
namespace cl {
constexpr uint32_t kStatus = 1u << 7;
}

// REWIND, BACKSPACE, ENDFILE, FLUSH.
struct FileposBlock {
  Common common;
};

struct WaitBlock {
  Common common;
  int32_t* id;
};

struct InquireBlock {
  Common common;
  int32_t* exist;
  int32_t* opened;
  int32_t* number;
  int32_t* named;
  int64_t* nextrec;
  int64_t* recl;
  int64_t* pos;
  Char1 file;
  Char2 access;
  Char1 form;
  Char2 blank;
  Char1 position;
  Char2 action;
  Char1 delim;
  Char2 pad;
  Char1 name;
  Char2 sequential;
  Char1 direct;
  Char2 formatted;
  Char1 unformatted;
  Char2 read;
  Char1 write;
  Char2 readwrite;
  Char1 convert;
  uint32_t flags2;
  uint32_t unused;
  Char1 asynchronous;
  Char2 decimal;
  Char1 encoding;
  Char2 round;
  Char1 sign;
  int32_t* pending;
  int64_t* size;
  int32_t* id;
  Char1 stream;
  Char2 share;
  Char1 carriagecontrol;
};

// Presence bits of InquireBlock: the first word from EXIST, in field order.
namespace iq {
constexpr uint32_t kExist = 1u << 7, kOpened = 1u << 8, kNumber = 1u << 9, kNamed = 1u << 10,
                   kNextrec = 1u << 11, kRecl = 1u << 12, kPos = 1u << 13, kFile = 1u << 14,
                   kAccess = 1u << 15, kForm = 1u << 16, kBlank = 1u << 17, kPosition = 1u << 18,
                   kAction = 1u << 19, kDelim = 1u << 20, kPad = 1u << 21, kName = 1u << 22,
                   kSequential = 1u << 23, kDirect = 1u << 24, kFormatted = 1u << 25,
                   kUnformatted = 1u << 26, kRead = 1u << 27, kWrite = 1u << 28,
                   kReadwrite = 1u << 29, kConvert = 1u << 30, kFlags2 = 1u << 31;
// The second word (flags2).
constexpr uint32_t kAsynchronous = 1u << 0, kDecimal = 1u << 1, kEncoding = 1u << 2,
                   kRound = 1u << 3, kSign = 1u << 4, kPending = 1u << 5, kSize = 1u << 6,
                   kId = 1u << 7, kStream = 1u << 8, kShare = 1u << 9, kCarriagecontrol = 1u << 10;
}  // namespace iq

static_assert(sizeof(void*) == 8, "the blocks are laid out for x86_64");
static_assert(sizeof(Common) == 48);
static_assert(offsetof(DtBlock, format) == 80 && offsetof(DtBlock, advance) == 96);
static_assert(offsetof(DtBlock, namelist_name) == 128 && offsetof(DtBlock, sign) == 256);
static_assert(offsetof(DtBlock, priv) == 272 && sizeof(DtBlock) == 528);
static_assert(offsetof(OpenBlock, convert) == 200 && offsetof(OpenBlock, newunit) == 296);
static_assert(offsetof(OpenBlock, readonly) == 304 && offsetof(OpenBlock, share) == 328);
static_assert(sizeof(OpenBlock) == 344 && sizeof(CloseBlock) == 64);
static_assert(offsetof(InquireBlock, file) == 104 && offsetof(InquireBlock, convert) == 360);
static_assert(offsetof(InquireBlock, flags2) == 376 && offsetof(InquireBlock, asynchronous) == 384);
static_assert(offsetof(InquireBlock, pending) == 464 && offsetof(InquireBlock, stream) == 488);
static_assert(sizeof(InquireBlock) == 536);
static_assert(offsetof(ArrayDesc, rank) == 28 && offsetof(ArrayDesc, span) == 32);
static_assert(offsetof(ArrayDesc, dim) == 40 && sizeof(Dim) == 24);

}  // namespace zg
