// INQUIRE by unit and by file: decoding the specifier list, finding the unit
// concerned, and answering every specifier from the unit's settings or, when
// no unit is involved, from the file system.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/connect.h"
#include "io/open_request.h"
#include "io/stream_position.h"
#include "io/statement_start.h"
#include "platform/platform.h"
#include "zetrun/io.h"

namespace zr {

namespace {

// Answers that are not keyword values of OPEN.
constexpr char kUnknown[] = "UNKNOWN";
constexpr char kUndefined[] = "UNDEFINED";
constexpr char kYes[] = "YES";
constexpr char kNo[] = "NO";

// Specifier codes of the keyword list.
enum : int {
  // The codes equal the ZR_KEY_ values of the keyword list, so a decoded code indexes the tables
  // below without translation.
  Q_ACCESS = ZR_KEY_ACCESS,
  Q_BLANK = ZR_KEY_BLANK,
  Q_CARRIAGECONTROL = ZR_KEY_CARRIAGECONTROL,
  Q_DEFAULTFILE = ZR_KEY_DEFAULTFILE,
  Q_FILE = ZR_KEY_FILE,
  Q_FORM = ZR_KEY_FORM,
  Q_ORGANIZATION = ZR_KEY_ORGANIZATION,
  Q_RECL = ZR_KEY_RECL,
  Q_RECORDTYPE = ZR_KEY_RECORDTYPE,
  Q_EXIST = ZR_KEY_EXIST,
  Q_NAMED = ZR_KEY_NAMED,
  Q_NEXTREC = ZR_KEY_NEXTREC,
  Q_NUMBER = ZR_KEY_NUMBER,
  Q_OPENED = ZR_KEY_OPENED,
  Q_DIRECT = ZR_KEY_DIRECT,
  Q_FORMATTED = ZR_KEY_FORMATTED,
  Q_KEYED = ZR_KEY_KEYED,
  Q_NAME = ZR_KEY_NAME,
  Q_SEQUENTIAL = ZR_KEY_SEQUENTIAL,
  Q_UNFORMATTED = ZR_KEY_UNFORMATTED,
  Q_BLOCKSIZE = ZR_KEY_BLOCKSIZE,
  Q_CONVERT = ZR_KEY_CONVERT,
  Q_ACTION = ZR_KEY_ACTION,
  Q_DELIM = ZR_KEY_DELIM,
  Q_PAD = ZR_KEY_PAD,
  Q_POSITION = ZR_KEY_POSITION,
  Q_READ = ZR_KEY_READ,
  Q_READWRITE = ZR_KEY_READWRITE,
  Q_WRITE = ZR_KEY_WRITE,
  Q_IOFOCUS = ZR_KEY_IOFOCUS,
  Q_MODE = ZR_KEY_MODE,
  Q_SHARE = ZR_KEY_SHARE,
  Q_BINARY = ZR_KEY_BINARY,
  Q_DECIMAL = ZR_KEY_DECIMAL,
  Q_ROUND = ZR_KEY_ROUND,
  Q_SIGN = ZR_KEY_SIGN,
  Q_ENCODING = ZR_KEY_ENCODING,
  Q_ASYNCHRONOUS = ZR_KEY_ASYNCHRONOUS,
  Q_IOMSG = ZR_KEY_IOMSG,
  Q_STREAM = ZR_KEY_STREAM,
  Q_POS = ZR_KEY_POS,
  Q_SIZE = ZR_KEY_SIZE,
  Q_PENDING = ZR_KEY_PENDING,
  Q_ID = ZR_KEY_ID,
};
// Sizes the kind table and the arrays of Inquiry, so it has to be the highest code in use. A
// higher one assigned in the table would fail to compile, since the table is built as a constant
// expression.
constexpr int kLastCode = ZR_KEY_ID;

// What a specifier supplies.
enum class Kind : uint8_t {
  // Has to stay the first enumerator: the table below starts out zeroed, so a code that no loop
  // assigns reads as None and decode_inquiry refuses it.
  None,       // not a specifier of INQUIRE
  Character,  // a variable that receives a text
  Integer,    // a variable that receives a number
  Logical,    // a variable that receives a logical value
  Text,       // a text that is given (FILE=, DEFAULTFILE=)
  Given,      // a value given, not answered (ID=; IOMSG=, which for_inquire fills)
};

// Built at compile time and indexed by specifier code. The kind decides which function answers: a
// Character code needs a case in text_answer, an Integer or Logical one a case in number_answer,
// or the answer ends in ZR_INTERNAL_ERROR.
constexpr auto kKinds = [] {
  struct {
    Kind k[kLastCode + 1];
  } t{};
  for (int c : {Q_ACCESS,       Q_BLANK,      Q_CARRIAGECONTROL, Q_FORM,
                Q_ORGANIZATION, Q_RECORDTYPE, Q_DIRECT,          Q_FORMATTED,
                Q_KEYED,        Q_NAME,       Q_SEQUENTIAL,      Q_UNFORMATTED,
                Q_CONVERT,      Q_ACTION,     Q_DELIM,           Q_PAD,
                Q_POSITION,     Q_READ,       Q_READWRITE,       Q_WRITE,
                Q_MODE,         Q_SHARE,      Q_BINARY,          Q_DECIMAL,
                Q_ROUND,        Q_SIGN,       Q_ENCODING,        Q_ASYNCHRONOUS,
                Q_STREAM})
    t.k[c] = Kind::Character;
  for (int c : {Q_RECL, Q_NEXTREC, Q_NUMBER, Q_BLOCKSIZE, Q_POS, Q_SIZE}) t.k[c] = Kind::Integer;
  for (int c : {Q_EXIST, Q_NAMED, Q_OPENED, Q_IOFOCUS, Q_PENDING}) t.k[c] = Kind::Logical;
  for (int c : {Q_FILE, Q_DEFAULTFILE}) t.k[c] = Kind::Text;
  for (int c : {Q_ID, Q_IOMSG}) t.k[c] = Kind::Given;
  return t;
}();

// The decoded specifier list: the item of each specifier present, by code.
struct Inquiry {
  // An entry holds a decoded item only where present has true for the same code.
  Item item[kLastCode + 1];
  bool present[kLastCode + 1];
  // Something besides FILE=, DEFAULTFILE= and EXIST= is asked.
  bool beyond_existence;
  // Both texts point into the caller's storage and are used with their lengths, as a character
  // item need not end in a zero byte. A null file means that FILE= was not given.
  const char* file;
  size_t file_len;
  const char* defaultfile;
  size_t defaultfile_len;
};

// Takes one item after another until the end item. The caller passes a zeroed Inquiry, because
// only what the list contains is set here. A specifier given twice keeps the later item, and a
// failure leaves the entries decoded so far in place.
status_t decode_inquiry(const char* desc, zr_word* addr, Inquiry* q) {
  for (;;) {
    Item it{};
    ArrayRecord arr{};
    int code = 0;
    status_t s = decode_keyword_item(&desc, &addr, &it, &arr, &code);
    if (s != kOk) return s;
    if (type_info(it.type).cls == TypeClass::End) return kOk;
    // The range test has to come first, since the code is then used as an index into the table.
    if (code < 0 || code > kLastCode || kKinds.k[code] == Kind::None) return kInvalidArgument;
    q->item[code] = it;
    q->present[code] = true;
    // Decides whether inquire_statement searches the connected units. With FILE= and EXIST= alone
    // this stays false and the file system answers; adding OPENED=, for example, sets it.
    if (code != Q_FILE && code != Q_DEFAULTFILE && code != Q_EXIST && code != Q_IOMSG)
      q->beyond_existence = true;
    if (kKinds.k[code] == Kind::Text) {
      const char* text = static_cast<const char*>(it.data);
      // A character item brings its own length, trailing blanks included; a text of another type
      // is measured up to its zero byte.
      const size_t n = it.type == TC_CHAR ? static_cast<size_t>(it.length) : std::strlen(text);
      if (code == Q_FILE) {
        q->file = text;
        q->file_len = n;
      } else {
        q->defaultfile = text;
        q->defaultfile_len = n;
      }
    }
  }
}

// The three situations every answer depends on.
enum class Where : uint8_t { NoUnit, NotConnected, Connected };

// Filled by inquire_statement before anything is answered. L is null exactly when where is NoUnit,
// which is why a test for a connection is enough before L is used.
struct Context {
  Where where;
  const LUB* L;      // the unit involved, or null
  uint32_t control;  // the statement's control-flag word
  int32_t unit;      // the unit number of the statement
  bool by_file;
  bool exist;
  const char* resolved;  // INQUIRE by file with FILE=: the resolved name
};

// These two look at the options of the INQUIRE statement itself, which are there even when no unit
// is involved; the unit's own options are in L->conn.options.
bool statement_std(const Context& c) { return (c.control & CF_STD_SEMANTICS) != 0; }
bool statement_compat(const Context& c) { return (c.control & CF_COMPAT) != 0; }
bool connected(const Context& c) { return c.where == Where::Connected; }
// Also true of a unit that for_define_file has prepared but that is not connected yet, so some
// properties are known before there is a file.
bool defined_file(const Context& c) { return c.L && (c.L->conn.flags & CN_DEFINED); }

const char* yes_no(bool b) { return b ? kYes : kNo; }

// Sequential access has no flag tested here: it is what remains when the unit is neither direct,
// keyed nor stream.
int32_t access_code(const LUB* L) {
  if (L->conn.flags & CN_DIRECT) return ACC_DIRECT;
  if (L->conn.flags & CN_KEYED) return ACC_KEYED;
  if (L->conn.stream_access) return ACC_STREAM;
  return ACC_SEQUENTIAL;
}

// The text of a mode OPEN gave a formatted unit, or of its default.
const char* mode_text(Specifier s, uint8_t code, int32_t absent) {
  return keyword_text(s, code != 0 ? int32_t{code} : absent);
}

int32_t action_code(const LUB* L) {
  if (L->conn.flags & CN_READ_ONLY) return ACTION_READ;
  if (L->conn.flags & CN_WRITE_ONLY) return ACTION_WRITE;
  return ACTION_READWRITE;
}

// Carriage control from the unit's setting; the unit's compatibility option
// names the undecided one.
status_t carriage_text(const LUB* L, const char** out) {
  // The setting goes to keyword_text as a code further down, so a value beyond the last one is
  // refused first.
  if (L->conn.carriage_control > CC_NONE) return kInvalidArgument;
  if (L->conn.carriage_control == CC_UNDECIDED) {
    *out = (L->conn.options & OPT_COMPAT) ? kUndefined : kUnknown;
    return kOk;
  }
  *out = keyword_text(Specifier::CarriageControl, L->conn.carriage_control);
  return kOk;
}

// The first flag found decides. CN_SHARE_COMPAT is reported with the text of DENYNONE, and a unit
// with none of the four flags gives UNKNOWN.
const char* share_text(const LUB* L) {
  const uint32_t f = L->conn.flags;
  if (f & CN_SHARE_COMPAT) return keyword_text(Specifier::Share, SHR_DENYNONE);
  if (f & CN_SHARE_DENYRD) return keyword_text(Specifier::Share, SHR_DENYRD);
  if (f & CN_SHARE_DENYRW) return keyword_text(Specifier::Share, SHR_DENYRW);
  if (f & CN_SHARE_DENYWR) return keyword_text(Specifier::Share, SHR_DENYWR);
  return kUnknown;
}

const char* convert_text(const LUB* L) {
  // Without the flag the data are not converted, whatever convert_kind holds, so this test comes
  // before the kind is looked at.
  if (!(L->conn.flags & CN_CONVERT)) return keyword_text(Specifier::Convert, CONV_NATIVE);
  // Indexed by convert_kind, so the order of the entries must follow the CK_ constants. IEEE data
  // are handled apart because their answer depends on the byte order, and kinds above CK_FGX are
  // turned away before the lookup.
  static constexpr int32_t kByKind[] = {0,         CONV_MORG, CONV_MORD, CONV_IBM,
                                        CONV_CRAY, CONV_FDX,  CONV_FGX};
  if (L->conn.convert_kind == CK_IEEE) {
    const bool big = (L->conn.flags & CN_BIG_ENDIAN) != 0;
    return keyword_text(Specifier::Convert, big ? CONV_BIG_ENDIAN : CONV_LITTLE_ENDIAN);
  }
  if (L->conn.convert_kind > CK_FGX) return kUnknown;
  return keyword_text(Specifier::Convert, kByKind[L->conn.convert_kind]);
}

const char* position_text(const LUB* L) {
  if (access_code(L) != ACC_SEQUENTIAL && access_code(L) != ACC_STREAM) return kUndefined;
  // Tested before the record number: a unit just opened may also stand at record 1, and then ASIS
  // is the answer rather than REWIND. Statements that move the unit clear the flag, as settle_on
  // does.
  if (L->pos.flags & PS_AS_OPENED) return keyword_text(Specifier::Position, POS_ASIS);
  if (L->pos.record_number == kEndOfFileRecord)
    return keyword_text(Specifier::Position, POS_APPEND);
  // Both 0 and 1 count as the start of the file. A unit at record 5 is neither at the start nor at
  // the end, so it falls through to UNDEFINED.
  if (L->pos.record_number == 0 || L->pos.record_number == 1)
    return keyword_text(Specifier::Position, POS_REWIND);
  return kUndefined;
}

// The answer to a character specifier.
status_t text_answer(int code, const Context& c, const char** out) {
  const LUB* L = c.L;
  const bool conn = connected(c);
  // The answer of ACCESS= and FORM= without a connection, and of BLANK= also for a unit that is
  // not formatted. The statement's option picks the word.
  const char* u = statement_std(c) ? kUndefined : kUnknown;
  // A case that assigns nothing leaves UNKNOWN standing, which is how many specifiers answer when
  // there is no connection. The result is stored in *out only on success.
  const char* a = kUnknown;
  switch (code) {
    case Q_ACCESS: a = conn ? keyword_text(Specifier::Access, access_code(L)) : u; break;
    case Q_FORM:
      // The order of the tests matters: a unit with both the binary and the unformatted flag
      // answers BINARY here, while UNFORMATTED= still answers YES for it.
      if (!conn) a = u;
      else if (L->conn.flags & CN_FORMATTED) a = keyword_text(Specifier::Form, FORM_FORMATTED);
      else if (L->conn.flags & CN_BINARY) a = keyword_text(Specifier::Form, FORM_BINARY);
      else if (L->conn.flags & (CN_UNFORMATTED | CN_COMPAT_FORM))
        a = keyword_text(Specifier::Form, FORM_UNFORMATTED);
      else a = (L->conn.options & OPT_STD_SEMANTICS) ? kUndefined : kUnknown;
      break;
    case Q_BLANK:
      if (!conn || !(L->conn.flags & CN_FORMATTED)) a = u;
      else
        a = keyword_text(Specifier::Blank, (L->modes.flags & MD_BLANK_NULL) ? int32_t{BLANK_NULL}
                                                                            : int32_t{BLANK_ZERO});
      break;
    case Q_CARRIAGECONTROL:
      // The setting is read from any unit that was found, connected or not. Only without a unit
      // does the statement's option have to choose the word, because L is null then.
      if (c.where == Where::NoUnit) a = statement_compat(c) ? kUndefined : kUnknown;
      else if (status_t s = carriage_text(L, &a); s != kOk) return s;
      break;
    case Q_ORGANIZATION:
      if (conn) {
        if (L->conn.organization > ORG_INDEXED) return kInvalidArgument;
        // An organization of 0 has no keyword and leaves UNKNOWN.
        if (L->conn.organization != 0)
          a = keyword_text(Specifier::Organization, L->conn.organization);
      }
      break;
    case Q_RECORDTYPE:
      if (conn) {
        if (L->conn.record_type > RT_STREAM_CR) return kInvalidArgument;
        // RT_VARIABLE4 is reported under the same keyword as RT_VARIABLE, so a program cannot tell
        // the two apart by this answer.
        const int32_t rt = L->conn.record_type == RT_VARIABLE4 ? int32_t{RT_VARIABLE}
                                                               : L->conn.record_type;
        if (rt != RT_UNDECIDED) a = keyword_text(Specifier::RecordType, rt);
      }
      break;
    case Q_SEQUENTIAL:
      if (conn && L->conn.stream_access) {
        a = kNo;
      } else if (conn) {
        // Under the unit's compatibility option a formatted direct unit answers YES to SEQUENTIAL=
        // as well as to DIRECT=.
        const bool compat_formatted_direct = (L->conn.options & OPT_COMPAT) &&
                                             (L->conn.flags & CN_FORMATTED) &&
                                             (L->conn.flags & CN_DIRECT);
        a = yes_no(access_code(L) == ACC_SEQUENTIAL || compat_formatted_direct);
      }
      break;
    case Q_DIRECT:
      // DEFINE FILE fixes direct unformatted access in advance, so such a unit answers YES here
      // and to UNFORMATTED=, and NO to KEYED= and FORMATTED=, before it is connected.
      if (conn) a = yes_no(L->conn.flags & CN_DIRECT);
      else if (defined_file(c)) a = kYes;
      break;
    case Q_KEYED:
      if (conn) a = yes_no(L->conn.flags & CN_KEYED);
      else if (defined_file(c)) a = kNo;
      break;
    case Q_FORMATTED:
      if (conn) a = yes_no(L->conn.flags & CN_FORMATTED);
      else if (defined_file(c)) a = kNo;
      break;
    case Q_UNFORMATTED:
      // CN_COMPAT_FORM counts as unformatted, in agreement with FORM= above.
      if (conn) a = yes_no(L->conn.flags & (CN_UNFORMATTED | CN_COMPAT_FORM));
      else if (defined_file(c)) a = kYes;
      else if (c.where == Where::NotConnected && (L->conn.options & OPT_COMPAT)) a = kNo;
      break;
    case Q_BINARY:
      if (conn) a = yes_no(L->conn.flags & CN_BINARY);
      break;
    case Q_ACTION: a = conn ? keyword_text(Specifier::Action, action_code(L)) : kUndefined; break;
    case Q_MODE:
      // The same texts as for ACTION=; the two differ only without a connection, where ACTION=
      // gives UNDEFINED and MODE= leaves UNKNOWN.
      if (conn) a = keyword_text(Specifier::Action, action_code(L));
      break;
    case Q_READ:
      if (conn) a = yes_no(!(L->conn.flags & CN_WRITE_ONLY));
      break;
    case Q_WRITE:
      if (conn) a = yes_no(!(L->conn.flags & CN_READ_ONLY));
      break;
    case Q_READWRITE:
      if (conn) a = yes_no(!(L->conn.flags & (CN_READ_ONLY | CN_WRITE_ONLY)));
      break;
    case Q_DELIM:
      a = kUndefined;
      if (conn && (L->conn.flags & CN_FORMATTED)) {
        // The unit keeps the delimiter as the character itself, with 0 for none; any other value
        // is an error.
        switch (L->modes.delimiter) {
          case 0: a = keyword_text(Specifier::Delim, DELIM_NONE); break;
          case '\'': a = keyword_text(Specifier::Delim, DELIM_APOSTROPHE); break;
          case '"': a = keyword_text(Specifier::Delim, DELIM_QUOTE); break;
          default: return kInvalidArgument;
        }
      }
      break;
    // Without a connection the answer is YES; a connected unit answers by its flag.
    case Q_PAD: a = yes_no(!conn || (L->modes.flags & MD_PAD)); break;
    case Q_POSITION: a = conn ? position_text(L) : kUndefined; break;
    case Q_SHARE:
      if (conn) a = share_text(L);
      break;
    case Q_CONVERT:
      if (conn) a = convert_text(L);
      break;
    case Q_STREAM:
      if (conn) a = yes_no(L->conn.stream_access);
      break;
    case Q_DECIMAL:
    case Q_ROUND:
    case Q_SIGN:
    case Q_ENCODING:
      // These modes apply to formatted units only: a connected unit of another form gives
      // UNDEFINED, no connection gives UNKNOWN.
      a = conn ? kUndefined : kUnknown;
      if (conn && (L->conn.flags & CN_FORMATTED)) {
        if (code == Q_DECIMAL)
          a = mode_text(Specifier::Decimal, L->modes.decimal_mode, DECIMAL_POINT);
        if (code == Q_ROUND)
          a = mode_text(Specifier::Round, L->modes.round_mode, ROUND_PROCESSOR_MODE);
        if (code == Q_SIGN) a = mode_text(Specifier::Sign, L->modes.sign_mode, SIGN_PROCESSOR);
        if (code == Q_ENCODING) a = mode_text(Specifier::Encoding, L->conn.encoding, ENC_DEFAULT);
      }
      break;
    case Q_ASYNCHRONOUS:
      if (conn) a = mode_text(Specifier::Asynchronous, L->conn.asynchronous, ASYNC_NO);
      break;
    case Q_NAME:
      // A connected unit gives its file name unless DEFINE FILE set it up. Without a unit the
      // resolved FILE= name is the answer, but the statement's compatibility option comes first
      // and gives UNKNOWN.
      if (conn) a = (defined_file(c) || !L->id.file_name) ? "" : L->id.file_name;
      else if (statement_compat(c)) a = kUnknown;
      else if (c.where == Where::NoUnit && c.resolved) a = c.resolved;
      else a = "";
      break;
    default: ZR_INTERNAL_ERROR();
  }
  *out = a;
  return kOk;
}

bool named(const Context& c) {
  if (c.where == Where::NoUnit) return c.resolved && c.resolved[0] != '\0';
  const LUB* L = c.L;
  // A unit needs a file name, a number that is not negative and a file that is not a scratch file
  // to count as named; being connected is not required.
  return L->id.file_name && L->id.unit >= 0 && !(L->conn.flags & CN_SCRATCH);
}

// The answer to an integer or logical specifier (a logical as true or false).
status_t number_answer(int code, const Context& c, int64_t* out) {
  const LUB* L = c.L;
  const bool conn = connected(c);
  // Depends on the unit and not on a connection, so NEXTREC= is also answered for a unit that
  // DEFINE FILE has only prepared.
  const bool direct = L && (L->conn.flags & CN_DIRECT);
  switch (code) {
    case Q_EXIST: *out = c.exist; break;
    case Q_OPENED: *out = conn; break;
    case Q_NAMED: *out = named(c); break;
    case Q_NUMBER:
      // For unit 7, found but not connected, the answer is -1 under the statement's standard
      // semantics and 7 otherwise. Without a unit it is -1 or 0.
      if (conn) *out = L->id.unit;
      else if (statement_std(c)) *out = -1;
      else *out = c.where == Where::NoUnit ? 0 : c.unit;
      break;
    // Known before a connection too: DEFINE FILE with a length of 40 stores 80 bytes, and that is
    // the answer.
    case Q_RECL: *out = L ? L->conn.recl : 0; break;
    // The stored number is already that of the next record: after DELETE of record 4 it is 5,
    // after FIND of record 4 it is 4.
    case Q_NEXTREC: *out = direct ? L->pos.record_number : 0; break;
    case Q_BLOCKSIZE: *out = conn ? L->conn.block_size : 0; break;
    case Q_POS:
      // The byte after the current position, for a stream unit; 0 otherwise.
      *out = 0;
      // The offset counts from 0 and the answer from 1, so a unit at the very start of its file
      // gives 1.
      if (conn && L->conn.stream_access) {
        int64_t at = 0;
        if (status_t s = unit_byte_offset(const_cast<LUB*>(L), &at); s != kOk) return s;
        *out = at + 1;
      }
      break;
    // A connected unit is asked for its size, otherwise the resolved name is looked up. An
    // unconnected unit inquired by number has neither and gives -1.
    case Q_SIZE:
      *out = conn ? unit_file_size(const_cast<LUB*>(L))
                  : (c.resolved ? file_size_by_name(c.resolved) : -1);
      break;
    case Q_PENDING:
      // Every transfer has finished when its statement returns.
      *out = 0;
      break;
    case Q_IOFOCUS:
      // No unit is a window unit.
      if (conn) return kIofocus;
      *out = 0;
      break;
    default: ZR_INTERNAL_ERROR();
  }
  return kOk;
}

// A text into a character variable: cut to its length, the rest blanks.
void store_text(const Item& it, const char* text) {
  char* dest = static_cast<char*>(it.data);
  const size_t len = static_cast<size_t>(it.length);
  size_t n = std::strlen(text);
  // A variable of 4 characters receives UNDE for UNDEFINED; one of 12 receives UNKNOWN and five
  // blanks. No zero byte is added.
  if (n > len) n = len;
  std::memcpy(dest, text, n);
  std::memset(dest + n, ' ', len - n);
}

// Finds the value first and stores it afterwards, so a specifier whose answer fails leaves its
// variable untouched.
status_t answer(int code, const Item& it, const Context& c) {
  const Kind kind = kKinds.k[code];
  if (kind == Kind::Text || kind == Kind::Given) return kOk;
  if (kind == Kind::Character) {
    const char* text = kUnknown;
    status_t s = text_answer(code, c, &text);
    if (s == kOk) store_text(it, text);
    return s;
  }
  int64_t v = 0;
  status_t s = number_answer(code, c, &v);
  if (s != kOk) return s;
  // Only truth needs a choice of representation, 1 or -1; false is 0 under either option.
  if (kind == Kind::Logical && v != 0) {
    // A connected unit stores truth as its connection says; otherwise the
    // statement's own option decides.
    const bool one = connected(c) ? (c.L->conn.options & OPT_TRUE_IS_ONE) != 0
                                  : (c.control & CF_TRUE_IS_ONE) != 0;
    v = one ? 1 : -1;
  }
  store_integer(it.data, it.type, v);
  return kOk;
}

// A failure before any unit is held: the error number under IOSTAT=/ERR=,
// otherwise a fatal report.
int32_t statement_failure(status_t s, uint32_t control, zr_word unit, const char* name) {
  record_io_message(s, static_cast<int32_t>(unit), name);
  if (!(control & CF_ERR_RETURN)) report_unit_word_status(s, unit, name);
  return static_cast<int32_t>(error_number(s));
}

// The first connected unit whose file has exactly this name, held; or null.
LUB* find_connected(const char* name) {
  int32_t cursor = kWalkStart;
  for (;;) {
    LUB* L = nullptr;
    // The walk hands over each unit held, so a unit that does not match must be released before
    // the next step. The cursor returning to its start value marks the end of the table.
    const status_t s = next_lub(&L, &cursor, SK_INQUIRE);
    // A unit held by an unfinished statement is passed over.
    if (s != kOk && cursor != kWalkStart) continue;
    if (cursor == kWalkStart || !L) return nullptr;
    // The comparison is exact, case included, so the caller must pass a name already resolved the
    // way OPEN resolves it. The unit returned is still held, and the caller has to release it.
    if ((L->conn.flags & CN_CONNECTED) && L->id.file_name &&
        std::strcmp(L->id.file_name, name) == 0)
      return L;
    release_lub(L->id.unit);
  }
}

bool is_device_name(const char* name) {
  // The lookup gets a copy, so the caller's name stays as it is; a name too long for the buffer is
  // cut and still ends in a zero byte.
  char probe[kFileNameBuffer];
  std::snprintf(probe, sizeof probe, "%s", name);
  return device_code_of(probe) != kDevNone;
}

}  // namespace

}  // namespace zr

using namespace zr;

namespace {

// Decodes the list, settles which of the three situations applies, then answers. From the moment L
// is set the unit is held, so each way out has to release it, by end_statement or by a report with
// ACT_RELEASE.
int32_t inquire_statement(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                          zr_word* addr) {
  const int32_t u = static_cast<int32_t>(unit);
  Inquiry q{};
  status_t s = decode_inquiry(desc, addr, &q);
  if (s != kOk) return statement_failure(s, flags, unit, "unknown");

  Context c{};
  c.control = flags;
  c.unit = u;
  c.where = Where::NoUnit;
  LUB* L = nullptr;
  char resolved[kFileNameBuffer];
  resolved[0] = '\0';

  if (unit == ZR_UNIT_BY_FILE) {
    c.by_file = true;
    // Without FILE= nothing is resolved or searched: the answers are those for no unit, and EXIST=
    // is false.
    if (q.file) {
      // The name is resolved as a connection would resolve it, with the
      // statement's options; unit 0 reads no special-unit variable.
      LUB T{};
      T.id.unit = 0;
      T.stmt.kind = SK_INQUIRE;
      record_connection_options(&T, flags, false);
      bool must_open = true;
      s = resolve_file_name(&T, 0, q.file, q.file_len, q.defaultfile, q.defaultfile_len, resolved,
                            &must_open, nullptr);
      if (s != kOk) {
        char given[kFileNameBuffer];
        // The report needs a terminated name, so the FILE= text is copied, cut to fit the buffer,
        // and its trailing blanks are dropped.
        size_t n = q.file_len < sizeof given - 1 ? q.file_len : sizeof given - 1;
        std::memcpy(given, q.file, n);
        while (n > 0 && given[n - 1] == ' ') --n;
        given[n] = '\0';
        // Unit 0 served only for resolving the name; the report is to carry the unit word of the
        // statement.
        T.id.unit = u;
        T.id.file_name = given;
        if (flags & CF_ERR_RETURN) T.stmt.control.err_return = true;
        // T is a local block that the unit table does not know, so there is no unit to release.
        return report_unit_failure(ACT_NONE, s, s, &T);
      }
      c.resolved = resolved;
      if (q.beyond_existence) L = find_connected(resolved);
      if (L) {
        // This unit was reached by the table walk and not through start_statement, so the
        // statement kind and the error-return setting are entered here, before a failing answer
        // can be reported on it.
        L->stmt.kind = SK_INQUIRE;
        if (flags & CF_ERR_RETURN) L->stmt.control.err_return = true;
        c.where = Where::Connected;
        c.exist = true;
      } else {
        // A device such as the console has no entry in the file system but still exists for a
        // program, hence the second test.
        c.exist = plat::file_exists(resolved) || is_device_name(resolved);
      }
    }
  } else if (is_unit_word(unit) &&
             ((u >= kMinUnit && u <= kMaxUnit) || (is_new_unit(u) && find_lub(u) != nullptr))) {
    int32_t result = 0;
    // Numbers in the ordinary range come here whether or not they are in use, new-unit numbers
    // only when the table already has them. A null result means that the statement is over and
    // result holds its status.
    L = start_statement(Stmt::Inquire, {block, unit, flags}, &result);
    if (!L) return result;
    c.where = (L->conn.flags & CN_CONNECTED) ? Where::Connected : Where::NotConnected;
    c.exist = true;
  }
  // Any other unit number is refused by the unit table: it has no unit, and
  // the answers say that it does not exist.
  c.L = L;

  // Answers are stored in the order of the codes, not in that of the statement. When one fails,
  // the variables answered before it keep their new values.
  for (int code = 0; code <= kLastCode; ++code) {
    if (!q.present[code]) continue;
    s = answer(code, q.item[code], c);
    if (s != kOk) {
      if (L) return report_unit_failure(ACT_RELEASE, s, s, L);
      return statement_failure(s, flags, u, "unknown");
    }
  }
  if (L) end_statement(L);
  return 0;
}

}  // namespace

ZR_API int32_t for_inquire(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                           zr_word* addr) {
  // The message is handled around the whole statement, so every return path above passes through
  // here. The list pointers were passed by value, so keyword_iomsg reads the list from its
  // beginning.
  return with_iomsg(inquire_statement(block, unit, flags, desc, addr), keyword_iomsg(desc, addr));
}
