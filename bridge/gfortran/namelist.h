// Namelist READ and WRITE: zetrun takes the whole group in one call, so
// the members that st_set_nml_var announces are collected until the
// statement ends.
#pragma once
#include "bridge/gfortran/blocks.h"
#include "bridge/gfortran/statement.h"

namespace zg {

NamelistGroup* namelist_begin(DtBlock* dt);
void namelist_end(DtBlock* dt, Stmt& s);

}  // namespace zg
