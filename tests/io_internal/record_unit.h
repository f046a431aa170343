// A unit for the record tests: a unit block set up as a connection leaves it
// (a handle, a malloc'd record buffer, record type, carriage control, record
// length, connected and formatted), with a registry entry that tests may
// share between units, and helpers that write one record or read one.
#pragma once
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include "core/file_registry.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"
#include "support/unit_probe.h"

namespace rt {

namespace probe = zt::probe;

inline uint32_t handle_of(int fd) { return zr::plat::handle_from_fd(fd); }

// The file position of a handle.
inline int64_t position_of(uint32_t h) { return zr::plat::seek_file(h, 0, 1); }

struct Unit {
  probe::LooseUnit loose;
  zr::LUB* const L = loose.get();
  zr::RegistryEntry own{};

  // cap 0: a buffer of the record length plus room for terminators, as a
  // connection would give it.
  Unit(uint32_t handle, uint8_t type, uint8_t cc, uint32_t reclen, uint32_t cap = 0) {
    probe::set_handle(L, handle);
    probe::set_record_type(L, type);
    probe::set_carriage_control(L, cc);
    probe::set_record_length(L, reclen);
    probe::set_recl(L, reclen);
    probe::give_record_buffer(L, cap ? cap : reclen + 16, '?');
    probe::set_end(L, reclen);
    probe::set(L, probe::connected | probe::formatted);
    probe::set_registry(L, &own);
    probe::set_device(L, -1);
  }

  zr::RegistryEntry& entry() { return *zr::entry_of(L); }
  void share(Unit& other) { probe::set_registry(L, &other.entry()); }
  Unit& unformatted() {
    probe::clear(L, probe::formatted);
    probe::set(L, probe::unformatted);
    return *this;
  }

  // Places text at the current position as item output editing would.
  void place(std::string_view text) { probe::place(L, text); }
  // A whole output record: prepare, fill, write.
  zr::status_t put(std::string_view text) {
    zr::status_t s = zr::start_output_record(L);
    if (s != zr::kOk) return s;
    place(text);
    return zr::put_record(L);
  }

  // The delivered input record.
  std::string record() const { return probe::unread(L); }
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
