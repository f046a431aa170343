// Records through a Fortran FORMAT; see formatted.h.
#include "tools/unf/formatted.h"

#include <cstring>

#include "zetrun.h"

namespace unf {

namespace {

constexpr uint32_t kIostat = 1u << 0;
constexpr uint32_t kRunTimeFormat = 1u << 3;
constexpr int32_t kStandardOutput = 6;
constexpr int32_t kOutputConversion = 63;
constexpr uint8_t kFormAddr = 3, kFormLenAddr = 4, kTypeChar = 56, kTypeEnd = 1;

}  // namespace

bool start_formatted(FormattedOutput* f, const std::string& text, std::string* error) {
  // Outer blanks are skipped for this check only, and the text is stored with them. An empty or
  // all-blank text gives npos, which is tested before a or b is used as an index.
  size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
  if (a == std::string::npos || text[a] != '(' || text[b] != ')') {
    *error = "a format is written in parentheses, as in '(I5,3F10.4)'";
    return false;
  }
  f->text = text;
  // The descriptor points into f->text, so moving or copying f, or changing its text, leaves a
  // stale address.
  f->descriptor[0] = static_cast<zr_word>(f->text.size());
  f->descriptor[2] = reinterpret_cast<zr_word>(f->text.data());
  return true;
}

bool write_formatted(FormattedOutput* f, const std::vector<Value>& values, std::string* error) {
  uint64_t total = 0;
  for (const Value& v : values) total += v.count;
  // Sized once for the whole record, as growing it later would move slots whose addresses are
  // already in addr.
  f->scratch.assign(total * 2, 0.0);
  f->desc.clear();
  f->addr.clear();
  uint64_t slot_index = 0;
  for (const Value& v : values) {
    const ItemType& t = *v.item->type;
    for (uint64_t k = 0; k < v.count; ++k) {
      if (t.kind == ItemKind::Character || t.kind == ItemKind::Hex) {
        // Text is passed in place, with its length ahead of its address: two addr entries for one
        // desc pair.
        f->desc.insert(f->desc.end(), {kTypeChar, kFormLenAddr});
        f->addr.push_back(static_cast<zr_word>(v.item->size));
        f->addr.push_back(reinterpret_cast<zr_word>(v.at(k)));
      } else {
        // Numbers are passed from aligned storage, as a program's variables are.
        double* slot = &f->scratch[2 * slot_index++];
        // A slot is two doubles, so an item's size must not exceed 16 bytes.
        std::memcpy(slot, v.at(k), v.item->size);
        f->desc.insert(f->desc.end(), {static_cast<uint8_t>(t.type_code), kFormAddr});
        f->addr.push_back(reinterpret_cast<zr_word>(slot));
      }
    }
  }
  // One number and a five-byte text give desc {type_code, 3, 56, 4, 1, 0} and addr {slot, 5, text,
  // 0}.
  f->desc.insert(f->desc.end(), {kTypeEnd, 0});
  f->addr.push_back(0);
  zr_word block[2] = {0, 0};
  const int32_t e = for_write_seq_fmt(
      block, kStandardOutput, kIostat | kRunTimeFormat, f->descriptor, nullptr,
      reinterpret_cast<const char*>(f->desc.data()), f->addr.data());
  // A value too wide for its field is printed as asterisks, as Fortran
  // does; that is no reason to stop.
  if (e != 0 && e != kOutputConversion) {
    *error = run_time_message(e);
    return false;
  }
  return true;
}

}  // namespace unf
