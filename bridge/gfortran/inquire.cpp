// INQUIRE by unit and by file. zetrun answers what it keeps; the F2003
// specifiers it has no notion of are answered from the connection's form.
#include <sys/stat.h>

#include <cstring>

#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/keywords.h"
#include "bridge/gfortran/statement.h"
#include "zetrun.h"

namespace zg {
namespace {

template <class C>
void store(const C& v, std::string_view text) {
  if (v.ptr == nullptr) return;
  char* p = const_cast<char*>(v.ptr);
  size_t k = text.size() < v.len ? text.size() : v.len;
  std::memcpy(p, text.data(), k);
  std::memset(p + k, ' ', v.len - k);
}

// The size in bytes of the named file, -1 when it has none. A connected
// unit's output waiting in the run-time's buffers is written out first.
int64_t file_size(int32_t unit, bool connected, std::string_view name) {
  if (name.empty() || name.size() >= 512) return -1;
  if (connected) flush_unit(unit);
  char path[512];
  std::memcpy(path, name.data(), name.size());
  path[name.size()] = '\0';
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

void inquire(InquireBlock* b) {
  Common& c = b->common;
  enter_statement(c);
  const uint32_t g = c.flags;
  const uint32_t g2 = (g & iq::kFlags2) ? b->flags2 : 0;
  if (g & iq::kPos) refuse(c, "INQUIRE (POS=)");

  KeywordList k;
  const bool by_file = (g & iq::kFile) != 0;
  if (by_file) k.text(kw::kFile, value_text(b->file.ptr, b->file.len));
  struct Answer {
    uint32_t bit;
    char code;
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
      {iq::kUnformatted, kw::kUnformatted, [](const InquireBlock& q) { return ref(q.unformatted); }},
      {iq::kRead, kw::kRead, [](const InquireBlock& q) { return ref(q.read); }},
      {iq::kWrite, kw::kWrite, [](const InquireBlock& q) { return ref(q.write); }},
      {iq::kReadwrite, kw::kReadwrite, [](const InquireBlock& q) { return ref(q.readwrite); }},
      {iq::kConvert, kw::kConvert, [](const InquireBlock& q) { return ref(q.convert); }},
  };
  for (const Answer& a : kAnswers) {
    if (g & a.bit) {
      CharRef v = a.field(*b);
      k.answer(a.code, v.ptr, v.len);
    }
  }
  if (g2 & iq::kShare) k.answer(kw::kShare, const_cast<char*>(b->share.ptr), b->share.len);
  if (g2 & iq::kCarriagecontrol)
    k.answer(kw::kCarriagecontrol, const_cast<char*>(b->carriagecontrol.ptr), b->carriagecontrol.len);
  if (g & iq::kExist) k.scalar(kw::kExist, TC_LOG4, b->exist);
  if (g & iq::kNamed) k.scalar(kw::kNamed, TC_LOG4, b->named);
  if (g & iq::kNextrec) k.scalar(kw::kNextrec, TC_INT8, b->nextrec);
  if (g & iq::kRecl) k.scalar(kw::kRecl, TC_INT8, b->recl);
  // What the bridge answers itself rests on these three; zetrun keeps one
  // variable per specifier, so the program's FORM= serves when it has one.
  int32_t opened = 0;
  int64_t number = 0;
  char own_form[16];
  CharRef form = (g & iq::kForm) ? ref(b->form) : CharRef{own_form, sizeof own_form};
  k.scalar(kw::kOpened, TC_LOG4, &opened);
  k.scalar(kw::kNumber, TC_INT8, &number);
  if (!(g & iq::kForm)) k.answer(kw::kForm, own_form, sizeof own_form);
  // SIZE= is the size of the file the name resolves to.
  char own_name[512];
  CharRef name = (g & iq::kName) ? ref(b->name) : CharRef{own_name, sizeof own_name};
  if ((g2 & iq::kSize) && !(g & iq::kName)) k.answer(kw::kName, own_name, sizeof own_name);

  const uint32_t z = base_flags() | handler_flags(g);
  zr_word block[2] = {};
  const char* desc = k.end();
  int32_t r = for_inquire(block, by_file ? zr_word(-1) : zetrun_unit(c.unit), z, desc, k.addr);
  if (r != 0) {
    settle(c, z, r);
    leave_statement();
    return;
  }
  if (g & iq::kOpened) *b->opened = opened;
  const int32_t unit = opened ? program_unit(number) : -1;
  if (g & iq::kNumber) *b->number = unit;
  // A stream unit is a binary one to zetrun; the program opened it as a
  // stream of unformatted bytes.
  const bool stream = opened && is_stream_unit(unit);
  if (stream) {
    if (g & iq::kAccess) store(b->access, "STREAM");
    if (g & iq::kForm) store(b->form, "UNFORMATTED");
    if (g & iq::kSequential) store(b->sequential, "NO");
    if (g & iq::kUnformatted) store(b->unformatted, "YES");
  }
  const bool formatted = opened && value_text(form.ptr, form.len) == "FORMATTED";
  const std::string_view undefined = opened ? "UNDEFINED" : "UNKNOWN";
  if (g2 & iq::kAsynchronous) store(b->asynchronous, opened ? "NO" : "UNKNOWN");
  if (g2 & iq::kDecimal) store(b->decimal, formatted ? "POINT" : undefined);
  if (g2 & iq::kEncoding) store(b->encoding, formatted ? "DEFAULT" : undefined);
  if (g2 & iq::kRound) store(b->round, formatted ? "COMPATIBLE" : undefined);
  if (g2 & iq::kSign) store(b->sign, formatted ? "PROCESSOR_DEFINED" : undefined);
  if (g2 & iq::kStream) store(b->stream, stream ? "YES" : opened ? "NO" : "UNKNOWN");
  if (g2 & iq::kPending) *b->pending = 0;  // every transfer is done at once
  if (g2 & iq::kSize) *b->size = file_size(unit, opened, value_text(name.ptr, name.len));
  leave_statement();
}

}  // namespace
}  // namespace zg

ZG_ENTRY(st_inquire)(zg::InquireBlock* b) { zg::inquire(b); }
