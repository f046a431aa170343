/* zetrun: the library's version.
 *
 * The macros give the version a program was compiled against, zetrun_version
 * the version of the library it runs with. Programs built against 0.x.y run
 * with any later 0.x.y of the same soname (libzetrun.so.0). */
#ifndef ZETRUN_VERSION_H
#define ZETRUN_VERSION_H

#include "types.h"

#define ZETRUN_VERSION_MAJOR 0
#define ZETRUN_VERSION_MINOR 1
#define ZETRUN_VERSION_PATCH 0
#define ZETRUN_VERSION_STRING "0.1.0"
/* One number that orders versions: major * 10000 + minor * 100 + patch. */
#define ZETRUN_VERSION \
  (ZETRUN_VERSION_MAJOR * 10000 + ZETRUN_VERSION_MINOR * 100 + ZETRUN_VERSION_PATCH)

/* The running library's version as "major.minor.patch" (a static string). */
ZR_API const char* zetrun_version(void);

#endif
