// Applying an open request to a unit: the meaning of every OPEN specifier on
// the LUB, the defaults of the absent ones and the checks of their
// combinations, and the CONVERT setting with its FORT_CONVERTn override.
#include "io/open_request.h"

#include "core/format_state.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "io/close.h"
#include "platform/platform.h"

namespace zr {

namespace {

// ---- Keyword value tables -------------------------------------------------

struct KeywordRow {
  // Upper case without trailing blanks, because lookup_keyword_value folds only the caller's text
  // before comparing.
  const char* text;
  int32_t code;
};

constexpr KeywordRow kAccessRows[] = {{"SEQUENTIAL", ACC_SEQUENTIAL},
                                      {"DIRECT", ACC_DIRECT},
                                      {"APPEND", ACC_APPEND},
                                      {"KEYED", ACC_KEYED},
                                      {"STREAM", ACC_STREAM}};
constexpr KeywordRow kBlankRows[] = {{"ZERO", BLANK_ZERO}, {"NULL", BLANK_NULL}};
constexpr KeywordRow kCarriageRows[] = {
    {"FORTRAN", CARR_FORTRAN}, {"LIST", CARR_LIST}, {"NONE", CARR_NONE}};
// SAVE and KEEP share one code. keyword_text returns the first row with a code, so DISP_KEEP reads
// back as SAVE; swapping the two rows would change that.
constexpr KeywordRow kDisposeRows[] = {{"SAVE", DISP_KEEP},
                                       {"KEEP", DISP_KEEP},
                                       {"DELETE", DISP_DELETE},
                                       {"PRINT", DISP_PRINT},
                                       {"SUBMIT", DISP_SUBMIT},
                                       {"PRINT/DELETE", DISP_PRINT_DELETE},
                                       {"SUBMIT/DELETE", DISP_SUBMIT_DELETE}};
constexpr KeywordRow kFormRows[] = {
    {"FORMATTED", FORM_FORMATTED}, {"UNFORMATTED", FORM_UNFORMATTED}, {"BINARY", FORM_BINARY}};
constexpr KeywordRow kOrganizationRows[] = {
    {"SEQUENTIAL", ORG_SEQUENTIAL}, {"RELATIVE", ORG_RELATIVE}, {"INDEXED", ORG_INDEXED}};
constexpr KeywordRow kRecordTypeRows[] = {{"FIXED", RT_FIXED},         {"VARIABLE", RT_VARIABLE},
                                          {"SEGMENTED", RT_SEGMENTED}, {"STREAM", RT_STREAM},
                                          {"STREAM_LF", RT_STREAM_LF}, {"STREAM_CR", RT_STREAM_CR}};
constexpr KeywordRow kStatusRows[] = {{"OLD", STAT_OLD},
                                      {"NEW", STAT_NEW},
                                      {"SCRATCH", STAT_SCRATCH},
                                      {"UNKNOWN", STAT_UNKNOWN},
                                      {"REPLACE", STAT_REPLACE}};
constexpr KeywordRow kConvertRows[] = {{"BIG_ENDIAN", CONV_BIG_ENDIAN},
                                       {"LITTLE_ENDIAN", CONV_LITTLE_ENDIAN},
                                       {"MORD", CONV_MORD},
                                       {"MORG", CONV_MORG},
                                       {"IBM", CONV_IBM},
                                       {"CRAY", CONV_CRAY},
                                       {"FDX", CONV_FDX},
                                       {"FGX", CONV_FGX},
                                       {"NATIVE", CONV_NATIVE}};
constexpr KeywordRow kActionRows[] = {
    {"READ", ACTION_READ}, {"READWRITE", ACTION_READWRITE}, {"WRITE", ACTION_WRITE}};
constexpr KeywordRow kDelimRows[] = {
    {"APOSTROPHE", DELIM_APOSTROPHE}, {"NONE", DELIM_NONE}, {"QUOTE", DELIM_QUOTE}};
constexpr KeywordRow kPadRows[] = {{"NO", PAD_NO}, {"YES", PAD_YES}};
constexpr KeywordRow kPositionRows[] = {
    {"APPEND", POS_APPEND}, {"ASIS", POS_ASIS}, {"REWIND", POS_REWIND}};
constexpr KeywordRow kShareRows[] = {{"COMPAT", SHR_COMPAT},
                                     {"DENYNONE", SHR_DENYNONE},
                                     {"DENYRD", SHR_DENYRD},
                                     {"DENYRW", SHR_DENYRW},
                                     {"DENYWR", SHR_DENYWR}};
constexpr KeywordRow kDecimalRows[] = {{"POINT", DECIMAL_POINT}, {"COMMA", DECIMAL_COMMA}};
constexpr KeywordRow kRoundRows[] = {{"UP", ROUND_UP_MODE},
                                     {"DOWN", ROUND_DOWN_MODE},
                                     {"ZERO", ROUND_ZERO_MODE},
                                     {"NEAREST", ROUND_NEAREST_MODE},
                                     {"COMPATIBLE", ROUND_COMPATIBLE_MODE},
                                     {"PROCESSOR_DEFINED", ROUND_PROCESSOR_MODE}};
constexpr KeywordRow kSignRows[] = {
    {"PLUS", SIGN_PLUS}, {"SUPPRESS", SIGN_SUPPRESS}, {"PROCESSOR_DEFINED", SIGN_PROCESSOR}};
// UTF-8 files are read and written byte for byte, as the default encoding is.
constexpr KeywordRow kEncodingRows[] = {{"DEFAULT", ENC_DEFAULT}, {"UTF-8", ENC_UTF8}};
constexpr KeywordRow kAsynchronousRows[] = {{"NO", ASYNC_NO}, {"YES", ASYNC_YES}};

// Indexed by Specifier.
constexpr std::span<const KeywordRow> kTables[] = {
    kAccessRows,       kBlankRows,      kCarriageRows, kDisposeRows,     kFormRows,
    kOrganizationRows, kRecordTypeRows, kStatusRows,   kConvertRows,     kActionRows,
    kDelimRows,        kPadRows,        kPositionRows, kShareRows,       kDecimalRows,
    kRoundRows,        kSignRows,       kEncodingRows, kAsynchronousRows};
// This catches a missing or an extra table but not two swapped ones, so a new table must go at the
// position of its Specifier enumerator.
static_assert(std::size(kTables) == static_cast<size_t>(Specifier::Asynchronous) + 1);

// Folds ASCII letters only and does not depend on the locale: 'a' is 97 and gives 65, 'A'.
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// ---- FORT_CONVERTn values ---------------------------------------------------

struct ConvertEnv {
  const char* text;
  // The next three fields are what apply_convert writes to the unit: the CN_CONVERT flag, the
  // CN_BIG_ENDIAN flag and convert_kind.
  bool convert;
  bool big_endian;
  uint8_t kind;
};

// Each row sets the byte order outright. CONVERT='MORD' keeps the unit's present CN_BIG_ENDIAN
// flag, while MORD from the environment clears it.
constexpr ConvertEnv kConvertEnv[] = {
    {"NATIVE", false, false, CK_IEEE},   {"LITTLE_ENDIAN", false, false, CK_IEEE},
    {"BIG_ENDIAN", true, true, CK_IEEE}, {"MORD", true, false, CK_MORD},
    {"MORG", true, false, CK_MORG},      {"FDX", true, false, CK_FDX},
    {"FGX", true, false, CK_FGX},        {"IBM", true, true, CK_IBM},
    {"CRAY", true, true, CK_CRAY}};

// ---- Defaults of an absent RECL ---------------------------------------------

struct ReclDefault {
  // The length in bytes with any record overhead already included; recl below is the figure as
  // RECL= would give it.
  uint32_t record_length;
  uint32_t recl;
};
constexpr ReclDefault kReclBinary = {1024, 65536};  // binary and compatible unformatted
constexpr ReclDefault kReclCompatFormatted = {1024, 1024};
// 510 four-byte words are 2040 bytes, and the 8 bytes that apply_record_length adds for a variable
// record make 2048.
constexpr ReclDefault kReclUnformatted = {2048, 510};
constexpr ReclDefault kReclFormatted = {133, 132};

// The largest record length in bytes a unit may have; a RECL whose byte count
// would exceed it is refused rather than wrapping around.
constexpr uint64_t kMaxRecordLength = 0x7FFFFFF0u;

// The four form flags exclude one another; apply_open_request clears them all before it sets the
// one it chose.
constexpr uint32_t kFormMask = CN_FORMATTED | CN_UNFORMATTED | CN_COMPAT_FORM | CN_BINARY;

bool compat(const LUB* L) { return (L->conn.options & OPT_COMPAT) != 0; }

// The form flag FORM gives, or 0 for an invalid code. Absent: formatted for
// sequential access (with or without append), else what UNFORMATTED gives.
uint32_t form_flag_of(int32_t form, int32_t access, const LUB* L) {
  // A stream file has no records to block: its unformatted form is plain.
  const bool stream = L->conn.stream_access != 0;
  // This reads stream_access from the unit, so when a request is applied apply_access must have
  // run before.
  uint32_t unformatted = (L->conn.options & OPT_BLOCKED) && !stream ? CN_COMPAT_FORM
                                                                    : CN_UNFORMATTED;
  switch (form) {
    case 0:
      // Stream access needs its own test here, because settled_access reports a stream unit as
      // ACC_SEQUENTIAL, which would otherwise default to formatted.
      return (access == ACC_DIRECT || access == ACC_KEYED || stream) ? unformatted : CN_FORMATTED;
    case FORM_FORMATTED: return CN_FORMATTED;
    case FORM_UNFORMATTED: return unformatted;
    // No row of kFormRows yields this code, so a character FORM= value can't produce it; it has to
    // come as a number.
    case FORM_BINARY_ALT:
    case FORM_BINARY: return CN_BINARY;
    default: return 0;
  }
}

// ---- The steps of applying a request ----------------------------------------

// READONLY, then ACTION and MODE, which are read the same way.
status_t apply_action(int32_t code, status_t invalid, LUB* L) {
  // Runs once for ACTION and once for MODE on the same flags, so a restriction set by READONLY or
  // by ACTION is still seen when MODE is applied. The caller passes the status for a bad code so
  // that the right keyword is blamed.
  switch (code) {
    case 0: return kOk;
    case ACTION_READ: L->conn.flags |= CN_READ_ONLY; return kOk;
    // READWRITE records nothing, since a unit with neither restriction flag is open to both
    // directions; it only has to agree with what came before.
    case ACTION_READWRITE: return (L->conn.flags & CN_READ_ONLY) ? kInconsistent : kOk;
    case ACTION_WRITE:
      if (L->conn.flags & CN_READ_ONLY) return kInconsistent;
      L->conn.flags |= CN_WRITE_ONLY;
      return kOk;
    default: return invalid;
  }
}

// Must follow apply_action, because APPEND is refused on a unit that is already marked read-only.
status_t apply_access(int32_t code, LUB* L) {
  switch (code) {
    case 0:
    // Sequential access has no flag of its own; settled_access concludes it from the absence of
    // CN_DIRECT and CN_KEYED.
    case ACC_SEQUENTIAL: return kOk;
    case ACC_DIRECT: L->conn.flags |= CN_DIRECT; return kOk;
    case ACC_APPEND:
      if (L->conn.flags & CN_READ_ONLY) return kInconsistent;
      L->conn.flags |= CN_APPEND;
      return kOk;
    case ACC_KEYED: L->conn.flags |= CN_KEYED; return kOk;
    // Stream access moves like sequential access, by bytes instead of
    // records, and adds POS=.
    case ACC_STREAM: L->conn.stream_access = 1; return kOk;
    default: return pick_status(L, kInvalidArgument, kIllegalAccess);
  }
}

// Must follow both apply_action and apply_access, whose CN_READ_ONLY and CN_APPEND flags it tests,
// and precede apply_dispose, which tests the CN_SCRATCH set here.
status_t apply_status(int32_t code, LUB* L) {
  switch (code) {
    case 0:
    case STAT_OLD:
    case STAT_UNKNOWN: return kOk;
    case STAT_NEW:
    case STAT_SCRATCH:
    case STAT_REPLACE:
      // Creating a file contradicts a unit that may only read it, and (in
      // the ordinary mode) appending to it.
      if (L->conn.flags & CN_READ_ONLY) return kInconsistent;
      if ((L->conn.flags & CN_APPEND) && !compat(L)) return kInconsistent;
      if (code == STAT_SCRATCH) L->conn.flags |= CN_SCRATCH;
      return kOk;
    default: return pick_status(L, kInvalidArgument, kIllegalStatus);
  }
}

status_t apply_dispose(int32_t code, LUB* L) {
  // The cast turns a negative code into a large number, so one comparison covers both ends: -1
  // becomes 4294967295 and is refused. The other range checks on request codes work the same way.
  if (static_cast<uint32_t>(code) > DISP_SUBMIT_DELETE) return kInvalidArgument;
  // Leaving here, before the scratch test, lets a scratch file be opened without DISPOSE=.
  if (code == DISP_NONE) return kOk;
  bool deletes = code == DISP_DELETE || code == DISP_PRINT_DELETE || code == DISP_SUBMIT_DELETE;
  // A scratch file can only be deleted; a read-only unit can't delete.
  if (code != DISP_DELETE && (L->conn.flags & CN_SCRATCH)) return kInconsistent;
  if (deletes && (L->conn.flags & CN_READ_ONLY)) return kInconsistent;
  // The combined codes set two flags: PRINT/DELETE gives CN_DISP_DELETE and CN_DISP_PRINT. KEEP
  // sets none.
  if (deletes) L->conn.flags |= CN_DISP_DELETE;
  if (code == DISP_PRINT || code == DISP_PRINT_DELETE) L->conn.flags |= CN_DISP_PRINT;
  if (code == DISP_SUBMIT || code == DISP_SUBMIT_DELETE) L->conn.flags |= CN_DISP_SUBMIT;
  return kOk;
}

// Relies on the form flag, the record type and the carriage control being settled, so
// apply_open_request calls it after those steps.
status_t apply_record_length(const OpenRequest* r, LUB* L) {
  // RECL counts four-byte words only for plain unformatted units. Binary and CN_COMPAT_FORM units
  // count bytes, as do units prepared by DEFINE FILE and requests that gave the length in bytes.
  bool words = (L->conn.flags & CN_UNFORMATTED) && !(L->conn.flags & CN_DEFINED) &&
               !r->recl_in_bytes;
  if (words) L->conn.flags |= CN_RECL_WORDS;
  // Zero stands for an absent RECL, because the request starts zeroed; an explicit RECL=0 is
  // therefore treated as absent too.
  if (r->recl == 0) {
    // Fixed-length and direct records can't be located without a length, so these units get no
    // default.
    if (L->conn.record_type == RT_FIXED || (L->conn.flags & CN_DIRECT))
      return pick_status(L, kBadRecordLength, kIllegalRecordNumber);
    const ReclDefault* d = &kReclFormatted;
    if (L->conn.flags & (CN_BINARY | CN_COMPAT_FORM)) d = &kReclBinary;
    else if (L->conn.flags & CN_UNFORMATTED) d = &kReclUnformatted;
    else if (compat(L)) d = &kReclCompatFormatted;
    // Both values come from the table as they are; the overhead added further down must not be
    // added to them again.
    L->conn.record_length = d->record_length;
    L->conn.recl = d->recl;
    L->conn.flags |= CN_RECL_DEFAULTED;
    return kOk;
  }
  if (r->recl < 1) return pick_status(L, kBadRecordLength, kIllegalRecl);
  // The product is formed in 64 bits because the largest RECL, 2147483647, times 4 is 8589934588
  // and would wrap in 32. As an example, RECL=100 in words on a variable-length unit gives 400 + 8
  // = 408 bytes.
  uint64_t bytes = static_cast<uint64_t>(r->recl) * (words ? 4 : 1);
  switch (L->conn.record_type) {
    case RT_VARIABLE:
    case RT_VARIABLE4: bytes += 8; break;  // leading and trailing length words
    case RT_SEGMENTED: bytes += 4; break;  // one segment control word
    case RT_STREAM_LF:
    case RT_STREAM_CR:
      // Carriage control still at CC_UNDECIDED does not count as none, so no byte is added for it.
      // With CC_NONE, RECL=80 gives 81.
      if (L->conn.carriage_control == CC_NONE) bytes += 1;
      break;
    default: break;
  }
  // Checked before either field is stored, so a refused RECL leaves both lengths unchanged. With
  // variable records counted in words the largest accepted value is 536870906: times 4 plus 8 is
  // exactly 2147483632.
  if (bytes > kMaxRecordLength) return pick_status(L, kBadRecordLength, kIllegalRecl);
  // Kept in the units the program used; CN_RECL_WORDS tells whether they are words, while
  // record_length is in bytes.
  L->conn.recl = static_cast<uint32_t>(r->recl);
  L->conn.record_length = static_cast<uint32_t>(bytes);
  return kOk;
}

status_t apply_blank(int32_t code, LUB* L) {
  switch (code) {
    case 0:
      // Under OPT_CLASSIC an absent BLANK leaves the flag as it stands instead of clearing it.
      if (!(L->conn.options & OPT_CLASSIC)) L->modes.flags |= MD_BLANK_NULL;
      return kOk;
    case BLANK_NULL: L->modes.flags |= MD_BLANK_NULL; return kOk;
    case BLANK_ZERO: L->modes.flags &= ~MD_BLANK_NULL; return kOk;
    default: return pick_status(L, kInvalidArgument, kIllegalBlank);
  }
}

status_t apply_delim(int32_t code, LUB* L) {
  // Even DELIM='NONE' is refused on a unit that is not formatted, because its code is not zero;
  // only an absent DELIM passes.
  if (code != 0 && !(L->conn.flags & CN_FORMATTED))
    return pick_status(L, kInconsistent, kDelimUnformatted);
  switch (code) {
    case 0:
    case DELIM_NONE: L->modes.delimiter = 0; return kOk;
    case DELIM_APOSTROPHE: L->modes.delimiter = '\''; return kOk;
    case DELIM_QUOTE: L->modes.delimiter = '"'; return kOk;
    default: return pick_status(L, kInvalidArgument, kIllegalDelim);
  }
}

status_t apply_pad(int32_t code, LUB* L) {
  // Needs the form flag to be settled, as apply_delim does; an explicit PAD of either value is
  // refused on a unit that is not formatted.
  if (code != 0 && !(L->conn.flags & CN_FORMATTED))
    return pick_status(L, kInconsistent, kPadUnformatted);
  switch (code) {
    case PAD_NO: L->modes.flags &= ~MD_PAD; return kOk;
    case 0:
    case PAD_YES:
      // Padding follows the standard-semantics option of the program.
      if (L->conn.options & OPT_STD_SEMANTICS) L->modes.flags |= MD_PAD;
      else L->modes.flags &= ~MD_PAD;
      return kOk;
    default: return pick_status(L, kInvalidArgument, kIllegalPad);
  }
}

status_t apply_share(int32_t code, LUB* L) {
  // The old sharing bits go first, so that one choice replaces another instead of being combined
  // with it. An invalid code leaves none set.
  L->conn.flags &= ~CN_SHARE_MASK;
  switch (code) {
    case 0:
    case SHR_COMPAT:
    case SHR_DENYNONE: L->conn.flags |= CN_SHARE_COMPAT; return kOk;
    case SHR_DENYRD: L->conn.flags |= CN_SHARE_DENYRD; return kOk;
    case SHR_DENYRW: L->conn.flags |= CN_SHARE_DENYRW; return kOk;
    case SHR_DENYWR: L->conn.flags |= CN_SHARE_DENYWR; return kOk;
    default: return pick_status(L, kInvalidArgument, kIllegalShare);
  }
}

// DECIMAL, ROUND, SIGN and ENCODING, which only a formatted unit takes,
// and ASYNCHRONOUS, which any unit takes.
status_t apply_formatted_modes(const OpenRequest* r, bool formatted, LUB* L) {
  struct Mode {
    // last is the highest valid code of the specifier; field points into the unit, so storing
    // through it changes the unit directly.
    int32_t code, last;
    uint8_t* field;
  };
  const Mode modes[] = {{r->decimal, DECIMAL_COMMA, &L->modes.decimal_mode},
                        {r->round, ROUND_PROCESSOR_MODE, &L->modes.round_mode},
                        {r->sign, SIGN_PROCESSOR, &L->modes.sign_mode},
                        {r->encoding, ENC_UTF8, &L->conn.encoding}};
  for (const Mode& m : modes) {
    // An absent specifier leaves the unit's field alone, and is thus accepted on an unformatted
    // unit as well.
    if (m.code == 0) continue;
    // The range is tested before the form, so a bad code on an unformatted unit gives
    // kInvalidArgument and a valid one kInconsistent.
    if (static_cast<uint32_t>(m.code) > static_cast<uint32_t>(m.last)) return kInvalidArgument;
    if (!formatted) return kInconsistent;
    *m.field = static_cast<uint8_t>(m.code);
  }
  if (static_cast<uint32_t>(r->asynchronous) > ASYNC_YES) return kInvalidArgument;
  // Stored even when absent, so a zero replaces whatever the field held.
  L->conn.asynchronous = static_cast<uint8_t>(r->asynchronous);
  // Has to come after the loop, since it derives the edit_modes bits from the fields stored there.
  settle_edit_modes(L);
  return kOk;
}

}  // namespace

// Rebuilds the edit-mode bits from decimal_mode, round_mode and sign_mode. Whoever changes one of
// these fields must call it afterwards, as compare_with_connection does for an OPEN of the same
// file.
void settle_edit_modes(LUB* L) {
  // Clearing the old bits first lets a mode be taken back: going from DECIMAL='COMMA' to 'POINT'
  // sets nothing below and relies on this line.
  uint32_t m = L->modes.edit_modes & ~FS_EDIT_MODES;
  if (L->modes.decimal_mode == DECIMAL_COMMA) m |= FS_DECIMAL_COMMA;
  // ROUND='PROCESSOR_DEFINED' is the conversions' own rounding, as RP is.
  switch (L->modes.round_mode) {
    case ROUND_UP_MODE: m |= ROUND_UP << FS_ROUND_SHIFT; break;
    case ROUND_DOWN_MODE: m |= ROUND_DOWN << FS_ROUND_SHIFT; break;
    case ROUND_ZERO_MODE: m |= ROUND_ZERO << FS_ROUND_SHIFT; break;
    case ROUND_NEAREST_MODE: m |= ROUND_NEAREST << FS_ROUND_SHIFT; break;
    case ROUND_COMPATIBLE_MODE: m |= ROUND_COMPATIBLE << FS_ROUND_SHIFT; break;
    default: break;
  }
  // SIGN='PROCESSOR_DEFINED' and an absent SIGN set neither bit.
  if (L->modes.sign_mode == SIGN_PLUS) m |= FS_SP;
  if (L->modes.sign_mode == SIGN_SUPPRESS) m |= FS_SS;
  L->modes.edit_modes = m;
}

namespace {

// Reads the flags that apply_access left, not the request, so append and stream access both count
// as sequential.
int32_t settled_access(const LUB* L) {
  if (L->conn.flags & CN_DIRECT) return ACC_DIRECT;
  if (L->conn.flags & CN_KEYED) return ACC_KEYED;
  return ACC_SEQUENTIAL;
}

}  // namespace

status_t lookup_keyword_value(Specifier s, const char* text, size_t len, int32_t* code) {
  // The text is a counted string that need not end in a NUL. Trimming stops at one character, so
  // an all-blank value stays a single blank and, like an empty one, matches no row.
  size_t n = len;
  while (n > 1 && text[n - 1] == ' ') --n;
  for (const KeywordRow& row : kTables[static_cast<size_t>(s)]) {
    size_t i = 0;
    while (i < n && row.text[i] != '\0' && upper(text[i]) == row.text[i]) ++i;
    // Both strings must end together: STREAM agrees with the first six characters of STREAM_LF,
    // but that row goes on with an underscore and is passed over.
    if (i == n && row.text[i] == '\0') {
      *code = row.code;
      return kOk;
    }
  }
  // *code has not been touched when this is returned.
  return kKeywordValue;
}

// The result points to a string constant that the caller must not free, or is null when the table
// has no row with that code.
const char* keyword_text(Specifier s, int32_t code) {
  for (const KeywordRow& row : kTables[static_cast<size_t>(s)]) {
    if (row.code == code) return row.text;
  }
  return nullptr;
}

uint32_t file_kind_of(uint32_t form_flag, int32_t access) {
  // Columns: sequential, direct, keyed.
  int col = access == ACC_DIRECT ? 1 : access == ACC_KEYED ? 2 : 0;
  static constexpr uint32_t kFormatted[] = {FK_FMT_SEQ, FK_FMT_DIRECT, FK_FMT_KEYED};
  static constexpr uint32_t kUnformatted[] = {FK_UNF_SEQ, FK_UNF_DIRECT, FK_UNF_KEYED};
  // Differs from kUnformatted in the sequential column only; direct and keyed files have the same
  // kind in both forms.
  static constexpr uint32_t kCompat[] = {FK_COMPAT_SEQ, FK_UNF_DIRECT, FK_UNF_KEYED};
  static constexpr uint32_t kBinary[] = {FK_BIN_SEQ, FK_BIN_DIRECT, FK_BIN_KEYED};
  // Compares the whole value, so the caller must pass a single form flag; a full flags word would
  // fall through to the formatted kinds.
  switch (form_flag) {
    case CN_UNFORMATTED: return kUnformatted[col];
    case CN_COMPAT_FORM: return kCompat[col];
    case CN_BINARY: return kBinary[col];
    default: return kFormatted[col];
  }
}

// Works out the kind without changing the unit, so that compare_with_connection can use it while
// the old connection is still in place. Whether access is stream is taken from the unit, not from
// the request.
uint32_t request_file_kind(const OpenRequest* req, const LUB* L) {
  int32_t access = req->access == ACC_DIRECT || req->access == ACC_KEYED ? req->access
                                                                         : ACC_SEQUENTIAL;
  uint32_t form = form_flag_of(req->form, access, L);
  // An invalid FORM counts as formatted here, since this function has no way to report an error;
  // apply_open_request is the one that refuses it.
  return file_kind_of(form ? form : CN_FORMATTED, access);
}

// The steps run in a fixed order because later ones read what earlier ones stored. The first
// failure returns at once and leaves the changes made so far on the unit, so after an error its
// settings must not be used as a valid connection.
status_t apply_open_request(const OpenRequest* r, LUB* L) {
  status_t s;
  const bool cmp = compat(L);

  // 1. READONLY, ACTION, MODE.
  if (r->readonly) L->conn.flags |= CN_READ_ONLY | CN_READONLY_GIVEN;
  // With READONLY given, CN_READ_ONLY is already set at this point, so ACTION='READWRITE' or
  // 'WRITE' fails as inconsistent.
  if ((s = apply_action(r->action, pick_status(L, kInvalidArgument, kIllegalAction), L))) return s;
  if ((s = apply_action(r->mode, pick_status(L, kInvalidArgument, kIllegalMode), L))) return s;

  // 2-4. ACCESS, STATUS, DISPOSE.
  if ((s = apply_access(r->access, L))) return s;
  if ((s = apply_status(r->status, L))) return s;
  if ((s = apply_dispose(r->dispose, L))) return s;
  const int32_t access = settled_access(L);
  const bool direct_or_keyed = access != ACC_SEQUENTIAL;

  // 5. FORM.
  uint32_t form = form_flag_of(r->form, access, L);
  if (form == 0) return pick_status(L, kInvalidArgument, kIllegalForm);
  L->conn.flags = (L->conn.flags & ~kFormMask) | form;
  const bool formatted = form == CN_FORMATTED;

  // 6. RECORDTYPE given.
  if (static_cast<uint32_t>(r->recordtype) > RT_STREAM_CR) return kInvalidArgument;
  // VARIABLE is turned into RT_VARIABLE4 at once, which is why the checks below name only that
  // type.
  uint8_t rt = static_cast<uint8_t>(r->recordtype == RT_VARIABLE ? RT_VARIABLE4 : r->recordtype);
  // Segmented and variable-length records are accepted only for sequential units that are not
  // formatted.
  if ((rt == RT_SEGMENTED || rt == RT_VARIABLE4) && (formatted || direct_or_keyed))
    return kInconsistent;
  L->conn.record_type = rt;

  // 7. CARRIAGECONTROL.
  if (r->carriagecontrol != 0) {
    if (static_cast<uint32_t>(r->carriagecontrol) > CARR_NONE)
      return pick_status(L, kInvalidArgument, kIllegalCarriageControl);
    // The CARR_ code is stored unchanged while the tests below compare the field with CC_
    // constants, so the two sets must keep the same numbers.
    L->conn.carriage_control = static_cast<uint8_t>(r->carriagecontrol);
  } else if (cmp && formatted && access == ACC_DIRECT) {
    L->conn.carriage_control = CC_LIST;
  } else if (rt == RT_FIXED || rt == RT_VARIABLE4 || !formatted) {
    L->conn.carriage_control = CC_NONE;
  } else {
    L->conn.carriage_control =
        CC_UNDECIDED;  // settled by the connection once the file type is known
  }

  // 8. ORGANIZATION.
  switch (r->organization) {
    case 0: L->conn.organization = access == ACC_KEYED ? ORG_INDEXED : ORG_SEQUENTIAL; break;
    case ORG_SEQUENTIAL:
      // The record type has not been defaulted yet, so direct access with
      // ORGANIZATION='SEQUENTIAL' needs an explicit RECORDTYPE='FIXED'.
      if (access == ACC_KEYED || (access == ACC_DIRECT && rt != RT_FIXED)) return kInconsistent;
      L->conn.organization = ORG_SEQUENTIAL;
      break;
    case ORG_RELATIVE:
      if (access == ACC_KEYED) return kInconsistent;
      L->conn.organization = ORG_RELATIVE;
      break;
    case ORG_INDEXED:
      if (access == ACC_DIRECT || (L->conn.flags & CN_APPEND)) return kInconsistent;
      L->conn.organization = ORG_INDEXED;
      break;
    default: return kInvalidArgument;
  }
  // These are the units whose records must have a fixed length; step 9 gives them RT_FIXED and
  // step 10 refuses another type.
  const bool record_org = direct_or_keyed || L->conn.organization == ORG_RELATIVE ||
                          L->conn.organization == ORG_INDEXED;

  // 9. RECORDTYPE absent.
  if (rt == RT_UNDECIDED) {
    if (record_org) rt = RT_FIXED;
    else if (form == CN_BINARY || form == CN_COMPAT_FORM) rt = RT_STREAM;
    else if (form == CN_UNFORMATTED) rt = L->conn.stream_access ? RT_STREAM : RT_VARIABLE4;
    else rt = L->conn.carriage_control == CC_NONE ? RT_STREAM : RT_STREAM_LF;
    // An ordinary formatted sequential OPEN still has CC_UNDECIDED here and so gets RT_STREAM_LF;
    // with CARRIAGECONTROL='NONE' it gets RT_STREAM.
    L->conn.record_type = rt;
  }

  // 10. Record type against access, form and carriage control.
  if (record_org && rt != RT_FIXED) return kInconsistent;
  if (form == CN_COMPAT_FORM && access == ACC_SEQUENTIAL && rt != RT_STREAM) return kInconsistent;
  // This also applies to a defaulted type: an unformatted sequential OPEN with
  // CARRIAGECONTROL='LIST' and no RECORDTYPE arrives here with RT_VARIABLE4 and is refused.
  if (rt == RT_VARIABLE4 && L->conn.carriage_control != CC_NONE) return kInconsistent;

  // A stream file's records: none in an unformatted one, lines ended by a
  // line feed in a formatted one; it has no record length.
  if (L->conn.stream_access) {
    if (formatted) {
      // Tests the request as well as rt, so only a type the program asked for is refused; a
      // defaulted one is replaced below.
      if (r->recordtype != 0 && rt != RT_STREAM_LF) return kInconsistent;
      if (r->carriagecontrol != 0 && r->carriagecontrol != CARR_LIST) return kInconsistent;
      L->conn.record_type = RT_STREAM_LF;
      L->conn.carriage_control = CC_LIST;
    } else {
      if (rt != RT_STREAM) return kInconsistent;
    }
    if (r->recl != 0) return kInconsistent;
  }

  // 11. Sharing (the connection derives the share mode).
  if (r->shared || cmp) L->conn.flags |= CN_SHARED;

  // 12-13. BLANK, RECL.
  if ((s = apply_blank(r->blank, L))) return s;
  // Comes this late because the overhead depends on the final record type and carriage control. A
  // stream unit arrives with RECL zero and so takes a default length.
  if ((s = apply_record_length(r, L))) return s;

  // 14. Associated variable, maximum record number.
  if (r->assoc_var) {
    L->conn.assoc_var = r->assoc_var;
    L->conn.assoc_type = static_cast<uint8_t>(r->assoc_type);
  }
  L->conn.max_record = static_cast<uint32_t>(r->maxrec);

  // 15-18. DELIM, PAD, POSITION, SHARE.
  if ((s = apply_delim(r->delim, L))) return s;
  if ((s = apply_pad(r->pad, L))) return s;
  // POSITION is only checked here; nothing about it is stored on the unit, so its value remains in
  // the request alone.
  if (static_cast<uint32_t>(r->position) > POS_REWIND)
    return pick_status(L, kInvalidArgument, kIllegalPosition);
  if (r->position != 0 && direct_or_keyed) return kInconsistent;
  if ((s = apply_share(r->share, L))) return s;

  // 19. File kind.
  L->conn.file_kind = file_kind_of(form, access);

  // The editing modes and the encoding belong to formatted units only.
  if ((s = apply_formatted_modes(r, formatted, L))) return s;

  // 20. There are no window units.
  if (r->iofocus_given) return kIofocus;
  // IOFOCUS is tested first, as in compare_with_connection, so a request with both reports
  // kIofocus in either path.
  if (r->title) return kTitle;
  return kOk;
}

status_t apply_convert(const OpenRequest* r, LUB* L) {
  // The form flag must be set before this runs. A formatted unit has no binary data to convert,
  // and its FORT_CONVERTn variable is not even looked up.
  if (L->conn.flags & CN_FORMATTED) return kOk;
  auto set = [L](bool convert, bool big_endian) {
    L->conn.flags = convert ? (L->conn.flags | CN_CONVERT) : (L->conn.flags & ~CN_CONVERT);
    L->conn.flags = big_endian ? (L->conn.flags | CN_BIG_ENDIAN) : (L->conn.flags & ~CN_BIG_ENDIAN);
  };
  // Taken before set() changes the flags: the formats that don't fix a byte order, and NATIVE, put
  // this value back.
  const bool big = (L->conn.flags & CN_BIG_ENDIAN) != 0;
  switch (r->convert) {
    case CONV_BIG_ENDIAN: set(true, true); break;
    case CONV_LITTLE_ENDIAN:
      set(false, false);
      L->conn.convert_kind = CK_IEEE;
      break;
    case CONV_MORD:
      set(true, big);
      L->conn.convert_kind = CK_MORD;
      break;
    case CONV_MORG:
      set(true, big);
      L->conn.convert_kind = CK_MORG;
      break;
    case CONV_IBM:
      set(true, true);
      L->conn.convert_kind = CK_IBM;
      break;
    case CONV_CRAY:
      set(true, true);
      L->conn.convert_kind = CK_CRAY;
      break;
    case CONV_FDX:
      set(true, big);
      L->conn.convert_kind = CK_FDX;
      break;
    case CONV_FGX:
      set(true, big);
      L->conn.convert_kind = CK_FGX;
      break;
    case CONV_NATIVE: set(false, big); break;
    default: break;  // absent: the program's compiled default stays
  }

  // Large enough for every unit number: 12 characters of prefix, at most 11 for a negative 32-bit
  // number and the NUL make 24.
  char name[32];
  std::snprintf(name, sizeof name, "FORT_CONVERT%d", static_cast<int>(L->id.unit));
  // Read after the keyword has been applied, so the environment wins over CONVERT= in the program;
  // without the variable the keyword's settings stand.
  const char* value = plat::get_env(name);
  if (!value) return kOk;
  char text[21];
  size_t n = 0;
  // A longer value is cut at 20 characters. The longest name in the table, LITTLE_ENDIAN, has 13,
  // so a cut value can't match by accident.
  while (n < 20 && value[n] != '\0') {
    text[n] = upper(value[n]);
    ++n;
  }
  text[n] = '\0';
  L->conn.convert_kind = CK_IEEE;
  set(true, false);
  for (const ConvertEnv& e : kConvertEnv) {
    // Letter case is ignored but blanks are not: "ibm" matches, while "IBM " with a trailing blank
    // does not, unlike a CONVERT= value in the program.
    if (std::string_view(e.text) == std::string_view(text, n)) {
      set(e.convert, e.big_endian);
      L->conn.convert_kind = e.kind;
      return kOk;
    }
  }
  // An unrecognized value is an error and is not ignored. The unit's flags and convert_kind have
  // already been overwritten by then, so the keyword's settings are gone.
  return kInconsistent;
}

}  // namespace zr
