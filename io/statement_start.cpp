#include "io/statement_start.h"

#include <array>
#include <iterator>
#include <utility>

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/statement.h"
#include "core/status.h"
#include "core/unit_table.h"
#include "io/direct_records.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/statement_modes.h"
#include "io/stream_position.h"

namespace zr {

namespace {

// The steps of a start after the unit is held, in the order a row lists
// them. A check that fails ends the start with its message status and
// IOSTAT status; the order decides which message a unit that fails
// several checks gets, and programs see it, so each row keeps its own.
enum class Step : uint8_t {
  End,
  Connect,             // an unconnected unit is opened implicitly, as the row says
  SetRecord,           // the unit moves to the statement's record number
  HasRecord,           // an unconnected unit has no current record (REWRITE)
  Writable,            // READONLY refuses output
  NotKeyed,            // keyed access refused with the mixed-access message
  KeyedRefused,        // keyed access refused with its own message
  Sequential,          // direct access refused
  SequentialOrCompat,  // direct access refused unless the compatibility option
  Direct,              // sequential access refused (direct transfers)
  DirectOrKeyed,       // sequential access refused (REWRITE)
  DirectUnit,          // FIND and DELETE need a unit connected or defined for direct access
  ConnectedUnit,       // DELETE: ... and connected
  NamesRecord,         // DELETE without a record number
  Relative,            // DELETE needs relative organization
  Formatted,           // formatted statements on unformatted units refused
  Unformatted,         // and the other way round
  Specifiers,          // the statement's own BLANK=, PAD=, DELIM=, SIGN=, DECIMAL=, ROUND=
  LeadingItems,        // POS= taken from the front of the items
  RecordInRange,       // the record number within the file's records
};

enum class Direction : uint8_t { None, Input, Output };
// How an unconnected unit is connected by the Connect step.
enum class Implicit : uint8_t { None, Sequential, Direct };

// What a statement is to its unit, beyond direction and access.
enum : uint8_t {
  // Its implicit connection is unformatted, with the conversion options
  // of the control-flag word.
  kUnformattedFile = 1,
  // A formatted transfer: reinterpretation and control-flag bits 22 and 23
  // go into the statement's control.
  kFormatControl = 2,
  // An unformatted transfer: the unit's transfer bits start clear.
  kUnformattedTransfer = 4 | kUnformattedFile,
};

struct Rule {
  Stmt stmt;
  uint8_t kind;  // SK_ code the unit is held under (messages, held-record rules)
  // Input statements need an existing file when they connect the unit
  // (STATUS='OLD'); the others create it ('UNKNOWN'). Output writes at a
  // POS= position.
  Direction direction;
  Implicit implicit;
  uint8_t traits;
  // Internal files: the anonymous unit, named for messages, whose
  // connection options are the statement's.
  const char* internal;
  Step steps[8];
};

// What a transfer is to its own specifiers (BLANK=, PAD=, ...), which
// io/statement_modes checks against it. Internal formatted statements and
// REWRITE take theirs in their entry points, after the unit's defaults and
// the record are settled.
constexpr uint32_t statement_use(Stmt k) {
  switch (k) {
    case Stmt::ReadSeqFmt: return SU_READ | SU_FORMATTED;
    case Stmt::WriteSeqFmt: return SU_WRITE | SU_FORMATTED;
    case Stmt::ReadSeqList: return SU_READ | SU_LIST;
    case Stmt::WriteSeqList: return SU_WRITE | SU_LIST;
    case Stmt::ReadSeqNml: return SU_READ | SU_NAMELIST;
    case Stmt::WriteSeqNml: return SU_WRITE | SU_NAMELIST;
    case Stmt::ReadSeqUnf: return SU_READ | SU_UNFORMATTED;
    case Stmt::WriteSeqUnf: return SU_WRITE | SU_UNFORMATTED;
    case Stmt::ReadDirFmt: return SU_READ | SU_FORMATTED;
    case Stmt::WriteDirFmt: return SU_WRITE | SU_FORMATTED;
    case Stmt::ReadDirUnf: return SU_READ | SU_UNFORMATTED;
    case Stmt::WriteDirUnf: return SU_WRITE | SU_UNFORMATTED;
    case Stmt::ReadIntList: return SU_READ | SU_LIST;
    case Stmt::WriteIntList: return SU_WRITE | SU_LIST;
    case Stmt::ReadIntNml: return SU_READ | SU_NAMELIST;
    case Stmt::WriteIntNml: return SU_WRITE | SU_NAMELIST;
    default: return 0;
  }
}

using enum Step;
constexpr Direction kIn = Direction::Input, kOut = Direction::Output, kNone = Direction::None;
constexpr Implicit kNo = Implicit::None, kSeq = Implicit::Sequential, kDir = Implicit::Direct;
constexpr uint8_t kFmt = kFormatControl, kUnf = kUnformattedTransfer;

// One row per statement kind, in the order of Stmt.
// clang-format off
constexpr Rule kRules[] = {
  // Sequential transfers.
  {Stmt::ReadSeqFmt,   SK_READ,      kIn,  kSeq, kFmt, nullptr,
   {Connect, Sequential, Formatted, Specifiers, LeadingItems}},
  {Stmt::WriteSeqFmt,  SK_WRITE_SEQ, kOut, kSeq, kFmt, nullptr,
   {Connect, Writable, Sequential, Formatted, Specifiers, LeadingItems}},
  {Stmt::ReadSeqList,  SK_READ,      kIn,  kSeq, 0,    nullptr,
   {Connect, KeyedRefused, Formatted, Specifiers, LeadingItems}},
  {Stmt::WriteSeqList, SK_WRITE_SEQ, kOut, kSeq, 0,    nullptr,
   {Connect, Writable, NotKeyed, SequentialOrCompat, Formatted, Specifiers, LeadingItems}},
  {Stmt::ReadSeqNml,   SK_READ,      kIn,  kSeq, 0,    nullptr,
   {Connect, Sequential, Formatted, Specifiers}},
  {Stmt::WriteSeqNml,  SK_WRITE,     kOut, kSeq, 0,    nullptr,
   {Connect, Writable, Sequential, Formatted, Specifiers}},
  {Stmt::ReadSeqUnf,   SK_READ,      kIn,  kSeq, kUnf, nullptr,
   {Connect, SequentialOrCompat, Unformatted, Specifiers, LeadingItems}},
  {Stmt::WriteSeqUnf,  SK_WRITE,     kOut, kSeq, kUnf, nullptr,
   {Connect, Writable, SequentialOrCompat, Unformatted, Specifiers, LeadingItems}},
  // Direct-access transfers.
  {Stmt::ReadDirFmt,   SK_READ,      kIn,  kDir, kFmt, nullptr,
   {Connect, SetRecord, KeyedRefused, Direct, Formatted, RecordInRange, Specifiers}},
  {Stmt::WriteDirFmt,  SK_WRITE,     kOut, kDir, kFmt, nullptr,
   {Connect, SetRecord, Writable, KeyedRefused, Direct, Formatted, RecordInRange, Specifiers}},
  {Stmt::ReadDirUnf,   SK_READ,      kIn,  kDir, kUnf, nullptr,
   {Connect, SetRecord, KeyedRefused, Direct, Unformatted, RecordInRange, Specifiers}},
  {Stmt::WriteDirUnf,  SK_WRITE,     kOut, kDir, kUnf, nullptr,
   {Connect, SetRecord, Writable, KeyedRefused, Direct, Unformatted, RecordInRange, Specifiers}},
  // REWRITE of the current record; keyed files have no record layer here,
  // so that their records cannot be reached.
  {Stmt::RewriteFmt,   SK_REWRITE,   kOut, kNo,  kFmt, nullptr,
   {HasRecord, Writable, DirectOrKeyed, Formatted, KeyedRefused}},
  {Stmt::RewriteUnf,   SK_REWRITE,   kOut, kNo,  kUnf, nullptr,
   {HasRecord, Writable, DirectOrKeyed, Unformatted, KeyedRefused}},
  // Internal files.
  {Stmt::ReadIntFmt,   SK_READ,      kIn,  kNo,  kFmt, "Internal Formatted Read or DECODE",  {}},
  {Stmt::WriteIntFmt,  SK_WRITE,     kOut, kNo,  kFmt, "Internal Formatted Write or ENCODE", {}},
  {Stmt::ReadIntList,  SK_READ,      kIn,  kNo,  0,    "Internal List-Directed Read",        {Specifiers}},
  {Stmt::WriteIntList, SK_WRITE,     kOut, kNo,  0,    "Internal List-Directed Write",       {Specifiers}},
  {Stmt::ReadIntNml,   SK_READ,      kIn,  kNo,  0,    "Internal Namelist Read",             {Specifiers}},
  {Stmt::WriteIntNml,  SK_WRITE,     kOut, kNo,  0,    "Internal Namelist Write",            {Specifiers}},
  // OPEN, CLOSE and INQUIRE settle the connection themselves.
  {Stmt::Open,         SK_OPEN,      kNone, kNo, 0,    nullptr, {}},
  {Stmt::Close,        SK_CLOSE,     kNone, kNo, 0,    nullptr, {}},
  {Stmt::Inquire,      SK_INQUIRE,   kNone, kNo, 0,    nullptr, {}},
  // Positioning an unconnected unit does nothing; ENDFILE connects it.
  {Stmt::Rewind,       SK_REWIND,    kNone, kNo,  0,   nullptr, {}},
  {Stmt::Backspace,    SK_BACKSPACE, kNone, kNo,  0,   nullptr, {}},
  {Stmt::Endfile,      SK_ENDFILE,   kNone, kSeq, kUnformattedFile, nullptr, {Connect}},
  {Stmt::Eof,          SK_EOF,       kNone, kNo,  0,   nullptr, {}},
  {Stmt::Flush,        SK_FLUSH,     kNone, kNo,  0,   nullptr, {}},
  // Records of direct-access units. DELETE names its record, of a file of
  // relative organization; FIND connects a unit that DEFINE FILE prepared.
  {Stmt::Delete,       SK_DELETE,    kOut,  kNo,  0,   nullptr,
   {Writable, NamesRecord, Relative, DirectUnit, ConnectedUnit, RecordInRange}},
  {Stmt::Find,         SK_FIND,      kNone, kDir, kUnformattedFile, nullptr,
   {DirectUnit, Connect, RecordInRange}},
  {Stmt::Unlock,       SK_UNLOCK,    kNone, kNo,  0,   nullptr, {}},
  {Stmt::DefineFile,   SK_DEFINE_FILE, kNone, kNo, 0,  nullptr, {}},
};
// clang-format on

constexpr bool rules_in_order() {
  if (std::size(kRules) != size_t(Stmt::Count)) return false;
  for (size_t i = 0; i < std::size(kRules); ++i)
    if (kRules[i].stmt != Stmt(i)) return false;
  return true;
}
static_assert(rules_in_order(), "one rule per statement kind, in the order of Stmt");

// A check: the unit fails it when `fails` holds.
struct Refusal {
  bool fails;
  status_t message;
  status_t iostat;
};

[[gnu::always_inline]] inline Refusal check(Step step, const LUB* L, const StatementCall& call) {
  const uint32_t f1 = L->conn.flags;
  switch (step) {
    case HasRecord: return {!(f1 & CN_CONNECTED), kNoCurrentRecord, kNoCurrentRecord};
    case Writable: return {(f1 & CN_READ_ONLY) != 0, kReadOnlyUnit, kReadOnlyUnit};
    case NotKeyed: return {(f1 & CN_KEYED) != 0, kMixedAccess, kMixedAccess};
    case KeyedRefused: return {(f1 & CN_KEYED) != 0, kDirectToKeyed, kMixedAccess};
    case Sequential: return {(f1 & CN_DIRECT) != 0, kSequentialToDirect, kMixedAccess};
    case SequentialOrCompat:
      return {(f1 & CN_DIRECT) && !(L->conn.options & OPT_COMPAT_RECORDS), kSequentialToDirect,
              kMixedAccess};
    case Direct: return {!(f1 & CN_DIRECT), kDirectNotAllowed, kDirectNotAllowed};
    case DirectOrKeyed: return {!(f1 & (CN_DIRECT | CN_KEYED)), kMixedAccess, kMixedAccess};
    case DirectUnit: return {!(f1 & CN_DIRECT), kNotDirectUnit, kNotDirectUnit};
    case ConnectedUnit: return {!(f1 & CN_CONNECTED), kNotDirectUnit, kNotDirectUnit};
    case NamesRecord: return {(call.control & CF_DELETE_CURRENT) != 0, kDeleteError, kDeleteError};
    case Relative: return {L->conn.organization != ORG_RELATIVE, kDeleteError, kDeleteError};
    case Formatted:
      return {!(f1 & CN_FORMATTED) || L->stmt.format_state == nullptr, kFormattedToUnformatted,
              kMixedAccess};
    case Unformatted: return {(f1 & CN_FORMATTED) != 0, kUnformattedToFormatted, kMixedAccess};
    case RecordInRange: {
      const status_t s = check_record_number(L, call.rec);
      return {s != kOk, s, s};
    }
    default: break;
  }
  return {false, kOk, kOk};
}

// Connects an unconnected unit as the row says. Returns 0 or the failure.
status_t connect_implicitly(const Rule& r, LUB* L, uint32_t control) {
  if (L->conn.flags & CN_CONNECTED) return kOk;
  const bool unformatted = r.traits & kUnformattedFile;
  record_connection_options(L, control, unformatted);
  return implicit_open(L, r.implicit == Implicit::Direct ? ACC_DIRECT : ACC_SEQUENTIAL,
                       r.direction == Direction::Input ? STAT_OLD : STAT_UNKNOWN,
                       unformatted ? FORM_UNFORMATTED : FORM_FORMATTED);
}

// Ends the start with a refusal; false, so that no further step runs.
bool refuse(LUB* L, status_t message, status_t iostat, int32_t* result) {
  *result = report_unit_failure(ACT_RELEASE, message, iostat, L);
  return false;
}

// Step S of the start of kind K. False when it ended the start, with
// *result set.
template <Stmt K, Step S>
bool step(LUB* L, const StatementCall& call, int32_t* result) {
  constexpr const Rule& r = kRules[static_cast<size_t>(K)];
  if constexpr (S == End) {
    return true;
  } else if constexpr (S == Connect) {
    const status_t s = connect_implicitly(r, L, call.control);
    if (s != kOk) *result = report_unit_failure(ACT_RESET, s, s, L);
    return s == kOk;
  } else if constexpr (S == SetRecord) {
    L->pos.record_number = call.rec;
    return true;
  } else if constexpr (S == Specifiers) {
    static_assert(statement_use(K) != 0, "a statement with its own specifiers says what it is");
    const status_t s = take_statement_modes(L, call.control, statement_use(K), call.desc,
                                            call.addr);
    return s == kOk || refuse(L, s, s, result);
  } else if constexpr (S == LeadingItems) {
    if (!(call.control & CF_POS)) return true;
    const status_t s = take_stream_pos(L, r.direction == Direction::Output, call.desc, call.addr);
    return s == kOk || refuse(L, s, s, result);
  } else {
    const Refusal c = check(S, L, call);
    return !c.fails || refuse(L, c.message, c.iostat, result);
  }
}

template <Stmt K, size_t... I>
bool run_steps(LUB* L, const StatementCall& call, int32_t* result, std::index_sequence<I...>) {
  return (step<K, kRules[static_cast<size_t>(K)].steps[I]>(L, call, result) && ...);
}

// The start of one kind. Its row is a constant, so that its steps come out
// as straight code, as if written out in the entry point.
template <Stmt K>
LUB* start(const StatementCall& call, int32_t* result) {
  constexpr const Rule& r = kRules[static_cast<size_t>(K)];
  *result = 0;
  LUB* L = begin_statement(call.block, r.internal ? kAnonymousUnit : call.unit, call.control,
                           r.kind, result);
  if (L == nullptr) return nullptr;
  if constexpr ((r.traits & kFormatControl) != 0) record_formatted_sequential_bits(L, call.control);
  if constexpr ((r.traits & kUnformattedTransfer) == kUnformattedTransfer) L->stmt.unf_flags = 0;
  if constexpr (r.internal != nullptr) {
    // The internal unit lives for this statement only: the statement's
    // options are its connection.
    L->id.file_name = const_cast<char*>(r.internal);
    record_connection_options(L, call.control, false);
  }
  constexpr size_t kSteps = std::size(Rule{}.steps);
  return run_steps<K>(L, call, result, std::make_index_sequence<kSteps>()) ? L : nullptr;
}

using StartFn = LUB* (*)(const StatementCall&, int32_t*);

template <size_t... I>
constexpr std::array<StartFn, sizeof...(I)> make_starts(std::index_sequence<I...>) {
  return {&start<Stmt(I)>...};
}

constexpr std::array<StartFn, size_t(Stmt::Count)> kStarts = make_starts(
    std::make_index_sequence<size_t(Stmt::Count)>());

}  // namespace

LUB* start_statement(Stmt k, const StatementCall& call, int32_t* result) {
  return kStarts[static_cast<size_t>(k)](call, result);
}

}  // namespace zr
