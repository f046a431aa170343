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

// ---- List-directed output and input ----------------------------------------
// PRINT *, N, X, Z, FLAG, 'done'
// WRITE (LINE, *) 3.5D0, -7;  READ (LINE, *) A, K
// READ (TEXT, *) B(1:2), S, W, V   with TEXT = 2*1.25, 'it''s', (1.5,-2.0) /
namespace list_demo {

void run() {
  int32_t n = 42, flag = -1, k = 0;
  double x = 3.141592653589793, a = 0, b[2] = {}, v = -1;
  float z[2] = {1.0f, -2.5f}, w[2] = {};
  static const char done[] = "done";
  zr_word block[2] = {0, 0};

  // Items: INTEGER(4) (type 9), REAL(8) (48), COMPLEX(4) (28) and LOGICAL(4)
  // (16) by address (form 3), a CHARACTER constant (56, form 4: length,
  // address); type 1 ends the statement. PRINT is unit -1.
  const char print_desc[] = {9, 3, 48, 3, 28, 3, 16, 3, 56, 4, 1, 0};
  zr_word print_addr[] = {reinterpret_cast<zr_word>(&n), reinterpret_cast<zr_word>(&x),
                          reinterpret_cast<zr_word>(z), reinterpret_cast<zr_word>(&flag),
                          sizeof done - 1, reinterpret_cast<zr_word>(done)};
  std::fflush(stdout);  // the library writes to the descriptor itself
  if (for_write_seq_lis(block, -1, 1, print_desc, print_addr) != 0) {
    std::printf("list-directed PRINT failed\n");
    return;
  }

  // An internal file: CHARACTER(40) LINE is the first item of both statements.
  char line[40];
  double out = 3.5;
  int32_t seven = -7;
  const char line_desc[] = {56, 4, 48, 3, 9, 3, 1, 0};
  zr_word write_addr[] = {sizeof line, reinterpret_cast<zr_word>(line),
                          reinterpret_cast<zr_word>(&out), reinterpret_cast<zr_word>(&seven)};
  zr_word read_addr[] = {sizeof line, reinterpret_cast<zr_word>(line), reinterpret_cast<zr_word>(&a),
                         reinterpret_cast<zr_word>(&k)};
  if (for_write_int_lis(block, 1, line_desc, write_addr) != 0 ||
      for_read_int_lis(block, 1, line_desc, read_addr) != 0) {
    std::printf("list-directed internal WRITE and READ failed\n");
    return;
  }
  std::printf("internal list-directed record: [%.40s]\n", line);
  std::printf("read back: %g %d\n", a, static_cast<int>(k));

  // A repeat count filling a REAL(8) array (type 48, form 5: total length,
  // address), a quoted string with a doubled apostrophe, a complex value and
  // a slash that leaves the last item (V) as it was.
  static const char text[] = "2*1.25, 'it''s', (1.5,-2.0) /";
  char s[6];
  const char values_desc[] = {56, 4, 48, 5, 56, 4, 28, 3, 48, 3, 1, 0};
  zr_word values_addr[] = {sizeof text - 1, reinterpret_cast<zr_word>(text),
                           sizeof b, reinterpret_cast<zr_word>(b),
                           sizeof s, reinterpret_cast<zr_word>(s),
                           reinterpret_cast<zr_word>(w), reinterpret_cast<zr_word>(&v)};
  if (for_read_int_lis(block, 1, values_desc, values_addr) != 0) {
    std::printf("list-directed READ failed\n");
    return;
  }
  std::printf("list-directed READ: %g %g [%.6s] (%g,%g) %g\n", b[0], b[1], s,
              static_cast<double>(w[0]), static_cast<double>(w[1]), v);
}

}  // namespace list_demo

int main() {
  std::printf("zetrun Fortran run-time library 0.1\n");
  unformatted_demo::run();
  list_demo::run();
  return 0;
}
