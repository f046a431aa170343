/*
 * Packs the caller's records into one heap block and can unpack them again on closing. Opening
 * stores the decoded item and array record beside the copy, and closing walks the caller's storage
 * from these. That storage must therefore outlive a close with copy_back.
 */
#include "transfer/list_internal_file.h"

#include <cstdlib>
#include <cstring>

namespace zr::list {

namespace {

// Contiguous forms copy in one piece; forms 7 and 8 element by element.
bool contiguous(const InternalFile* f) {
  return f->arr.form != AF_BOUNDS && f->arr.form != AF_BOUNDS_LEN;
}

}  // namespace

status_t open_internal_file(const char** desc, zr_word** addr, InternalFile** out) {
  *out = nullptr;
  Item item;
  ArrayRecord arr;
  status_t s = decode_item(desc, addr, &item, &arr);
  if (s != kOk) return s;
  if (item.type != TC_CHAR) return kInvalidArgument;

  ElementWalk walk;
  begin_elements(item, arr, &walk);
  zr_word records = walk.remaining;
  zr_word length = item.elem_len;
  // Negative counts must go before the casts below, which would turn them into huge sizes.
  if (records < 0 || length < 0) return kInvalidArgument;
  size_t bytes;
  if (__builtin_mul_overflow(static_cast<size_t>(records), static_cast<size_t>(length), &bytes))
    return kNoMemory;

  auto* f = static_cast<InternalFile*>(std::malloc(sizeof(InternalFile) + bytes + 1));
  if (f == nullptr) return kNoMemory;
  f->item = item;
  f->arr = arr;
  f->records = records;
  f->length = length;
  // The records follow the struct in the same allocation, so one free releases both; with length
  // 10, record 2 starts at data + 20.
  f->data = reinterpret_cast<char*>(f + 1);
  if (contiguous(f)) {
    if (bytes) std::memcpy(f->data, item.data, bytes);
  } else {
    begin_elements(f->item, f->arr, &walk);
    char* dst = f->data;
    for (char* p = next_element(&walk); p != nullptr; p = next_element(&walk)) {
      std::memcpy(dst, p, static_cast<size_t>(length));
      dst += length;
    }
  }
  *out = f;
  return kOk;
}

void close_internal_file(InternalFile* f, bool copy_back) {
  if (f == nullptr) return;
  if (copy_back) {
    // This product cannot wrap, because opening refused any that did.
    size_t bytes = static_cast<size_t>(f->records) * static_cast<size_t>(f->length);
    if (contiguous(f)) {
      if (bytes) std::memcpy(f->item.data, f->data, bytes);
    } else {
      ElementWalk walk;
      // A fresh walk repeats the order used on opening, so each packed record returns to its own
      // element.
      begin_elements(f->item, f->arr, &walk);
      const char* src = f->data;
      for (char* p = next_element(&walk); p != nullptr; p = next_element(&walk)) {
        std::memcpy(p, src, static_cast<size_t>(f->length));
        src += f->length;
      }
    }
  }
  std::free(f);
}

}  // namespace zr::list
