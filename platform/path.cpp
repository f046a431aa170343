// File names: full paths, the temporary directory and temporary files,
// deleting and testing names.
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace zr::plat {
namespace {

// Copies text into out the way the name services return it: the length
// when it fits with its NUL, otherwise the size needed (nothing written).
uint32_t give(const std::string& text, char* out, uint32_t cap) {
  if (text.size() + 1 > cap) return static_cast<uint32_t>(text.size() + 1);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<uint32_t>(text.size());
}

// Joins the path segments of an absolute name, dropping "." and empty
// segments and letting ".." remove the segment before it (at the root it
// stays at the root). A trailing "/" of the name is kept.
std::string collapse(const std::string& abs) {
  std::string out;
  size_t i = 0;
  while (i < abs.size()) {
    while (i < abs.size() && abs[i] == '/') ++i;
    size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    std::string seg = abs.substr(i, j - i);
    i = j;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      size_t cut = out.rfind('/');
      out.erase(cut == std::string::npos ? 0 : cut);
      continue;
    }
    out += '/';
    out += seg;
  }
  if (out.empty()) return "/";
  if (abs.back() == '/') out += '/';
  return out;
}

// Threads opening scratch files at once draw numbers in turn.
uint32_t next_temp_number() {
  static std::mutex lock;
  static uint32_t n = 0;
  std::lock_guard<std::mutex> hold(lock);
  if (n == 0) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    n = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(ts.tv_nsec);
  }
  n = (n + 1) & 0xFFFFu;
  if (n == 0) n = 1;
  return n;
}

}  // namespace

uint32_t full_path(const char* name, char* out, uint32_t cap) {
  if (!name || !*name) {
    set_last_error(ERR_INVALID_NAME);
    return 0;
  }
  std::string abs;
  if (name[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
      set_last_errno(errno);
      return 0;
    }
    abs = cwd;
    abs += '/';
  }
  abs += name;
  return give(collapse(abs), out, cap);
}

uint32_t temp_path(char* out, uint32_t cap) {
  const char* dir = getenv("TMPDIR");
  std::string p = dir && *dir ? dir : "/tmp/";
  if (p.back() != '/') p += '/';
  return give(p, out, cap);
}

uint32_t temp_file_name(const char* dir, const char* prefix, char* out, uint32_t cap) {
  std::string base = dir ? dir : "";
  if (!base.empty() && base.back() != '/') base += '/';
  base.append(prefix ? prefix : "", 0, 3);
  for (uint32_t tries = 0; tries < 0xFFFFu; ++tries) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%04X.TMP", next_temp_number());
    std::string name = base + tail;
    if (name.size() + 1 > cap) {
      set_last_error(ERR_FILENAME_TOO_LONG);
      return 0;
    }
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return give(name, out, cap);
    }
    if (errno != EEXIST && errno != EINTR) {
      set_last_errno(errno, ErrnoOf::kName);
      return 0;
    }
  }
  set_last_errno(EEXIST);
  return 0;
}

bool delete_file(const char* name) {
  if (unlink(name) == 0) return true;
  set_last_errno(errno, ErrnoOf::kName);
  return false;
}

bool file_exists(const char* name) {
  struct stat st;
  return name && stat(name, &st) == 0;
}

bool is_directory(const char* name) {
  struct stat st;
  return name && stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zr::plat
