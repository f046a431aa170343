/* zetrun: unit table, statement protocol and diagnostics entry points. */
#ifndef ZETRUN_CORE_H
#define ZETRUN_CORE_H

#include "types.h"

#endif
