// The sequential record reader: records by record type from files, pipes and
// the console, with the read-ahead kept in the buffer between calls.
#include "io/record_input.h"

#include <cstring>
#include <thread>
#include "core/file_registry.h"
#include "io/record_output.h"
#include "io/unformatted_layout.h"
#include "io/unformatted_records.h"
#include "platform/platform.h"

namespace zr {

namespace {

constexpr uint32_t kOperationAborted = 995;  // a console read cut short by Ctrl+C
constexpr char kLF = 10;
constexpr char kCR = 13;

bool is_formatted(const LUB* L) { return (L->conn.flags & CN_FORMATTED) != 0; }

// One read into dest. 0 with *got (0 at end of file), kEndOfFile or
// kReadError with the system error kept in L.
status_t read_some(LUB* L, char* dest, uint32_t count, uint32_t* got) {
  *got = 0;
  bool ok = file_read(L->conn.handle, dest, count, got);
  uint32_t err = plat::last_error();
  // Let the console control handler run before the outcome is acted on.
  if (err == kOperationAborted) std::this_thread::yield();
  if (ok) return kOk;
  L->conn.last_sys_error = err;
  return err == plat::ERR_HANDLE_EOF ? kEndOfFile : kReadError;
}

// Moves the read-ahead bytes to the buffer start.
void compact(LUB* L) {
  if (L->pos.read_ahead != L->buf.start && L->pos.read_ahead_count)
    std::memmove(L->buf.start, L->pos.read_ahead, L->pos.read_ahead_count);
  L->pos.read_ahead = L->buf.start;
}

// Reads after the read-ahead bytes (already at the buffer start) until at
// least need bytes are there or the file has no more. A pipe or terminal may
// deliver a record in pieces, so one short read does not end the record.
// With limit, no more than that many bytes are kept in the buffer.
status_t read_until(LUB* L, uint32_t need, uint32_t limit = UINT32_MAX) {
  const uint32_t top = limit < L->buf.capacity ? limit : L->buf.capacity;
  while (L->pos.read_ahead_count < need) {
    uint32_t got;
    uint32_t room = top - L->pos.read_ahead_count;
    status_t st = read_some(L, L->buf.start + L->pos.read_ahead_count, room, &got);
    if (st != kOk) return st;
    if (got == 0) break;
    L->pos.read_ahead_count += got;
  }
  return kOk;
}

void end_of_file_mark(LUB* L) {
  L->pos.record_number = static_cast<int32_t>(static_cast<uint32_t>(L->pos.record_number) + 1);
  L->pos.flags &= ~PS_AS_OPENED;
}

// An unformatted FIXED record that exactly fills the statement's single
// item is read into the item's storage without passing through the buffer.
bool straight_to_item(const LUB* L) {
  return !is_formatted(L) && L->stmt.item_direct && L->pos.read_ahead_count == 0 &&
         L->stmt.item_address && L->stmt.item_size == L->conn.record_length &&
         L->stmt.item_size == L->buf.capacity;
}

status_t read_straight(LUB* L) {
  char* dest = static_cast<char*>(L->stmt.item_address);
  uint32_t n = L->stmt.item_size, have = 0;
  while (have < n) {
    uint32_t got;
    status_t st = read_some(L, dest + have, n - have, &got);
    if (st != kOk) return st;
    if (got == 0) break;
    have += got;
  }
  if (have == 0) return kEndOfFile;
  if (have < n) return kReadError;
  L->stmt.item_direct_done = 1;
  L->pos.read_ahead = L->buf.start;
  L->pos.read_ahead_count = 0;
  L->buf.discard();
  L->pos.flags |= PS_RECORD_HELD;
  return kOk;
}

// Wanted bytes of a record in parts go straight from the file into the item
// when at least this many are asked for; below that, one large read into the
// buffer and a copy cost less than the extra system reads.
constexpr uint32_t kStraightMinimum = 16384;

bool big_endian_words(const LUB* L) { return (L->conn.flags & CN_BIG_ENDIAN) != 0; }

// A counted record of n bytes whose header is at the read-ahead must lie
// inside a disk file: a length word that passes its end is damage, found
// before any memory is taken for what the word claims.
status_t check_within_file(LUB* L, uint64_t n) {
  if (!(L->conn.flags & CN_DISK_FILE)) return kOk;
  const int64_t at = plat::seek_file(L->conn.handle, 0, 1);
  const int64_t size = plat::file_size(L->conn.handle);
  // A file that cannot tell is read as it comes.
  if (at < 0 || size < 0) return kOk;
  const int64_t start = at - int64_t(L->pos.read_ahead_count);
  return uint64_t(start) + n > uint64_t(size) ? kReadError : kOk;
}

// The statement's first item takes enough of the VARIABLE record of data
// bytes (beyond those read ahead) to receive them straight from the file.
bool first_item_straight(const LUB* L, uint32_t data) {
  if (!L->stmt.item_direct || !L->stmt.item_address) return false;
  const uint32_t want = data < L->stmt.item_size ? data : L->stmt.item_size;
  const uint32_t have = L->pos.read_ahead_count - 4;
  return have < want && want - have >= kStraightMinimum;
}

// Delivers the first part of the VARIABLE record of data bytes whose leading
// length word is at the read-ahead: the data bytes read ahead.
void deliver_first_part(LUB* L, uint32_t data) {
  char* p = L->pos.read_ahead;
  const uint32_t ahead = L->pos.read_ahead_count - 4;
  const uint32_t held = ahead < data ? ahead : data;
  L->pos.record_word = data;
  L->pos.record_rest = uint64_t(data) - held + 4;
  L->buf.deliver(p + 4, p + 4 + held);
  L->pos.read_ahead = L->buf.end;
  L->pos.read_ahead_count = ahead - held;
  L->pos.flags |= PS_RECORD_HELD;
}

// Reads into the buffer as much as it takes (at least one byte unless the
// file has ended) and keeps up to limit of them as the record's next part,
// the rest as read-ahead; *held receives the part's size.
status_t load_next_part(LUB* L, uint64_t limit, uint32_t* held) {
  uint32_t got;
  status_t st = read_some(L, L->buf.start, L->buf.capacity, &got);
  if (st != kOk) return st;
  if (got == 0) return kReadError;
  *held = limit < got ? static_cast<uint32_t>(limit) : got;
  L->buf.deliver(L->buf.start, L->buf.start + *held);
  L->pos.read_ahead = L->buf.end;
  L->pos.read_ahead_count = got - *held;
  L->pos.record_rest -= *held;
  return kOk;
}

// FIXED, VARIABLE and SEGMENTED: records whose size is known from the
// record length or from a header in front of them.
status_t read_counted(LUB* L) {
  const uint8_t rt = L->conn.record_type;
  const bool fixed = rt == RT_FIXED, segmented = rt == RT_SEGMENTED;
  const uint32_t h = fixed ? 0 : segmented ? 2 : 4;
  uint32_t overhead = fixed ? 0 : segmented ? 2 : 8;
  const bool may_grow = !fixed && !segmented;

  if (fixed && straight_to_item(L)) return read_straight(L);

  if (L->pos.read_ahead_count < h) {
    compact(L);
    status_t st = read_until(L, h);
    if (st != kOk) return st;
    if (L->pos.read_ahead_count < h) return kEndOfFile;
  }

  uint64_t n;
  const unsigned char* ra = reinterpret_cast<const unsigned char*>(L->pos.read_ahead);
  if (fixed) {
    n = L->conn.record_length;
  } else if (segmented) {
    uint32_t m = uint32_t(ra[0]) | uint32_t(ra[1]) << 8;
    if (m == 1) {
      // 1, 0, 26, 0 is the end-of-file mark; the read-ahead stays on it.
      if (L->pos.read_ahead_count < 3) {
        compact(L);
        status_t st = read_until(L, 3);
        if (st != kOk) return st;
        ra = reinterpret_cast<const unsigned char*>(L->pos.read_ahead);
      }
      if (L->pos.read_ahead_count >= 3 && ra[2] == kEofMarkByte) {
        end_of_file_mark(L);
        return kEndOfFile;
      }
    }
    if (m & 1) overhead += 1;
    n = uint64_t(m) + 2 + (m & 1);
  } else {
    const uint32_t data = load_length_word(ra, big_endian_words(L));
    n = uint64_t(data) + 8;
    if (n > L->buf.capacity) {
      status_t st = check_within_file(L, n);
      if (st != kOk) return st;
      if (!is_formatted(L) && (n > kWholeRecordLimit || first_item_straight(L, data))) {
        deliver_first_part(L, data);
        return kOk;
      }
    }
  }

  if (L->pos.read_ahead_count < n) {
    compact(L);
    if (n > L->buf.capacity) {
      if (!may_grow || n + 4 > UINT32_MAX) return kRecordTooLong;
      uint32_t cap = static_cast<uint32_t>(n + 4);
      if (!resize_record_buffer(L, cap)) return kRecordTooLong;
      L->conn.record_length = cap;
    }
    status_t st = read_until(L, static_cast<uint32_t>(n));
    if (st != kOk) return st;
    if (L->pos.read_ahead_count == 0) return kEndOfFile;
    if (L->pos.read_ahead_count < n) return kReadError;
  }

  char* p = L->pos.read_ahead;
  L->buf.deliver(p + h, p + n - (overhead - h));
  L->pos.read_ahead = p + n;
  L->pos.read_ahead_count -= static_cast<uint32_t>(n);
  L->pos.flags |= PS_RECORD_HELD;
  return kOk;
}

// STREAM: each read is a record; a held record is delivered until consumed.
status_t read_stream(LUB* L) {
  if ((L->pos.flags & PS_RECORD_HELD) && L->buf.current < L->buf.end) return kOk;
  uint32_t got;
  status_t st = read_some(L, L->buf.start, L->buf.capacity, &got);
  if (st != kOk) return st;
  if (got == 0) return kEndOfFile;
  L->buf.deliver(L->buf.start, L->buf.start + got);
  L->pos.read_ahead = L->buf.start;
  L->pos.read_ahead_count = 0;
  L->pos.flags |= PS_RECORD_HELD;
  return kOk;
}

// Delivers [first, end) as the record; the read-ahead continues at next.
void deliver_line(LUB* L, char* first, char* end, char* next) {
  char* data_end = L->pos.read_ahead + L->pos.read_ahead_count;
  L->buf.deliver(first, end);
  L->pos.read_ahead = next;
  L->pos.read_ahead_count = static_cast<uint32_t>(data_end - next);
  L->pos.flags |= PS_RECORD_HELD;
}

// STREAM_LF and STREAM_CR: records end at a terminator byte.
status_t read_terminated(LUB* L) {
  const char t = L->conn.record_type == RT_STREAM_LF ? kLF : kCR;
  if (L->pos.read_ahead_count) {
    char* first = L->pos.read_ahead;
    char* hit = static_cast<char*>(std::memchr(first, t, L->pos.read_ahead_count));
    if (hit) {
      deliver_line(L, first, hit, hit + 1);
      return kOk;
    }
    if (L->pos.read_ahead_line_complete) {
      char* end = first + L->pos.read_ahead_count;
      L->pos.read_ahead_line_complete = 0;
      deliver_line(L, first, end, end);
      return kOk;
    }
  }
  compact(L);
  L->pos.read_ahead_line_complete = 0;
  // Under the compatibility option a short read that does not end with the
  // terminator ends its last line anyway (a last line without a line end,
  // console input ended without Enter). No byte is added to the buffer, so
  // that the read-ahead count stays exactly what the file position is ahead.
  const bool complete_short = (L->conn.options & OPT_COMPAT_RECORDS) &&
                              (is_formatted(L) || L->conn.file_kind == 1);
  for (;;) {
    uint32_t room = L->buf.capacity - L->pos.read_ahead_count;
    if (room == 0) {
      // An unterminated line fills the buffer: double it and read on.
      uint64_t cap = L->buf.capacity ? uint64_t(L->buf.capacity) * 2 : 512;
      if (cap > UINT32_MAX || !resize_record_buffer(L, static_cast<uint32_t>(cap)))
        return kRecordTooLong;
      L->conn.record_length = L->buf.capacity;
      continue;
    }
    char* dest = L->buf.start + L->pos.read_ahead_count;
    uint32_t got;
    status_t st = read_some(L, dest, room, &got);
    if (st != kOk) return st;
    // Nothing more: an unterminated last line is not a record.
    if (got == 0) return kEndOfFile;
    L->pos.read_ahead_count += got;
    bool short_line = complete_short && got < room && dest[got - 1] != t;
    char* hit = static_cast<char*>(std::memchr(dest, t, got));
    if (hit) {
      deliver_line(L, L->buf.start, hit, hit + 1);
      L->pos.read_ahead_line_complete = short_line;
      return kOk;
    }
    if (short_line) {
      char* end = dest + got;
      deliver_line(L, L->buf.start, end, end);
      return kOk;
    }
    // A pipe or terminal may deliver a line in pieces: read on.
  }
}

}  // namespace

bool file_read(uint32_t handle, void* dest, uint32_t count, uint32_t* got) {
  plat::set_last_error(0);
  return plat::read_file(handle, dest, count, got);
}

status_t next_record_part(LUB* L, char* dest, uint32_t n, uint32_t* moved) {
  *moved = 0;
  // Everything read so far belongs to the record: nothing is read ahead.
  const uint64_t left = L->pos.record_rest - 4;
  if (n >= kStraightMinimum || n >= L->buf.capacity) {
    const uint32_t k = left < n ? static_cast<uint32_t>(left) : n;
    while (*moved < k) {
      uint32_t got;
      status_t st = read_some(L, dest + *moved, k - *moved, &got);
      if (st != kOk) return st;
      if (got == 0) return kReadError;
      *moved += got;
      L->pos.record_rest -= got;
    }
    return kOk;
  }
  uint32_t held;
  return load_next_part(L, left, &held);
}

status_t finish_record_parts(LUB* L) {
  if (L->pos.record_rest == 0) return kOk;
  uint64_t left = L->pos.record_rest - 4;
  if (left > 0 && (L->conn.flags & CN_DISK_FILE)) {
    if (plat::seek_file(L->conn.handle, int64_t(left), 1) < 0) {
      L->conn.last_sys_error = plat::last_error();
      L->pos.record_rest = 0;
      return kReadError;
    }
    L->pos.record_rest = 4;
    L->pos.read_ahead = L->buf.start;
    L->pos.read_ahead_count = 0;
  }
  while (L->pos.record_rest > 4) {
    uint32_t held;
    status_t st = load_next_part(L, L->pos.record_rest - 4, &held);
    if (st != kOk) {
      L->pos.record_rest = 0;
      return st;
    }
  }
  L->pos.record_rest = 0;
  if (L->pos.read_ahead_count < 4) {
    compact(L);
    status_t st = read_until(L, 4);
    if (st != kOk) return st;
    if (L->pos.read_ahead_count < 4) return kReadError;
  }
  const uint32_t trailing = load_length_word(
      reinterpret_cast<const unsigned char*>(L->pos.read_ahead), big_endian_words(L));
  // The unit stands after the record, its trailing word just behind it in
  // the buffer (where BACKSPACE looks for it).
  L->pos.read_ahead += 4;
  L->pos.read_ahead_count -= 4;
  L->buf.deliver(L->pos.read_ahead, L->pos.read_ahead);
  L->pos.flags |= PS_RECORD_HELD;
  return trailing == L->pos.record_word ? kOk : kReadError;
}

status_t read_record(LUB* L) {
  L->stmt.item_direct_done = 0;
  L->pos.record_rest = 0;
  if (L->conn.file_kind == 7 && (L->pos.flags & PS_BLOCKED_RECORD)) {
    status_t st = finish_blocked_output(L);
    if (st != kOk) return st;
  }

  RegistryEntry* e = entry_of(L);
  if (e) {
    // The line feed a FORTRAN record left owed goes out before the read; a
    // line left open by a prompt is ended by the input itself.
    if (is_formatted(L) && e->cr_mark) {
      if (!write_owed_line_feed(L)) return kWriteError;
      e->cr_mark = 0;
    }
    e->open_line_mark = 0;
    e->line_start = 0;
  }

  if (!L->pos.read_ahead) {
    L->pos.read_ahead = L->buf.start;
    L->pos.read_ahead_count = 0;
  }

  status_t st;
  switch (L->conn.record_type) {
    case RT_FIXED:
    case RT_VARIABLE:
    case RT_VARIABLE4:
    case RT_SEGMENTED: st = read_counted(L); break;
    case RT_STREAM_LF:
    case RT_STREAM_CR: st = read_terminated(L); break;
    default:  // STREAM, undecided
      st = read_stream(L);
      break;
  }
  if (st != kOk) return st;

  L->pos.record_excess = 0;
  // What the item received is no record of its own.
  if (L->stmt.item_direct_done) return kOk;
  if (L->conn.record_type == RT_STREAM_LF && L->buf.end > L->buf.current && L->buf.end[-1] == kCR)
    L->buf.trim_end(1);  // a line ended by CR LF
  if (L->conn.record_type == RT_FIXED && (L->conn.options & OPT_COMPAT_RECORDS) &&
      is_formatted(L) && (L->conn.flags & CN_DIRECT) && L->buf.room() >= 2)
    L->buf.trim_end(2);  // the record's own CR LF

  if (L->buf.room() == 1 && static_cast<uint8_t>(*L->buf.current) == kEofMarkByte &&
      L->pos.record_rest == 0 && (is_formatted(L) || L->conn.record_type == RT_VARIABLE4)) {
    end_of_file_mark(L);
    return kEndOfFile;
  }
  return kOk;
}

}  // namespace zr
