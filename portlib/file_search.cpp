// Wildcard searches: GETFILEINFOQQ's file-information records and
// DELFILESQQ.
//
// A pattern is a directory part and a last part that may hold "*" (any
// characters) and "?" (one character). "*" also matches names that begin
// with a dot, and a final ".*" also matches names without an extension, so
// that "*.*" is every name, as the programs that use these routines expect.
// The matches of a search are taken from the directory at its start and
// handed out in name order.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/platform.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

// Attribute bits of the file-information record.
constexpr uint16_t kReadOnly = ZR_FILE_READONLY;
constexpr uint16_t kHidden = ZR_FILE_HIDDEN;
constexpr uint16_t kSystem = ZR_FILE_SYSTEM;
constexpr uint16_t kDirectory = ZR_FILE_DIR;
constexpr uint16_t kArchive = ZR_FILE_ARCHIVE;
// Files DELFILESQQ leaves alone.
constexpr uint16_t kNotDeleted = kReadOnly | kHidden | kSystem | kDirectory;

// Handle values of GETFILEINFOQQ.
constexpr int32_t kFirst = -1;
constexpr int32_t kLast = -2;
constexpr int32_t kError = -3;

static_assert(sizeof(zr_file_info) == 273, "the file-information record is 273 bytes");

bool match_from(const char* m, const char* n) {
  for (; *m; ++m, ++n) {
    if (*m == '*') {
      while (m[1] == '*') ++m;
      for (const char* k = n;; ++k) {
        if (match_from(m + 1, k)) return true;
        if (!*k) return false;
      }
    }
    if (!*n || (*m != '?' && *m != *n)) return false;
  }
  return !*n;
}

bool wildcard_match(const std::string& mask, const char* name) {
  if (match_from(mask.c_str(), name)) return true;
  size_t k = mask.size();
  if (k >= 2 && mask.compare(k - 2, 2, ".*") == 0 && !std::strchr(name, '.'))
    return match_from(mask.substr(0, k - 2).c_str(), name);
  return false;
}

// The names that match pattern, sorted, and the prefix that makes each a
// path (the pattern's directory part, "" for the current directory). False
// with errno set when the directory cannot be read or names another drive.
bool find_matches(const char* pattern, std::string* prefix, std::vector<std::string>* names) {
  if (!strip_drive(&pattern)) {
    errno = ENOENT;
    return false;
  }
  const char* slash = std::strrchr(pattern, '/');
  prefix->assign(pattern, slash ? static_cast<size_t>(slash - pattern) + 1 : 0);
  std::string mask(slash ? slash + 1 : pattern);
  std::vector<std::string> all;
  if (!plat::directory_names(prefix->empty() ? "." : prefix->c_str(), &all)) {
    errno = plat::last_errno();
    return false;
  }
  if (!mask.empty()) {
    for (std::string& n : all) {
      if (wildcard_match(mask, n.c_str())) names->push_back(std::move(n));
    }
  }
  std::sort(names->begin(), names->end());
  if (names->empty()) errno = ENOENT;
  return true;
}

bool is_dot_entry(const std::string& name) { return name == "." || name == ".."; }

uint16_t attributes(const std::string& name, const plat::FileStatus& st) {
  uint16_t a = 0;
  if (!st.owner_writable) a |= kReadOnly;
  if (name[0] == '.' && !is_dot_entry(name)) a |= kHidden;
  if (st.directory) a |= kDirectory;
  else if (st.regular) a |= kArchive;
  else a |= kSystem;
  return a;
}

void empty_record(zr_file_info* r) {
  r->creation = r->lastwrite = r->lastaccess = r->length = -1;
  r->permit = 0xFFFF;
  std::memset(r->name, ' ', sizeof r->name);
}

void fill_record(zr_file_info* r, const std::string& name, const plat::FileStatus& st) {
  r->creation = static_cast<int32_t>(st.created);
  r->lastwrite = static_cast<int32_t>(st.modified);
  r->lastaccess = static_cast<int32_t>(st.accessed);
  r->length = static_cast<int32_t>(static_cast<uint32_t>(st.size));
  r->permit = attributes(name, st);
  put_text(r->name, sizeof r->name, name.data(), name.size());
}

// The searches in progress; handle h is entry h - 1. Threads may search at
// once: the table is kept under g_searches_lock, and each search belongs to
// the caller that holds its handle, which steps it on its own.
struct Search {
  std::string prefix;
  std::vector<std::string> names;
  size_t next = 0;
};
std::vector<Search*> g_searches;
std::mutex g_searches_lock;

int32_t open_search(Search* s) {
  std::lock_guard<std::mutex> table(g_searches_lock);
  for (size_t i = 0; i < g_searches.size(); ++i) {
    if (!g_searches[i]) {
      g_searches[i] = s;
      return static_cast<int32_t>(i + 1);
    }
  }
  g_searches.push_back(s);
  return static_cast<int32_t>(g_searches.size());
}

Search* search_of(int32_t h) {
  std::lock_guard<std::mutex> table(g_searches_lock);
  if (h < 1 || static_cast<size_t>(h) > g_searches.size()) return nullptr;
  return g_searches[static_cast<size_t>(h) - 1];
}

void close_search(int32_t h) {
  Search* s;
  {
    std::lock_guard<std::mutex> table(g_searches_lock);
    s = g_searches[static_cast<size_t>(h) - 1];
    g_searches[static_cast<size_t>(h) - 1] = nullptr;
  }
  delete s;
}

int32_t search_ends(zr_file_info* buffer, int32_t* handle, int32_t how) {
  empty_record(buffer);
  *handle = how;
  return 0;
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API int32_t GETFILEINFOQQ(const char* files, zr_word files_length, zr_file_info* buffer,
                             int32_t* handle) {
  // Sizes and times are those of every record written so far.
  plat::flush_all_writes();
  int32_t h = *handle;
  if (h == kLast || h == kError) return search_ends(buffer, handle, kLast);
  if (h == kFirst) {
    CString pattern(files, files_length);
    if (!pattern.ok()) return search_ends(buffer, handle, kError);
    Search* s = new (std::nothrow) Search;
    if (!s) {
      errno = ENOMEM;
      return search_ends(buffer, handle, kError);
    }
    if (!find_matches(pattern.get(), &s->prefix, &s->names)) {
      delete s;
      return search_ends(buffer, handle, kError);
    }
    if (s->names.empty()) {
      delete s;
      return search_ends(buffer, handle, kLast);
    }
    h = open_search(s);
    *handle = h;
  }
  Search* s = search_of(h);
  if (!s) {
    errno = EINVAL;
    return search_ends(buffer, handle, kError);
  }
  // A match that has gone since the search began is passed over.
  while (s->next < s->names.size()) {
    const std::string& name = s->names[s->next++];
    plat::FileStatus st;
    if (!plat::file_status((s->prefix + name).c_str(), &st)) continue;
    fill_record(buffer, name, st);
    return static_cast<int32_t>(name.size());
  }
  close_search(h);
  errno = ENOENT;
  return search_ends(buffer, handle, kLast);
}

ZR_API int32_t DELFILESQQ(const char* files, zr_word files_length) {
  CString pattern(files, files_length);
  if (!pattern.ok()) return 0;
  std::string prefix;
  std::vector<std::string> names;
  if (!find_matches(pattern.get(), &prefix, &names)) return 0;
  int32_t deleted = 0;
  for (const std::string& name : names) {
    std::string path = prefix + name;
    plat::FileStatus st;
    if (!plat::file_status(path.c_str(), &st) || (attributes(name, st) & kNotDeleted)) continue;
    if (plat::delete_file(path.c_str())) ++deleted;
  }
  return deleted;
}
