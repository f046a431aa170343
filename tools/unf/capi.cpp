// The C interface of libzetrun_unf.so, for callers in other languages (the
// Python package loads it with ctypes): open a file of any layout, take its
// records one by one or write them, and convert a record's values between
// the file's number format and the machine's own. Every function that can
// fail returns a negative value or null; zr_unf_error() then says why.
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/unf/guess.h"
#include "tools/unf/items.h"
#include "tools/unf/records.h"

#define ZR_UNF_API extern "C" __attribute__((visibility("default")))

namespace {

struct Handle {
  bool writing = false;
  bool pending = false;  // the reader's record did not fit the last batch
  unf::Reader reader;
  unf::Writer writer;
  unf::FileSettings settings;
};

thread_local std::string g_error;

int fail(std::string why) {
  g_error = std::move(why);
  return -1;
}

std::string settings_of(const char* path, const char* layout, const char* convert, uint32_t recl,
                        bool reading, unf::FileSettings* settings) {
  std::optional<unf::Layout> l;
  std::optional<unf::Convert> c;
  if (layout && *layout) {
    unf::Layout x;
    if (!unf::parse_layout(layout, &x)) return std::string("unknown layout \"") + layout + "\"";
    l = x;
  }
  if (convert && *convert) {
    unf::Convert x;
    if (!unf::parse_convert(convert, &x))
      return std::string("unknown number format \"") + convert + "\"";
    c = x;
  }
  settings->layout = l.value_or(unf::Layout::Variable);
  settings->convert = c.value_or(unf::Convert::Native);
  settings->recl = recl;
  if (reading && (!l || !c || (*l == unf::Layout::Fixed && !recl))) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      std::string e = std::string(path) + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return e;
    }
    unf::Guess g = unf::guess_layout(fd, static_cast<uint64_t>(st.st_size), recl);
    ::close(fd);
    if (!l) {
      settings->layout = g.settings.layout;
      if (!recl) settings->recl = g.settings.recl;
    } else if (*l == unf::Layout::Fixed && !recl) {
      if (g.settings.layout != unf::Layout::Fixed)
        return std::string(path) + ": no record length found; give recl";
      settings->recl = g.settings.recl;
    }
    if (!c) settings->convert = g.settings.convert;
  }
  return {};
}

// The items of a list; a caller converts record after record with one
// list, which is taken apart once.
const std::vector<unf::Item>* items_of(const char* text) {
  thread_local std::string last;
  thread_local std::vector<unf::Item> items;
  if (!text) text = "";
  if (last == text && !items.empty()) return &items;
  std::string err;
  last.clear();
  if (!unf::parse_items(text, &items, &err)) {
    g_error = err;
    return nullptr;
  }
  last = text;
  return &items;
}

}  // namespace

ZR_UNF_API const char* zr_unf_error(void) { return g_error.c_str(); }

// Opens path for reading (mode "r") or creates it for writing ("w").
// layout, convert: names as the command takes them, or null to guess them
// from the file (reading) or take VARIABLE and NATIVE (writing); recl: FIXED
// record length in bytes (0 to guess it).
ZR_UNF_API void* zr_unf_open(const char* path, const char* mode, const char* layout,
                             const char* convert, uint32_t recl) {
  if (!path || !mode) {
    fail("no file name");
    return nullptr;
  }
  auto* h = new Handle;
  h->writing = mode[0] == 'w';
  std::string err = settings_of(path, layout, convert, recl, !h->writing, &h->settings);
  const bool ok = err.empty() &&
                  (h->writing ? unf::open_writer(&h->writer, path, h->settings, &err)
                              : unf::open_reader(&h->reader, path, h->settings, &err));
  if (!ok) {
    delete h;
    fail(err);
    return nullptr;
  }
  return h;
}

// The layout and number format in use (guessed or given).
ZR_UNF_API const char* zr_unf_layout(void* p) {
  static thread_local std::string s;
  s = unf::layout_name(static_cast<Handle*>(p)->settings.layout);
  return s.c_str();
}
ZR_UNF_API const char* zr_unf_convert(void* p) {
  static thread_local std::string s;
  s = unf::convert_info(static_cast<Handle*>(p)->settings.convert).name;
  return s.c_str();
}
ZR_UNF_API uint32_t zr_unf_recl(void* p) { return static_cast<Handle*>(p)->settings.recl; }

// STREAM files: the bytes one record takes (0: what one read gives).
ZR_UNF_API void zr_unf_set_stream_group(void* p, uint32_t bytes) {
  static_cast<Handle*>(p)->reader.stream_group = bytes;
}

// The next record: 1 with *data and *size set (valid until the next call)
// and *offset its place in the file, 0 at the end of the file, -1 for a
// damaged file.
ZR_UNF_API int zr_unf_next(void* p, const char** data, uint64_t* size, uint64_t* offset) {
  auto* h = static_cast<Handle*>(p);
  if (h->writing) return fail("the file is open for writing");
  switch (unf::next_record(&h->reader)) {
    case unf::Next::Record:
      *data = h->reader.record.data();
      *size = h->reader.record.size();
      *offset = h->reader.record_offset;
      return 1;
    case unf::Next::End: return 0;
    default:
      return fail(h->reader.path + ": record " + std::to_string(h->reader.count + 1) +
                  " at offset " + std::to_string(h->reader.record_offset) + ": " +
                  h->reader.damage);
  }
}

// Up to max records copied one after the other into buf (cap bytes), their
// sizes and file offsets into sizes and offsets: returns how many, 0 at the
// end of the file, -1 for a damaged file (when no record came before the
// damage), or -2 with sizes[0] the bytes of the next record when it does
// not fit an empty buf (zr_unf_take_pending then hands it over). One call
// for many small records saves the caller's cost of a call per record.
ZR_UNF_API int zr_unf_next_batch(void* p, char* buf, uint64_t cap, uint64_t* sizes,
                                 uint64_t* offsets, uint32_t max) {
  auto* h = static_cast<Handle*>(p);
  if (h->writing) return fail("the file is open for writing");
  unf::Reader& r = h->reader;
  uint64_t used = 0;
  uint32_t n = 0;
  while (n < max) {
    if (!h->pending) {
      const unf::Next next = unf::next_record(&r);
      if (next == unf::Next::End) break;
      if (next == unf::Next::Damaged) {
        if (n > 0) break;  // the damage is reported by the next call
        return fail(r.path + ": record " + std::to_string(r.count + 1) + " at offset " +
                    std::to_string(r.record_offset) + ": " + r.damage);
      }
      h->pending = true;
    }
    const uint64_t size = r.record.size();
    if (size > cap - used) {
      if (n == 0) {
        sizes[0] = size;
        return -2;
      }
      break;
    }
    if (size) std::memcpy(buf + used, r.record.data(), size);
    h->pending = false;
    sizes[n] = size;
    offsets[n] = r.record_offset;
    used += size;
    ++n;
  }
  return static_cast<int>(n);
}

// The record that did not fit a batch, in place as zr_unf_next gives it:
// 1, or 0 when there is none.
ZR_UNF_API int zr_unf_take_pending(void* p, const char** data, uint64_t* size, uint64_t* offset) {
  auto* h = static_cast<Handle*>(p);
  if (!h->pending) return 0;
  h->pending = false;
  *data = h->reader.record.data();
  *size = h->reader.record.size();
  *offset = h->reader.record_offset;
  return 1;
}

// The data bytes of the next record when its layout tells them before it
// is read (VARIABLE), else -1.
ZR_UNF_API int64_t zr_unf_peek_size(void* p) {
  auto* h = static_cast<Handle*>(p);
  if (h->writing) return -1;
  if (h->pending) return static_cast<int64_t>(h->reader.record.size());
  return unf::peek_record_size(&h->reader);
}

// The next record into dest, which has exactly the size zr_unf_peek_size
// gave (a large VARIABLE record is read straight from the file into it):
// 1, 0 at the end of the file, -1 for a damaged file or another size.
ZR_UNF_API int zr_unf_next_into(void* p, char* dest, uint64_t size, uint64_t* offset) {
  auto* h = static_cast<Handle*>(p);
  if (h->writing) return fail("the file is open for writing");
  unf::Reader& r = h->reader;
  if (!h->pending) {
    r.into = dest;
    r.into_size = size;
    const unf::Next next = unf::next_record(&r);
    r.into = nullptr;
    r.into_size = 0;
    if (next == unf::Next::End) return 0;
    if (next == unf::Next::Damaged)
      return fail(r.path + ": record " + std::to_string(r.count + 1) + " at offset " +
                  std::to_string(r.record_offset) + ": " + r.damage);
  }
  h->pending = false;
  if (r.record.size() != size)
    return fail(r.path + ": record " + std::to_string(r.count) + " holds " +
                std::to_string(r.record.size()) + " bytes, not " + std::to_string(size));
  if (size && r.record.data() != dest) std::memcpy(dest, r.record.data(), size);
  *offset = r.record_offset;
  return 1;
}

// The file offset of the record last delivered, or of the damage.
ZR_UNF_API uint64_t zr_unf_record_offset(void* p) {
  return static_cast<Handle*>(p)->reader.record_offset;
}

ZR_UNF_API int zr_unf_write(void* p, const char* data, uint64_t size) {
  auto* h = static_cast<Handle*>(p);
  if (!h->writing) return fail("the file is open for reading");
  std::string err;
  if (!unf::write_record(&h->writer, {data, static_cast<size_t>(size)}, &err)) return fail(err);
  return 0;
}

// Converts the values that the item list describes, at data (size bytes,
// the list's items in order), from number format convert (a CONVERT= name)
// to the machine's own (to_native) or back, in place. Returns 0, or -1 when
// the bytes do not match the list or a value cannot be held.
ZR_UNF_API int zr_unf_to_native(const char* convert, const char* items, char* data, uint64_t size) {
  unf::Convert c;
  if (!unf::parse_convert(convert ? convert : "", &c)) return fail("unknown number format");
  const std::vector<unf::Item>* list = items_of(items);
  if (!list) return -1;
  thread_local std::vector<unf::Value> values;
  std::string err;
  if (!unf::take_values(*list, c, {data, static_cast<size_t>(size)}, true, &values, &err))
    return fail(err);
  return 0;
}

ZR_UNF_API int zr_unf_from_native(const char* convert, const char* items, char* data,
                                  uint64_t size) {
  unf::Convert c;
  if (!unf::parse_convert(convert ? convert : "", &c)) return fail("unknown number format");
  const std::vector<unf::Item>* list = items_of(items);
  if (!list) return -1;
  thread_local std::vector<unf::Value> values;
  std::string err;
  // Native bytes are taken apart without conversion, then converted out.
  if (!unf::take_values(*list, unf::Convert::Native, {data, static_cast<size_t>(size)}, true,
                        &values, &err))
    return fail(err);
  uint64_t bad = 0;
  const unf::Item* item = nullptr;
  if (!unf::put_values(values, c, &bad, &item, &err))
    return fail("value " + std::to_string(bad + 1) + ": " + err);
  return 0;
}

// Closes the file (a written file of the blocked form gets its end byte).
ZR_UNF_API int zr_unf_close(void* p) {
  auto* h = static_cast<Handle*>(p);
  if (!h) return 0;
  std::string err;
  bool ok = true;
  if (h->writing) ok = unf::close_writer(&h->writer, &err);
  else unf::close_reader(&h->reader);
  delete h;
  return ok ? 0 : fail(err);
}
