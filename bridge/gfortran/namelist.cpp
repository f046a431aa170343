// Namelist groups (not yet carried out).
#include "bridge/gfortran/namelist.h"

#include "bridge/gfortran/entry.h"

namespace zg {

NamelistGroup* namelist_begin(DtBlock* dt) { refuse(dt->common, "NAMELIST"); }
void namelist_end(DtBlock* dt, Stmt&) { refuse(dt->common, "NAMELIST"); }

}  // namespace zg

ZG_ENTRY(st_set_nml_var)(zg::DtBlock* dt) { zg::refuse(dt->common, "NAMELIST"); }
ZG_ENTRY(st_set_nml_var_dim)(zg::DtBlock* dt) { zg::refuse(dt->common, "NAMELIST"); }
ZG_ENTRY(st_set_nml_dtio_var)(zg::DtBlock* dt) { zg::refuse(dt->common, "NAMELIST"); }
