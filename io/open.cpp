// The OPEN statement: decoding its keyword list into an open request, OPEN
// of a unit that is already connected, and the implicit open.
#include "io/open.h"

#include <cstring>

#include "core/control_flags.h"
#include "core/diagnostics.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/close.h"
#include "io/connect.h"
#include "io/open_request.h"
#include "io/statement_start.h"
#include "platform/file_identity.h"
#include "platform/platform.h"
#include "zetrun/io.h"

namespace zr {

namespace {

// ---- Keyword codes ------------------------------------------------------------

// How a keyword's value is taken.
enum class Value : uint8_t {
  None,      // not a keyword of OPEN
  Table,     // keyword value table (character) or the code itself (integer)
  Integer,   // integer value
  Text,      // character value, or a NUL-terminated string
  VarAddr,   // the value is the variable's address
  VarItem,   // the item is the variable
  Function,  // the item's address is a function
  Variable,  // NEWUNIT=, IOMSG=: a variable that receives a result
};

// Which text field a Value::Text keyword fills.
enum class TextField : uint8_t { None, File, DefaultFile, Title };

struct Keyword {
  Value how;
  Specifier table = Specifier::Access;    // for Value::Table
  int32_t OpenRequest::*field = nullptr;  // Table and Integer values
  TextField text = TextField::None;
};

constexpr int kFirstKeyword = ZR_KEY_ACCESS, kLastKeyword = ZR_KEY_IOMSG;
constexpr int kKeyConvert = ZR_KEY_CONVERT, kKeyReclBytes = ZR_KEY_RECL_BYTES,
              kKeyIofocus = ZR_KEY_IOFOCUS;

// Keyword codes of OPEN, indexed by code - kFirstKeyword.
constexpr auto kKeywords = [] {
  struct {
    Keyword k[kLastKeyword - kFirstKeyword + 1];
  } t{};
  auto table = [&t](int code, Specifier s, int32_t OpenRequest::*f) {
    t.k[code - kFirstKeyword] = Keyword{Value::Table, s, f};
  };
  auto integer = [&t](int code, int32_t OpenRequest::*f) {
    t.k[code - kFirstKeyword] = Keyword{Value::Integer, Specifier::Access, f};
  };
  auto text = [&t](int code, TextField f) {
    t.k[code - kFirstKeyword] = Keyword{Value::Text, Specifier::Access, nullptr, f};
  };
  auto other = [&t](int code, Value how) { t.k[code - kFirstKeyword] = Keyword{how}; };
  using R = OpenRequest;
  table(ZR_KEY_ACCESS, Specifier::Access, &R::access);
  other(ZR_KEY_ASSOCIATEVARIABLE_ADDR, Value::VarAddr);
  other(ZR_KEY_ASSOCIATEVARIABLE, Value::VarItem);
  table(ZR_KEY_BLANK, Specifier::Blank, &R::blank);
  table(ZR_KEY_CARRIAGECONTROL, Specifier::CarriageControl, &R::carriagecontrol);
  text(ZR_KEY_DEFAULTFILE, TextField::DefaultFile);
  table(ZR_KEY_DISPOSE, Specifier::Dispose, &R::dispose);
  text(ZR_KEY_FILE, TextField::File);
  text(ZR_KEY_NAME, TextField::File);
  table(ZR_KEY_FORM, Specifier::Form, &R::form);
  table(ZR_KEY_ORGANIZATION, Specifier::Organization, &R::organization);
  integer(ZR_KEY_READONLY, &R::readonly);
  integer(ZR_KEY_RECL, &R::recl);
  table(ZR_KEY_RECORDTYPE, Specifier::RecordType, &R::recordtype);
  integer(ZR_KEY_SHARED, &R::shared);
  table(ZR_KEY_STATUS, Specifier::Status, &R::status);
  integer(ZR_KEY_MAXREC, &R::maxrec);
  integer(ZR_KEY_BLOCKSIZE, &R::blocksize);
  integer(ZR_KEY_BUFFERCOUNT, &R::buffercount);
  table(kKeyConvert, Specifier::Convert, &R::convert);
  // The three reserved codes are kept in the three words after STATUS.
  integer(ZR_KEY_RESERVED54, &R::extra0);
  integer(ZR_KEY_RESERVED55, &R::extra1);
  integer(ZR_KEY_RESERVED56, &R::extra2);
  other(ZR_KEY_USEROPEN, Value::Function);
  table(ZR_KEY_ACTION, Specifier::Action, &R::action);
  table(ZR_KEY_DELIM, Specifier::Delim, &R::delim);
  table(ZR_KEY_PAD, Specifier::Pad, &R::pad);
  table(ZR_KEY_POSITION, Specifier::Position, &R::position);
  integer(kKeyReclBytes, &R::recl);                 // also sets recl_in_bytes
  integer(kKeyIofocus, &R::iofocus);                // also sets iofocus_given
  table(ZR_KEY_MODE, Specifier::Action, &R::mode);  // MODE reads ACTION's values
  table(ZR_KEY_SHARE, Specifier::Share, &R::share);
  text(ZR_KEY_TITLE, TextField::Title);
  table(ZR_KEY_DECIMAL, Specifier::Decimal, &R::decimal);
  table(ZR_KEY_ROUND, Specifier::Round, &R::round);
  table(ZR_KEY_SIGN, Specifier::Sign, &R::sign);
  table(ZR_KEY_ENCODING, Specifier::Encoding, &R::encoding);
  table(ZR_KEY_ASYNCHRONOUS, Specifier::Asynchronous, &R::asynchronous);
  other(ZR_KEY_NEWUNIT, Value::Variable);
  other(ZR_KEY_IOMSG, Value::Variable);
  return t;
}();

// The integer at an item's address, read at the item's own size so that a
// short variable is not read past its end.
int32_t integer_value(const Item& it) {
  const TypeInfo& ti = type_info(it.type);
  switch (ti.size) {
    case 1: {
      int8_t v;
      std::memcpy(&v, it.data, 1);
      return v;
    }
    case 2: {
      int16_t v;
      std::memcpy(&v, it.data, 2);
      return v;
    }
    default: {
      int32_t v;
      std::memcpy(&v, it.data, 4);
      return v;
    }
  }
}

// The variable of NEWUNIT=, which OPEN fills.
struct OpenResults {
  Item newunit;
};

// Looks for NEWUNIT= ahead of the statement, which needs it before it has
// a unit. A list that does not decode is left for decode_keyword_list to
// refuse.
void find_result_variables(const char* desc, zr_word* addr, OpenResults* out) {
  for (;;) {
    Item it{};
    ArrayRecord arr{};
    int code = 0;
    if (decode_keyword_item(&desc, &addr, &it, &arr, &code) != kOk) return;
    if (type_info(it.type).cls == TypeClass::End) return;
    if (code == ZR_KEY_NEWUNIT) out->newunit = it;
  }
}

status_t decode_keyword_list(const char* desc, zr_word* addr, OpenRequest* r) {
  for (;;) {
    Item it{};
    ArrayRecord arr{};
    int code = 0;
    status_t s = decode_keyword_item(&desc, &addr, &it, &arr, &code);
    if (s) return s;
    // Type 1 ends the list; the other end codes can't continue it either.
    if (type_info(it.type).cls == TypeClass::End) return kOk;
    if (code < kFirstKeyword || code > kLastKeyword) return kInvalidArgument;
    const Keyword& k = kKeywords.k[code - kFirstKeyword];
    const bool chars = it.type == TC_CHAR;
    const char* text = static_cast<const char*>(it.data);

    switch (k.how) {
      case Value::None: return kInvalidArgument;
      case Value::Table: {
        int32_t value = 0;
        if (chars) {
          s = lookup_keyword_value(k.table, text, static_cast<size_t>(it.length), &value);
          if (s) return s;
        } else {
          value = integer_value(it);
          if (code == kKeyConvert && value == 0) value = CONV_NATIVE;
        }
        r->*k.field = value;
        break;
      }
      case Value::Integer:
        r->*k.field = chars ? 0 : integer_value(it);
        if (code == kKeyReclBytes) r->recl_in_bytes = 1;
        if (code == kKeyIofocus) r->iofocus_given = 1;
        break;
      case Value::Text: {
        const zr_word n = static_cast<zr_word>(chars ? static_cast<size_t>(it.length)
                                                     : std::strlen(text));
        switch (k.text) {
          case TextField::File:
            r->file = text;
            r->file_len = n;
            break;
          case TextField::DefaultFile:
            r->defaultfile = text;
            r->defaultfile_len = n;
            break;
          case TextField::Title:
            r->title = text;
            r->title_len = n;
            break;
          case TextField::None: break;
        }
        break;
      }
      case Value::VarAddr:
        std::memcpy(&r->assoc_var, it.data, sizeof(void*));
        r->assoc_type = it.type;
        break;
      case Value::VarItem:
        r->assoc_var = it.data;
        r->assoc_type = it.type;
        break;
      case Value::Function: r->useropen = reinterpret_cast<UserOpenFn>(it.data); break;
      case Value::Variable:
        // NEWUNIT= must name an integer variable and IOMSG= a CHARACTER one.
        if (code == ZR_KEY_NEWUNIT && (it.type < TC_INT1 || it.type > TC_UINT8))
          return kInvalidArgument;
        if (code == ZR_KEY_IOMSG && !chars) return kInvalidArgument;
        break;
    }
  }
}

bool same_text_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Ends the statement: its transient bits are cleared and the unit released.
void end_open(LUB* L) {
  L->conn.flags &= ~CN_USEROPEN_ACTIVE;
  end_statement(L);
}

// The outcome of comparing an OPEN with the connection its unit has.
enum class Compare { SameFile, OtherFile, Failed };

// OPEN of a connected unit: the same file keeps its connection and takes only
// BLANK, DELIM and PAD; another file closes the unit first. flags is the
// statement's control-flag word.
Compare compare_with_connection(const OpenRequest* r, LUB* L, uint32_t flags, status_t* st) {
  const bool cmp = (flags & CF_COMPAT) != 0;
  char name[kFileNameBuffer];
  bool must_open = true;
  uint32_t std_h = 0;
  status_t s = resolve_file_name(L, static_cast<uint32_t>(r->status), r->file,
                                 static_cast<size_t>(r->file_len), r->defaultfile,
                                 static_cast<size_t>(r->defaultfile_len), name, &must_open, &std_h);
  if (s) {
    *st = s;
    return Compare::Failed;
  }
  // A scratch name is a new file made for this comparison; it is never the
  // unit's file, and the connection makes its own.
  if (r->status == STAT_SCRATCH) plat::delete_file(name);
  uint32_t kind = request_file_kind(r, L);

  if (r->iofocus_given || r->title) {
    *st = r->iofocus_given ? kIofocus : kTitle;
    return Compare::Failed;
  }
  if (same_text_nocase(name, "USER")) std::strcpy(name, "CON");
  int32_t dev = r->status == STAT_SCRATCH ? kDevNone : device_code_of(name);
  if (dev != kDevNone) {
    if (kind == FK_FMT_SEQ) kind = FK_TERMINAL;
    else if (cmp && kind != FK_BIN_SEQ) {
      *st = kTerminalMismatch;
      return Compare::Failed;
    }
    if (dev == kDevSerial) std::strcpy(name, "COM1");
  }

  bool same = false;
  if (dev == kDevNone) {
    plat::handle_t h = plat::open_file(name, 0, plat::SHARE_READ | plat::SHARE_WRITE,
                                       plat::OPEN_EXISTING);
    if (h != plat::kInvalidHandle && h != plat::kNoHandle) {
      same = plat::same_file(h, L->conn.handle);
      plat::close_file(h);
    }
  } else if (L->id.file_name) {
    const char* old = L->id.file_name;
    same = (std::strcmp(old, "CONOUT$") == 0 && std::strcmp(name, "CON") == 0) ||
           (std::strcmp(old, "CON") == 0 && std::strcmp(name, "CONOUT$") == 0) ||
           same_text_nocase(old, name);
  }

  if (!same) {
    L->conn.flags |= CN_REOPEN_CLOSING;
    s = close_unit(L, 0);
    L->conn.flags &= ~CN_REOPEN_CLOSING;
    // A warning of the close (a disposition it had to modify) is no failure.
    if (s & kSevError) {
      *st = s;
      return Compare::Failed;
    }
    return Compare::OtherFile;
  }

  if (cmp && kind != L->conn.file_kind) {
    *st = kParameterMismatch;
    return Compare::Failed;
  }
  // The settings are checked before any of them changes.
  if (static_cast<uint32_t>(r->blank) > BLANK_NULL ||
      static_cast<uint32_t>(r->delim) > DELIM_QUOTE || static_cast<uint32_t>(r->pad) > PAD_YES ||
      static_cast<uint32_t>(r->decimal) > DECIMAL_COMMA ||
      static_cast<uint32_t>(r->round) > ROUND_PROCESSOR_MODE ||
      static_cast<uint32_t>(r->sign) > SIGN_PROCESSOR) {
    *st = kInvalidArgument;
    return Compare::Failed;
  }
  // The editing modes, like BLANK, DELIM and PAD, may change on the same
  // file; a unit that is not formatted has none.
  if ((r->decimal || r->round || r->sign) && !(L->conn.flags & CN_FORMATTED)) {
    *st = kInconsistent;
    return Compare::Failed;
  }
  if (r->decimal) L->modes.decimal_mode = static_cast<uint8_t>(r->decimal);
  if (r->round) L->modes.round_mode = static_cast<uint8_t>(r->round);
  if (r->sign) L->modes.sign_mode = static_cast<uint8_t>(r->sign);
  settle_edit_modes(L);
  if (r->blank == BLANK_ZERO) L->modes.flags &= ~MD_BLANK_NULL;
  if (r->blank == BLANK_NULL) L->modes.flags |= MD_BLANK_NULL;
  if (r->delim == DELIM_APOSTROPHE) L->modes.delimiter = '\'';
  if (r->delim == DELIM_NONE) L->modes.delimiter = 0;
  if (r->delim == DELIM_QUOTE) L->modes.delimiter = '"';
  if (r->pad == PAD_NO) L->modes.flags &= ~MD_PAD;
  if (r->pad == PAD_YES) {
    if (flags & CF_STD_SEMANTICS) L->modes.flags |= MD_PAD;
    else L->modes.flags &= ~MD_PAD;
  }
  return Compare::SameFile;
}

}  // namespace

status_t implicit_open(LUB* L, int32_t access, int32_t status, int32_t form) {
  OpenRequest r{};
  r.access = access;
  r.status = status;
  r.form = form;
  r.implicit = 1;
  if (L->conn.flags & CN_DEFINED) {
    r.recl = static_cast<int32_t>(L->conn.recl);
    r.maxrec = static_cast<int32_t>(L->conn.max_record);
    r.assoc_var = L->conn.assoc_var;
    r.assoc_type = L->conn.assoc_type;
  }
  return connect_unit(&r, L);
}

}  // namespace zr

namespace zr {
namespace {

// OPEN of the unit the statement names.
int32_t open_unit(zr_word* block, zr_word unit, uint32_t flags, const char* desc, zr_word* addr) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::Open, {block, unit, flags}, &result);
  if (!L) return result;

  // The options of a connected unit stay as its connection made them (a
  // same-file OPEN must not undo its conversion settings, say); they are
  // taken from this statement when it connects the unit.
  const bool connected = (L->conn.flags & CN_CONNECTED) != 0;
  if (L->conn.flags & CN_DEFINED)
    return report_unit_failure(ACT_RELEASE, kDuplicateSpec, kDuplicateSpec, L);
  if (!connected) record_connection_options(L, flags, true);

  OpenRequest req{};
  status_t s = decode_keyword_list(desc, addr, &req);
  if (s) return report_unit_failure(connected ? ACT_RELEASE : ACT_RESET, s, s, L);

  if (connected) {
    Compare c = compare_with_connection(&req, L, flags, &s);
    if (c == Compare::Failed) {
      // The unit is still connected unless the close of the old file failed,
      // which leaves it disconnected.
      const bool still = (L->conn.flags & CN_CONNECTED) != 0;
      return report_unit_failure(still ? ACT_RELEASE : ACT_RESET, s, s, L);
    }
    if (c == Compare::SameFile) {
      end_open(L);
      return 0;
    }
    // Another file: the close has reset the unit; it is connected afresh
    // with this statement's options.
    L->id.unit = static_cast<int32_t>(unit);
    L->stmt.block = block;
    L->stmt.kind = SK_OPEN;
    L->stmt.control = statement_returns(flags);
    record_connection_options(L, flags, true);
  }

  s = connect_unit(&req, L);
  if (s) return report_unit_failure(ACT_RESET, s, s, L);
  end_open(L);
  return 0;
}

// OPEN with NEWUNIT=: a free NEWUNIT number is connected, and stored in the
// variable only when the connection succeeded; a failed one frees it again.
int32_t open_new_unit(zr_word* block, uint32_t flags, const char* desc, zr_word* addr,
                      const OpenResults& res) {
  OpenRequest req{};
  status_t s = decode_keyword_list(desc, addr, &req);
  if (s == kOk && !req.file && req.status != STAT_SCRATCH) s = kInconsistent;
  int32_t u = 0;
  zr_word slot = 0;
  if (s == kOk) s = acquire_new_unit(&u, &slot, block, SK_OPEN);
  if (s != kOk) {
    record_io_message(s, 0, "unknown");
    if (!(flags & CF_ERR_RETURN)) report_unit_word_status(s, 0, "unknown");
    return static_cast<int32_t>(error_number(s));
  }
  LUB* L = reinterpret_cast<LUB*>(slot);
  L->stmt.control.err_return = (flags & CF_ERR_RETURN) != 0;
  record_connection_options(L, flags, true);
  s = connect_unit(&req, L);
  if (s) {
    // The reset frees what the failed connection took (its file name).
    const int32_t r = report_unit_failure(ACT_RESET, s, s, L);
    remove_lub(u);
    return r;
  }
  store_integer(res.newunit.data, res.newunit.type, u);
  end_open(L);
  return 0;
}

}  // namespace
}  // namespace zr

using namespace zr;

ZR_API int32_t for_open(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                        zr_word* addr) {
  OpenResults res{};
  find_result_variables(desc, addr, &res);
  const Item iomsg = keyword_iomsg(desc, addr);
  if (res.newunit.data) return with_iomsg(open_new_unit(block, flags, desc, addr, res), iomsg);
  return with_iomsg(open_unit(block, unit, flags, desc, addr), iomsg);
}
