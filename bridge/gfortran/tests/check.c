/* Test support for the bridge's Fortran programs: the bytes of a file, read
 * with the C library so that checks do not depend on the I/O under test. */
#include <stdio.h>
#include <string.h>

/* Copies up to cap bytes of the file into buf; returns the file's size, or
 * -1 when it cannot be read. */
long zg_file_bytes(const char* name, char* buf, long cap) {
  FILE* f = fopen(name, "rb");
  if (!f) return -1;
  long n = (long)fread(buf, 1, (size_t)cap, f);
  while (fgetc(f) != EOF) ++n;
  fclose(f);
  return n;
}
