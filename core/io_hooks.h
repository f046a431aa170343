// The three calls that go from core up into the I/O layer. core never
// includes io/: where the unit table must write out a record that another
// unit holds open, the failure reporter must close a unit, or the exit
// handler must close every unit, it calls through one of these pointers.
//
// Each is a plain function pointer that the io/ module named beside it sets
// once, from a constructor, while the library is loaded (before any
// statement can run) and never changes afterwards. A pointer that is still
// null means its module is not in the program (a test linked with only
// part of the static archive); without that module no record can be held
// open and no unit connected, so there is nothing for the call to do.
#pragma once
#include <cstdint>
#include "core/lub.h"
#include "core/status.h"

namespace zr {

// io/record_output.cpp (flush_pending_record): writes out the record that
// another unit of L's file holds open, when a statement of the given kind
// starts on L. Returns 0 or the error reporter's result.
using HeldRecordFlush = status_t (*)(LUB* L, int kind);
// io/close.cpp (close_unit): closes L with the dispositions set at OPEN;
// how != 0 also takes L out of the unit table.
using UnitCloser = status_t (*)(LUB* L, int how);
// io/close.cpp (close_all_units): closes every unit still connected.
using AllUnitsCloser = void (*)();

void install_held_record_flush(HeldRecordFlush flush);
void install_unit_closers(UnitCloser one, AllUnitsCloser all);

// The calls themselves, for core's modules. Without its closer a unit
// (which then cannot have been connected) is only released.
status_t flush_held_record(LUB* L, int kind);
status_t close_connected_unit(LUB* L, int how);
void close_every_unit();

}  // namespace zr
