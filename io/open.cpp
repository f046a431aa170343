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
#include "platform/file_identity.h"
#include "platform/platform.h"
#include "zetrun/io.h"

namespace zr {

namespace {

constexpr status_t kDuplicateSpec = severe(21);    // duplicate file specifications
constexpr status_t kTerminalMismatch = severe(553);
constexpr status_t kParameterMismatch = severe(560);
constexpr status_t kIofocus = severe(562);
constexpr status_t kTitle = severe(564);

// ---- Keyword codes ------------------------------------------------------------

// How a keyword's value is taken and where it goes.
enum class Value : uint8_t {
  None,       // not a keyword of OPEN
  Table,      // keyword value table (character) or the code itself (integer)
  Integer,    // integer value
  Text,       // character value, or a NUL-terminated string
  VarAddr,    // the value is the variable's address
  VarItem,    // the item is the variable
  Function,   // the item's address is a function
};

struct Keyword {
  Value how;
  Specifier table;   // for Value::Table
};

constexpr int kFirstKeyword = 2, kLastKeyword = 70;

// Keyword codes of OPEN, indexed by code - kFirstKeyword.
constexpr auto kKeywords = [] {
  struct {
    Keyword k[kLastKeyword - kFirstKeyword + 1];
  } t{};
  auto set = [&t](int code, Value how, Specifier s = Specifier::Access) {
    t.k[code - kFirstKeyword] = Keyword{how, s};
  };
  set(2, Value::Table, Specifier::Access);
  set(4, Value::VarAddr);
  set(5, Value::VarItem);
  set(6, Value::Table, Specifier::Blank);
  set(8, Value::Table, Specifier::CarriageControl);
  set(10, Value::Text);                       // DEFAULTFILE
  set(12, Value::Table, Specifier::Dispose);
  set(13, Value::Text);                       // FILE
  set(43, Value::Text);                       // FILE
  set(15, Value::Table, Specifier::Form);
  set(18, Value::Table, Specifier::Organization);
  set(20, Value::Integer);                    // READONLY
  set(21, Value::Integer);                    // RECL
  set(23, Value::Table, Specifier::RecordType);
  set(25, Value::Integer);                    // SHARED
  set(26, Value::Table, Specifier::Status);
  set(49, Value::Integer);                    // MAXREC
  set(50, Value::Integer);                    // BLOCKSIZE
  set(51, Value::Integer);                    // BUFFERCOUNT
  set(52, Value::Table, Specifier::Convert);
  set(54, Value::Integer);
  set(55, Value::Integer);
  set(56, Value::Integer);
  set(57, Value::Function);                   // USEROPEN
  set(58, Value::Table, Specifier::Action);
  set(59, Value::Table, Specifier::Delim);
  set(60, Value::Table, Specifier::Pad);
  set(61, Value::Table, Specifier::Position);
  set(65, Value::Integer);                    // RECL in bytes
  set(66, Value::Integer);                    // IOFOCUS
  set(67, Value::Table, Specifier::Action);   // MODE reads ACTION's values
  set(68, Value::Table, Specifier::Share);
  set(69, Value::Text);                       // TITLE
  return t;
}();

// The integer at an item's address, read at the item's own size so that a
// short variable is not read past its end.
int32_t integer_value(const Item& it) {
  const TypeInfo& ti = type_info(it.type);
  switch (ti.size) {
    case 1: { int8_t v; std::memcpy(&v, it.data, 1); return v; }
    case 2: { int16_t v; std::memcpy(&v, it.data, 2); return v; }
    default: { int32_t v; std::memcpy(&v, it.data, 4); return v; }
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
    const Keyword k = kKeywords.k[code - kFirstKeyword];
    const bool chars = it.type == TC_CHAR;
    const char* text = static_cast<const char*>(it.data);
    const size_t text_len = chars ? static_cast<size_t>(it.length) : 0;

    int32_t value = 0;
    switch (k.how) {
      case Value::None: return kInvalidArgument;
      case Value::Table:
        if (chars) {
          if ((s = lookup_keyword_value(k.table, text, text_len, &value))) return s;
        } else {
          value = integer_value(it);
          if (code == 52 && value == 0) value = CONV_NATIVE;
        }
        break;
      case Value::Integer:
        value = chars ? 0 : integer_value(it);
        break;
      default: break;
    }

    auto take_text = [&](const char** p, zr_word* n) {
      *p = text;
      *n = static_cast<zr_word>(chars ? text_len : std::strlen(text));
    };
    switch (code) {
      case 2: r->access = value; break;
      case 4:
        std::memcpy(&r->assoc_var, it.data, sizeof(void*));
        r->assoc_type = it.type;
        break;
      case 5:
        r->assoc_var = it.data;
        r->assoc_type = it.type;
        break;
      case 6: r->blank = value; break;
      case 8: r->carriagecontrol = value; break;
      case 10: take_text(&r->defaultfile, &r->defaultfile_len); break;
      case 12: r->dispose = value; break;
      case 13:
      case 43: take_text(&r->file, &r->file_len); break;
      case 15: r->form = value; break;
      case 18: r->organization = value; break;
      case 20: r->readonly = value; break;
      case 21: r->recl = value; break;
      case 23: r->recordtype = value; break;
      case 25: r->shared = value; break;
      case 26: r->status = value; break;
      case 49: r->maxrec = value; break;
      case 50: r->blocksize = value; break;
      case 51: r->buffercount = value; break;
      case 52: r->convert = value; break;
      case 54:
      case 55:
      case 56: r->extra[code - 54] = value; break;
      case 57: r->useropen = reinterpret_cast<UserOpenFn>(it.data); break;
      case 58: r->action = value; break;
      case 59: r->delim = value; break;
      case 60: r->pad = value; break;
      case 61: r->position = value; break;
      case 65:
        r->recl = value;
        r->recl_in_bytes = 1;
        break;
      case 66:
        r->iofocus_given = 1;
        r->iofocus = value;
        break;
      case 67: r->mode = value; break;
      case 68: r->share = value; break;
      case 69: take_text(&r->title, &r->title_len); break;
      default: return kInvalidArgument;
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
  L->flags2 &= ~F2_USEROPEN_ACTIVE;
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
                                 static_cast<size_t>(r->defaultfile_len), name, &must_open,
                                 &std_h);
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
      same = plat::same_file(h, L->handle);
      plat::close_file(h);
    }
  } else if (L->file_name) {
    const char* old = L->file_name;
    same = (std::strcmp(old, "CONOUT$") == 0 && std::strcmp(name, "CON") == 0) ||
           (std::strcmp(old, "CON") == 0 && std::strcmp(name, "CONOUT$") == 0) ||
           same_text_nocase(old, name);
  }

  if (!same) {
    L->flags3 |= F3_REOPEN_CLOSING;
    s = close_unit(L, 0);
    L->flags3 &= ~F3_REOPEN_CLOSING;
    // A warning of the close (a disposition it had to modify) is no failure.
    if (s & kSevError) {
      *st = s;
      return Compare::Failed;
    }
    return Compare::OtherFile;
  }

  if (cmp && kind != L->file_kind) {
    *st = kParameterMismatch;
    return Compare::Failed;
  }
  // The three settings are checked before any of them changes.
  if (static_cast<uint32_t>(r->blank) > BLANK_NULL || static_cast<uint32_t>(r->delim) > DELIM_QUOTE ||
      static_cast<uint32_t>(r->pad) > PAD_YES) {
    *st = kInvalidArgument;
    return Compare::Failed;
  }
  if (r->blank == BLANK_ZERO) L->flags1 &= ~F1_BLANK_NULL;
  if (r->blank == BLANK_NULL) L->flags1 |= F1_BLANK_NULL;
  if (r->delim == DELIM_APOSTROPHE) L->delimiter = '\'';
  if (r->delim == DELIM_NONE) L->delimiter = 0;
  if (r->delim == DELIM_QUOTE) L->delimiter = '"';
  if (r->pad == PAD_NO) L->flags1 &= ~F1_PAD;
  if (r->pad == PAD_YES) {
    if (flags & CF_STD_SEMANTICS) L->flags1 |= F1_PAD;
    else L->flags1 &= ~F1_PAD;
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
  if (L->flags1 & F1_DEFINED) {
    r.recl = static_cast<int32_t>(L->recl);
    r.maxrec = static_cast<int32_t>(L->max_record);
    r.assoc_var = L->assoc_var;
    r.assoc_type = L->assoc_type;
  }
  return connect_unit(&r, L);
}

}  // namespace zr

using namespace zr;

ZR_API int32_t for_open(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                        zr_word* addr) {
  const int32_t u = static_cast<int32_t>(unit);
  int32_t result = 0;
  LUB* L = begin_statement(block, u, flags, SK_OPEN, &result);
  if (!L) return result;

  // The options of a connected unit stay as its connection made them (a
  // same-file OPEN must not undo its conversion settings, say); they are
  // taken from this statement when it connects the unit.
  const bool connected = (L->flags1 & F1_CONNECTED) != 0;
  if (L->flags1 & F1_DEFINED) return report_unit_failure(ACT_RELEASE, kDuplicateSpec, kDuplicateSpec, L);
  if (!connected) record_connection_options(L, flags, true);

  OpenRequest req{};
  status_t s = decode_keyword_list(desc, addr, &req);
  if (s) return report_unit_failure(connected ? ACT_RELEASE : ACT_RESET, s, s, L);

  if (connected) {
    Compare c = compare_with_connection(&req, L, flags, &s);
    if (c == Compare::Failed) {
      // The unit is still connected unless the close of the old file failed,
      // which leaves it disconnected.
      const bool still = (L->flags1 & F1_CONNECTED) != 0;
      return report_unit_failure(still ? ACT_RELEASE : ACT_RESET, s, s, L);
    }
    if (c == Compare::SameFile) {
      end_open(L);
      return 0;
    }
    // Another file: the close has reset the unit; it is connected afresh
    // with this statement's options.
    L->unit = u;
    L->stmt_block = block;
    L->stmt_kind = SK_OPEN;
    if (flags & CF_ERR_RETURN) L->flags1 |= F1_ERR_RETURN;
    record_connection_options(L, flags, true);
  }

  s = connect_unit(&req, L);
  if (s) return report_unit_failure(ACT_RESET, s, s, L);
  end_open(L);
  return 0;
}
