// PAUSE: the prompt on standard output, and the commands read from standard
// input until an empty line.
#include <cstring>
#include <string_view>

#include "core/file_registry.h"
#include "core/line_end.h"
#include "core/lub.h"
#include "core/status.h"
#include "core/unit_table.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "zetrun/lifecycle.h"

namespace zr {

namespace {

// PAUSE: the console units whose open line is ended first, the prompts and
// the size of the prompt and input areas.
constexpr int32_t kConsoleUnits[] = {6, -2, 0, -1};
constexpr char kPausePrompt[] = "Fortran Pause - Enter command<CR> or <CR> to continue.";
constexpr char kPauseNumbered[] = "Fortran Pause - ";
constexpr size_t kPauseArea = 1024;

constexpr char kLF = '\n';
constexpr char kCR = '\r';

bool all_digits(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return n > 0;
}

// A line left open on the console by a prompt gets its line feed before
// the pause prompt.
void end_console_line() {
  for (int32_t u : kConsoleUnits) {
    zr_word slot = u;
    if (acquire_lub_if_free(u, &slot, nullptr, SK_PAUSE) != kOk) continue;
    LUB* L = reinterpret_cast<LUB*>(slot);
    RegistryEntry* e = entry_of(L);
    const bool open_line = (L->conn.flags & CN_CONNECTED) && e && line_end_owed(e) &&
                           L->conn.handle == plat::std_handle(1);
    if (open_line) {
      file_write(L->conn.handle, &kLF, 1);
      e->cr_mark = 0;
      e->open_line_mark = 0;
    }
    release_lub(u);
    if (open_line) return;
  }
}

// Reads one line of standard input, its line feed included: at most cap
// bytes, one at a time so that nothing after the line is taken from the
// program's later reads. Returns the count read (0 at end of input).
size_t read_line(char* line, size_t cap) {
  size_t n = 0;
  while (n < cap) {
    uint32_t got = 0;
    if (!file_read(plat::std_handle(0), line + n, 1, &got) || got == 0) break;
    if (line[n++] == kLF) break;
  }
  return n;
}

int32_t pause(const char* text, size_t n) {
  end_console_line();

  char prompt[kPauseArea];
  size_t len = 0;
  auto add = [&](const char* p, size_t k) {
    if (k > sizeof prompt - len) k = sizeof prompt - len;
    std::memcpy(prompt + len, p, k);
    len += k;
  };
  // The prompt is a line of text: it ends as the run's records do.
  const std::string_view eol = text_line_end();
  if (n == 0) {
    add(kPausePrompt, sizeof kPausePrompt - 1);
  } else {
    if (all_digits(text, n)) add(kPauseNumbered, sizeof kPauseNumbered - 1);
    add(text, n < sizeof prompt - eol.size() ? n : sizeof prompt - eol.size());
    if (len > sizeof prompt - eol.size()) len = sizeof prompt - eol.size();
  }
  add(eol.data(), eol.size());

  for (;;) {
    file_write(plat::std_handle(1), prompt, static_cast<uint32_t>(len));
    char line[kPauseArea + 1];
    size_t got = read_line(line, kPauseArea);
    // At the end of the input no command can come: the pause is over.
    if (got == 0) return kLF;
    if (line[0] == kCR || line[0] == kLF) return static_cast<unsigned char>(line[0]);
    while (got > 0 && (line[got - 1] == kLF || line[got - 1] == kCR)) --got;
    line[got] = '\0';
    const char* argv[] = {"/bin/sh", "-c", line, nullptr};
    int status = 0;
    plat::run_program(argv, true, &status);
  }
}

}  // namespace

}  // namespace zr

ZR_API int32_t for_pause(const char* text, zr_word length) {
  return zr::pause(text, length > 0 ? static_cast<size_t>(length) : 0);
}
