// Unformatted record layouts: building and writing records of every record
// type, records written through to the file, the blocked form, and taking
// records apart again while they are read.
#include "io/unformatted_records.h"

#include <algorithm>
#include <cstring>

#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"

namespace zr {

namespace {

constexpr char kLF = 10;
constexpr char kCR = 13;

// The largest segment, header included, whose length still fits its 2-byte
// length field.
constexpr uint32_t kMaxSegment = 65536;

// The most bytes a VARIABLE record's length word can count.
constexpr uint64_t kMaxLengthWord = UINT32_MAX;

bool big_endian(const LUB* L) { return (L->conn.flags & CN_BIG_ENDIAN) != 0; }

status_t write_failed(LUB* L) {
  L->conn.last_sys_error = plat::last_error();
  return kWriteError;
}

// After a write where the file stands: the first write after OPEN, REWIND
// or BACKSPACE ends the file, so that it becomes its last record.
status_t after_write(LUB* L) {
  L->pos.flags &= ~PS_AFTER_ENDFILE;
  // The bytes of a stream file are replaced where the unit writes them: a
  // write never ends it.
  if (L->conn.stream_access) L->pos.flags &= ~PS_TRUNCATE_AFTER_WRITE;
  if (L->pos.flags & PS_TRUNCATE_AFTER_WRITE) {
    // Only a disk file has an end to set; a pipe or device drops the request.
    if ((L->conn.flags & CN_DISK_FILE) && !plat::truncate_file(L->conn.handle))
      return write_failed(L);
    L->pos.flags &= ~PS_TRUNCATE_AFTER_WRITE;
  }
  return kOk;
}

status_t write_bytes(LUB* L, const void* p, uint32_t n) {
  if (n > 0 && !file_write(L->conn.handle, p, n)) return write_failed(L);
  return after_write(L);
}

// A VARIABLE record whose data are the item's own storage: the length words
// and the data go out in one gathered write, without a copy into the buffer.
status_t write_gathered(LUB* L) {
  const uint32_t n = L->stmt.item_size;
  char head[4], tail[4];
  store_length_word(head, n, big_endian(L));
  std::memcpy(tail, head, 4);
  const plat::WritePiece pieces[3] = {{head, 4}, {L->stmt.item_address, n}, {tail, 4}};
  uint64_t put;
  if (!plat::write_gather(L->conn.handle, pieces, 3, &put)) return write_failed(L);
  return after_write(L);
}

// Capacity for need bytes from the buffer start, without changing the
// record length (terminators and length words after a full record).
bool ensure_capacity(LUB* L, uint64_t need) {
  if (need <= L->buf.capacity) return true;
  return need <= UINT32_MAX && resize_record_buffer(L, static_cast<uint32_t>(need));
}

void copy_bytes(char* dest, const char* src, uint32_t n) {
  // Aligned words move as words; memcpy of a constant size compiles to one.
  switch (n) {
    case 4: std::memcpy(dest, src, 4); break;
    case 8: std::memcpy(dest, src, 8); break;
    default: std::memcpy(dest, src, n); break;
  }
}

// ---- Spanned records: written through to the file in pieces.

status_t span_write(LUB* L, const char* p, uint32_t n, bool last) {
  const bool variable = is_variable(L->conn.record_type);
  char* b = L->buf.start;
  uint32_t held = static_cast<uint32_t>(L->buf.current - b);
  uint64_t data = held;
  if (!(L->stmt.unf_flags & UF_SPANNED)) {
    L->stmt.unf_flags |= UF_SPANNED;
    L->pos.span_length = 0;
    if (variable) {
      data -= 4;
      if (last) {
        // The whole length is known now: the leading word goes out final.
        if (data + n > kMaxLengthWord) return kRecordOverflow;
        store_length_word(b, static_cast<uint32_t>(data + n), big_endian(L));
        L->stmt.unf_flags |= UF_HEADER_WRITTEN;
      } else {
        L->pos.span_start = plat::seek_file(L->conn.handle, 0, 1);
        if (L->pos.span_start < 0) return write_failed(L);
      }
    }
  }
  L->pos.span_length += data + n;
  if (variable && L->pos.span_length > kMaxLengthWord) return kRecordOverflow;
  status_t st = write_bytes(L, b, held);
  if (st == kOk) st = write_bytes(L, p, n);
  L->buf.to_start();
  return st;
}

status_t end_spanned_record(LUB* L) {
  const uint8_t rt = L->conn.record_type;
  const bool variable = is_variable(rt);
  uint32_t held = static_cast<uint32_t>(L->buf.offset());
  L->pos.span_length += held;
  if (variable && L->pos.span_length > kMaxLengthWord) return kRecordOverflow;
  if (!ensure_capacity(L, uint64_t(held) + 4)) return kRecordOverflow;
  char* b = L->buf.start;
  uint32_t n = held;
  const uint32_t total = static_cast<uint32_t>(L->pos.span_length);
  if (rt == RT_STREAM_LF) b[n++] = kCR;
  if (rt == RT_STREAM_LF) b[n++] = kLF;
  if (rt == RT_STREAM_CR) b[n++] = kCR;
  if (variable) {
    store_length_word(b + n, total, big_endian(L));
    n += 4;
  }
  status_t st = write_bytes(L, b, n);
  if (st != kOk || !variable || (L->stmt.unf_flags & UF_HEADER_WRITTEN)) return st;
  // The leading length word: back to the record's start and forward again.
  char word[4];
  store_length_word(word, total, big_endian(L));
  const int64_t here = plat::seek_file(L->conn.handle, 0, 1);
  if (here < 0 || plat::seek_file(L->conn.handle, L->pos.span_start, 0) < 0) return write_failed(L);
  if (!file_write(L->conn.handle, word, 4)) return write_failed(L);
  if (plat::seek_file(L->conn.handle, here, 0) < 0) return write_failed(L);
  return kOk;
}

// ---- The blocked form, writing.

// Writes out the buffer's part of a blocked record and empties the buffer;
// the last block's opening byte, if it was among those bytes, is from now
// on known by its file position.
status_t blocked_flush(LUB* L) {
  const uint32_t held = static_cast<uint32_t>(L->buf.offset());
  if (L->stmt.unf_flags & UF_OPEN_IN_BUFFER) {
    const int64_t at = plat::seek_file(L->conn.handle, 0, 1);
    // A file that cannot tell its position gets -1: the final length byte
    // of that block can then not be put back, which fails at the record end.
    L->pos.block_open_pos = at < 0 ? -1 : at + L->pos.block_open_pos;
    L->stmt.unf_flags &= ~UF_OPEN_IN_BUFFER;
  }
  status_t st = write_bytes(L, L->buf.start, held);
  L->buf.to_start();
  L->pos.flags &= ~PS_BLOCKED_START;
  L->pos.flags |= PS_BLOCKED_RECORD;
  return st;
}

// The blocked form is built in the whole buffer, not limited by RECL: its
// records may have any length.
uint32_t blocked_room(const LUB* L) {
  return L->buf.capacity - static_cast<uint32_t>(L->buf.offset());
}

void open_block(LUB* L) {
  // 129 stands until the block turns out to be the record's last.
  L->pos.block_open_pos = L->buf.offset();
  L->stmt.unf_flags |= UF_OPEN_IN_BUFFER;
  L->buf.put(static_cast<char>(kBlockContinued));
  L->pos.block_left = kBlockData;
}

status_t blocked_put(LUB* L, const char* p, uint32_t n) {
  while (n > 0) {
    if (blocked_room(L) <= 1) {
      status_t st = blocked_flush(L);
      if (st != kOk) return st;
      continue;
    }
    if (L->pos.block_left == kNewBlock) {
      open_block(L);
      continue;
    }
    if (L->pos.block_left == 0) {
      L->buf.put(static_cast<char>(kBlockContinued));
      L->pos.block_left = kNewBlock;
      continue;
    }
    uint32_t k = std::min({n, static_cast<uint32_t>(L->pos.block_left), blocked_room(L)});
    L->buf.put(p, k);
    L->pos.block_left -= static_cast<int32_t>(k);
    p += k;
    n -= k;
  }
  return kOk;
}

// Closes the record's last block: its length byte after the data and in
// place of the provisional opening 129.
status_t blocked_close_record(LUB* L) {
  if (L->pos.block_left == kNewBlock) {
    if (blocked_room(L) <= 1) {
      status_t st = blocked_flush(L);
      if (st != kOk) return st;
    }
    open_block(L);
  }
  if (blocked_room(L) < 1) {
    status_t st = blocked_flush(L);
    if (st != kOk) return st;
  }
  const char b = static_cast<char>(kBlockData - L->pos.block_left);
  L->buf.put(b);
  L->pos.block_left = kNewBlock;
  if (L->stmt.unf_flags & UF_OPEN_IN_BUFFER) {
    L->buf.start[L->pos.block_open_pos] = b;
    L->stmt.unf_flags &= ~UF_OPEN_IN_BUFFER;
    return kOk;
  }
  const int64_t here = plat::seek_file(L->conn.handle, 0, 1);
  if (L->pos.block_open_pos < 0 || here < 0 ||
      plat::seek_file(L->conn.handle, L->pos.block_open_pos, 0) < 0)
    return write_failed(L);
  if (!file_write(L->conn.handle, &b, 1)) return write_failed(L);
  if (plat::seek_file(L->conn.handle, here, 0) < 0) return write_failed(L);
  return kOk;
}

// ---- The blocked form, reading.

// The next byte of the file, reading its next part when the buffer is used up.
status_t blocked_byte(LUB* L, uint8_t* b) {
  if (L->buf.current >= L->buf.end) {
    status_t st = read_record(L);
    if (st != kOk) return st;
  }
  *b = static_cast<uint8_t>(L->buf.get());
  return kOk;
}

// The block reader: n bytes wanted into dest, or with skip the rest of the
// record discarded.
status_t block_reader(LUB* L, char* dest, uint32_t n, bool skip, uint32_t* got) {
  *got = 0;
  for (;;) {
    if (n == 0 && !skip) return kOk;
    if (L->pos.block_left == 0) {
      if (L->pos.block_byte != kNoBlockOpen) {
        uint8_t closing;
        status_t st = blocked_byte(L, &closing);
        if (st != kOk) return st;
        if (closing != L->pos.block_byte) return kBadStructure;
        if (L->pos.block_byte != kBlockContinued) {
          L->pos.block_byte = kNoBlockOpen;
          L->stmt.unf_flags |= UF_RECORD_DONE;
          return skip ? kOk : kTooManyBytes;
        }
      }
      uint8_t b;
      status_t st = blocked_byte(L, &b);
      if (st != kOk) return st;
      if (b == kBlockedEnd) {
        // The end byte stays unread: a WRITE that follows replaces it.
        L->buf.back(1);
        L->pos.block_byte = kNoBlockOpen;
        return kBlockedEndOfFile;
      }
      if (b > kBlockedEnd) return kBadStructure;
      L->pos.block_byte = b;
      L->pos.block_left = b == kBlockContinued ? kBlockData : b;
      continue;
    }
    if (L->buf.current >= L->buf.end) {
      status_t st = read_record(L);
      if (st != kOk) return st;
      continue;
    }
    uint32_t k = std::min(static_cast<uint32_t>(L->pos.block_left),
                          static_cast<uint32_t>(L->buf.room()));
    if (!skip) {
      k = std::min(k, n);
      std::memcpy(dest, L->buf.current, k);
      dest += k;
      n -= k;
      *got += k;
    }
    L->buf.skip(k);
    L->pos.block_left -= static_cast<int32_t>(k);
  }
}

}  // namespace

// ---- Writing.

void start_unformatted_record(LUB* L) {
  char* b = L->buf.start;
  const uint32_t rl = L->conn.record_length;
  char* cur = b;
  char* end = b + rl;
  switch (L->conn.record_type) {
    case RT_VARIABLE:
    case RT_VARIABLE4:
      cur = b + 4;
      end = b + (rl >= 4 ? rl - 4 : 0);
      break;
    case RT_SEGMENTED:
      cur = b + 4;
      end = b + std::min(rl, kMaxSegment);
      store_le16(b + 2, SEG_FIRST);
      break;
    case RT_STREAM_LF:
    case RT_STREAM_CR: end = b + (rl >= 1 ? rl - 1 : 0); break;
    default:  // FIXED, STREAM
      break;
  }
  if (end > b + L->buf.capacity) end = b + L->buf.capacity;
  if (end < cur) end = cur;
  L->buf.begin_record(cur, end);
}

status_t put_unformatted_record(LUB* L) {
  const uint32_t a = static_cast<uint32_t>(L->buf.offset());
  const uint8_t rt = L->conn.record_type;
  uint64_t need = uint64_t(a) + 4;
  if (rt == RT_FIXED) need = std::max<uint64_t>(need, L->conn.record_length);
  if (!ensure_capacity(L, need)) return kRecordOverflow;
  char* b = L->buf.start;
  uint32_t n = a;
  switch (rt) {
    case RT_FIXED: {
      const uint32_t rl = L->conn.record_length;
      if (a > rl) return kRecordOverflow;
      std::memset(b + a, 0, rl - a);
      n = rl;
      break;
    }
    case RT_SEGMENTED: {
      const uint32_t m = a >= 2 ? a - 2 : 0;
      store_le16(b, m);
      if (m & 1) b[n++] = 0;
      break;
    }
    case RT_STREAM_LF:
      b[n++] = kCR;
      b[n++] = kLF;
      break;
    case RT_STREAM_CR: b[n++] = kCR; break;
    case RT_VARIABLE:
    case RT_VARIABLE4: {
      const uint32_t len = a >= 4 ? a - 4 : 0;
      store_length_word(b, len, big_endian(L));
      store_length_word(b + a, len, big_endian(L));
      n += 4;
      break;
    }
    default:  // STREAM: the bytes as they are
      break;
  }
  return write_bytes(L, b, n);
}

void start_blocked_record(LUB* L) {
  if (L->pos.flags & PS_BLOCKED_START) L->buf.put(static_cast<char>(kBlockedLead));
  L->pos.block_left = kNewBlock;
  L->stmt.unf_flags &= ~UF_OPEN_IN_BUFFER;
}

char* reserve_record_bytes(LUB* L, uint32_t n) {
  if (is_blocked_form(L) || L->conn.record_type == RT_SEGMENTED || (L->stmt.unf_flags & UF_SPANNED))
    return nullptr;
  if (static_cast<uint64_t>(L->buf.room()) < n) {
    if (grow_record_buffer(L, std::max<uint32_t>(n, 512)) != kOk) return nullptr;
    if (static_cast<uint64_t>(L->buf.room()) < n) return nullptr;
  }
  char* p = L->buf.current;
  L->buf.skip(n);
  L->stmt.unf_flags |= UF_BYTES_PLACED;
  return p;
}

status_t put_record_bytes(LUB* L, const char* p, uint32_t n, bool last) {
  if (n > 0) L->stmt.unf_flags |= UF_BYTES_PLACED;
  if (is_blocked_form(L)) return blocked_put(L, p, n);
  for (;;) {
    const uint32_t room = static_cast<uint32_t>(L->buf.room());
    if (n <= room) {
      copy_bytes(L->buf.current, p, n);
      L->buf.skip(n);
      return kOk;
    }
    if (L->conn.record_type == RT_SEGMENTED) {
      // A full segment goes out; the record goes on in the next one.
      if (L->buf.end <= L->buf.start + 4) return kRecordOverflow;
      std::memcpy(L->buf.current, p, room);
      p += room;
      n -= room;
      L->buf.to_end();
      status_t st = put_unformatted_record(L);
      if (st != kOk) return st;
      L->buf.move_to(L->buf.start + 4);
      store_le16(L->buf.start + 2, SEG_MIDDLE);
      continue;
    }
    if (!(L->stmt.unf_flags & UF_SPANNED)) {
      if (grow_record_buffer(L, std::max<uint32_t>(n, 512)) == kOk) continue;
      if (!(L->conn.flags & CN_RECL_DEFAULTED) || L->conn.record_type == RT_FIXED)
        return kRecordOverflow;
    }
    return span_write(L, p, n, last);
  }
}

status_t end_output_record(LUB* L) {
  if (is_blocked_form(L)) {
    status_t st = blocked_close_record(L);
    if (st != kOk) return st;
    st = put_unformatted_record(L);
    L->pos.flags &= ~PS_BLOCKED_START;
    L->pos.flags |= PS_BLOCKED_RECORD;
    return st;
  }
  if (L->stmt.unf_flags & UF_SPANNED) return end_spanned_record(L);
  if (L->stmt.unf_flags & UF_DIRECT)
    return write_bytes(L, L->stmt.item_address, L->conn.record_length);
  if (L->stmt.unf_flags & UF_GATHER) return write_gathered(L);
  if (L->conn.record_type == RT_SEGMENTED) {
    char* control = L->buf.start + 2;
    store_le16(control, load_le16(control) + SEG_LAST);
  }
  return put_unformatted_record(L);
}

status_t finish_blocked_output(LUB* L) {
  if (!(L->pos.flags & PS_BLOCKED_RECORD)) return kOk;
  L->pos.flags &= ~PS_BLOCKED_RECORD;
  const char end = static_cast<char>(kBlockedEnd);
  if (!file_write(L->conn.handle, &end, 1)) return write_failed(L);
  return kOk;
}

// ---- Reading.

status_t take_segment_control(LUB* L, bool first) {
  if (L->buf.room() < 2) return kSegmentFormat;
  const uint16_t c = load_le16(L->buf.current);
  const bool ok = first ? (c == SEG_FIRST || c == SEG_WHOLE)
                        : (c == SEG_MIDDLE || c == SEG_LAST || c == SEG_EOF_MARK);
  if (!ok) return kSegmentFormat;
  L->pos.segment_control = c;
  L->buf.skip(2);
  return kOk;
}

status_t check_length_words(const LUB* L) {
  // The reader leaves the leading word just before the data and the
  // trailing one just after it, both still in the buffer.
  if (std::memcmp(L->buf.current - 4, L->buf.end, 4) != 0) return kReadError;
  return kOk;
}

status_t get_record_bytes(LUB* L, char* dest, uint32_t n, uint32_t* got) {
  *got = 0;
  for (;;) {
    const uint32_t have = static_cast<uint32_t>(L->buf.room());
    if (n <= have) {
      copy_bytes(dest, L->buf.current, n);
      L->buf.skip(n);
      *got += n;
      return kOk;
    }
    std::memcpy(dest, L->buf.current, have);
    dest += have;
    n -= have;
    *got += have;
    L->buf.to_end();
    status_t st;
    switch (L->conn.record_type) {
      case RT_SEGMENTED:
        if (last_segment(L->pos.segment_control)) return kTooMuchData;
        st = read_record(L);
        if (st == kOk) st = take_segment_control(L, false);
        break;
      case RT_STREAM:
      case RT_UNDECIDED:
        // No record structure: the following bytes of the file.
        st = read_record(L);
        break;
      default: {
        // A record too long to hold whole goes on in the file.
        if (L->pos.record_rest <= 4) return kTooMuchData;
        uint32_t moved;
        st = next_record_part(L, dest, n, &moved);
        dest += moved;
        n -= moved;
        *got += moved;
        break;
      }
    }
    if (st != kOk) return st;
  }
}

status_t blocked_get(LUB* L, char* dest, uint32_t n, uint32_t* got) {
  return block_reader(L, dest, n, false, got);
}

status_t blocked_skip_rest(LUB* L) {
  if (L->stmt.unf_flags & UF_RECORD_DONE) return kOk;
  uint32_t got;
  return block_reader(L, nullptr, 0, true, &got);
}

status_t skip_segments(LUB* L) {
  while (!last_segment(L->pos.segment_control)) {
    L->buf.to_end();
    status_t st = read_record(L);
    if (st == kOk) st = take_segment_control(L, false);
    if (st != kOk) return st;
  }
  return kOk;
}

}  // namespace zr
