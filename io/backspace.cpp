// BACKSPACE: stepping a sequential unit back over the record just read or
// written. Records can only be walked forwards, so each record type has its
// own way back, working with the bytes the record reader keeps read ahead.
#include <cstring>

#include "core/diagnostics.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/open_request.h"
#include "io/positioning.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "io/statement_start.h"
#include "io/unformatted_layout.h"
#include "io/unformatted_records.h"
#include "platform/platform.h"
#include "zetrun/io.h"

namespace zr {

namespace {

constexpr char kLF = 10;
constexpr char kCR = 13;

bool record_held(const LUB* L) { return (L->pos.flags & PS_RECORD_HELD) != 0; }

// Puts the read-ahead back to start at p (inside the buffer, before the
// current read-ahead): the bytes from p on will be delivered again.
void reread_from(LUB* L, char* p) {
  L->pos.read_ahead_count += static_cast<uint32_t>(L->pos.read_ahead - p);
  L->pos.read_ahead = p;
  L->buf.deliver(p, p);
  L->pos.flags |= PS_RECORD_HELD;
}

// Leaves the file at offset to with nothing in the buffer.
status_t move_to(LUB* L, int64_t to) {
  if (plat::seek_file(L->conn.handle, to, 0) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kBackspaceError;
  }
  empty_buffer(L);
  return kOk;
}

status_t back_to_start(LUB* L) {
  if (sync_position(L, 0) != kOk) return kBackspaceError;
  return move_to(L, 0);
}

// FIXED: every record is L bytes. The record just read ends at the
// read-ahead position; when it lies in the buffer it simply becomes
// read-ahead again, otherwise the file moves back one record length. When
// less than a record precedes, the unit stays where it is (*moved false).
status_t back_fixed(LUB* L, bool* moved) {
  const uint32_t rl = L->conn.record_length;
  if (rl == 0) return kBackspaceError;
  if (record_held(L) && L->pos.read_ahead && L->pos.read_ahead - L->buf.start >= int64_t(rl)) {
    reread_from(L, L->pos.read_ahead - rl);
    return kOk;
  }
  if (sync_position(L, -int64_t(rl)) != kOk) {
    // The move failed and left the file where it was: the buffer still
    // matches it, so the unit keeps its logical position.
    L->conn.last_sys_error = 0;
    *moved = false;
  }
  return kOk;
}

// VARIABLE: the record just read ends with its trailing length word, just
// before the read-ahead position. When that word is not in the buffer, the
// part of the file before the unit's position is loaded first.
status_t back_variable(LUB* L) {
  if (!record_held(L) || !L->pos.read_ahead || L->pos.read_ahead - L->buf.start < 4) {
    int64_t logical;
    if (!logical_position(L, &logical)) return kBackspaceError;
    const uint32_t cap = L->buf.capacity;
    const int64_t from = logical > int64_t(cap) ? logical - cap : 0;
    uint32_t got = 0;
    if (!load_buffer(L, from, static_cast<uint32_t>(logical - from), &got)) return kBackspaceError;
    L->pos.read_ahead = L->buf.start + got;
    L->pos.read_ahead_count = 0;
    L->pos.read_ahead_line_complete = 0;
    L->buf.deliver(L->pos.read_ahead, L->pos.read_ahead);
    L->pos.flags |= PS_RECORD_HELD;
    if (got < 4) return kBackspaceError;
  }
  const uint64_t span = uint64_t(load_length_word(L->pos.read_ahead - 4,
                                                  (L->conn.flags & CN_BIG_ENDIAN) != 0)) +
                        8;
  if (span <= uint64_t(L->pos.read_ahead - L->buf.start)) {
    reread_from(L, L->pos.read_ahead - span);
    return kOk;
  }
  const int64_t back = int64_t(L->pos.read_ahead_count) + int64_t(span);
  if (plat::seek_file(L->conn.handle, -back, 1) < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kBackspaceError;
  }
  empty_buffer(L);
  return kOk;
}

// SEGMENTED: segments carry no length at their end, so the file is walked
// from its start, record by record, to the record that ends at the unit's
// position.
status_t back_segmented(LUB* L) {
  if (sync_position(L, 0) != kOk) return kBackspaceError;
  const int64_t target = plat::seek_file(L->conn.handle, 0, 1);
  if (target < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kBackspaceError;
  }
  empty_buffer(L);
  if (target == 0) return kOk;

  const uint32_t cap = L->buf.capacity;
  int64_t base = 0;    // file offset of the buffer's first byte
  uint32_t valid = 0;  // bytes of the file in the buffer
  int64_t start = 0;   // the record being walked
  int64_t at = 0;      // its next segment
  for (;;) {
    if (at + 4 > base + int64_t(valid)) {
      if (!load_buffer(L, at, cap, &valid)) return kBackspaceError;
      base = at;
      // The file ends before the record that reaches the unit's position.
      if (valid < 4) return kBackspaceError;
    }
    const char* h = L->buf.start + (at - base);
    const uint32_t m = load_le16(h);
    const uint16_t control = load_le16(h + 2);
    at += int64_t(m) + 2 + ((m + 2) & 1);
    // The only and the last segment end a record, and so does the
    // end-of-file mark.
    if (last_segment(control)) {
      if (at >= target) return move_to(L, start);
      start = at;
    }
  }
}

// STREAM with a record length: records are taken to be RECL bytes long.
// A binary file without RECL under the compatibility option steps back one
// default record length, or to its start when that is nearer.
status_t back_stream(LUB* L) {
  const bool recl_given = !(L->conn.flags & CN_RECL_DEFAULTED);
  if (!recl_given && !(L->conn.file_kind == FK_BIN_SEQ && unit_compat(L))) return kBackspaceError;
  const int64_t rl = L->conn.record_length;
  if (rl == 0) return kBackspaceError;
  const bool held = record_held(L);
  const int64_t d = L->buf.current && L->buf.start ? L->buf.offset() : 0;
  int64_t k;
  if (recl_given) {
    k = d % rl;
    if (k == 0) k = rl;
  } else {
    const int64_t at = plat::seek_file(L->conn.handle, 0, 1);
    if (at < 0) {
      L->conn.last_sys_error = plat::last_error();
      return kBackspaceError;
    }
    k = at <= rl ? at - (held ? L->buf.room() : 0) : rl;
  }
  // Bytes of a held record that were consumed are consumed again; anything
  // else (a record just written) means moving the file.
  if (held && k <= d) {
    L->buf.back(k);
    return kOk;
  }
  return sync_position(L, -k) == kOk ? kOk : kBackspaceError;
}

// The blocked form: 75, then blocks (length byte b, data, b again) of which
// all but the last of a record have b = 129, then 130 at the end. The walk
// goes backwards over trailer bytes from the unit's position.
status_t back_blocked(LUB* L, bool* moved) {
  if (sync_position(L, 0) != kOk) return kWriteError;
  int64_t point = plat::seek_file(L->conn.handle, 0, 1);
  if (point < 0) {
    L->conn.last_sys_error = plat::last_error();
    return kWriteError;
  }
  empty_buffer(L);
  // Nothing but the leading byte 75 precedes.
  if (point <= 1) {
    *moved = false;
    return kOk;
  }

  const uint32_t cap = L->buf.capacity;
  int64_t base = point;  // the buffer holds the file's bytes [base, base + valid)
  uint32_t valid = 0;
  bool first = true;  // no trailer byte of the record met yet
  while (point > 1) {
    if (point - 1 < base || point - 1 >= base + int64_t(valid)) {
      const int64_t from = point > int64_t(cap) ? point - cap : 0;
      if (!load_buffer(L, from, static_cast<uint32_t>(point - from), &valid))
        return kBackspaceError;
      base = from;
      if (point - 1 >= base + int64_t(valid)) return kBackspaceError;
    }
    const auto b = static_cast<unsigned char>(L->buf.start[point - 1 - base]);
    if (b == kBlockedEnd) {
      // A READ that met the end byte stays before it: it meets it again.
      if (L->pos.flags & PS_EOF_CONDITION) {
        L->pos.flags &= ~PS_EOF_CONDITION;
        --point;
        break;
      }
      --point;
      continue;
    }
    if (!first && b != kBlockContinued) break;  // the previous record's last block
    first = false;
    point -= (b == kBlockData || b == kBlockContinued) ? kBlockData + 2 : int64_t(b) + 2;
    if (point < 1) return kBackspaceError;
  }
  status_t s = move_to(L, point);
  if (s == kOk) L->pos.flags &= ~PS_BLOCKED_START;
  return s;
}

// STREAM_LF and STREAM_CR: the record just read is preceded by the
// terminator of the one before it. That terminator is looked for in the
// buffer first, then in the part of the file before the record.
status_t back_terminated(LUB* L) {
  const char t = L->conn.record_type == RT_STREAM_LF ? kLF : kCR;
  if (record_held(L) && L->pos.read_ahead && L->pos.read_ahead - L->buf.start >= 2) {
    // The byte before the read-ahead is the record's own terminator.
    for (char* q = L->pos.read_ahead - 2; q >= L->buf.start; --q) {
      if (*q == t) {
        reread_from(L, q + 1);
        return kOk;
      }
    }
  }

  // A STREAM_CR record under LIST carriage control ends in CR LF.
  const int64_t e = (L->conn.record_type == RT_STREAM_CR && L->conn.carriage_control == CC_LIST)
                        ? 2
                        : 1;
  int64_t p;
  if (!logical_position(L, &p)) return kBackspaceError;
  const int64_t cap = L->buf.capacity;
  const int64_t from = p <= cap ? 0 : p - cap;
  int64_t n = (p <= cap ? p : cap) - e;
  if (n < 0) n = 0;
  uint32_t got = 0;
  if (!load_buffer(L, from, static_cast<uint32_t>(n), &got)) return kBackspaceError;
  const bool compat = unit_compat(L);
  if (got == 0 && !(compat && n == 0)) return kBackspaceError;
  // Only a terminator whose whole width was read counts.
  for (int64_t i = int64_t(got) - e; i >= 0; --i) {
    if (L->buf.start[i] == t) {
      char* next = L->buf.start + i + e;
      L->pos.read_ahead = next;
      L->pos.read_ahead_count = static_cast<uint32_t>(int64_t(got) - i - e);
      L->pos.read_ahead_line_complete = 0;
      L->buf.deliver(next, next);
      L->pos.flags |= PS_RECORD_HELD;
      return kOk;
    }
  }
  // No terminator: the record just read was the file's first.
  if (compat && from == 0) return move_to(L, 0);
  return kBackspaceError;
}

}  // namespace

}  // namespace zr

using namespace zr;

ZR_API int32_t for_backspace(zr_word* block, zr_word unit, uint32_t flags) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::Backspace, {block, unit, flags}, &result);
  if (!L) return result;
  const bool blocked = L->conn.file_kind == FK_COMPAT_SEQ;
  // A unit that stands after its end of file stays there: the condition,
  // which ends with this statement, is all that goes.
  if (!(L->conn.flags & CN_CONNECTED) || ((L->pos.flags & PS_EOF_CONDITION) && !blocked)) {
    end_positioning(L);
    return 0;
  }
  const bool compat = unit_compat(L);
  const bool direct = (L->conn.flags & CN_DIRECT) != 0;
  if (L->conn.organization != ORG_SEQUENTIAL ||
      (!compat && (L->conn.flags & (CN_DIRECT | CN_KEYED | CN_APPEND))))
    return report_unit_failure(ACT_RELEASE, kBackspaceError, kNeedsSequential, L);
  if (!(L->conn.flags & CN_DISK_FILE))
    return report_unit_failure(ACT_RELEASE, kBackspaceError, kNeedsDisk, L);
  // An unformatted stream file has no records to step back over.
  if (L->conn.stream_access && !(L->conn.flags & CN_FORMATTED))
    return report_unit_failure(ACT_RELEASE, kBackspaceError, kBackspaceError, L);
  if (L->pos.flags & PS_BLOCKED_RECORD) {
    status_t s = finish_blocked_output(L);
    if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  }

  const int32_t r = L->pos.record_number;
  status_t s = kOk;
  if (!blocked && r >= 0 && r <= 2) {
    // Within the first record the only way back is to the start.
    if (r == 2) {
      s = back_to_start(L);
      if (s == kOk) {
        L->pos.record_number = 1;
        L->pos.flags &= ~PS_AS_OPENED;
      }
    }
  } else {
    bool moved = true;
    switch (L->conn.record_type) {
      case RT_FIXED: s = back_fixed(L, &moved); break;
      case RT_VARIABLE:
      case RT_VARIABLE4: s = back_variable(L); break;
      case RT_SEGMENTED: s = back_segmented(L); break;
      case RT_STREAM_LF:
      case RT_STREAM_CR: s = back_terminated(L); break;
      default: s = blocked ? back_blocked(L, &moved) : back_stream(L); break;
    }
    if (s == kOk && moved) {
      if (r != kEndOfFileRecord) L->pos.record_number = r - 1;
      L->pos.flags &= ~PS_AS_OPENED;
    }
  }
  if (s != kOk) return report_unit_failure(ACT_RELEASE, s, s, L);
  if (!(compat && direct)) L->pos.flags |= PS_TRUNCATE_AFTER_WRITE;
  end_positioning(L);
  return 0;
}
