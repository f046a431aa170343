// Formatted record output: record preparation, completion by record type,
// carriage control, held records and owed line ends, and the shared write,
// position and growth primitives.
#include "io/record_output.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/io_hooks.h"
#include "core/line_end.h"
#include "io/unformatted_layout.h"
#include "platform/platform.h"

namespace zr {

namespace {

constexpr char kLF = 10;
constexpr char kCR = 13;

bool is_formatted(const LUB* L) { return (L->conn.flags & CN_FORMATTED) != 0; }
bool compat_on(const LUB* L) { return (L->conn.options & OPT_COMPAT_RECORDS) != 0; }
// Formatted direct records under the compatibility option end in CR LF
// inside the record length.
bool compat_formatted_direct(const LUB* L) {
  return compat_on(L) && is_formatted(L) && (L->conn.flags & CN_DIRECT);
}
bool pending_prompt(const LUB* L) { return (L->pos.flags & PS_PENDING_PROMPT) != 0; }
bool is_stream_text(uint8_t rt) { return rt == RT_STREAM_LF || rt == RT_STREAM_CR; }

uint32_t record_length_of(const LUB* L) {
  return static_cast<uint32_t>(L->buf.furthest() - L->buf.start);
}

status_t write_failed(LUB* L) {
  L->conn.last_sys_error = plat::last_error();
  return kWriteError;
}

}  // namespace

bool resize_record_buffer(LUB* L, uint32_t cap) {
  // The read-ahead lies in the buffer too.
  const ptrdiff_t ahead = L->pos.read_ahead ? L->pos.read_ahead - L->buf.start : -1;
  if (!L->buf.resize(cap)) return false;
  if (ahead >= 0) L->pos.read_ahead = L->buf.start + ahead;
  return true;
}

namespace {

// Room for the terminator bytes after a record that fills its buffer (a
// FIXED record as long as the buffer still gets its line feed). Does not
// change the record length.
status_t ensure_capacity(LUB* L, uint32_t need) {
  if (need <= L->buf.capacity) return kOk;
  return resize_record_buffer(L, need) ? kOk : kNoMemory;
}

// The physical write of a finished record.
status_t write_out(LUB* L, const char* first, uint32_t count) {
  bool ok = file_write(L->conn.handle, first, count);
  L->pos.flags &= ~PS_AFTER_ENDFILE;
  if (!ok) return write_failed(L);
  if (L->pos.flags & PS_TRUNCATE_AFTER_WRITE) {
    // Only a disk file has an end to set; a device or pipe just drops the
    // request instead of failing every later write.
    if ((L->conn.flags & CN_DISK_FILE) && !plat::truncate_file(L->conn.handle))
      return write_failed(L);
    L->pos.flags &= ~PS_TRUNCATE_AFTER_WRITE;
  }
  return kOk;
}

// ---- FORTRAN carriage control.

// Classes of carriage-control characters.
enum CcClass : int { CCX_OTHER, CCX_ZERO, CCX_ONE, CCX_PLUS, CCX_DOLLAR, CCX_NUL };

CcClass class_of(unsigned char c) {
  switch (c) {
    case '0': return CCX_ZERO;
    case '1': return CCX_ONE;
    case '+': return CCX_PLUS;
    case '$': return CCX_DOLLAR;
    case 0: return CCX_NUL;
    default: return CCX_OTHER;
  }
}

// What the record leaves behind on the shared line.
enum Outcome : int { OUT_ENDED, OUT_OPEN, OUT_CONSOLE_SETTLED };

// The bytes written in front of the text, by class and by column:
// [owed, compatibility off], [owed, on], [not owed, off], [not owed, on].
struct FortranRow {
  const char* prefix[4];
  bool cr;  // a carriage return follows the text
  Outcome outcome;
};

constexpr FortranRow kGeneralRule[6] = {
    {{"\n", "\n", "", ""}, true, OUT_ENDED},                  // blank, others
    {{"\n\n", "\n\r\n", "\n", "\r\n"}, true, OUT_ENDED},      // 0
    {{"\f", "\n\f\r \r", "\f", "\f\r \r"}, true, OUT_ENDED},  // 1
    {{"", "", "", ""}, true, OUT_ENDED},                      // +
    {{"\n", "\n", "", ""}, false, OUT_OPEN},                  // $
    {{"", "", "", ""}, false, OUT_OPEN},                      // zero byte
};

// A record written while one is held on the console: the held text is
// already on the screen, so nothing but the owed line feeds goes in front.
constexpr const char* kHeldOnConsole[6][4] = {
    {"\n", "\n", "", ""}, {"\n\n", "\n\r\n", "", ""}, {"\f", "\n\f\r \r", "", ""},
    {"", "", "", ""},     {"\n", "\n", "", ""},       {"", "", "", ""},
};

status_t put_fortran(LUB* L, uint32_t n) {
  RegistryEntry* e = entry_of(L);
  char* b = L->buf.start;
  const uint32_t text = kFortranReserve + 1;  // first byte after the control character
  unsigned char c = n > kFortranReserve ? static_cast<unsigned char>(b[kFortranReserve]) : ' ';
  uint32_t d = n > text ? n - text : 0;
  CcClass k = class_of(c);
  bool owed = e && line_end_owed(e);
  bool compat = compat_on(L);
  bool console = writes_to_console(L);
  bool pending = e && e->pending_record;
  bool line_start = e && e->line_start;
  int column = (owed ? 0 : 2) + (compat ? 1 : 0);

  const char* prefix = "";
  uint32_t plen = 0;
  bool cr;
  Outcome outcome;
  bool self = false;  // the control character itself goes in front
  if (console && (L->conn.options & OPT_STD_SEMANTICS) && (pending || line_start)) {
    bool printing = k <= CCX_PLUS;
    if (pending) {
      if (printing && compat && line_start) self = true;
      else prefix = kHeldOnConsole[k][column];
      cr = false;
      outcome = OUT_CONSOLE_SETTLED;
    } else if (printing) {
      self = compat;
      cr = true;
      outcome = OUT_ENDED;
    } else {
      cr = false;
      outcome = OUT_OPEN;
    }
  } else {
    const FortranRow& row = kGeneralRule[k];
    prefix = row.prefix[column];
    cr = row.cr;
    outcome = row.outcome;
  }
  if (self) {
    b[kFortranReserve] = static_cast<char>(c);
    plen = 1;
  } else {
    plen = static_cast<uint32_t>(std::strlen(prefix));
    std::memcpy(b + text - plen, prefix, plen);
  }
  if (cr) b[text + d] = kCR;

  status_t st = write_out(L, b + text - plen, plen + d + (cr ? 1 : 0));
  if (st != kOk || !e) return st;
  switch (outcome) {
    case OUT_ENDED:
      e->cr_mark = 1;
      e->open_line_mark = 0;
      e->last_writer = L;
      e->line_start = 0;
      break;
    case OUT_OPEN:
      e->cr_mark = 0;
      e->open_line_mark = 1;
      e->last_writer = L;
      e->line_start = 0;
      break;
    case OUT_CONSOLE_SETTLED:
      e->cr_mark = 0;
      e->open_line_mark = 0;
      e->line_start = 1;
      break;
  }
  return kOk;
}

// ---- LIST and NONE carriage control.

status_t put_list(LUB* L, uint32_t n) {
  RegistryEntry* e = entry_of(L);
  bool console = writes_to_console(L);
  bool pending = e && e->pending_record;
  if (e && line_end_owed(e)) {
    if (!(e->line_start && console)) {
      if (!file_write(L->conn.handle, &kLF, 1)) return write_failed(L);
    }
    e->cr_mark = 0;
    e->open_line_mark = 0;
  }
  bool no_lf = compat_formatted_direct(L) || L->conn.record_type == RT_STREAM_LF ||
               pending_prompt(L) || (pending && console);
  if (!no_lf) L->buf.start[n++] = kLF;
  L->pos.flags &= ~PS_PENDING_PROMPT;
  if (console && e) e->line_start = pending ? 1 : 0;
  return write_out(L, L->buf.start, n);
}

status_t put_none(LUB* L, uint32_t n) {
  RegistryEntry* e = entry_of(L);
  if (e && writes_to_console(L)) e->line_start = e->pending_record ? 1 : 0;
  return write_out(L, L->buf.start, n);
}

}  // namespace

bool file_write(uint32_t handle, const void* data, uint32_t count) {
  uint32_t put = 0;
  return plat::write_file(handle, data, count, &put);
}

bool writes_to_console(const LUB* L) { return L->conn.handle == plat::std_handle(1); }

bool write_owed_line_feed(LUB* L) {
  RegistryEntry* e = entry_of(L);
  const LUB* w = (e && e->last_writer) ? e->last_writer : L;
  if (file_write(w->conn.handle, &kLF, 1)) return true;
  L->conn.last_sys_error = plat::last_error();
  return false;
}

void hold_record(LUB* L) {
  RegistryEntry* e = entry_of(L);
  if (!e) return;
  e->owner = L;
  e->pending_record = 1;
}

status_t start_output_record(LUB* L) {
  RegistryEntry* e = entry_of(L);
  if (e && e->pending_record && e->owner == L) {
    // The held record continues where it stopped.
    L->buf.clear_high_water();
    e->pending_record = 0;
    return kOk;
  }
  char* b = L->buf.start;
  uint32_t rl = L->conn.record_length;
  std::memset(b, ' ', rl < L->buf.capacity ? rl : L->buf.capacity);
  if (sync_position(L, 0) != kOk) return kWriteError;

  char* cur = b;
  char* end = b + rl;
  bool compat_fixed = false;
  switch (L->conn.record_type) {
    case RT_FIXED:
      if (compat_formatted_direct(L)) {
        end -= 2;
        compat_fixed = true;
      }
      break;
    case RT_VARIABLE:
    case RT_VARIABLE4:
      cur = b + 4;
      end = b + rl - 4;
      break;
    case RT_STREAM_LF:
    case RT_STREAM_CR: end = b + rl - 1; break;
    case RT_SEGMENTED: return kInconsistentRecordType;
    default:  // STREAM, undecided
      break;
  }
  if (!compat_fixed) {
    if (L->conn.carriage_control == CC_LIST || L->conn.carriage_control == CC_FORTRAN) {
      if (!is_stream_text(L->conn.record_type)) end -= 1;
    }
    if (L->conn.carriage_control == CC_FORTRAN) cur += kFortranReserve;
  }
  if (end < cur) end = cur;
  L->buf.begin_record(cur, end);

  if ((L->conn.options & OPT_STD_SEMANTICS) && e && e->reposition &&
      plat::file_type(L->conn.handle) != plat::TYPE_CHAR) {
    e->reposition = 0;
    return sync_position(L, 0);
  }
  return kOk;
}

status_t put_record(LUB* L) {
  uint32_t n = record_length_of(L);
  if (uint64_t(n) + 4 > L->buf.capacity && L->conn.record_type != RT_FIXED) {
    if (grow_record_buffer(L, 512) != kOk && grow_record_buffer(L, 4) != kOk)
      return reported(report_unit_failure(ACT_RELEASE, kRecordOverflow, kRecordOverflow, L));
  }
  RegistryEntry* e = entry_of(L);
  bool console_held = e && e->pending_record && writes_to_console(L);
  char* b = L->buf.start;

  switch (L->conn.record_type) {
    case RT_FIXED: {
      uint32_t rl = L->conn.record_length;
      if (ensure_capacity(L, (n > rl ? n : rl) + 1) != kOk) return kNoMemory;
      b = L->buf.start;
      if (n < rl) {
        std::memset(b + n, ' ', rl - n);
        n = rl;
      }
      if (compat_formatted_direct(L) && L->conn.carriage_control != CC_FORTRAN &&
          !pending_prompt(L) && !console_held && n >= 2) {
        b[n - 2] = kCR;
        b[n - 1] = kLF;
      }
      break;
    }
    case RT_VARIABLE:
    case RT_VARIABLE4: {
      if (ensure_capacity(L, n + 5) != kOk) return kNoMemory;
      b = L->buf.start;
      uint32_t len = n >= 4 ? n - 4 : 0;
      bool big = (L->conn.flags & CN_BIG_ENDIAN) != 0;
      store_length_word(b, len, big);
      store_length_word(b + n, len, big);
      n += 4;
      break;
    }
    case RT_STREAM_LF:
    case RT_STREAM_CR:
      if (ensure_capacity(L, n + 3) != kOk) return kNoMemory;
      b = L->buf.start;
      if (L->conn.carriage_control != CC_FORTRAN && !pending_prompt(L) && !console_held) {
        if (L->conn.record_type == RT_STREAM_LF) {
          // A text line: LF, or CR LF where the run asks for Windows lines;
          // the records of a stream file end in LF alone, as its positions
          // assume.
          const std::string_view eol = L->conn.stream_access ? std::string_view("\n")
                                                             : text_line_end();
          std::memcpy(b + n, eol.data(), eol.size());
          n += static_cast<uint32_t>(eol.size());
        } else {
          b[n++] = kCR;
        }
      }
      break;
    case RT_SEGMENTED:
      // Formatted output never prepares a SEGMENTED record.
      ZR_INTERNAL_ERROR();
    default:  // STREAM, undecided: the bytes as they are
      if (ensure_capacity(L, n + 1) != kOk) return kNoMemory;
      break;
  }

  switch (L->conn.carriage_control) {
    case CC_FORTRAN: return put_fortran(L, n);
    case CC_LIST: return put_list(L, n);
    default: return put_none(L, n);
  }
}

namespace {

// What flush_pending_record does for a statement kind.
enum class FlushRule : uint8_t { Flush, Skip, SkipOwn, Impossible };

struct FlushRules {
  FlushRule rule[39];
};

constexpr FlushRules make_flush_rules() {
  FlushRules r{};
  r.rule[0] = FlushRule::Impossible;
  for (int k : {4, 22, 23, 26, 27, 29, 36}) r.rule[k] = FlushRule::Skip;
  for (int k : {5, 11, 12, 13, 14, 15, 16, 17, 18}) r.rule[k] = FlushRule::Impossible;
  // A sequential WRITE continues its own held record.
  r.rule[38] = FlushRule::SkipOwn;
  return r;
}

constexpr FlushRules kFlushRules = make_flush_rules();

FlushRule flush_rule(int kind) {
  if (kind < 1 || kind > 38) return FlushRule::Impossible;
  return kFlushRules.rule[kind];
}

// Installed at load: the unit table writes held records out through it.
[[gnu::constructor]] void install_flush() { install_held_record_flush(flush_pending_record); }

}  // namespace

status_t put_held_record(RegistryEntry* e, LUB* O) {
  if ((O->pos.flags & PS_PENDING_PROMPT) && O->conn.carriage_control == CC_FORTRAN) {
    // The record was a prompt: it now goes out as a line of its own, so its
    // carriage control changes to "no line end after" ($ for a blank,
    // NUL for +).
    if (O->buf.start != nullptr && O->buf.capacity > kFortranReserve) {
      char& cc = O->buf.start[kFortranReserve];
      if (cc == ' ') cc = '$';
      else if (cc == '+') cc = '\0';
    }
    O->pos.flags &= ~PS_PENDING_PROMPT;
  }
  const status_t s = put_record(O);
  e->pending_record = 0;
  if (s != kOk) return s;
  O->pos.flags &= ~PS_AS_OPENED;
  ++O->pos.record_number;
  return kOk;
}

status_t flush_pending_record(LUB* L, int kind) {
  if (!(L->conn.flags & CN_FORMATTED) || L->id.registry == nullptr ||
      !L->id.registry->pending_record)
    return kOk;
  RegistryEntry* e = L->id.registry;
  switch (flush_rule(kind)) {
    case FlushRule::Skip: return kOk;
    case FlushRule::SkipOwn:
      if (e->owner == L) return kOk;
      break;
    case FlushRule::Impossible: ZR_INTERNAL_ERROR();
    case FlushRule::Flush: break;
  }
  LUB* O = e->owner;
  if (O == nullptr) {
    // Nothing is held after all.
    e->pending_record = 0;
    return kOk;
  }
  status_t s = put_held_record(e, O);
  if (s == kOk || already_reported(s)) return s;
  return reported(report_unit_failure(ACT_RELEASE, s, s, O));
}

status_t write_direct_record(LUB* L) {
  // The record's length, not the current position: a record whose position
  // was moved back (TL, T) keeps the text written beyond it.
  uint32_t b = record_length_of(L);
  uint32_t rl = L->conn.record_length;
  char* p = L->buf.start;
  if (b < rl) {
    std::memset(p + b, is_formatted(L) ? ' ' : 0, rl - b);
    b = rl;
    if (L->conn.carriage_control == CC_LIST && !compat_on(L)) p[b - 1] = kLF;
  }
  if (b > rl) b = rl;
  if (compat_formatted_direct(L) && b >= 2) {
    p[b - 2] = kCR;
    p[b - 1] = kLF;
  }
  int64_t offset = (int64_t(L->pos.record_number) - 1) * int64_t(rl);
  if (plat::seek_file(L->conn.handle, offset, 0) < 0) return write_failed(L);
  if (!file_write(L->conn.handle, p, b)) return write_failed(L);
  return kOk;
}

status_t sync_position(LUB* L, int64_t delta) {
  bool held = (L->pos.flags & PS_RECORD_HELD) != 0;
  if (!held && delta == 0) return kOk;
  int64_t ahead = (held && L->conn.record_type == RT_STREAM) ? int64_t(L->buf.room())
                                                             : int64_t(L->pos.read_ahead_count);
  if (L->conn.flags & CN_DISK_FILE) {
    if (plat::seek_file(L->conn.handle, delta - ahead, 1) < 0) return write_failed(L);
  }
  L->pos.read_ahead = nullptr;
  L->pos.read_ahead_count = 0;
  L->pos.read_ahead_line_complete = 0;
  L->pos.flags &= ~PS_RECORD_HELD;
  L->buf.discard();
  return kOk;
}

status_t grow_record_buffer(LUB* L, uint32_t k) {
  if (!(L->conn.flags & CN_RECL_DEFAULTED) || L->conn.record_type == RT_FIXED ||
      L->conn.record_type == RT_SEGMENTED)
    return kNoMemory;
  bool words = !is_formatted(L) && (L->conn.flags & CN_RECL_WORDS);
  if (words) k = (k + 3) & ~3u;
  uint32_t used = static_cast<uint32_t>(L->buf.end - L->buf.start);
  if (uint64_t(used) + k < L->buf.capacity) {
    L->buf.extend(k);
  } else {
    uint64_t cap = uint64_t(L->buf.capacity) + k;
    if (cap > UINT32_MAX || !resize_record_buffer(L, static_cast<uint32_t>(cap))) return kNoMemory;
    L->buf.extend(k);
  }
  L->conn.record_length += k;
  L->conn.recl += words ? k / 4 : k;
  if (is_formatted(L) && L->buf.current) {
    // The new space reads as blanks, up to and including the new end where
    // that byte is still inside the buffer.
    char* stop = L->buf.end + 1;
    char* limit = L->buf.allocation_end();
    if (stop > limit) stop = limit;
    if (stop > L->buf.current) std::memset(L->buf.current, ' ', stop - L->buf.current);
  }
  return kOk;
}

}  // namespace zr
