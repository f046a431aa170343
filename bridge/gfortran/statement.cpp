// Results, refusals, the end of the program and unit numbers.
#include "bridge/gfortran/statement.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "bridge/gfortran/codes.h"
#include "zetrun.h"

namespace zg {
namespace {

std::atomic<uint32_t> g_conversion{0};
thread_local const Common* t_statement = nullptr;

// The run-time's message lines begin so; ours follow them.
constexpr char kSeverePrefix[] = "forrtl: severe";
constexpr int32_t kRefusalStatus = 2;

void write_stderr(const char* s, size_t n) {
  while (n > 0) {
    ssize_t k = ::write(2, s, n);
    if (k <= 0) return;
    s += k;
    n -= static_cast<size_t>(k);
  }
}

// "  at line 12 of prog.f90": where the statement that failed stands.
void write_location(const Common& c) {
  char line[600];
  int n = std::snprintf(line, sizeof line, "  at line %d of %s\n", static_cast<int>(c.line),
                        c.filename ? c.filename : "an unknown file");
  if (n > 0) write_stderr(line, static_cast<size_t>(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

[[noreturn]] void end_program(int32_t status) {
  t_statement = nullptr;
  int32_t code = status >= 1 && status <= 255 ? status : 255;
  for_exit(&code);
}

// The program's end by any path closes every unit, flushing what waits in
// the run-time's buffers; a fatal report during a statement gets its place.
void at_exit() {
  if (const Common* c = t_statement) {
    t_statement = nullptr;
    write_location(*c);
  }
  for_rtl_finish_();
}

__attribute__((constructor)) void register_exit() { std::atexit(at_exit); }

// The file a unit is connected to, for the message text.
size_t unit_file_name(int32_t unit, char* out, size_t cap) {
  if (unit < 0 && unit > -10) return 0;  // internal files
  const char desc[] = {TC_CHAR, AF_LEN_ADDR, kw::kName, 0, TC_END, 0, 0, 0};
  zr_word addr[] = {static_cast<zr_word>(cap), reinterpret_cast<zr_word>(out)};
  zr_word block[2] = {};
  if (for_inquire(block, zetrun_unit(unit), ctl::kErrorReturn, desc, addr) != 0) return 0;
  size_t n = cap;
  while (n > 0 && out[n - 1] == ' ') --n;
  return n;
}

std::mutex g_units_mutex;
std::vector<bool> g_new_units;  // in use, by -10 - number

// NEWUNIT= numbers live at the top of zetrun's range, below its last unit.
constexpr int64_t kNewUnitTop = 2147483000;

}  // namespace

uint32_t base_flags() { return ctl::kStandard | ctl::kTrueIsOne | g_conversion.load(); }

void set_default_conversion(uint32_t bits) { g_conversion.store(bits); }

uint32_t handler_flags(uint32_t g) {
  uint32_t z = 0;
  if (g & (cf::kIostat | cf::kErr)) z |= ctl::kErrorReturn;
  if (g & cf::kEnd) z |= ctl::kEndReturn;
  if (g & cf::kEor) z |= ctl::kEorReturn;
  return z;
}

void enter_statement(const Common& c) { t_statement = &c; }
void leave_statement() { t_statement = nullptr; }

int32_t settle(Common& c, uint32_t zflags, int32_t r, std::string_view file) {
  if (r == 0) return 0;
  const uint32_t result = r == -1 ? cf::kResultEnd : r == -2 ? cf::kResultEor : cf::kResultError;
  c.flags = (c.flags & ~cf::kResultMask) | result;
  if ((c.flags & cf::kIostat) && c.iostat) *c.iostat = r;
  // zetrun's numbers for the two conditions that are no error.
  const int32_t number = r == -1 ? 24 : r == -2 ? 268 : r;
  if ((c.flags & cf::kIomsg) && c.iomsg && c.iomsg_len > 0) {
    char name[512];
    size_t n = file.empty() ? unit_file_name(c.unit, name, sizeof name) : 0;
    std::string_view f = file.empty() ? std::string_view(name, n) : file;
    for_error_text(number, c.unit, f.data(), static_cast<zr_word>(f.size()), c.iomsg,
                   static_cast<zr_word>(c.iomsg_len));
  }
  const bool handled = (c.flags & cf::kIostat) ||
                       (result == cf::kResultEnd && (c.flags & cf::kEnd)) ||
                       (result == cf::kResultEor && (c.flags & cf::kEor)) ||
                       (result == cf::kResultError && (c.flags & cf::kErr));
  if (handled) return r;
  // zetrun has written the message itself unless the call asked for the
  // number back; a severe error never comes back from it.
  const bool reported = !(zflags & ctl::kErrorReturn) && !(r == -1 && (zflags & ctl::kEndReturn)) &&
                        !(r == -2 && (zflags & ctl::kEorReturn));
  if (reported) {
    write_location(c);
    return r;
  }
  // ERR= alone does not take an end of file or of record.
  char name[512];
  size_t n = file.empty() ? unit_file_name(c.unit, name, sizeof name) : 0;
  std::string_view f = file.empty() ? std::string_view(name, n) : file;
  char text[1024];
  zr_word len = for_error_text(number, c.unit, f.data(), static_cast<zr_word>(f.size()), text,
                               sizeof text);
  char line[1200];
  int k = std::snprintf(
      line, sizeof line, "%s (%d): %.*s\n", kSeverePrefix, static_cast<int>(number),
      static_cast<int>(len < zr_word(sizeof text) ? len : zr_word(sizeof text)), text);
  if (k > 0) write_stderr(line, static_cast<size_t>(k) < sizeof line ? size_t(k) : sizeof line - 1);
  write_location(c);
  end_program(number);
}

void refuse(const Common& c, const char* feature) {
  char line[800];
  int n = std::snprintf(line, sizeof line, "%s:%d: not supported by zetrun: %s\n",
                        c.filename ? c.filename : "unknown", static_cast<int>(c.line), feature);
  if (n > 0) write_stderr(line, static_cast<size_t>(n) < sizeof line ? size_t(n) : sizeof line - 1);
  end_program(kRefusalStatus);
}

void refuse_call(const char* entry) {
  char line[300];
  int n = std::snprintf(line, sizeof line, "not supported by zetrun: %s\n", entry);
  if (n > 0) write_stderr(line, static_cast<size_t>(n) < sizeof line ? size_t(n) : sizeof line - 1);
  end_program(kRefusalStatus);
}

zr_word zetrun_unit(int32_t unit) {
  if (unit >= 0) return unit;
  if (unit <= -10) return static_cast<zr_word>(kNewUnitTop + (-10 - int64_t(unit)));
  // -1 to -5 name zetrun's own special units; to the program they are no
  // unit at all.
  if (unit >= -5) return static_cast<zr_word>(INT32_MIN);
  return unit;
}

int32_t program_unit(int64_t z) {
  if (z > kNewUnitTop - 1 && z <= 2147483642) return static_cast<int32_t>(-10 - (z - kNewUnitTop));
  return static_cast<int32_t>(z);
}

int32_t take_new_unit() {
  std::lock_guard<std::mutex> lock(g_units_mutex);
  size_t i = 0;
  while (i < g_new_units.size() && g_new_units[i]) ++i;
  if (i == g_new_units.size()) g_new_units.push_back(true);
  else g_new_units[i] = true;
  return static_cast<int32_t>(-10 - static_cast<int64_t>(i));
}

void give_back_unit(int32_t unit) {
  if (unit > -10) return;
  std::lock_guard<std::mutex> lock(g_units_mutex);
  size_t i = static_cast<size_t>(-10 - int64_t(unit));
  if (i < g_new_units.size()) g_new_units[i] = false;
}

void flush_unit(int32_t unit) {
  zr_word block[2] = {};
  for_flush(block, zetrun_unit(unit), ctl::kErrorReturn);
}

std::string_view value_text(const char* p, size_t n) {
  if (p == nullptr) return {};
  while (n > 0 && p[n - 1] == ' ') --n;
  return {p, n};
}

bool equals_upper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != upper[i]) return false;
  }
  return true;
}

bool value_is(const char* p, size_t n, std::initializer_list<std::string_view> values) {
  const std::string_view t = value_text(p, n);
  for (std::string_view a : values) {
    if (equals_upper(t, a)) return true;
  }
  return false;
}

}  // namespace zg
