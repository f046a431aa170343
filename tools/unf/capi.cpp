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
  unf::Reader reader;
  unf::Writer writer;
  unf::FileSpec spec;
};

thread_local std::string g_error;

int fail(std::string why) {
  g_error = std::move(why);
  return -1;
}

std::string spec_of(const char* path, const char* layout, const char* convert, uint32_t recl, bool reading,
                    unf::FileSpec* spec) {
  std::optional<unf::Layout> l;
  std::optional<unf::Convert> c;
  if (layout && *layout) {
    unf::Layout x;
    if (!unf::parse_layout(layout, &x)) return std::string("unknown layout \"") + layout + "\"";
    l = x;
  }
  if (convert && *convert) {
    unf::Convert x;
    if (!unf::parse_convert(convert, &x)) return std::string("unknown number format \"") + convert + "\"";
    c = x;
  }
  spec->layout = l.value_or(unf::Layout::Variable);
  spec->convert = c.value_or(unf::Convert::Native);
  spec->recl = recl;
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
      spec->layout = g.spec.layout;
      if (!recl) spec->recl = g.spec.recl;
    } else if (*l == unf::Layout::Fixed && !recl) {
      if (g.spec.layout != unf::Layout::Fixed) return std::string(path) + ": no record length found; give recl";
      spec->recl = g.spec.recl;
    }
    if (!c) spec->convert = g.spec.convert;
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
ZR_UNF_API void* zr_unf_open(const char* path, const char* mode, const char* layout, const char* convert,
                             uint32_t recl) {
  if (!path || !mode) return fail("no file name"), nullptr;
  auto* h = new Handle;
  h->writing = mode[0] == 'w';
  std::string err = spec_of(path, layout, convert, recl, !h->writing, &h->spec);
  const bool ok = err.empty() && (h->writing ? unf::open_writer(&h->writer, path, h->spec, &err)
                                             : unf::open_reader(&h->reader, path, h->spec, &err));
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
  s = unf::layout_name(static_cast<Handle*>(p)->spec.layout);
  return s.c_str();
}
ZR_UNF_API const char* zr_unf_convert(void* p) {
  static thread_local std::string s;
  s = unf::convert_info(static_cast<Handle*>(p)->spec.convert).name;
  return s.c_str();
}
ZR_UNF_API uint32_t zr_unf_recl(void* p) { return static_cast<Handle*>(p)->spec.recl; }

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
      return fail(h->reader.path + ": record " + std::to_string(h->reader.count + 1) + " at offset " +
                  std::to_string(h->reader.record_offset) + ": " + h->reader.damage);
  }
}

// The file offset of the record last delivered, or of the damage.
ZR_UNF_API uint64_t zr_unf_record_offset(void* p) { return static_cast<Handle*>(p)->reader.record_offset; }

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
  if (!unf::take_values(*list, c, {data, static_cast<size_t>(size)}, true, &values, &err)) return fail(err);
  return 0;
}

ZR_UNF_API int zr_unf_from_native(const char* convert, const char* items, char* data, uint64_t size) {
  unf::Convert c;
  if (!unf::parse_convert(convert ? convert : "", &c)) return fail("unknown number format");
  const std::vector<unf::Item>* list = items_of(items);
  if (!list) return -1;
  thread_local std::vector<unf::Value> values;
  std::string err;
  // Native bytes are taken apart without conversion, then converted out.
  if (!unf::take_values(*list, unf::Convert::Native, {data, static_cast<size_t>(size)}, true, &values, &err))
    return fail(err);
  size_t bad = 0;
  if (!unf::put_values(values, c, &bad, &err)) return fail("value " + std::to_string(bad + 1) + ": " + err);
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
