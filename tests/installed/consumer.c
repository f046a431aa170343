/* A C program built against the installed library through pkg-config. */
#include <stdio.h>
#include <string.h>

#include <zetrun.h>

int main(void) {
  char field[12];
  double pi = 3.14159265358979;
  if (strcmp(zetrun_version(), ZETRUN_VERSION_STRING) != 0) {
    printf("library %s, header %s\n", zetrun_version(), ZETRUN_VERSION_STRING);
    return 1;
  }
  /* F12.6 */
  if (cvt_ieee_t_to_text(&pi, (int32_t)sizeof field, 0, 6, 0, 0, 2, field) != 0) return 1;
  printf("C %s [%.*s]\n", zetrun_version(), (int)sizeof field, field);
  return 0;
}
