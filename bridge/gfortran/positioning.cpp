// REWIND, BACKSPACE, ENDFILE, FLUSH and WAIT.
#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/statement.h"
#include "zetrun.h"

namespace zg {
namespace {

using Positioning = int32_t (*)(zr_word* block, zr_word unit, uint32_t flags);

void position(FileposBlock* b, Positioning f) {
  Common& c = b->common;
  enter_statement(c);
  const uint32_t z = base_flags() | handler_flags(c.flags);
  zr_word block[2] = {};
  int32_t r = f(block, zetrun_unit(c.unit), z);
  if (r != 0) settle(c, z, r);
  leave_statement();
}

}  // namespace
}  // namespace zg

ZG_ENTRY(st_rewind)(zg::FileposBlock* b) { zg::position(b, for_rewind); }
ZG_ENTRY(st_backspace)(zg::FileposBlock* b) { zg::position(b, for_backspace); }
ZG_ENTRY(st_endfile)(zg::FileposBlock* b) { zg::position(b, for_endfile); }

// FLUSH: what waits in the run-time's buffers for the unit goes to the
// file, where other processes see it; it is not forced to the disk, which
// would cost a program that flushes a log after every line dearly.
ZG_ENTRY(st_flush)(zg::FileposBlock* b) { zg::flush_unit(b->common.unit); }

// Every transfer is finished when its statement ends: there is nothing to
// wait for.
ZG_ENTRY(st_wait)(zg::WaitBlock*) {}
ZG_ENTRY(st_wait_async)(zg::WaitBlock*) {}
