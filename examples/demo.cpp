// zetrun demo: drives the library as a compiled Fortran program would.
#include <cstdio>
#include "zetrun.h"

int main() {
  std::printf("zetrun Fortran run-time library 0.1\n");
  return 0;
}
