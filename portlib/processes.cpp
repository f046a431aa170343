// Other programs: RUNQQ starts a program with an argument vector and waits
// for it, SYSTEMQQ runs a command line through the command interpreter.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/process.h"
#include "portlib/fortran_text.h"
#include "zetrun/portlib.h"

namespace zr::port {
namespace {

constexpr const char* kShell = "/bin/sh";
// The argument vector grows by this many entries at a time.
constexpr size_t kArgumentStep = 20;

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// An argument vector built in place over a command line's words.
struct Arguments {
  char** v = nullptr;
  size_t count = 0;
  size_t capacity = 0;
  ~Arguments() { std::free(v); }

  bool add(char* word) {
    // One entry is always left for the closing null.
    if (count + 1 >= capacity) {
      void* more = std::realloc(v, (capacity + kArgumentStep) * sizeof(char*));
      if (!more) return false;
      v = static_cast<char**>(more);
      capacity += kArgumentStep;
    }
    v[count++] = word;
    v[count] = nullptr;
    return true;
  }
};

// Splits line (modified in place) into words after the program name.
// Words are separated by blanks and tabs; a line that begins with a double
// quote has its first word run to the closing quote, without the quotes.
bool split_words(char* line, Arguments* args) {
  char* p = line;
  bool first = true;
  for (;;) {
    while (is_separator(*p)) ++p;
    if (!*p) return true;
    char* word = p;
    if (first && *p == '"') {
      word = ++p;
      while (*p && *p != '"') ++p;
    } else {
      while (*p && !is_separator(*p)) ++p;
    }
    first = false;
    bool more = *p != '\0';
    *p = '\0';
    if (!args->add(word)) return false;
    if (more) ++p;
  }
}

}  // namespace
}  // namespace zr::port

using namespace zr;
using namespace zr::port;

ZR_API int16_t RUNQQ(const char* filename, zr_word filename_length, const char* commandline,
                     zr_word commandline_length) {
  CString program(filename, filename_length);
  if (!program.ok()) return -1;
  CString line(commandline, commandline_length);
  if (!line.ok()) return -1;
  Arguments args;
  if (!args.add(program.get()) || !split_words(line.get(), &args))
    return static_cast<int16_t>(fail(ENOMEM, -1));
  int status = 0;
  if (!plat::run_program(args.v, true, &status))
    return static_cast<int16_t>(fail(plat::last_errno(), -1));
  return static_cast<int16_t>(status);
}

ZR_API int32_t SYSTEMQQ(const char* commandline, zr_word commandline_length) {
  CString line(commandline, commandline_length);
  if (!line.ok()) return kFalse;
  const char* argv[] = {kShell, "-c", line.get(), nullptr};
  int status = 0;
  if (!plat::run_program(argv, true, &status)) return fail(plat::last_errno(), kFalse);
  return kTrue;
}
