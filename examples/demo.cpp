// zetrun demo: drives the library as a compiled Fortran program would.
#include <cstdio>
#include <cstring>
#include "zetrun.h"

// ---- Unformatted sequential round trip -------------------------------------
// OPEN (30, FILE='demo_unformatted.dat', FORM='UNFORMATTED', CONVERT='BIG_ENDIAN')
// WRITE (30) N, X(1:3); REWIND by reopening; READ (30) M, Y(1:3)
// CLOSE (30, STATUS='DELETE')
namespace unformatted_demo {

// OPEN keyword entries: item descriptor (type 56 CHARACTER, form 4), keyword
// code, unused byte; a type-1 descriptor ends the list.
int32_t open_unit(const char* convert) {
  static const char name[] = "demo_unformatted.dat";
  static const char form[] = "UNFORMATTED";
  const char desc[] = {56, 4, 13, 0, 56, 4, 15, 0, 56, 4, 52, 0, 1, 0, 0, 0};
  zr_word addr[] = {sizeof name - 1, reinterpret_cast<zr_word>(name),
                    sizeof form - 1, reinterpret_cast<zr_word>(form),
                    static_cast<zr_word>(std::strlen(convert)), reinterpret_cast<zr_word>(convert)};
  zr_word block[2] = {0, 0};
  return for_open(block, 30, 1, desc, addr);
}

int32_t close_unit(bool remove) {
  static const char status[] = "DELETE";
  const char keep[] = {1, 0, 0, 0};
  const char drop[] = {56, 4, 12, 0, 1, 0, 0, 0};
  zr_word addr[] = {sizeof status - 1, reinterpret_cast<zr_word>(status)};
  zr_word block[2] = {0, 0};
  return for_close(block, 30, 1, remove ? drop : keep, addr);
}

void run() {
  int32_t n = 42, m = 0;
  double x[3] = {1.5, -2.25, 1e100}, y[3] = {};
  // Items: INTEGER(4) by address (type 9, form 3), REAL(8) array (type 48,
  // form 5: total length, address); type 1 ends the statement.
  const char desc[] = {9, 3, 48, 5, 1, 0};
  zr_word out[] = {reinterpret_cast<zr_word>(&n), sizeof x, reinterpret_cast<zr_word>(x)};
  zr_word in[] = {reinterpret_cast<zr_word>(&m), sizeof y, reinterpret_cast<zr_word>(y)};
  zr_word block[2] = {0, 0};
  if (open_unit("BIG_ENDIAN") != 0 || for_write_seq(block, 30, 1, desc, out) != 0 ||
      close_unit(false) != 0 || open_unit("BIG_ENDIAN") != 0 ||
      for_read_seq(block, 30, 1, desc, in) != 0) {
    std::printf("unformatted round trip failed\n");
    return;
  }
  close_unit(true);
  std::printf("unformatted big-endian round trip: %d %g %g %g\n", static_cast<int>(m), y[0], y[1],
              y[2]);
}

}  // namespace unformatted_demo

int main() {
  std::printf("zetrun Fortran run-time library 0.1\n");
  unformatted_demo::run();
  return 0;
}
