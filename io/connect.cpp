// Connecting a unit: its file name, the device table, the system open with
// access, sharing and creation settings, positioning, record length, buffers
// and the file name registry.
#include "io/connect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <initializer_list>
#include <string_view>

#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/format_state.h"
#include "core/line_end.h"
#include "core/unit_table.h"
#include "io/close.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace zr {
namespace {

// Longest name kept from FILE=, an environment variable or a path join.
constexpr size_t kMaxName = 256;
// Longest DEFAULTFILE= text.
constexpr size_t kMaxDefaultFile = 255;

// The device table. Names are compared without regard to case; path is the
// system file that stands for a device opened by name.
struct Device {
  const char* name;
  int32_t code;
  const char* path;
};
constexpr Device kDevices[] = {
    {"CON", kDevConout, "/dev/tty"},    {"USER", kDevWindow, "/dev/tty"},
    {"PRN", kDevByName, "/dev/lp0"},    {"COM1", kDevSerial, "/dev/ttyS0"},
    {"COM2", kDevByName, "/dev/ttyS1"}, {"COM3", kDevByName, "/dev/ttyS2"},
    {"COM4", kDevByName, "/dev/ttyS3"}, {"LPT1", kDevByName, "/dev/lp0"},
    {"LPT2", kDevByName, "/dev/lp1"},   {"LPT3", kDevByName, "/dev/lp2"},
    {"LPT4", kDevByName, "/dev/lp3"},   {"NUL", kDevNull, "/dev/null"},
    {"AUX", kDevSerial, "/dev/ttyS0"},  {"ERR", kDevStderr, "/dev/tty"},
    {"LINE", kDevSerial, "/dev/ttyS0"}, {"CONOUT$", kDevConout, "/dev/tty"},
    {"CONIN$", kDevConin, "/dev/tty"},
};
static_assert(sizeof kDevices / sizeof kDevices[0] == 17);

// The values a USEROPEN function receives, in the numbering its interface
// has always used.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kAttrNormal = 0x80u;
constexpr uint32_t kAttrHidden = 0x2u;
constexpr uint32_t kFlagDeleteOnClose = 0x04000000u;
constexpr uint32_t kFlagRandomAccess = 0x10000000u;

// Option bits a fresh LUB of the name prompt takes from the unit it serves.
constexpr uint32_t kOptions = OPT_CLASSIC | OPT_STD_SEMANTICS | OPT_COMPAT_RECORDS |
                              OPT_COMPAT_STATUS | OPT_NAME_PROMPT | OPT_COMPAT |
                              OPT_COMPAT_UNFORMATTED | OPT_BLOCKED | OPT_TRUE_IS_ONE;

bool compat(const LUB* L) { return (L->conn.options & OPT_COMPAT) != 0; }

int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool same_text_nocase(const char* a, size_t n, const char* b) {
  size_t m = std::strlen(b);
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i)
    if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const Device* find_device(const char* base, size_t n) {
  for (const Device& d : kDevices)
    if (same_text_nocase(base, n, d.name)) return &d;
  return nullptr;
}

// Copies at most max characters of text into out and strips leading blanks
// and trailing blanks and NULs. Returns the length.
size_t copy_stripped(const char* text, size_t len, size_t max, char* out) {
  if (len > max) len = max;
  size_t b = 0;
  while (b < len && text[b] == ' ') ++b;
  size_t e = len;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
  // A NUL inside the text ends it.
  size_t n = 0;
  while (b + n < e && text[b + n] != '\0') ++n;
  std::memcpy(out, text + b, n);
  out[n] = '\0';
  return n;
}

size_t strip_in_place(char* s) {
  size_t n = std::strlen(s);
  char tmp[kFileNameBuffer];
  n = copy_stripped(s, n, kMaxName, tmp);
  std::memcpy(s, tmp, n + 1);
  return n;
}

// The variable that names the file of a special unit (-4 .. -1).
const char* special_unit_variable(int32_t u) {
  switch (u) {
    case -4: return "FOR_READ";
    case -3: return "FOR_ACCEPT";
    case -2: return "FOR_TYPE";
    default: return "FOR_PRINT";
  }
}

// Command-line arguments the name prompt hands out, and the next one.
int g_argc = 0;
char** g_argv = nullptr;
int g_next_arg = 1;

// Maps the system error of a failed open to its status.
status_t open_failure_status(const LUB* L, uint32_t err) {
  switch (err) {
    case 2:
    case 3: return pick_status(L, kFileNotFound, kFileNotFoundCompat);
    case 4: return pick_status(L, kOpenFailure, kOpenFailureCompat);
    case 5:
    case 19: return pick_status(L, kPermissionDenied, kAccessNotAllowed);
    case 15:
    case 20: return kNoSuchDevice;
    case 80:
    case 183: return pick_status(L, kFileExists, kFileExistsCompat);
    case 123:
    case 161:
    case 206: return kNameError;
    default: return kOpenFailure;
  }
}

}  // namespace

void set_prompt_arguments(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
}

int32_t device_code_of(char* name) {
  size_t len = std::strlen(name);
  const char* dot = std::strrchr(name, '.');
  size_t base = dot ? static_cast<size_t>(dot - name) : len;
  bool ext = dot && dot[1] != '\0';
  if (base != 3 && base != 4 && base != 6 && base != 7) return kDevNone;
  const Device* d = find_device(name, base);
  if (!d) return kDevNone;
  if (ext) {
    // With an extension ERR, LPTn, LINE, USER and the console's own names
    // are ordinary files; the others stay devices (PRN.LST is the printer).
    int c = upper(static_cast<unsigned char>(name[0]));
    if (c == 'E' || c == 'L' || c == 'U') return kDevNone;
    if (d->code == kDevConin || std::strcmp(d->name, "CONOUT$") == 0) return kDevNone;
  }
  if (dot) name[base] = '\0';
  return d->code;
}

namespace {

// The steps of resolve_file_name.

// The name as the unit's settings give it, before devices and paths: the
// placeholder of a scratch file, the variable of a special unit, FILE=,
// FORTn, or the default fort.n. Returns the standard handle that the unit
// takes instead (0 input, 1 output, 2 error), or -1.
int given_name(const LUB* L, bool scratch, const char* file, size_t file_len, char* name) {
  const int32_t u = L->id.unit;
  const bool prompt = (L->conn.options & OPT_NAME_PROMPT) != 0;
  const bool classic = (L->conn.options & OPT_CLASSIC) != 0;
  name[0] = '\0';
  if (scratch) {
    std::strcpy(name, "SCRATCH");
    return -1;
  }
  if (u >= -4 && u <= -1 && (!prompt || classic)) {
    const char* v = plat::get_env(special_unit_variable(u));
    if (!v) return u <= -3 ? 0 : 1;
    copy_stripped(v, std::strlen(v), kMaxName, name);
    return -1;
  }
  if (file) {
    size_t n = file_len < kMaxName ? file_len : kMaxName;
    std::memcpy(name, file, n);
    name[n] = '\0';
    return -1;
  }
  char var[24];
  std::snprintf(var, sizeof var, "FORT%d", u);
  const char* v = plat::get_env(var);
  if (v) {
    size_t n = std::strlen(v);
    if (n > kMaxName) n = kMaxName;
    std::memcpy(name, v, n);
    name[n] = '\0';
    return -1;
  }
  if (u == 0) return 2;
  if (u == 5) return 0;
  if (u == 6) return 1;
  if (!prompt) std::snprintf(name, kFileNameBuffer, "fort.%d", u);
  return -1;
}

// The unit takes standard handle which instead of opening a file; with
// rename its name becomes the console's ("CONIN$" or "CONOUT$": a unit's
// default console connection), otherwise a device name given for it stays
// as it is. A process without that standard handle opens the console by
// name.
void take_standard_handle(int which, bool rename, char* name, bool* must_open,
                          uint32_t* std_handle) {
  plat::handle_t h = plat::std_handle(which);
  if (rename) std::strcpy(name, which == 0 ? "CONIN$" : "CONOUT$");
  if (h == plat::kNoHandle || h == plat::kInvalidHandle) return;
  *must_open = false;
  if (std_handle) *std_handle = h;
}

// A scratch file: a new empty temporary file in the DEFAULTFILE= directory
// (prefix, when given), else the current directory under the compatibility
// option, else the system's temporary directory.
status_t create_scratch_file(const LUB* L, const char* prefix, bool has_default, char* out) {
  char dir[kFileNameBuffer];
  if (has_default) {
    std::strcpy(dir, prefix);
  } else if (compat(L)) {
    std::strcpy(dir, ".");
  } else if (plat::temp_path(dir, sizeof dir) == 0) {
    std::strcpy(dir, "/tmp/");
  }
  char tmp[kFileNameBuffer];
  if (plat::temp_file_name(dir[0] ? dir : ".", "FOR", tmp, sizeof tmp) == 0)
    return open_failure_status(L, plat::last_error());
  const char* t = tmp;
  if (compat(L) && !has_default && std::strncmp(t, "./", 2) == 0) t += 2;
  std::strcpy(out, t);
  return kOk;
}

// An ordinary file's path, name (of n bytes) completed in place: joined to
// the DEFAULTFILE= prefix (plen bytes) when one is given, else made full
// from the current directory; under the compatibility option without
// DEFAULTFILE= the name stays as given.
status_t complete_path(const LUB* L, char* name, size_t n, const char* prefix, size_t plen,
                       bool has_default) {
  if (compat(L) && !has_default) return kOk;
  if (has_default) {
    bool slash = plen > 0 && prefix[plen - 1] != '/';
    size_t total = plen + (slash ? 1 : 0) + n;
    if (total > kMaxName) return kNameError;
    char joined[kFileNameBuffer];
    std::memcpy(joined, prefix, plen);
    if (slash) joined[plen] = '/';
    std::memcpy(joined + plen + (slash ? 1 : 0), name, n + 1);
    std::strcpy(name, joined);
  } else if (n > 0) {
    char full[kFileNameBuffer];
    uint32_t m = plat::full_path(name, full, sizeof full);
    if (m > 0 && m < kMaxName) std::strcpy(name, full);
  }
  return kOk;
}

}  // namespace

status_t resolve_file_name(const LUB* L, uint32_t status, const char* file, size_t file_len,
                           const char* defaultfile, size_t defaultfile_len, char* out,
                           bool* must_open, uint32_t* std_handle) {
  const bool prompt = (L->conn.options & OPT_NAME_PROMPT) != 0;
  const bool scratch = status == STAT_SCRATCH;
  char name[kFileNameBuffer];
  const int std_which = given_name(L, scratch, file, file_len, name);

  *must_open = true;
  if (std_handle) *std_handle = plat::kNoHandle;
  if (std_which >= 0) {
    take_standard_handle(std_which, true, name, must_open, std_handle);
    std::strcpy(out, name);
    return kOk;
  }

  size_t n = strip_in_place(name);
  if (n == 0 && prompt) {
    status_t s = file_name_prompt(L, name, &n);
    if (s) return s;
  }

  if (!scratch) {
    int32_t dev = device_code_of(name);
    if (dev == kDevConout || dev == kDevWindow) {
      take_standard_handle(1, false, name, must_open, std_handle);
    } else if (dev == kDevConin) {
      take_standard_handle(0, false, name, must_open, std_handle);
    } else if (dev == kDevStderr) {
      take_standard_handle(2, false, name, must_open, std_handle);
    }
    if (dev != kDevNone) {
      // Devices keep their names and get no path.
      std::strcpy(out, name);
      return kOk;
    }
  }

  // An ordinary file: complete its path.
  const bool has_default = defaultfile != nullptr;
  char prefix[kFileNameBuffer];
  size_t plen = 0;
  if (has_default) {
    if (defaultfile_len > kMaxDefaultFile) return kNameError;
    plen = copy_stripped(defaultfile, defaultfile_len, kMaxDefaultFile, prefix);
  }
  if (scratch) return create_scratch_file(L, prefix, has_default, out);
  status_t s = complete_path(L, name, n, prefix, plen, has_default);
  if (s != kOk) return s;
  std::strcpy(out, name);
  return kOk;
}

// The next command-line argument that names a file (its length, 0 when
// none is left); each is taken once for the whole run, by one thread.
size_t take_argument_name(char* out) {
  static std::mutex lock;
  std::lock_guard<std::mutex> held(lock);
  if (!g_argv) {
    g_argc = plat::argument_count();
    g_argv = plat::argument_vector();
  }
  while (g_argv && g_next_arg < g_argc) {
    const char* a = g_argv[g_next_arg++];
    if (!a) continue;
    size_t n = copy_stripped(a, std::strlen(a), kMaxName, out);
    if (n > 0) return n;
  }
  return 0;
}

status_t file_name_prompt(const LUB* L, char* out, size_t* len) {
  // Command-line arguments first.
  if (size_t n = take_argument_name(out)) {
    *len = n;
    return kOk;
  }

  // The console dialogue, with units 6 and 5 held so that no other
  // statement uses them meanwhile.
  zr_word slot6 = 6, slot5 = 5;
  bool held6 = false, held5 = false;
  status_t s = kOk;
  // The hold writes out a record held open on the console first, as the
  // statement being served would.
  const int kind = L->stmt.kind ? int(L->stmt.kind) : int(SK_OPEN);
  if (L->id.unit != 6) {
    s = acquire_lub(6, &slot6, nullptr, kind);
    if (s) return s;
    held6 = true;
  }
  if (L->id.unit != 5) {
    s = acquire_lub(5, &slot5, nullptr, kind);
    if (s) {
      if (held6) release_lub(6);
      return s;
    }
    held5 = true;
  }

  LUB* out_lub = static_cast<LUB*>(std::calloc(1, sizeof(LUB)));
  LUB* in_lub = static_cast<LUB*>(std::calloc(1, sizeof(LUB)));
  bool out_open = false, in_open = false;
  if (!out_lub || !in_lub) s = kNoMemory;
  auto setup = [&](LUB* T, int32_t u, const char* name) {
    T->id.unit = u;
    T->conn.options = L->conn.options & kOptions;
    OpenRequest r{};
    r.file = name;
    r.file_len = static_cast<zr_word>(std::strlen(name));
    r.access = ACC_SEQUENTIAL;
    r.form = FORM_FORMATTED;
    r.status = STAT_UNKNOWN;
    return connect_unit(&r, T);
  };
  if (!s) {
    s = setup(out_lub, 6, "CONOUT$");
    out_open = s == kOk;
  }
  if (!s) {
    out_lub->conn.carriage_control = CC_NONE;
    s = setup(in_lub, 5, "CONIN$");
    in_open = s == kOk;
  }
  size_t n = 0;
  while (!s) {
    if (start_output_record(out_lub) != kOk) {
      s = kWriteError;
      break;
    }
    char text[96];
    const std::string_view eol = text_line_end();
    int k = std::snprintf(text, sizeof text,
                          "File name missing or blank - please enter file name%.*sUNIT %d? ",
                          static_cast<int>(eol.size()), eol.data(), static_cast<int>(L->id.unit));
    size_t room = static_cast<size_t>(out_lub->buf.room());
    size_t m = static_cast<size_t>(k) < room ? static_cast<size_t>(k) : room;
    out_lub->buf.put(text, m);
    out_lub->pos.flags |= PS_PENDING_PROMPT;
    s = put_record(out_lub);
    if (s) break;
    s = read_record(in_lub);
    if (s) break;
    n = copy_stripped(in_lub->buf.current, static_cast<size_t>(in_lub->buf.room()), kMaxName, out);
    if (n > 0) break;
  }
  for (LUB* T : {out_lub, in_lub}) {
    if (!T) continue;
    if ((T == out_lub && out_open) || (T == in_lub && in_open)) {
      T->id.flags |= ID_TO_BE_FREED;
      close_worker(DISP_NONE, T);
    }
    std::free(T);
  }
  if (held6) release_lub(6);
  if (held5) release_lub(5);
  if (!s) *len = n;
  return s;
}

namespace {

// Undoes what a failed connection set up, keeping the file name for the
// message. A standard handle is dropped, never closed. scratch_named: the
// scratch file made for the connection still has its name.
void undo_connection(LUB* L, bool opened, bool scratch_named) {
  if (L->id.registry) unregister_unit(L);
  if (opened && L->conn.handle != plat::kNoHandle && L->conn.handle != plat::kInvalidHandle)
    plat::close_file(L->conn.handle);
  if (scratch_named && L->id.file_name) plat::delete_file(L->id.file_name);
  L->conn.handle = plat::kNoHandle;
  std::free(L->buf.start);
  L->buf.clear();
  if (L->format_block) {
    std::free(L->format_block);
    L->format_block = L->stmt.format_state = nullptr;
  }
}

// Writes out a record that another unit of the same file left held open,
// so that it comes before anything the new unit does.
void write_held_record(RegistryEntry* e) {
  if (!e || !e->pending_record || !e->owner) return;
  if (status_t s = put_held_record(e, e->owner)) report_unit_failure(ACT_NONE, s, s, e->owner);
}

// Length words of VARIABLE records in the unit's byte order.
uint32_t length_word(const LUB* L, const unsigned char* p) {
  if (L->conn.flags & CN_BIG_ENDIAN)
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// After a move to the end of the file: if the file ends with the
// end-of-file mark of its record type, move back before it so that the
// next record replaces it.
status_t skip_back_over_eof_mark(LUB* L, int64_t size) {
  uint32_t n;
  switch (L->conn.record_type) {
    case RT_FIXED: n = L->conn.record_length; break;
    case RT_VARIABLE:
    case RT_VARIABLE4: n = 9; break;
    case RT_SEGMENTED: n = 4; break;
    case RT_STREAM: n = 1; break;
    case RT_STREAM_CR: n = L->conn.carriage_control == CC_LIST ? 3 : 2; break;
    // 26 and a line end, LF or CR LF: both kinds of text file are read.
    case RT_STREAM_LF: n = size >= 3 ? 3 : 2; break;
    default: return kOk;
  }
  if (n == 0 || size < static_cast<int64_t>(n)) return kOk;
  unsigned char small[16];
  unsigned char* buf = n <= sizeof small ? small : static_cast<unsigned char*>(std::malloc(n));
  if (!buf) return kNoMemory;
  status_t s = kOk;
  int64_t at = size - n;
  uint32_t got = 0;
  bool mark = false;
  // Read at the offset, so that a unit opened for writing only can look at
  // its file's tail too.
  if (!plat::read_file_at(L->conn.handle, at, buf, n, &got)) {
    L->conn.last_sys_error = plat::last_error();
    s = kOpenFailure;
  } else if (got == n) {
    switch (L->conn.record_type) {
      case RT_FIXED: {
        const unsigned char fill = (L->conn.flags & CN_FORMATTED) ? ' ' : 0;
        mark = buf[0] == kEofMarkByte;
        for (uint32_t i = 1; mark && i < n; ++i) mark = buf[i] == fill;
        break;
      }
      case RT_VARIABLE:
      case RT_VARIABLE4: mark = length_word(L, buf + 5) == 1 && buf[4] == kEofMarkByte; break;
      case RT_SEGMENTED: mark = buf[0] == 1 && buf[1] == 0 && buf[2] == kEofMarkByte; break;
      case RT_STREAM_LF:
        if (buf[n - 2] == kEofMarkByte && buf[n - 1] == '\n') {
          mark = true;
          at = size - 2;
        } else {
          mark = n == 3 && buf[0] == kEofMarkByte && buf[1] == '\r' && buf[2] == '\n';
        }
        break;
      default: mark = buf[0] == kEofMarkByte; break;
    }
  }
  if (!s) {
    int64_t to = mark ? at : size;
    if (plat::seek_file(L->conn.handle, to, 0) < 0) {
      L->conn.last_sys_error = plat::last_error();
      s = kNoSeek;
    }
  }
  if (buf != small) std::free(buf);
  return s;
}

// Places a file opened by name as POSITION= says.
status_t position_at_connection(const OpenRequest& r, LUB* L) {
  switch (r.position) {
    case POS_REWIND:
      L->conn.flags &= ~CN_APPEND;
      L->pos.record_number = 1;
      L->pos.flags &= ~PS_AS_OPENED;
      return kOk;
    case POS_APPEND: {
      L->conn.flags &= ~CN_APPEND;
      L->pos.flags &= ~PS_AS_OPENED;
      L->pos.record_number = kEndOfFileRecord;
      if (r.status == STAT_REPLACE || !(L->conn.flags & CN_DISK_FILE)) return kOk;
      int64_t size = plat::seek_file(L->conn.handle, 0, 2);
      if (size < 0) {
        L->conn.last_sys_error = plat::last_error();
        if (plat::seek_file(L->conn.handle, 0, 1) == 0) return kOk;
        return kNoSeek;
      }
      return skip_back_over_eof_mark(L, size);
    }
    default: L->pos.flags |= PS_AS_OPENED; return kOk;
  }
}

// What the steps of a connection share: the request, the unit, the file
// name and how far the connection has come, so that a failure undoes what
// was done.
struct Connecting {
  OpenRequest r;
  LUB* L;
  bool cmp;
  bool classic;
  char name[kFileNameBuffer] = {};
  bool must_open = true;  // the name is opened (else a standard handle is used)
  uint32_t std_h = plat::kNoHandle;
  bool opened = false;         // the handle is the connection's own
  bool scratch_named = false;  // the scratch file made for it still has its name
  // The creation values of the open.
  uint32_t access = 0;
  uint32_t share = 0;
  uint32_t creation = 0;
  uint32_t attributes = 0;
  int32_t dev = kDevNone;
  const char* open_path = nullptr;
};

// The unit's file name becomes a heap copy of text.
bool store_name(LUB* L, const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return false;
  std::memcpy(copy, text, n + 1);
  if (L->id.name_length != 0) std::free(L->id.file_name);
  L->id.file_name = copy;
  L->id.name_length = static_cast<int16_t>(n);
  return true;
}

status_t fail(Connecting& c, status_t s) {
  undo_connection(c.L, c.opened, c.scratch_named);
  return s;
}

// 4. Creation values.
void set_creation_values(Connecting& c) {
  LUB* L = c.L;
  const OpenRequest& r = c.r;
  c.access = plat::ACCESS_READ | plat::ACCESS_WRITE;
  if (L->conn.flags & CN_READ_ONLY) c.access = plat::ACCESS_READ;
  if (L->conn.flags & CN_WRITE_ONLY) c.access = plat::ACCESS_WRITE;
  c.share = plat::SHARE_READ;
  if (r.shared || c.cmp) {
    c.share |= plat::SHARE_WRITE;
    L->conn.flags |= CN_SHARED;
  }
  if (r.share == SHR_DENYRD) c.share &= ~plat::SHARE_READ;
  if (r.share == SHR_DENYWR) {
    c.share &= ~plat::SHARE_WRITE;
    L->conn.flags &= ~CN_SHARED;
  }
  if (r.share == SHR_DENYRW) {
    c.share = 0;
    L->conn.flags &= ~CN_SHARED;
  }
  switch (r.status) {
    case STAT_OLD: c.creation = plat::OPEN_EXISTING; break;
    case STAT_NEW: c.creation = plat::CREATE_NEW; break;
    case STAT_SCRATCH: c.creation = plat::CREATE_ALWAYS; break;
    case STAT_REPLACE: c.creation = plat::OPEN_ALWAYS; break;
    default:
      c.creation = plat::OPEN_ALWAYS;
      if ((L->conn.flags & CN_READ_ONLY) && !(c.cmp && !r.readonly))
        c.creation = plat::OPEN_EXISTING;
      break;
  }
  if (c.creation == plat::OPEN_EXISTING) L->conn.flags |= CN_STATUS_OLD;
  c.attributes = kAttrNormal;
  if (L->conn.flags & CN_SCRATCH) c.attributes |= kAttrHidden | kFlagDeleteOnClose;
  if ((L->conn.flags & CN_DIRECT) || L->conn.organization == ORG_RELATIVE)
    c.attributes |= kFlagRandomAccess;
}

// 5. Devices.
status_t settle_device(Connecting& c) {
  LUB* L = c.L;
  char* name = c.name;
  if (same_text_nocase(name, std::strlen(name), "USER")) {
    std::strcpy(name, "CON");
    if (!store_name(L, name)) return kNoMemory;
  }
  char probe[kFileNameBuffer];
  std::strcpy(probe, name);
  c.dev = c.r.status == STAT_SCRATCH ? kDevNone : device_code_of(probe);
  c.open_path = name;
  if (c.dev == kDevNone) return kOk;
  if (L->conn.file_kind == FK_FMT_SEQ) L->conn.file_kind = FK_TERMINAL;
  if (c.cmp) {
    if (L->conn.file_kind == FK_TERMINAL || L->conn.file_kind == FK_BIN_SEQ) {
      c.creation = plat::OPEN_EXISTING;
      L->conn.flags |= CN_STATUS_OLD;
    } else {
      return kTerminalMismatch;
    }
  }
  if (c.dev == kDevWindow) c.dev = kDevConout;
  if (c.dev == kDevSerial && std::strcmp(name, "COM1") != 0) {
    std::strcpy(name, "COM1");
    if (!store_name(L, name)) return kNoMemory;
  }
  for (const Device& d : kDevices)
    if (same_text_nocase(probe, std::strlen(probe), d.name)) c.open_path = d.path;
  return kOk;
}

// One open of the file with the given access, through the USEROPEN
// function when the request has one.
plat::handle_t open_once(Connecting& c, uint32_t acc) {
  LUB* L = c.L;
  if (!c.r.useropen) return plat::open_file(c.open_path, acc, c.share, c.creation);
  L->conn.flags |= CN_USEROPEN_ACTIVE;
  uint32_t a = ((acc & plat::ACCESS_READ) ? kGenericRead : 0) |
               ((acc & plat::ACCESS_WRITE) ? kGenericWrite : 0);
  uint32_t sh = c.share, zero = 0, cr = c.creation, at = c.attributes;
  int32_t unit = L->id.unit;
  int32_t fd = c.r.useropen(c.name, &a, &sh, &zero, &cr, &at, &zero, &unit,
                            static_cast<zr_word>(std::strlen(c.name)));
  if (fd < 0) {
    plat::note_errno_error();
    return plat::kInvalidHandle;
  }
  return plat::handle_from_fd(fd);
}

// 6-8. The handle.
status_t open_handle(Connecting& c) {
  LUB* L = c.L;
  plat::handle_t h = open_once(c, c.access);
  if (h == plat::kInvalidHandle) {
    // A file that may not be written is opened for reading instead,
    // unless the program asked for a particular access.
    const int32_t act = c.r.action ? c.r.action : c.r.mode;
    const bool asked = c.classic || (L->conn.flags & (CN_READ_ONLY | CN_WRITE_ONLY)) ||
                       act == ACTION_READ || act == ACTION_WRITE ||
                       (c.cmp && act == ACTION_READWRITE);
    const uint32_t err = plat::last_error();
    if (!asked && (err == plat::ERR_ACCESS_DENIED || err == plat::ERR_WRITE_PROTECT || c.cmp)) {
      h = open_once(c, plat::ACCESS_READ);
      if (h != plat::kInvalidHandle) {
        L->conn.flags |= CN_READ_ONLY | CN_READONLY_GIVEN;
      } else if (c.cmp) {
        h = open_once(c, plat::ACCESS_WRITE);
        if (h != plat::kInvalidHandle) L->conn.flags |= CN_WRITE_ONLY;
      }
      if (h == plat::kInvalidHandle) plat::set_last_error(err);
    }
  }
  if (h == plat::kInvalidHandle || h == plat::kNoHandle) {
    L->conn.last_sys_error = plat::last_error();
    return open_failure_status(L, L->conn.last_sys_error);
  }
  L->conn.handle = h;
  c.opened = true;
  // A scratch file lives only as long as its handle: without its name no
  // end of the process, however abrupt, can leave it behind. The unit keeps
  // the name for INQUIRE and its messages.
  if (c.scratch_named) {
    plat::delete_file(L->id.file_name);
    c.scratch_named = false;
  }
  return kOk;
}

// 10. Carriage control left open by the request; 11. the record length
// with terminator and carriage-control room.
void settle_carriage_control(const Connecting& c, uint32_t type) {
  LUB* L = c.L;
  const bool formatted = (L->conn.flags & CN_FORMATTED) != 0;
  const bool direct = (L->conn.flags & CN_DIRECT) != 0;
  if (L->conn.carriage_control == CC_UNDECIDED) {
    if (L->conn.record_type == RT_FIXED) {
      L->conn.carriage_control = (c.cmp && formatted && direct) ? CC_LIST : CC_NONE;
    } else if (!c.cmp) {
      L->conn.carriage_control = (formatted && type == plat::TYPE_CHAR && c.classic) ? CC_FORTRAN
                                                                                     : CC_LIST;
    } else {
      L->conn.carriage_control = (L->conn.file_kind == FK_TERMINAL ||
                                  (formatted && type == plat::TYPE_CHAR))
                                     ? CC_FORTRAN
                                     : CC_LIST;
    }
  }
  if (L->conn.carriage_control != CC_NONE && L->conn.record_type != RT_FIXED)
    L->conn.record_length += 1;
  if (L->conn.carriage_control == CC_FORTRAN && L->conn.record_type != RT_FIXED)
    L->conn.record_length += 5;
  if (c.classic && direct && L->conn.organization == ORG_RELATIVE) L->conn.record_length += 1;
  if (c.cmp && formatted && direct) L->conn.record_length += 2;
}

// 13. Truncation and POSITION= for files opened by name; 14. ACCESS='APPEND'
// moves to the end, other disk files are cut after their next write.
status_t position_unit(const Connecting& c) {
  LUB* L = c.L;
  if (c.must_open) {
    if (c.r.status == STAT_REPLACE) {
      if (plat::seek_file(L->conn.handle, 0, 0) < 0 || !plat::truncate_file(L->conn.handle)) {
        L->conn.last_sys_error = plat::last_error();
        return kWriteError;
      }
      L->pos.flags &= ~PS_TRUNCATE_AFTER_WRITE;
    }
    if (status_t s = position_at_connection(c.r, L)) return s;
  }
  if (L->conn.flags & CN_APPEND) {
    if (L->conn.flags & CN_DISK_FILE) {
      if (plat::seek_file(L->conn.handle, 0, 2) < 0) {
        L->conn.last_sys_error = plat::last_error();
        return kNoSeek;
      }
      L->pos.record_number = kEndOfFileRecord;
      L->pos.flags &= ~PS_AS_OPENED;
    }
  } else if ((L->conn.flags & CN_DISK_FILE) && !(c.cmp && (L->conn.flags & CN_DIRECT))) {
    L->pos.flags |= PS_TRUNCATE_AFTER_WRITE;
  }
  return kOk;
}

// 15. List-directed line width.
void set_list_width(const Connecting& c) {
  LUB* L = c.L;
  if (c.r.recl != 0) {
    L->conn.ld_width = static_cast<uint16_t>(L->conn.record_length);
  } else if (L->conn.carriage_control == CC_FORTRAN) {
    L->conn.ld_width = static_cast<uint16_t>((c.cmp ? 80 : 81) +
                                             (L->conn.record_type != RT_FIXED ? 4 : 0));
  } else {
    L->conn.ld_width = c.cmp ? 79 : 80;
  }
}

// 16. Buffers.
status_t allocate_buffers(const Connecting& c) {
  LUB* L = c.L;
  const OpenRequest& r = c.r;
  uint64_t count = r.buffercount > 0 ? static_cast<uint64_t>(r.buffercount) : 1;
  uint64_t block = r.blocksize > 0 ? static_cast<uint64_t>(r.blocksize) : 0;
  if (c.cmp && block > 0x7FFFFE00u) block = 0x7FFFFE00u;
  if (block == 0) block = c.cmp ? 1024 : 8192;
  else block = (block + 511) / 512 * 512;
  uint64_t capacity = block * count;
  if (capacity < L->conn.record_length) capacity = L->conn.record_length;
  if (capacity > 0x7FFFFFFFu) return kNoMemory;
  L->conn.block_size = static_cast<uint32_t>(block);
  if (L->conn.flags & CN_FORMATTED) {
    FormatState* fs = new_format_state(std::malloc(sizeof(FormatState)), L);
    if (!fs) return kNoMemory;
    L->format_block = L->stmt.format_state = fs;
  }
  // One byte more than the capacity so that a full record can always be
  // ended with a NUL by readers that want one.
  char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(capacity) + 1));
  if (!buf) return kNoMemory;
  L->buf.take_allocation(buf, static_cast<uint32_t>(capacity), L->conn.record_length);
  L->conn.device = c.dev;
  return kOk;
}

}  // namespace

status_t connect_unit(OpenRequest* req, LUB* L) {
  Connecting c{*req, L, compat(L), (L->conn.options & OPT_CLASSIC) != 0};
  OpenRequest& r = c.r;

  // 1. Under the compatibility option an explicit OPEN without FILE= and
  //    STATUS= opens a scratch file.
  if (c.cmp && !r.implicit && !r.file && r.status == 0) r.status = STAT_SCRATCH;

  // 2. The file name.
  status_t s = resolve_file_name(
      L, static_cast<uint32_t>(r.status), r.file, static_cast<size_t>(r.file_len), r.defaultfile,
      static_cast<size_t>(r.defaultfile_len), c.name, &c.must_open, &c.std_h);
  if (s) return s;
  const bool scratch_created = r.status == STAT_SCRATCH;
  if (!store_name(L, c.name)) {
    if (scratch_created) plat::delete_file(c.name);
    return kNoMemory;
  }
  if (L->pos.record_number == 0) L->pos.record_number = 1;
  if (!c.must_open) L->conn.handle = c.std_h;
  c.scratch_named = scratch_created;

  // 3. The unit's settings from the request.
  if ((s = apply_open_request(&r, L))) return fail(c, s);
  set_creation_values(c);
  if ((s = settle_device(c))) return fail(c, s);
  if (c.must_open && (s = open_handle(c))) return fail(c, s);

  // 9. Disk file or not.
  const uint32_t type = plat::file_type(L->conn.handle);
  if (type == plat::TYPE_DISK) L->conn.flags |= CN_DISK_FILE;
  else L->conn.flags &= ~CN_DISK_FILE;
  settle_carriage_control(c, type);

  // 12. The registry; direct access needs a disk file.
  const bool formatted = (L->conn.flags & CN_FORMATTED) != 0;
  if (formatted) {
    if ((s = register_unit(L))) return fail(c, s);
    write_held_record(entry_of(L));
  }
  if ((L->conn.flags & CN_DIRECT) && !(L->conn.flags & CN_DISK_FILE))
    return fail(c, kInconsistentOrganization);

  // The byte order of length words must be settled before an end-of-file
  // mark at the end of the file can be recognised.
  if (!formatted && (s = apply_convert(&r, L))) return fail(c, s);
  if ((s = position_unit(c))) return fail(c, s);
  set_list_width(c);
  if ((s = allocate_buffers(c))) return fail(c, s);

  // 17. A blocked-form file opened at its start; connected.
  if (L->conn.file_kind == FK_COMPAT_SEQ && c.must_open &&
      plat::seek_file(L->conn.handle, 0, 1) == 0)
    L->pos.flags |= PS_BLOCKED_START;
  L->conn.flags |= CN_CONNECTED;
  note_unit_connected();
  return kOk;
}

}  // namespace zr
