// A unit for the record tests: a LUB set up as a connection leaves it (a
// handle, a malloc'd record buffer, record type, carriage control, record
// length, flag bits), with a registry entry that tests may share between
// units, and helpers that write one record or read one.
#pragma once
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include "core/lub.h"
#include "io/file_registry.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"

namespace rt {

inline uint32_t handle_of(int fd) { return zr::plat::handle_from_fd(fd); }

// The file position of a handle.
inline int64_t position_of(uint32_t h) { return zr::plat::seek_file(h, 0, 1); }

struct Unit {
  zr::LUB L{};
  zr::RegistryEntry own{};

  // cap 0: a buffer of the record length plus room for terminators, as a
  // connection would give it.
  Unit(uint32_t handle, uint8_t type, uint8_t cc, uint32_t reclen, uint32_t cap = 0) {
    L.conn.handle = handle;
    L.conn.record_type = type;
    L.conn.carriage_control = cc;
    L.conn.record_length = reclen;
    L.conn.recl = reclen;
    L.buf.capacity = cap ? cap : reclen + 16;
    L.buf.start = static_cast<char*>(std::malloc(L.buf.capacity));
    std::memset(L.buf.start, '?', L.buf.capacity);
    L.buf.current = L.buf.start;
    L.buf.end = L.buf.start + reclen;
    L.conn.flags = zr::CN_CONNECTED | zr::CN_FORMATTED;
    L.id.registry = &own;
    L.conn.device = -1;
  }
  ~Unit() { std::free(L.buf.start); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  zr::RegistryEntry& entry() { return *L.id.registry; }
  void share(Unit& other) { L.id.registry = other.L.id.registry; }
  Unit& unformatted() {
    L.conn.flags &= ~zr::CN_FORMATTED;
    L.conn.flags |= zr::CN_UNFORMATTED;
    return *this;
  }

  // Places text at the current position as item output editing would.
  void place(std::string_view text) {
    std::memcpy(L.buf.current, text.data(), text.size());
    L.buf.current += text.size();
  }
  // A whole output record: prepare, fill, write.
  zr::status_t put(std::string_view text) {
    zr::status_t s = zr::start_output_record(&L);
    if (s != zr::kOk) return s;
    place(text);
    return zr::put_record(&L);
  }

  // The delivered input record.
  std::string record() const { return std::string(L.buf.current, L.buf.end - L.buf.current); }
};

// A file of the test's temporary directory, open for reading and writing.
struct File {
  int fd = -1;
  std::string path;
  File(const std::string& p, const std::string& contents = "",
       int flags = O_RDWR | O_CREAT | O_TRUNC)
      : path(p) {
    fd = ::open(p.c_str(), flags, 0666);
    if (!contents.empty()) {
      (void)!::write(fd, contents.data(), contents.size());
      ::lseek(fd, 0, SEEK_SET);
    }
  }
  ~File() {
    if (fd >= 0) ::close(fd);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  uint32_t handle() const { return handle_of(fd); }
};

}  // namespace rt
