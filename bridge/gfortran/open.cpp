// OPEN and CLOSE: gfortran's specifiers as zetrun's keyword list. RECL
// arrives in bytes and goes on in bytes; CONVERT='SWAP' is the other byte
// order than the machine's; NEWUNIT= numbers are the bridge's; ACCESS=
// 'STREAM' is zetrun's stream access, formatted or unformatted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/keywords.h"
#include "bridge/gfortran/statement.h"
#include "zetrun.h"

namespace zg {
namespace {

// gfortran has no RECORDTYPE= specifier: a program chooses zetrun's record
// types (SEGMENTED, FIXED, STREAM_CR, ...) through the environment, for one
// unit (FORT_RECORDTYPE12) or for every unit it opens (FORT_RECORDTYPE).
const char* environment_record_type(int32_t unit) {
  char name[40];
  std::snprintf(name, sizeof name, "FORT_RECORDTYPE%d", static_cast<int>(unit));
  if (const char* v = std::getenv(name)) return v;
  return std::getenv("FORT_RECORDTYPE");
}

void open(OpenBlock* b) {
  Common& c = b->common;
  enter_statement(c);
  const uint32_t g = c.flags;
  // A stream file has no record structure for FORT_RECORDTYPE to choose.
  const bool stream = (g & op::kAccess) && value_is(b->access.ptr, b->access.len, {"STREAM"});

  KeywordList k;
  if (g & op::kFile) k.text(kw::kFile, value_text(b->file.ptr, b->file.len));
  if (g & op::kStatus) k.text(kw::kStatus, value_text(b->status.ptr, b->status.len));
  if (g & op::kAccess) k.text(kw::kAccess, value_text(b->access.ptr, b->access.len));
  if (g & op::kForm) k.text(kw::kForm, value_text(b->form.ptr, b->form.len));
  // The connection's decimal, rounding and sign modes, which every
  // statement on the unit starts from.
  if (g & op::kDecimal) k.text(kw::kDecimal, value_text(b->decimal.ptr, b->decimal.len));
  if (g & op::kRound) k.text(kw::kRound, value_text(b->round.ptr, b->round.len));
  if (g & op::kSign) k.text(kw::kSign, value_text(b->sign.ptr, b->sign.len));
  // UTF-8 text passes through as the bytes of the CHARACTER values.
  if (g & op::kEncoding) k.text(kw::kEncoding, value_text(b->encoding.ptr, b->encoding.len));
  if (g & op::kAsynchronous)
    k.text(kw::kAsynchronous, value_text(b->asynchronous.ptr, b->asynchronous.len));
  int32_t recl = 0;
  if (g & op::kRecl) {
    // zetrun's record lengths are 32-bit: a larger one is refused by OPEN's
    // own check as below 1.
    recl = b->recl > 0 && b->recl <= INT32_MAX ? static_cast<int32_t>(b->recl) : 0;
    k.scalar(kw::kReclBytes, TC_INT4, &recl);
  }
  if (g & op::kBlank) k.text(kw::kBlank, value_text(b->blank.ptr, b->blank.len));
  if (g & op::kPosition) k.text(kw::kPosition, value_text(b->position.ptr, b->position.len));
  if (g & op::kAction) k.text(kw::kAction, value_text(b->action.ptr, b->action.len));
  if (g & op::kDelim) k.text(kw::kDelim, value_text(b->delim.ptr, b->delim.len));
  if (g & op::kPad) k.text(kw::kPad, value_text(b->pad.ptr, b->pad.len));
  if (g & op::kConvert) {
    std::string_view v = value_text(b->convert.ptr, b->convert.len);
    // The machine is little-endian: swapping gives big-endian files.
    if (equals_upper(v, "SWAP")) v = "BIG_ENDIAN";
    k.text(kw::kConvert, v);
  }
  int32_t one = 1;
  if ((g & op::kReadonly) && b->readonly != 0) k.scalar(kw::kReadonly, TC_INT4, &one);
  if (g & op::kCarriagecontrol)
    k.text(kw::kCarriagecontrol, value_text(b->carriagecontrol.ptr, b->carriagecontrol.len));
  if (g & op::kShare) k.text(kw::kShare, value_text(b->share.ptr, b->share.len));

  int32_t unit = c.unit;
  const bool fresh = (g & op::kNewunit) != 0;
  if (fresh) unit = take_new_unit();
  if (const char* t = environment_record_type(unit); t && !stream) k.text(kw::kRecordtype, t);
  const uint32_t z = base_flags() | handler_flags(g);
  zr_word block[2] = {};
  const char* desc = k.end();
  int32_t r = for_open(block, zetrun_unit(unit), z, desc, k.addr);
  if (r != 0) {
    if (fresh) give_back_unit(unit);
    c.unit = unit;
    // The message names the file as the connection resolved it.
    char name[512];
    std::string_view given = value_text(b->file.ptr, (g & op::kFile) ? b->file.len : 0);
    std::string_view full = given;
    if (!given.empty()) {
      KeywordList q;
      q.text(kw::kFile, given);
      q.answer(kw::kName, name, sizeof name);
      zr_word qblock[2] = {};
      const char* qdesc = q.end();
      if (for_inquire(qblock, -1, ctl::kErrorReturn, qdesc, q.addr) == 0)
        full = value_text(name, sizeof name);
    }
    settle(c, z, r, full);
  } else {
    if (fresh) *b->newunit = unit;
  }
  leave_statement();
}

void close(CloseBlock* b) {
  Common& c = b->common;
  enter_statement(c);
  KeywordList k;
  if (c.flags & cl::kStatus) k.text(kw::kDispose, value_text(b->status.ptr, b->status.len));
  const uint32_t z = base_flags() | handler_flags(c.flags);
  zr_word block[2] = {};
  const char* desc = k.end();
  int32_t r = for_close(block, zetrun_unit(c.unit), z, desc, k.addr);
  if (r != 0) {
    settle(c, z, r);
  } else {
    give_back_unit(c.unit);
  }
  leave_statement();
}

}  // namespace
}  // namespace zg

ZG_ENTRY(st_open)(zg::OpenBlock* b) { zg::open(b); }
ZG_ENTRY(st_close)(zg::CloseBlock* b) { zg::close(b); }
