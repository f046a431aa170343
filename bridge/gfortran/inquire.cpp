// INQUIRE by unit and by file: zetrun answers every specifier from the
// connection or the file.
#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/keywords.h"
#include "bridge/gfortran/statement.h"
#include "zetrun.h"

namespace zg {
namespace {

// Turns one INQUIRE block into a zetrun keyword list, makes a single for_inquire call with it and
// passes the outcome back to the program. Presence bits decide which fields are used, since the
// others hold leftover stack contents. Most answers go straight into the program's variables
// through the addresses put in the list; OPENED and NUMBER pass through locals first. Both ways
// out call leave_statement, and a nonzero result goes through settle before that.
void inquire(InquireBlock* b) {
  Common& c = b->common;
  enter_statement(c);
  const uint32_t g = c.flags;
  // flags2 is itself filled in only when its bit is set; zero makes every test of the second word
  // fail.
  const uint32_t g2 = (g & iq::kFlags2) ? b->flags2 : 0;

  KeywordList k;
  const bool by_file = (g & iq::kFile) != 0;
  if (by_file) k.text(kw::kFile, value_text(b->file.ptr, b->file.len));
  struct Answer {
    uint32_t bit;
    char code;
    // A plain function pointer lets one table serve both Char1 and Char2 fields, as ref gives
    // either shape as pointer and length.
    CharRef (*field)(const InquireBlock&);
  };
  static constexpr Answer kAnswers[] = {
      {iq::kAccess, kw::kAccess, [](const InquireBlock& q) { return ref(q.access); }},
      {iq::kForm, kw::kForm, [](const InquireBlock& q) { return ref(q.form); }},
      {iq::kBlank, kw::kBlank, [](const InquireBlock& q) { return ref(q.blank); }},
      {iq::kPosition, kw::kPosition, [](const InquireBlock& q) { return ref(q.position); }},
      {iq::kAction, kw::kAction, [](const InquireBlock& q) { return ref(q.action); }},
      {iq::kDelim, kw::kDelim, [](const InquireBlock& q) { return ref(q.delim); }},
      {iq::kPad, kw::kPad, [](const InquireBlock& q) { return ref(q.pad); }},
      {iq::kName, kw::kName, [](const InquireBlock& q) { return ref(q.name); }},
      {iq::kSequential, kw::kSequential, [](const InquireBlock& q) { return ref(q.sequential); }},
      {iq::kDirect, kw::kDirect, [](const InquireBlock& q) { return ref(q.direct); }},
      {iq::kFormatted, kw::kFormatted, [](const InquireBlock& q) { return ref(q.formatted); }},
      {iq::kUnformatted, kw::kUnformatted,
       [](const InquireBlock& q) { return ref(q.unformatted); }},
      {iq::kRead, kw::kRead, [](const InquireBlock& q) { return ref(q.read); }},
      {iq::kWrite, kw::kWrite, [](const InquireBlock& q) { return ref(q.write); }},
      {iq::kReadwrite, kw::kReadwrite, [](const InquireBlock& q) { return ref(q.readwrite); }},
      {iq::kConvert, kw::kConvert, [](const InquireBlock& q) { return ref(q.convert); }},
  };
  // Kept apart because the bits of the two words overlap: kStream is bit 8 here, which is kOpened
  // in the first word.
  static constexpr Answer kAnswers2[] = {
      {iq::kAsynchronous, kw::kAsynchronous,
       [](const InquireBlock& q) { return ref(q.asynchronous); }},
      {iq::kDecimal, kw::kDecimal, [](const InquireBlock& q) { return ref(q.decimal); }},
      {iq::kEncoding, kw::kEncoding, [](const InquireBlock& q) { return ref(q.encoding); }},
      {iq::kRound, kw::kRound, [](const InquireBlock& q) { return ref(q.round); }},
      {iq::kSign, kw::kSign, [](const InquireBlock& q) { return ref(q.sign); }},
      {iq::kStream, kw::kStream, [](const InquireBlock& q) { return ref(q.stream); }},
      {iq::kShare, kw::kShare, [](const InquireBlock& q) { return ref(q.share); }},
      {iq::kCarriagecontrol, kw::kCarriagecontrol,
       [](const InquireBlock& q) { return ref(q.carriagecontrol); }},
  };
  for (const Answer& a : kAnswers) {
    if (g & a.bit) {
      CharRef v = a.field(*b);
      k.answer(a.code, v.ptr, v.len);
    }
  }
  for (const Answer& a : kAnswers2) {
    if (g2 & a.bit) {
      CharRef v = a.field(*b);
      k.answer(a.code, v.ptr, v.len);
    }
  }
  // The type code must fit the width of the variable: TC_LOG4 for int32_t, TC_INT8 for int64_t.
  // SIZE and PENDING are tested in g2.
  if (g & iq::kExist) k.scalar(kw::kExist, TC_LOG4, b->exist);
  if (g & iq::kNamed) k.scalar(kw::kNamed, TC_LOG4, b->named);
  if (g & iq::kNextrec) k.scalar(kw::kNextrec, TC_INT8, b->nextrec);
  if (g & iq::kRecl) k.scalar(kw::kRecl, TC_INT8, b->recl);
  if (g & iq::kPos) k.scalar(kw::kPos, TC_INT8, b->pos);
  if (g2 & iq::kSize) k.scalar(kw::kSize, TC_INT8, b->size);
  if (g2 & iq::kPending) k.scalar(kw::kPending, TC_LOG4, b->pending);
  // The unit number comes back as zetrun's and is told as the program's.
  int32_t opened = 0;
  int64_t number = 0;
  // Both are asked for even if the program wants neither, as NUMBER depends on whether the unit is
  // open. The list holds the addresses of these locals, so they must outlive the call.
  k.scalar(kw::kOpened, TC_LOG4, &opened);
  k.scalar(kw::kNumber, TC_INT8, &number);

  const uint32_t z = base_flags() | handler_flags(g);
  zr_word block[2] = {};
  // Closes the list, so every keyword has to be added before this.
  const char* desc = k.end();
  // An inquiry by file has no unit and passes -1 in its place.
  int32_t r = for_inquire(block, by_file ? zr_word(-1) : zetrun_unit(c.unit), z, desc, k.addr);
  if (r != 0) {
    settle(c, z, r);
    leave_statement();
    return;
  }
  if (g & iq::kOpened) *b->opened = opened;
  // Without a connection the program gets -1, whatever number holds.
  const int32_t unit = opened ? program_unit(number) : -1;
  if (g & iq::kNumber) *b->number = unit;
  leave_statement();
}

}  // namespace
}  // namespace zg

ZG_ENTRY(st_inquire)(zg::InquireBlock* b) { zg::inquire(b); }
