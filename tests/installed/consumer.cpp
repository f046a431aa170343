// A C++ program built against the installed library through
// find_package(zetrun).
#include <zetrun.h>

#include <cstdio>
#include <string>
#include <string_view>

int main() {
  if (std::string_view(zetrun_version()) != ZETRUN_VERSION_STRING) return 1;
  char field[8];
  if (cvt_integer_to_text(-42, sizeof field, 4, 0, field) != 0) return 1;
  std::printf("C++ %s [%s]\n", zetrun_version(), std::string(field, sizeof field).c_str());
  return 0;
}
