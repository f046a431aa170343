// What every bridged statement shares: its state inside the parameter
// block, the control flags it passes, how a zetrun result becomes
// gfortran's IOSTAT=/ERR=/END=/EOR=/IOMSG= answer, refusals, and the map
// between the program's unit numbers and zetrun's.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "bridge/gfortran/blocks.h"
#include "zetrun/types.h"

namespace zg {

// zetrun's continuation entry points share one shape.
using Xmit = int32_t (*)(zr_word* block, const char* desc, zr_word* addr);

struct NamelistGroup;

// One item held back by an output statement until the next call shows
// whether it is the statement's last (see transfer.cpp).
struct HeldItem {
  char desc[4];  // the item's descriptor, then the end of the call
  zr_word addr[3 + 3 * 7];
};

// A data-transfer statement, kept in the block's private bytes from its
// first call to its last.
struct Stmt {
  zr_word block[2];  // zetrun's statement block
  Xmit xmit;         // the statement's continuation entry point; null for
                     // IOLENGTH and namelist, which collect their items
  uint32_t zflags;   // the control flags the statement was started with
  bool failed;       // ended by an error: its remaining calls do nothing
  bool input;
  bool deferred;  // not yet begun in zetrun: its first item will begin it
                  // (the unit waits in block[0], which zetrun leaves alone)
  NamelistGroup* group;
  int64_t iolength;     // INQUIRE (IOLENGTH=): bytes so far
  bool holding;         // held has an item
  uint32_t specifiers;  // BLANK= ... ROUND= packed for zetrun (see transfer.cpp)
  HeldItem held;
};
static_assert(sizeof(Stmt) <= sizeof(DtBlock::priv));

inline Stmt& stmt_of(DtBlock* dt) { return *reinterpret_cast<Stmt*>(dt->priv); }

// The flags every statement passes: zetrun's standard semantics, logical
// true stored as 1 as the compiled code stores it, and the unformatted
// conversion chosen with -fconvert.
uint32_t base_flags();
void set_default_conversion(uint32_t bits);

// The handling flags for zetrun from the statement's IOSTAT=, ERR=, END=
// and EOR=. Without any of them zetrun reports a failure itself.
uint32_t handler_flags(uint32_t gflags);

// The outcome r of a zetrun call (0, -1 end of file, -2 end of record, or
// an error number), given the flags the call was made with: sets the
// result bits the compiled code branches on, IOSTAT= and IOMSG=, and ends
// the program when nothing handles it. Returns r.
int32_t settle(Common& c, uint32_t zflags, int32_t r, std::string_view file = {});

// Ends the program over a feature the bridge does not carry out: one line
// naming it with the statement's source file and line.
[[noreturn]] void refuse(const Common& c, const char* feature);
[[noreturn]] void refuse_call(const char* entry);

// The statement now running on this thread, for the line that places a
// failure that ends the program.
void enter_statement(const Common& c);
void leave_statement();

// Unit numbers: the program's (gfortran's, NEWUNIT= numbers negative from
// -10) and zetrun's.
zr_word zetrun_unit(int32_t unit);
int32_t program_unit(int64_t zetrun);
int32_t take_new_unit();
void give_back_unit(int32_t unit);

// Writes out what waits in zetrun's buffers for the unit, failures
// ignored; nothing for a unit that is not connected.
void flush_unit(int32_t unit);

// Trimmed text of a character specifier.
std::string_view value_text(const char* p, size_t n);
bool equals_upper(std::string_view text, std::string_view upper);
// The trimmed specifier at (p, n) is one of values (given in upper case),
// in either case.
bool value_is(const char* p, size_t n, std::initializer_list<std::string_view> values);

}  // namespace zg
