// Item lists and values; see items.h.
#include "tools/unf/items.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "cvt/convert_kind.h"
#include "transfer/unformatted_items.h"

namespace unf {

namespace {

// Turns an item list into Items and takes record bytes through them: cut into Values, brought to
// native form, then printed or converted to another number format. parse_items fills the items,
// take_values makes one Value per item, and append_text and put_values work on those Values. A
// Value only points to its item and into the caller's record, so both must outlive it, and
// conversion changes the record itself. take_values notes a failed conversion in the Value instead
// of stopping; put_values later refuses that Value. Both choose their conversion through
// conversion_of.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Moves *i past the digits and fails when there are none. The limit is tested after each digit, so
// n is at most 4294967295 before the next step and n * 10 + 9 fits 64 bits. Zero passes here;
// parse_items rejects it.
bool read_number(std::string_view s, size_t* i, uint64_t* v) {
  size_t start = *i;
  uint64_t n = 0;
  while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9') {
    n = n * 10 + static_cast<uint64_t>(s[*i] - '0');
    if (n > UINT32_MAX) return false;
    ++*i;
  }
  *v = n;
  return *i > start;
}

// Ignores case in s, as the table's names are upper case. *i moves past the name only, so the
// digits after A or Z are left for parse_items to read as the length. With no match the result is
// null and *i stays.
const ItemType* find_type(std::string_view s, size_t* i) {
  // Longest name first: C16 before C1..., and the names with a length last.
  const ItemType* best = nullptr;
  for (const ItemType& t : kItemTypes) {
    // *i may equal s.size(), as after the count in the list "3". No name fits then, and s[*i + k]
    // is never read past the end.
    if (s.size() - *i < t.name.size()) continue;
    bool match = true;
    for (size_t k = 0; k < t.name.size(); ++k)
      if (upper(s[*i + k]) != t.name[k]) match = false;
    if (!match) continue;
    // A sized name must not be followed by more digits (I44 is no type).
    const size_t end = *i + t.name.size();
    if (t.size != 0 && end < s.size() && s[end] >= '0' && s[end] <= '9') continue;
    if (!best || t.name.size() > best->name.size()) best = &t;
  }
  if (best) *i += best->name.size();
  return best;
}

// The conversion an item undergoes on a unit of number format c.
zr::ItemConversion conversion_of(const Item& item, Convert c, zr::ConvertDirection d) {
  const ConvertName& info = convert_info(c);
  // Native and LittleEndian count as one format, so neither converts. Character and Hex items keep
  // their bytes whatever c is.
  const bool converts = c != Convert::Native && c != Convert::LittleEndian;
  if (!converts || item.type->kind == ItemKind::Character || item.type->kind == ItemKind::Hex)
    return {nullptr, false};
  return zr::item_conversion(item.type->type_code, info.kind, info.big_endian, d);
}

// Bytes of one piece the conversion treats (half of a complex value).
uint32_t piece_of(const Item& item) {
  // C8 gives 4 and C16 gives 8. Reversing a C8 as one run of 8 bytes would also swap its real and
  // imaginary parts.
  return item.type->kind == ItemKind::Complex ? item.size / 2 : item.size;
}

template <class T>
T load(const char* p) {
  T v;
  // A value can start at any byte of the record: in I1,R8 the R8 lies at offset 1, where reading
  // through a double pointer would be misaligned.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// single decides the digits. to_chars writes the shortest text that reads back as the same value
// of its argument's type, so a float 0.1 prints as 0.1, but widened to double it would print as
// 0.10000000149011612.
void append_real(std::string* out, double x, bool single) {
  if (std::isnan(x)) {
    *out += "nan";
    return;
  }
  if (std::isinf(x)) {
    *out += x < 0 ? "-inf" : "inf";
    return;
  }
  // The digits go straight to the end of the line.
  const size_t at = out->size();
  // 32 characters are enough for the longest result, such as -1.7976931348623157e+308 with 24. The
  // pointer is taken after this resize because the resize may move the string; the second resize
  // drops the unused tail.
  out->resize(at + 32);
  char* p = out->data() + at;
  auto r = single ? std::to_chars(p, p + 32, static_cast<float>(x)) : std::to_chars(p, p + 32, x);
  out->resize(at + static_cast<size_t>(r.ptr - p));
}

void append_integer(std::string* out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

// Loading through signed types extends the sign to 64 bits. Logicals come here too. The default
// case is 8 bytes, the one other size the table has for these kinds.
int64_t integer_value(const char* p, uint32_t size) {
  switch (size) {
    case 1: return load<int8_t>(p);
    case 2: return load<int16_t>(p);
    case 4: return load<int32_t>(p);
    default: return load<int64_t>(p);
  }
}

// The texts continue a sentence that starts with the value. put_values also passes 11 for a
// nonzero value that turned into zero.
const char* conversion_problem(int32_t result) {
  switch (result) {
    case 6: return "is not a valid number in its format";
    case 7: return "is -infinity, which the target format cannot hold";
    case 9: return "is too large for the target format";
    case 10: return "is +infinity, which the target format cannot hold";
    case 11: return "is too small for the target format";
    default: return "could not be converted";
  }
}

bool is_zero_piece(const char* p, uint32_t size) {
  // +0 and -0 in IEEE: every bit but the sign is clear.
  if (size == 4) return (load<uint32_t>(p) & 0x7FFFFFFFu) == 0;
  return (load<uint64_t>(p) & 0x7FFFFFFFFFFFFFFFull) == 0;
}

}  // namespace

// Each round reads an optional count or "*", a type name, a length if the type has no size of its
// own, and a comma. For 3A16 the count is 3, find_type stops after the A and 16 becomes the size.
// On failure *out may hold the items parsed so far.
bool parse_items(std::string_view s, std::vector<Item>* out, std::string* error) {
  out->clear();
  size_t i = 0;
  auto fail = [&](const std::string& why) {
    *error = "item list \"" + std::string(s) + "\": " + why;
    return false;
  };
  if (s.empty()) return fail("empty");
  while (i < s.size()) {
    Item item{};
    item.count = 1;
    uint64_t n = 0;
    if (s[i] == '*') {
      item.fill = true;
      ++i;
    } else if (s[i] >= '0' && s[i] <= '9') {
      if (!read_number(s, &i, &n) || n == 0) return fail("a repeat count must be 1 to 4294967295");
      item.count = static_cast<uint32_t>(n);
    }
    const size_t at = i;
    item.type = find_type(s, &i);
    if (!item.type) return fail("no item type at \"" + std::string(s.substr(at)) + "\"");
    item.size = item.type->size;
    if (item.size == 0) {
      if (!read_number(s, &i, &n) || n == 0)
        return fail(std::string(item.type->name) + " needs a length, as in A16");
      item.size = static_cast<uint32_t>(n);
    }
    out->push_back(item);
    if (i < s.size()) {
      if (s[i] != ',') return fail("expected \",\" at \"" + std::string(s.substr(i)) + "\"");
      // take_values gives a fill item all bytes beyond the fixed ones, so nothing may follow it.
      if (item.fill) return fail("only the last item may repeat with \"*\"");
      if (++i == s.size()) return fail("an item must follow \",\"");
    }
  }
  return true;
}

uint64_t fixed_bytes(const std::vector<Item>& items) {
  uint64_t n = 0;
  for (const Item& it : items)
    if (!it.fill) n += uint64_t(it.size) * it.count;
  return n;
}

bool take_values(const std::vector<Item>& items, Convert from, std::span<char> record, bool exact,
                 std::vector<Value>* out, std::string* error) {
  out->clear();
  const uint64_t need = fixed_bytes(items);
  if (record.size() < need) {
    *error = "the record holds " + std::to_string(record.size()) + " bytes, the items " +
             std::to_string(need);
    return false;
  }
  size_t at = 0;
  for (const Item& it : items) {
    uint64_t count = it.count;
    if (it.fill) {
      // With I4,*R8 and a record of 28 bytes, need is 4, rest is 24 and the count becomes 3. A
      // rest of 0 gives a Value without values, which is no error.
      const uint64_t rest = record.size() - need;
      if (rest % it.size != 0) {
        *error = "the last " + std::to_string(rest) +
                 " bytes of the record are not a whole number of " + std::string(it.type->name) +
                 (it.type->size ? "" : std::to_string(it.size)) + " items";
        return false;
      }
      count = rest / it.size;
    }
    Value v{&it, record.subspan(at, count * it.size), count, zr::CONVERT_NORMAL, 0};
    const zr::ItemConversion c = conversion_of(it, from, zr::ConvertDirection::Input);
    if (zr::changes_item(c)) {
      const uint32_t piece = piece_of(it);
      const uint64_t pieces = v.bytes.size() / piece;
      if (!c.routine) {
        // Byte reversal alone: the whole run at once.
        zr::convert_run_input(c, v.bytes.data(), static_cast<zr_word>(pieces), piece);
      } else {
        for (uint64_t k = 0; k < pieces; ++k) {
          const int32_t r = zr::convert_item_input(c, v.bytes.data() + k * piece, piece);
          // The first failure is kept, but the loop goes on so that the later pieces become native
          // too. bad counts values, not pieces: in a run of C8, piece 3 gives 3 * 4 / 8 = 1, the
          // second value.
          if (r != zr::CONVERT_NORMAL && v.conversion == zr::CONVERT_NORMAL) {
            v.conversion = r;
            v.bad = k * piece / it.size;
          }
        }
      }
    }
    out->push_back(v);
    at += v.bytes.size();
  }
  // After a fill item at equals the record's size, so only a list without one can fail here.
  if (exact && at != record.size()) {
    *error = "the record holds " + std::to_string(record.size()) + " bytes, the items " +
             std::to_string(at);
    return false;
  }
  return true;
}

void append_text(std::string* out, const Value& v, uint64_t k, char sep) {
  const char* p = v.at(k);
  const uint32_t n = v.item->size;
  switch (v.item->type->kind) {
    case ItemKind::Integer: append_integer(out, integer_value(p, n)); break;
    case ItemKind::Logical: *out += integer_value(p, n) != 0 ? 'T' : 'F'; break;
    case ItemKind::Real: append_real(out, n == 4 ? load<float>(p) : load<double>(p), n == 4); break;
    case ItemKind::Complex:
      append_real(out, n == 8 ? load<float>(p) : load<double>(p), n == 8);
      *out += sep;
      append_real(out, n == 8 ? load<float>(p + 4) : load<double>(p + 8), n == 8);
      break;
    case ItemKind::Character:
      for (uint32_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        // The backslash is doubled so that a backslash in the data cannot be mistaken for the
        // start of an escape. c is unsigned, so bytes from 128 up go to the \x form with both
        // digits in 0 to 15.
        if (c == '\\') *out += "\\\\";
        else if (c == '\t') *out += "\\t";
        else if (c == '\n') *out += "\\n";
        else if (c >= 32 && c < 127) *out += static_cast<char>(c);
        else {
          static constexpr char kHex[] = "0123456789abcdef";
          *out += "\\x";
          *out += kHex[c >> 4];
          *out += kHex[c & 15];
        }
      }
      break;
    case ItemKind::Hex:
      for (uint32_t i = 0; i < n; ++i) {
        static constexpr char kHex[] = "0123456789abcdef";
        const unsigned char c = static_cast<unsigned char>(p[i]);
        *out += kHex[c >> 4];
        *out += kHex[c & 15];
      }
      break;
  }
}

void append_integer_text(std::string* out, uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

bool put_values(std::span<const Value> values, Convert to, uint64_t* failed,
                const Item** failed_item, std::string* error) {
  uint64_t before = 0;  // values of the items before this one
  for (const Value& v : values) {
    const Item& it = *v.item;
    *failed_item = &it;
    // Tested before the target format is looked at, so a value that was bad in the source is
    // refused even when the target needs no conversion.
    if (v.conversion != zr::CONVERT_NORMAL) {
      *failed = before + v.bad;
      *error = v.conversion == 6
                   ? std::string("the value in the file is not a valid number in its format")
                   : std::string("the value in the file does not fit the machine's format");
      return false;
    }
    const zr::ItemConversion c = conversion_of(it, to, zr::ConvertDirection::Output);
    if (zr::changes_item(c)) {
      const uint32_t piece = piece_of(it);
      const uint64_t pieces = v.bytes.size() / piece;
      if (!c.routine) {
        zr::convert_run_output(c, v.bytes.data(), v.bytes.data(), static_cast<zr_word>(pieces),
                               piece);
      } else {
        const zr::ItemConversion back = conversion_of(it, to, zr::ConvertDirection::Input);
        // Real and Complex pieces are 4 or 8 bytes, the sizes is_zero_piece handles. Integers and
        // logicals skip the zero test.
        const bool real = it.type->kind == ItemKind::Real || it.type->kind == ItemKind::Complex;
        for (uint64_t k = 0; k < pieces; ++k) {
          char* x = v.bytes.data() + k * piece;
          char scratch[16];
          // The result goes to scratch first because the test for a lost value still needs the
          // native bytes at x.
          const int32_t r = zr::convert_item_output(c, x, scratch, piece);
          bool lost = false;
          if (r == zr::CONVERT_NORMAL && real && !is_zero_piece(x, piece)) {
            // The conversions flush values below the target's range to
            // zero and call that normal; a value that reads back as zero
            // was lost.
            char again[16];
            std::memcpy(again, scratch, piece);
            zr::convert_item_input(back, again, piece);
            lost = is_zero_piece(again, piece);
          }
          if (r != zr::CONVERT_NORMAL || lost) {
            // From piece to value as in take_values, then past the earlier items: for I4,3R8 a
            // failure in the second R8 gives before 1 plus e 1, so *failed is 2, counted from 0.
            const uint64_t e = k * piece / it.size;
            *failed = before + e;
            std::string text;
            append_text(&text, v, e, ',');
            *error = "the value " + text + " " + conversion_problem(lost ? 11 : r);
            return false;
          }
          std::memcpy(x, scratch, piece);
        }
      }
    }
    before += v.count;
  }
  return true;
}

}  // namespace unf
