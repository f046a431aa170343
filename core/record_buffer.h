// A unit's record buffer: the bytes of the record being written or read,
// and the pointers that move through it. Output puts bytes at the current
// position and notes the furthest byte written (a T or X edit may move back
// over them); input gets bytes from the current position up to the end of
// the record's data. The operations here are the ones that move the
// pointers; they are inline, since every item of every record goes through
// them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zr {

struct RecordBuffer {
  char* start;         // the allocation (or an internal file's storage)
  char* current;       // next byte of the record to transfer
  char* end;           // end of the usable record space
  char* record_start;  // first byte of the current record's data; the base of tab positions
  char* high_water;    // furthest byte written in the record, or null (then current is the end)
  uint32_t capacity;   // allocated size from start

  // Bytes from the record's start to the current position: the column, 0-based.
  size_t position() const { return static_cast<size_t>(current - record_start); }
  // Bytes from the current position to the end of the usable space.
  size_t room() const { return static_cast<size_t>(end - current); }
  // Bytes from the current position to the end of the allocation.
  size_t room_allocated() const { return static_cast<size_t>(start + capacity - current); }
  // Bytes from the allocation's start to the current position.
  size_t offset() const { return static_cast<size_t>(current - start); }
  // The furthest byte the record holds: the high-water mark when one is set,
  // else the current position.
  char* data_end() const { return high_water && high_water > current ? high_water : current; }
  bool empty() const { return current == record_start && high_water == nullptr; }
  bool at_end() const { return current >= end; }

  void put(char c) { *current++ = c; }
  void put(const char* p, size_t n) {
    std::memcpy(current, p, n);
    current += n;
  }
  void fill(char c, size_t n) {
    std::memset(current, c, n);
    current += n;
  }
  char get() { return *current++; }
  void skip(size_t n) { current += n; }
  void back(size_t n) { current -= n; }
  // Moves to a column of the record, 0-based from its start (T, TL, TR, X);
  // the furthest byte written is kept.
  void seek(size_t column) {
    note_high_water();
    current = record_start + column;
  }
  // Before moving back over written bytes: remember how far the record went.
  void note_high_water() {
    if (!high_water || current > high_water) high_water = current;
  }
  // The record ends at the furthest byte written; the mark is cleared.
  void settle_end() {
    current = data_end();
    high_water = nullptr;
  }
  // An empty record at the start of the allocation, with space up to `limit`
  // bytes (0: the whole allocation).
  void begin_record(size_t reserve = 0) {
    record_start = current = start + reserve;
    high_water = nullptr;
  }
  // The storage of an internal file's record: the whole buffer is the record.
  void use_storage(char* p, size_t n) {
    start = current = record_start = p;
    end = p + n;
    high_water = nullptr;
  }
  // A new allocation of `n` bytes replaces the old one (already freed or
  // moved by the caller): the pointers keep their offsets.
  void rebase(char* p, uint32_t n) {
    auto move = [&](char* q) { return q ? p + (q - start) : nullptr; };
    current = move(current);
    record_start = move(record_start);
    high_water = move(high_water);
    end = p + (end - start);
    start = p;
    capacity = n;
  }
  void clear() { *this = RecordBuffer{}; }
};

}  // namespace zr
