/*
 * Stores the three hooks and forwards core's calls through them; while a hook is null, a flush
 * reports success, closing one unit only releases it, and closing all does nothing.
 */
#include "core/io_hooks.h"

#include "core/unit_table.h"

namespace zr {

namespace {

HeldRecordFlush g_held_record_flush = nullptr;
UnitCloser g_unit_closer = nullptr;
AllUnitsCloser g_all_units_closer = nullptr;

}  // namespace

void install_held_record_flush(HeldRecordFlush flush) { g_held_record_flush = flush; }

void install_unit_closers(UnitCloser one, AllUnitsCloser all) {
  g_unit_closer = one;
  g_all_units_closer = all;
}

status_t flush_held_record(LUB* L, int kind) {
  return g_held_record_flush ? g_held_record_flush(L, kind) : kOk;
}

status_t close_connected_unit(LUB* L, int how) {
  if (g_unit_closer) return g_unit_closer(L, how);
  // Without a closer, how has no effect and the result is kOk.
  release_lub(L->id.unit);
  return kOk;
}

void close_every_unit() {
  if (g_all_units_closer) g_all_units_closer();
}

}  // namespace zr
