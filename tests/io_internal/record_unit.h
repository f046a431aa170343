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
#include "core/file_registry.h"
#include "core/lub.h"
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
    L.handle = handle;
    L.record_type = type;
    L.carriage_control = cc;
    L.record_length = reclen;
    L.recl = reclen;
    L.buffer_capacity = cap ? cap : reclen + 16;
    L.buffer_start = static_cast<char*>(std::malloc(L.buffer_capacity));
    std::memset(L.buffer_start, '?', L.buffer_capacity);
    L.current = L.buffer_start;
    L.buffer_end = L.buffer_start + reclen;
    L.flags1 = zr::F1_CONNECTED | zr::F1_FORMATTED;
    L.registry = &own;
    L.device = -1;
  }
  ~Unit() { std::free(L.buffer_start); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  zr::RegistryEntry& entry() { return *L.registry; }
  void share(Unit& other) { L.registry = other.L.registry; }
  Unit& unformatted() {
    L.flags1 &= ~zr::F1_FORMATTED;
    L.flags1 |= zr::F1_UNFORMATTED;
    return *this;
  }

  // Places text at the current position as item output editing would.
  void place(std::string_view text) {
    std::memcpy(L.current, text.data(), text.size());
    L.current += text.size();
  }
  // A whole output record: prepare, fill, write.
  zr::status_t put(std::string_view text) {
    zr::status_t s = zr::start_output_record(&L);
    if (s != zr::kOk) return s;
    place(text);
    return zr::put_record(&L);
  }

  // The delivered input record.
  std::string record() const { return std::string(L.current, L.buffer_end - L.current); }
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
