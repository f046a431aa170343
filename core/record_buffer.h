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
#include <cstdlib>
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
  ptrdiff_t position() const { return current - record_start; }
  // Bytes from the allocation's start to the current position.
  ptrdiff_t offset() const { return current - start; }
  // Bytes from the current position to the end of the usable space.
  ptrdiff_t room() const { return end - current; }
  char* allocation_end() const { return start + capacity; }
  // The furthest byte the record holds: the high-water mark when one is
  // set, else the position.
  char* furthest() const { return high_water ? high_water : current; }
  bool empty() const { return current == record_start && high_water == nullptr; }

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
  void skip(ptrdiff_t n) { current += n; }
  void back(ptrdiff_t n) { current -= n; }
  void move_to(char* p) { current = p; }
  void to_start() { current = start; }
  void to_end() { current = end; }
  // The record's data starts at p (after a length word or carriage-control
  // byte): the position goes there and the high-water mark is cleared.
  void begin_record(char* p) {
    record_start = current = p;
    high_water = nullptr;
  }
  // The record's data goes from p up to limit.
  void begin_record(char* p, char* limit) {
    end = limit;
    begin_record(p);
  }
  void clear_high_water() { high_water = nullptr; }
  // Before the position moves back over written bytes (T, TL, X on output):
  // the record keeps what lies beyond.
  void note_high_water() {
    if (high_water == nullptr || current > high_water) high_water = current;
  }
  // Nothing in the buffer: position and end at its start.
  void discard() { current = end = start; }
  // Input: the delivered record's data is [first, last), the position at
  // its first byte.
  void deliver(char* first, char* last) {
    current = first;
    end = last;
  }
  // Input: the record's last n bytes are no data (a line end).
  void trim_end(uint32_t n) { end -= n; }
  // The usable space grows by n bytes (the allocation has them).
  void extend(uint32_t n) { end += n; }
  // Blanks what the record holds up to the position and starts it again.
  void erase_record() {
    std::memset(record_start, ' ', static_cast<size_t>(position()));
    begin_record(record_start);
  }
  // The buffer is the storage of an internal file's record, n bytes at p.
  void use_storage(char* p, size_t n) { use_record(p, p, n); }
  // The same inside a larger storage at base, of which the record is a part.
  void use_record(char* base, char* p, size_t n) {
    start = base;
    end = p + n;
    begin_record(p);
  }
  // A new allocation of n bytes at p, of which the first `usable` bytes are
  // the record space; the position at its start.
  void take_allocation(char* p, uint32_t n, size_t usable) {
    start = current = p;
    end = p + usable;
    capacity = n;
  }
  // Grows or shrinks the allocation to n bytes; the pointers keep their
  // offsets. False, with nothing changed, when there is no memory.
  bool resize(uint32_t n) {
    char** moved[] = {&current, &end, &record_start, &high_water};
    ptrdiff_t offsets[4];
    // Offsets are taken before the block moves; the old addresses are dead
    // afterwards.
    for (int i = 0; i < 4; ++i) offsets[i] = *moved[i] ? *moved[i] - start : -1;
    char* p = static_cast<char*>(std::realloc(start, n));
    if (!p) return false;
    start = p;
    for (int i = 0; i < 4; ++i) *moved[i] = offsets[i] < 0 ? nullptr : p + offsets[i];
    capacity = n;
    return true;
  }
  // The allocation is gone (freed or handed on): no buffer.
  void clear() { *this = RecordBuffer{}; }
};

}  // namespace zr
