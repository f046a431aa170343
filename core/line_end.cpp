// The line end that the record writer and the diagnostics share.
#include "core/line_end.h"

#include <strings.h>

#include "platform/platform.h"

namespace zr {

namespace {

constexpr char kLineEndVariable[] = "ZETRUN_LINE_END";

std::string_view read_line_end() {
  const char* v = plat::get_env(kLineEndVariable);
  return v && strcasecmp(v, "CRLF") == 0 ? std::string_view("\r\n") : std::string_view("\n");
}

}  // namespace

std::string_view text_line_end() {
  static const std::string_view line_end = read_line_end();
  return line_end;
}

}  // namespace zr
