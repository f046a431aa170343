/* The public header is plain C: this file only has to compile. */
#include "zetrun.h"

int zr_c_header_check(void) { return (int)sizeof(zr_word); }
