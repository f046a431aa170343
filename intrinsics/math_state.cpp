// The current-intrinsic code and the math error report built from it.
#include "intrinsics/math_state.h"

#include <cstdio>
#include <cstring>

#include "zetrun/core.h"

namespace zr {

thread_local volatile int32_t g_intrinsic_form = 0;
thread_local volatile int32_t g_intrinsic_form_size = 0;

namespace {

// Intrinsics that report under their own name rather than the name of the
// library routine they called.
struct CodeName {
  int32_t code;
  const char* name;
};
constexpr CodeName kOwnNames[] = {
    {kMathCotan, "cotan"}, {kMathSign, "sign"},   {kMathNint, "nint"}, {kMathDim, "dim"},
    {kMathCabs, "cabs"},   {kMathCcos, "ccos"},   {kMathCsin, "csin"}, {kMathCexp, "cexp"},
    {kMathClog, "clog"},   {kMathCsqrt, "csqrt"}, {kMathCpow, "cpow"},
};

// Library routines shown under another name.
struct LibraryName {
  const char* routine;
  const char* shown;
};
constexpr LibraryName kShownNames[] = {{"pow", "**"}, {"fmod", "mod"}};

struct ErrorType {
  int32_t type;
  const char* word;
  int32_t number;
};
constexpr ErrorType kErrorTypes[] = {
    {1, "DOMAIN", 6201},
    {2, "SING", 6202},
    {3, "OVERFLOW", 6203},
    {4, "UNDERFLOW", 6204},
    {5, "TLOSS", 6205},
    {6, "PLOSS", 6206},
    {129, "invalid", 6101},
    {130, "denormal", 6102},
    {131, "divide by zero", 6103},
    {132, "overflow", 6104},
    {133, "underflow", 6105},
    {134, "inexact", 6106},
    {136, "square root", 6108},
    {138, "stack overflow", 6110},
    {139, "stack underflow", 6111},
};

}  // namespace

const char* math_error_routine_name(const char* library_routine) {
  int32_t code = g_current_intrinsic;
  for (const CodeName& c : kOwnNames) {
    if (c.code == code) return c.name;
  }
  if (!library_routine) return "";
  for (const LibraryName& l : kShownNames) {
    if (std::strcmp(l.routine, library_routine) == 0) return l.shown;
  }
  return library_routine;
}

void report_intrinsic_math_error(int32_t type, const char* library_routine) {
  const char* word = "";
  int32_t number = 0;
  for (const ErrorType& e : kErrorTypes) {
    if (e.type == type) {
      word = e.word;
      number = e.number;
    }
  }
  char text[128];
  if (type > 9) {
    std::snprintf(text, sizeof text, "floating-point error: %s", word);
  } else if (g_current_intrinsic == kMathCotan) {
    std::snprintf(text, sizeof text, "COTAN: %s error", word);
  } else {
    std::snprintf(text, sizeof text, "%s: %s error", math_error_routine_name(library_routine),
                  word);
  }
  // The text goes in as an insert so that no character of a routine name is
  // taken for a conversion.
  __FF_puterr(number, "%s", 15, text);
}

}  // namespace zr
