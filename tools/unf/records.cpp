// Whole records over the run-time's units; see records.h.
#include "tools/unf/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/lub.h"
#include "core/message_catalog.h"
#include "core/status.h"
#include "core/unit_table.h"
#include "io/record_input.h"
#include "io/unformatted_records.h"
#include "zetrun.h"

namespace unf {

namespace {

using zr::LUB;

// Control-flag bits of the statements the tools issue.
constexpr uint32_t kIostat = 1u << 0;
// open_unit sets this bit for Layout::Blocked alone. That layout passes the same FORM= text as
// Variable, so the bit is what tells the two apart at OPEN.
constexpr uint32_t kCompatibleUnformatted = 1u << 29;

// OPEN keyword codes.
enum : uint8_t {
  K_ACTION = 58,
  K_CONVERT = 52,
  K_FILE = 13,
  K_FORM = 15,
  K_RECL_BYTES = 65,
  K_RECORDTYPE = 23,
  K_STATUS = 26
};

// Descriptor codes: CHARACTER scalar (length, address), INTEGER(1) array
// (bytes, address), INTEGER(4) by value, end of the statement.
constexpr uint8_t kTypeChar = 56, kTypeInt1 = 5, kTypeInt4 = 9, kTypeEnd = 1;
// The form decides how many address-list words an item takes: kFormLenAddr and kFormArray take
// two, the length and then the address, while kFormValue takes one, the value itself.
constexpr uint8_t kFormLenAddr = 4, kFormValue = 1, kFormArray = 5;

// A SEGMENTED segment is at most 65535 bytes after its length field: the
// reader's buffer holds the largest one whatever RECL the writer used.
constexpr uint32_t kSegmentedReadRecl = 65544;

// A keyword list as compiled code lays it out: 4-byte descriptors (type,
// form, keyword, 0) and the address-list words.
struct Keywords {
  std::vector<uint8_t> desc;
  std::vector<zr_word> addr;
  // A reallocation would move the strings, and the addresses of short texts held inside the string
  // objects would dangle. An OPEN adds at most six texts (FILE, STATUS, ACTION, FORM, RECORDTYPE,
  // CONVERT), so the eight reserved suffice; raise the number before adding a ninth.
  std::vector<std::string> texts;  // reserved up front so the addresses stay put

  Keywords() { texts.reserve(8); }
  // The address is taken from the copy in texts, not from v, so a temporary may be passed. The
  // Keywords object itself must outlive the run-time call that reads the list.
  void text(uint8_t key, std::string_view v) {
    texts.emplace_back(v);
    desc.insert(desc.end(), {kTypeChar, kFormLenAddr, key, 0});
    addr.push_back(static_cast<zr_word>(texts.back().size()));
    addr.push_back(reinterpret_cast<zr_word>(texts.back().data()));
  }
  void integer(uint8_t key, int32_t v) {
    desc.insert(desc.end(), {kTypeInt4, kFormValue, key, 0});
    addr.push_back(static_cast<zr_word>(v));
  }
  // Must come last, after every keyword. A list without keywords needs it too: close_unit passes
  // nothing but this terminator.
  void end() {
    desc.insert(desc.end(), {kTypeEnd, 0, 0, 0});
    addr.push_back(0);
  }
};

// Units above those a program would normally choose; files may be opened
// from several threads (Python calls the library without its lock held).
std::atomic<int> g_next_unit{20000};

// Folds ASCII letters only, independent of the locale: "stream_lf" equals "STREAM_LF". The length
// test keeps "STREAM" from matching "STREAM_LF" as a prefix.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string run_time_message(int32_t n) {
  const char* t = zr::catalog_text(zr::severe(static_cast<uint32_t>(n)));
  if (!t) return "run-time error " + std::to_string(n);
  std::string s(t);
  // The catalog text is a template; from ", unit %" on it holds placeholders that nothing fills in
  // here, so that tail is cut off. Texts without it are returned whole.
  size_t cut = s.find(", unit %");
  if (cut != std::string::npos) s.erase(cut);
  return s;
}

namespace {

std::string message_of(int32_t n) { return run_time_message(n); }

// Reads errno, so it has to be called directly after the failed system call, before anything else
// can change the value.
std::string errno_text(const std::string& path) { return path + ": " + std::strerror(errno); }

// Adds the keywords that depend on the layout, plus CONVERT=, which is passed for every layout.
// Variable and Blocked look alike here; the flag word in open_unit separates them.
void put_layout_keywords(Keywords* k, const FileSettings& settings, bool reading) {
  switch (settings.layout) {
    case Layout::Variable: k->text(K_FORM, "UNFORMATTED"); break;
    case Layout::Blocked: k->text(K_FORM, "UNFORMATTED"); break;
    case Layout::Stream: k->text(K_FORM, "BINARY"); break;
    case Layout::Segmented:
      k->text(K_FORM, "UNFORMATTED");
      k->text(K_RECORDTYPE, "SEGMENTED");
      // When reading, settings.recl is ignored in favour of the fixed buffer size. When writing,
      // RECL= is passed only if it is nonzero, which leaves the default to the run-time.
      if (reading) k->integer(K_RECL_BYTES, kSegmentedReadRecl);
      else if (settings.recl) k->integer(K_RECL_BYTES, static_cast<int32_t>(settings.recl));
      break;
    case Layout::Fixed:
      k->text(K_FORM, "UNFORMATTED");
      k->text(K_RECORDTYPE, "FIXED");
      // open_reader and open_writer have already refused a zero recl for this layout.
      k->integer(K_RECL_BYTES, static_cast<int32_t>(settings.recl));
      break;
    case Layout::StreamLF:
      k->text(K_FORM, "UNFORMATTED");
      k->text(K_RECORDTYPE, "STREAM_LF");
      break;
    case Layout::StreamCR:
      k->text(K_FORM, "UNFORMATTED");
      k->text(K_RECORDTYPE, "STREAM_CR");
      break;
  }
  k->text(K_CONVERT, convert_info(settings.convert).name);
}

// Returns 0 on success, else the run-time's error number, which the callers turn into text with
// message_of. OLD makes reading a missing file an error, while REPLACE discards an existing output
// file.
int32_t open_unit(int unit, const std::string& path, const FileSettings& settings, bool reading) {
  Keywords k;
  k.text(K_FILE, path);
  k.text(K_STATUS, reading ? "OLD" : "REPLACE");
  k.text(K_ACTION, reading ? "READ" : "WRITE");
  put_layout_keywords(&k, settings, reading);
  k.end();
  zr_word block[2] = {0, 0};
  // kIostat asks for errors to come back as the return value, as with IOSTAT= in Fortran, instead
  // of ending the program.
  const uint32_t flags = kIostat |
                         (settings.layout == Layout::Blocked ? kCompatibleUnformatted : 0);
  return for_open(block, unit, flags, reinterpret_cast<const char*>(k.desc.data()), k.addr.data());
}

int32_t close_unit(int unit) {
  Keywords k;
  k.end();
  zr_word block[2] = {0, 0};
  return for_close(block, unit, kIostat, reinterpret_cast<const char*>(k.desc.data()),
                   k.addr.data());
}

// The unit's LUB, held while a record is taken apart.
struct Held {
  // Takes the unit in the constructor and gives it back in the destructor, so each early return of
  // the readers releases it. L stays null when the unit could not be acquired, and then nothing is
  // released.
  int unit;
  LUB* L = nullptr;
  explicit Held(int u) : unit(u) {
    zr_word slot = 0;
    if (zr::acquire_lub(u, &slot, nullptr, zr::SK_READ) == zr::kOk)
      L = reinterpret_cast<LUB*>(slot);
  }
  ~Held() {
    if (L) zr::release_lub(unit);
  }
  // A copy would release the same unit a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// The bytes 00 00 01 00 give 256 when big_endian is set and 65536 when it is not. Taking unsigned
// char keeps bytes above 127 from being sign-extended.
uint32_t load_word(const unsigned char* p, bool big_endian) {
  if (big_endian) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Damage is permanent: next_record returns Damaged at once while r->damage is not empty. The text
// passed here must therefore never be empty.
Next damaged(Reader* r, std::string what) {
  r->damage = std::move(what);
  return Next::Damaged;
}

// The low 16 bits of a status are used as the message number; the higher bits are dropped.
std::string status_text(zr::status_t s) { return message_of(static_cast<int32_t>(s & 0xFFFF)); }

// What lies after the end of the records: nothing, or bytes that no record
// holds.
Next end_at(Reader* r, uint64_t after) {
  // With a file of 120 bytes and after = 100, record_offset becomes 100 and the message reports 20
  // bytes. With after = 120 the result is End, and the next call ends on the offset test in
  // next_record.
  r->offset = after;
  if (after < r->file_size) {
    r->record_offset = after;
    return damaged(
        r, std::to_string(r->file_size - after) + " bytes follow the end of the file's records");
  }
  return Next::End;
}

// A record is a 4-byte length word, n data bytes and the same length word again, so it takes n + 8
// bytes of the file. The data arrive in one of three ways: directly in r->into, in parts, or whole
// in the unit's buffer.
Next next_variable(Reader* r, LUB* L) {
  const bool be = convert_info(r->settings.convert).big_endian;
  // Cannot wrap around, because next_record calls this only while offset is below file_size.
  const uint64_t left = r->file_size - r->offset;
  if (left < 8)
    return damaged(r, "the last " + std::to_string(left) +
                          " bytes are too few for a record's two length words");
  unsigned char lead[4];
  // The length word is taken from the bytes the unit has already read ahead if there are enough of
  // them. Otherwise pread fetches it through the separate descriptor, which leaves the unit's own
  // position alone.
  if (L->pos.read_ahead && L->pos.read_ahead_count >= 4) {
    std::memcpy(lead, L->pos.read_ahead, 4);
  } else if (::pread(r->raw_fd, lead, 4, static_cast<off_t>(r->offset)) != 4) {
    return damaged(r, errno_text(r->path));
  }
  // With 20 bytes left, n = 12 is the largest length accepted, since 12 + 8 = 20; 13 is reported
  // as damage. The sum below is made in 64 bits because a length near 2^32 would wrap to a small
  // number in 32.
  const uint32_t n = load_word(lead, be);
  // A damaged length word must not make the reader wait for, or allocate,
  // a record that the file cannot hold.
  if (uint64_t(n) + 8 > left)
    return damaged(r, "the length word says " + std::to_string(n) + " data bytes, but only " +
                          std::to_string(left - 8) + " follow it");
  // A record for r->into goes there; a large one straight from the file,
  // its length words compared by the reader.
  const bool into = r->into && n == r->into_size;
  if (into) {
    // Offers r->into to read_record as the destination. Whether it was used shows afterwards in
    // item_direct_done; if not, the data are copied further down.
    L->stmt.item_direct = 1;
    L->stmt.item_address = r->into;
    L->stmt.item_size = n;
  }
  zr::status_t s = zr::read_record(L);
  // Withdrawn whatever the result, so that a later read of this unit cannot write to the caller's
  // old address.
  L->stmt.item_direct = 0;
  // An end-of-file record has one data byte, so it takes 4 + 1 + 4 = 9 bytes. An end of file
  // reported for any other length falls through to the damage case.
  if (s == zr::kEndOfFile && n == 1) {
    r->ended_by_mark = true;
    return end_at(r, r->offset + 9);
  }
  if (s != zr::kOk) return damaged(r, status_text(s));
  // The data are already in place, so only the flag is cleared for the next record and the buffer
  // marked as used up.
  if (into && L->stmt.item_direct_done) {
    L->stmt.item_direct_done = 0;
    L->buf.to_end();
    r->record = {r->into, n};
    r->offset += uint64_t(n) + 8;
    return Next::Record;
  }
  if (L->pos.record_rest > 0) {
    // A record too long to hold whole comes in parts: they are pieced
    // together where the record goes, large ones straight from the file,
    // and the reader compares the length words at the end.
    char* dest = into ? r->into : nullptr;
    if (!dest) {
      r->assembled.resize(n);
      dest = r->assembled.data();
    }
    // The first part is already in the buffer; have counts the bytes stored at dest so far and is
    // where the next part goes.
    uint64_t have = static_cast<uint64_t>(L->buf.room());
    std::memcpy(dest, L->buf.current, have);
    L->buf.to_end();
    // The last four bytes of the rest are the trailing length word. They are left for
    // finish_record_parts and must not be copied into the data.
    while (L->pos.record_rest > 4) {
      const uint64_t want = uint64_t(n) - have;
      // One request is at most 1 GiB, so a 3 GiB remainder takes at least three rounds.
      const uint32_t ask = want > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(want);
      uint32_t moved = 0;
      s = zr::next_record_part(L, dest + have, ask, &moved);
      if (s != zr::kOk) {
        L->pos.record_rest = 0;
        return damaged(r, "the file ends inside the record");
      }
      // Zero moved bytes means that the part was put in the unit's buffer rather than at dest, so
      // it is copied from there.
      if (moved == 0) {
        moved = static_cast<uint32_t>(L->buf.room());
        std::memcpy(dest + have, L->buf.current, moved);
        L->buf.to_end();
      }
      have += moved;
    }
    if (zr::finish_record_parts(L) != zr::kOk) {
      return damaged(r,
                     "the trailing length word differs from the leading one " + std::to_string(n));
    }
    r->record = {dest, n};
    r->offset += uint64_t(n) + 8;
    return Next::Record;
  }
  if (zr::check_length_words(L) != zr::kOk) {
    // In a record held whole, the trailing length word lies in the buffer directly behind the
    // data, at buf.end.
    const uint32_t tail = load_word(reinterpret_cast<const unsigned char*>(L->buf.end), be);
    return damaged(r, "the trailing length word says " + std::to_string(tail) +
                          " data bytes, the leading one " + std::to_string(n));
  }
  // The span points into the unit's buffer and is good only until the next read. It has to be
  // taken before to_end, which moves the buffer's position.
  r->record = {L->buf.current, static_cast<size_t>(L->buf.room())};
  L->buf.to_end();
  if (into) {
    if (n) std::memcpy(r->into, r->record.data(), n);
    r->record = {r->into, n};
  }
  r->offset += uint64_t(n) + 8;
  return Next::Record;
}

// The length word of the next VARIABLE record, checked against the file.
int64_t peek_variable(Reader* r, LUB* L) {
  // Moves neither the offset nor the unit, so next_record still delivers the same record. A length
  // that does not fit in the file gives -1 here, and next_record then reports the damage.
  const uint64_t left = r->file_size - r->offset;
  if (left < 8) return -1;
  unsigned char lead[4];
  if (L->pos.read_ahead && L->pos.read_ahead_count >= 4) std::memcpy(lead, L->pos.read_ahead, 4);
  else if (::pread(r->raw_fd, lead, 4, static_cast<off_t>(r->offset)) != 4) return -1;
  const uint32_t n = load_word(lead, convert_info(r->settings.convert).big_endian);
  // The 64-bit result holds any 32-bit length and still keeps -1 distinct.
  return uint64_t(n) + 8 > left ? -1 : static_cast<int64_t>(n);
}

// Joins segments until one is marked as the last. r->offset moves only once the record is
// complete, so after damage it still names the record's start, while the message gives the offset
// of the segment at fault.
Next next_segmented(Reader* r, LUB* L) {
  r->assembled.clear();
  uint64_t at = r->offset;
  for (bool first = true;; first = false) {
    L->buf.to_end();
    zr::status_t s = zr::read_record(L);
    if (s == zr::kEndOfFile) {
      if (first && at < r->file_size && r->file_size - at >= 3) {
        // The end-of-file mark 1, 0, 26 (and its pad byte).
        r->ended_by_mark = true;
        // The mark counts as four bytes but its pad byte may be absent: with at = 100 and a file
        // of 103 bytes, 104 is cut to 103 and no bytes appear to follow.
        return end_at(r, std::min<uint64_t>(at + 4, r->file_size));
      }
      if (first && at == r->file_size) return Next::End;
      if (first)
        return damaged(r, "the last " + std::to_string(r->file_size - at) +
                              " bytes are too few for a segment");
      return damaged(r, "the file ends before the record's last segment");
    }
    if (s != zr::kOk)
      return damaged(r, "segment at offset " + std::to_string(at) + ": " + status_text(s));
    // The segment's length with its control word, and the control word itself, are saved before
    // take_segment_control takes that word from the buffer. Both are needed for the messages, and
    // m also for the offset.
    const uint32_t m = static_cast<uint32_t>(L->buf.room());
    const uint16_t control = m >= 2 ? static_cast<uint16_t>(
                                          static_cast<unsigned char>(L->buf.current[0]) |
                                          static_cast<unsigned char>(L->buf.current[1]) << 8)
                                    : 0;
    if (zr::take_segment_control(L, first) != zr::kOk) {
      if (m < 2)
        return damaged(
            r, "segment at offset " + std::to_string(at) + " is too short for its control word");
      return damaged(r, "segment at offset " + std::to_string(at) + " has the control word " +
                            std::to_string(control) +
                            (first ? " where a record begins" : " inside a record"));
    }
    r->assembled.insert(r->assembled.end(), L->buf.current, L->buf.end);
    L->buf.to_end();
    // A segment takes a 2-byte length, m bytes, and a pad byte if m is odd: m = 7 and m = 8 both
    // advance at by 10.
    at += 2 + uint64_t(m) + (m & 1);
    if (zr::last_segment(L->pos.segment_control)) break;
  }
  r->record = {r->assembled.data(), r->assembled.size()};
  r->offset = at;
  return Next::Record;
}

// There are no length words, so a record's place follows from recl alone. With recl 80 and a
// 200-byte file, two records are delivered and the last 40 bytes are reported as damage.
Next next_fixed(Reader* r, LUB* L) {
  const uint64_t left = r->file_size - r->offset;
  if (left < r->settings.recl)
    return damaged(r, "the last " + std::to_string(left) + " bytes are not a whole record of " +
                          std::to_string(r->settings.recl) + " bytes");
  zr::status_t s = zr::read_record(L);
  if (s != zr::kOk) return damaged(r, status_text(s));
  r->record = {L->buf.current, static_cast<size_t>(L->buf.room())};
  L->buf.to_end();
  r->offset += r->settings.recl;
  return Next::Record;
}

// STREAM files have no records: each "record" is the next stream_group
// bytes (the last one may be shorter), or what one read of the unit gives.
Next next_stream(Reader* r, LUB* L) {
  r->assembled.clear();
  const size_t want = r->stream_group;
  // With want = 0 the loop ends after the first read that gives any bytes; otherwise it reads
  // until the group is full.
  while (want == 0 ? r->assembled.empty() : r->assembled.size() < want) {
    zr::status_t s = zr::read_record(L);
    // Bytes gathered before the end are still delivered: a 20-byte file in groups of 8 gives 8, 8
    // and 4, and the following call returns End.
    if (s == zr::kEndOfFile) break;
    if (s != zr::kOk) return damaged(r, status_text(s));
    size_t k = static_cast<size_t>(L->buf.room());
    if (want) k = std::min(k, want - r->assembled.size());
    r->assembled.insert(r->assembled.end(), L->buf.current, L->buf.current + k);
    // Only the bytes taken are skipped; the rest of the buffer stays for the next group.
    L->buf.skip(k);
  }
  if (r->assembled.empty()) return Next::End;
  r->record = {r->assembled.data(), r->assembled.size()};
  r->offset += r->assembled.size();
  return Next::Record;
}

Next next_terminated(Reader* r, LUB* L) {
  L->buf.to_end();
  zr::status_t s = zr::read_record(L);
  if (s == zr::kEndOfFile) return Next::End;
  if (s != zr::kOk) return damaged(r, status_text(s));
  r->record = {L->buf.current, static_cast<size_t>(L->buf.room())};
  L->buf.to_end();
  // Counts the one terminator byte that is not part of the data. Should the count pass the end of
  // the file, next_record still ends, as it tests for offset >= file_size.
  r->offset += r->record.size() + 1;
  return Next::Record;
}

// Gathers a record's blocks into r->assembled by asking for more bytes than it has until the
// run-time says that it is used up.
Next next_blocked(Reader* r, LUB* L) {
  // True only before the first record: the file's lead byte is checked and skipped once, and the
  // first record then starts at offset 1.
  if (L->pos.flags & zr::PS_BLOCKED_START) {
    zr::status_t s = zr::read_record(L);
    if (s == zr::kEndOfFile) return Next::End;
    if (s != zr::kOk) return damaged(r, status_text(s));
    const unsigned lead = static_cast<unsigned char>(*L->buf.current);
    if (lead != zr::kBlockedLead)
      return damaged(r, "a file of the blocked form begins with the byte 75, this one with " +
                            std::to_string(lead));
    L->buf.skip(1);
    L->pos.flags &= ~zr::PS_BLOCKED_START;
    r->offset = r->record_offset = 1;
  }
  // Each record starts with no block open. The end-of-file test below relies on this to tell an
  // end byte between records from one inside a record.
  L->pos.block_byte = zr::kNoBlockOpen;
  L->pos.block_left = 0;
  L->stmt.unf_flags = 0;
  r->assembled.clear();
  constexpr uint32_t kChunk = 1u << 16;
  for (;;) {
    const size_t at = r->assembled.size();
    // Bounds the growth of the buffer: a record cannot have more data than the whole file.
    if (at + kChunk > r->file_size + kChunk) return damaged(r, "a record longer than the file");
    r->assembled.resize(at + kChunk);
    uint32_t got = 0;
    zr::status_t s = zr::blocked_get(L, r->assembled.data() + at, kChunk, &got);
    // Cuts the buffer back to the bytes really received, also when the call failed, so that the
    // tests for an empty record below hold.
    r->assembled.resize(at + got);
    if (s == zr::kOk) continue;
    // This status is the normal way out: the request reached past the record's last byte.
    if (s == zr::kTooManyBytes) break;  // the record's last block is read
    if (s == zr::kBlockedEndOfFile && r->assembled.empty() &&
        L->pos.block_byte == zr::kNoBlockOpen) {
      r->ended_by_mark = true;
      return end_at(r, r->offset + 1);
    }
    // A file that stops exactly between two records, without an end byte, is a plain end;
    // ended_by_mark stays false.
    if (s == zr::kEndOfFile && r->assembled.empty() && r->offset == r->file_size) return Next::End;
    if (s == zr::kBadStructure)
      return damaged(r, "a block's closing length byte differs from its opening one");
    if (s == zr::kEndOfFile || s == zr::kBlockedEndOfFile)
      return damaged(r, "the file ends inside the record");
    return damaged(r, status_text(s));
  }
  const uint64_t n = r->assembled.size();
  // Each block adds an opening and a closing length byte, and an empty record still has one block.
  // With kBlockData data bytes the overhead is 2, with one byte more it is 4.
  const uint64_t blocks = n == 0 ? 1 : (n + zr::kBlockData - 1) / zr::kBlockData;
  r->record = {r->assembled.data(), r->assembled.size()};
  r->offset += n + 2 * blocks;
  return Next::Record;
}

}  // namespace

// *out is written only on a match, so a default set by the caller survives an unknown name.
bool parse_layout(std::string_view text, Layout* out) {
  for (const LayoutName& l : kLayoutNames)
    if (equal_ignoring_case(text, l.name)) {
      *out = l.layout;
      return true;
    }
  return false;
}

bool parse_convert(std::string_view text, Convert* out) {
  for (const ConvertName& c : kConvertNames)
    if (equal_ignoring_case(text, c.name)) {
      *out = c.convert;
      return true;
    }
  return false;
}

std::string_view layout_name(Layout l) {
  for (const LayoutName& n : kLayoutNames)
    if (n.layout == l) return n.name;
  return "?";
}

// The reference is to the constant table and stays valid for the whole run. A value not in the
// table gets the first entry, NATIVE.
const ConvertName& convert_info(Convert c) {
  for (const ConvertName& n : kConvertNames)
    if (n.convert == c) return n;
  return kConvertNames[0];
}

// Expects a fresh Reader: offset, count and damage are not reset here. On failure both the
// descriptor and the unit are given back.
bool open_reader(Reader* r, const std::string& path, const FileSettings& settings,
                 std::string* error) {
  r->settings = settings;
  r->path = path;
  if (settings.layout == Layout::Fixed && settings.recl == 0) {
    *error = path + ": FIXED records need a record length (--recl)";
    return false;
  }
  r->raw_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (r->raw_fd < 0) {
    *error = errno_text(path);
    return false;
  }
  struct stat st;
  // The size must be known and meaningful, because the checks of length words and of the file's
  // end all rest on it.
  if (::fstat(r->raw_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    close_reader(r);
    return false;
  }
  r->file_size = static_cast<uint64_t>(st.st_size);
  r->unit = g_next_unit++;
  int32_t e = open_unit(r->unit, path, settings, true);
  if (e != 0) {
    *error = path + ": " + message_of(e);
    // The unit was never connected; with 0 here close_reader closes only the descriptor.
    r->unit = 0;
    close_reader(r);
    return false;
  }
  return true;
}

Next next_record(Reader* r) {
  r->record = {};
  // The offset after damage cannot be relied on, so reading does not resume.
  if (!r->damage.empty()) return Next::Damaged;
  r->record_offset = r->offset;
  Held h(r->unit);
  if (!h.L) return damaged(r, "the unit is not connected");
  LUB* L = h.L;
  Next n;
  // Stream and Blocked find their own end: a stream by a read that gives nothing, the blocked form
  // by its end byte or the run-time's end-of-file status.
  if (r->settings.layout != Layout::Blocked && r->offset >= r->file_size &&
      r->settings.layout != Layout::Stream) {
    n = Next::End;
  } else {
    switch (r->settings.layout) {
      case Layout::Variable: n = next_variable(r, L); break;
      case Layout::Segmented: n = next_segmented(r, L); break;
      case Layout::Fixed: n = next_fixed(r, L); break;
      case Layout::Stream: n = next_stream(r, L); break;
      case Layout::StreamLF:
      case Layout::StreamCR: n = next_terminated(r, L); break;
      case Layout::Blocked: n = next_blocked(r, L); break;
      default: n = Next::End; break;
    }
  }
  if (n == Next::Record) ++r->count;
  return n;
}

int64_t peek_record_size(Reader* r) {
  if (r->settings.layout != Layout::Variable || !r->damage.empty() || r->offset >= r->file_size)
    return -1;
  Held h(r->unit);
  return h.L ? peek_variable(r, h.L) : -1;
}

// May be called again, or after a failed open, since the unit and the descriptor are reset once
// closed.
void close_reader(Reader* r) {
  if (r->unit) close_unit(r->unit);
  r->unit = 0;
  if (r->raw_fd >= 0) ::close(r->raw_fd);
  r->raw_fd = -1;
}

bool open_writer(Writer* w, const std::string& path, const FileSettings& settings,
                 std::string* error) {
  w->settings = settings;
  w->path = path;
  if (settings.layout == Layout::Fixed && settings.recl == 0) {
    *error = path + ": FIXED records need a record length (--to-recl)";
    return false;
  }
  w->unit = g_next_unit++;
  int32_t e = open_unit(w->unit, path, settings, false);
  if (e != 0) {
    *error = path + ": " + message_of(e);
    // Lets close_writer do nothing and return true after a failed open.
    w->unit = 0;
    return false;
  }
  return true;
}

bool write_record(Writer* w, std::span<const char> data, std::string* error) {
  // One item holds the record's bytes as they go to the file (already in
  // the target's number format): an INTEGER(1) array, which no setting
  // changes and which a large record writes straight from its storage,
  // where the unit converts nothing; else a CHARACTER item. A record with
  // no data is a WRITE without items.
  const Convert c = w->settings.convert;
  // BigEndian is not plain although its conversion kind is 0 as well: its unit is connected with
  // CONVERT=BIG_ENDIAN.
  const bool plain = c == Convert::Native || c == Convert::LittleEndian;
  // Data items have 2-byte descriptors (type, form), unlike the 4-byte ones of keywords. The last
  // two bytes end the list, so starting at desc + 2 gives a statement without items.
  uint8_t desc[4] = {plain ? kTypeInt1 : kTypeChar, plain ? kFormArray : kFormLenAddr, kTypeEnd, 0};
  zr_word addr[2] = {static_cast<zr_word>(data.size()), reinterpret_cast<zr_word>(data.data())};
  const char* d = reinterpret_cast<const char*>(data.empty() ? desc + 2 : desc);
  zr_word block[2] = {0, 0};
  int32_t e = for_write_seq(block, w->unit, kIostat, d, addr);
  // count holds the records written so far, so the failing one is count + 1; the first record is
  // number 1.
  if (e != 0) {
    *error = w->path + ": record " + std::to_string(w->count + 1) + ": " + message_of(e);
    return false;
  }
  ++w->count;
  return true;
}

bool close_writer(Writer* w, std::string* error) {
  if (!w->unit) return true;
  int32_t e = close_unit(w->unit);
  // Cleared before the result is looked at, so a failed close is not tried again; a second call
  // returns true.
  w->unit = 0;
  if (e != 0) {
    *error = w->path + ": " + message_of(e);
    return false;
  }
  return true;
}

}  // namespace unf
