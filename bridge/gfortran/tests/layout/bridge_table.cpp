// Prints where the bridge reads each field of gfortran's parameter blocks,
// in the compiler's own field names, for measure.py --check.
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "bridge/gfortran/blocks.h"

using namespace zg;

namespace {

// Offset rows have three columns: block, field name, decimal byte offset counted from the start of
// the whole block. The block name comes first, so a row opening with the word "bits" can only be a
// mask row.
void line(const char* block, const char* name, size_t off) {
  std::printf("%s %s %zu\n", block, name, off);
}

// Takes the block type as a template parameter because offsetof needs it at compile time. The
// offsets run through the member common of B itself, so each kind of block shows where its own
// copy of the shared part lies, even if something were placed ahead of it.
template <class B>
void common(const char* block) {
  line(block, "common.flags", offsetof(B, common.flags));
  line(block, "common.unit", offsetof(B, common.unit));
  line(block, "common.filename", offsetof(B, common.filename));
  line(block, "common.line", offsetof(B, common.line));
  line(block, "common.iomsg_len", offsetof(B, common.iomsg_len));
  line(block, "common.iomsg", offsetof(B, common.iomsg));
  line(block, "common.iostat", offsetof(B, common.iostat));
}

}  // namespace

// Mask rows have five columns, the masks in decimal. A specifier held in one flag word leaves
// mask2 at 0, so the row keeps its width: a mask of 0x10 would print as "16 0".
void bits(const char* block, const char* name, uint32_t mask, uint32_t mask2 = 0) {
  std::printf("bits %s %s %u %u\n", block, name, mask, mask2);
}

// A macro because a member's name cannot be passed to a function. The member f and the printed
// name are separate arguments, since the bridge and the compiler do not always call a field the
// same.
#define FIELD(B, block, f, name) line(block, name, offsetof(B, f))
// A character specifier yields two rows: for format, "format" with the offset of format.ptr and
// "format_len" with that of format.len. Measuring both halves means no order or spacing of pointer
// and length is taken for granted. The name must be a string literal, because "_len" is joined to
// it by literal concatenation; do/while (0) keeps the two calls one statement.
#define CHARS(B, block, f, name)                  \
  do {                                            \
    line(block, name, offsetof(B, f.ptr));        \
    line(block, name "_len", offsetof(B, f.len)); \
  } while (0)

// Offsets of all blocks come first, then the masks. Nothing is compared here and the result is
// always 0, so a wrong layout shows only in the printed rows. A field added to a block goes
// unchecked until it gets a row here.
int main() {
  common<DtBlock>("dt");
  // rec and pos are values inside the block, while size, iolength and id are pointers to the
  // program's variables. For those the row gives the place of the pointer, not of what it points
  // to.
  FIELD(DtBlock, "dt", rec, "rec");
  FIELD(DtBlock, "dt", size, "size");
  FIELD(DtBlock, "dt", iolength, "iolength");
  FIELD(DtBlock, "dt", internal_array, "internal_unit_desc");
  CHARS(DtBlock, "dt", format, "format");
  CHARS(DtBlock, "dt", advance, "advance");
  CHARS(DtBlock, "dt", internal_unit, "internal_unit");
  CHARS(DtBlock, "dt", namelist_name, "namelist_name");
  FIELD(DtBlock, "dt", id, "id");
  FIELD(DtBlock, "dt", pos, "pos");
  CHARS(DtBlock, "dt", asynchronous, "asynchronous");
  CHARS(DtBlock, "dt", blank, "blank");
  CHARS(DtBlock, "dt", decimal, "decimal");
  CHARS(DtBlock, "dt", delim, "delim");
  CHARS(DtBlock, "dt", pad, "pad");
  CHARS(DtBlock, "dt", round, "round");
  CHARS(DtBlock, "dt", sign, "sign");

  common<OpenBlock>("open");
  // The same member name recl prints as "recl_in" here and as "recl_out" for INQUIRE, where the
  // value travels back to the program.
  FIELD(OpenBlock, "open", recl, "recl_in");
  CHARS(OpenBlock, "open", file, "file");
  CHARS(OpenBlock, "open", status, "status");
  CHARS(OpenBlock, "open", access, "access");
  CHARS(OpenBlock, "open", form, "form");
  CHARS(OpenBlock, "open", blank, "blank");
  CHARS(OpenBlock, "open", position, "position");
  CHARS(OpenBlock, "open", action, "action");
  CHARS(OpenBlock, "open", delim, "delim");
  CHARS(OpenBlock, "open", pad, "pad");
  CHARS(OpenBlock, "open", convert, "convert");
  CHARS(OpenBlock, "open", decimal, "decimal");
  CHARS(OpenBlock, "open", encoding, "encoding");
  CHARS(OpenBlock, "open", round, "round");
  CHARS(OpenBlock, "open", sign, "sign");
  CHARS(OpenBlock, "open", asynchronous, "asynchronous");
  FIELD(OpenBlock, "open", newunit, "newunit");
  FIELD(OpenBlock, "open", readonly, "readonly");
  CHARS(OpenBlock, "open", carriagecontrol, "cc");
  CHARS(OpenBlock, "open", share, "share");

  common<CloseBlock>("close");
  CHARS(CloseBlock, "close", status, "status");
  // Only the shared part is listed for this block, so its rows are the seven that common prints.
  common<FileposBlock>("filepos");
  common<WaitBlock>("wait");
  FIELD(WaitBlock, "wait", id, "id");

  common<InquireBlock>("inquire");
  FIELD(InquireBlock, "inquire", exist, "exist");
  FIELD(InquireBlock, "inquire", opened, "opened");
  FIELD(InquireBlock, "inquire", number, "number");
  FIELD(InquireBlock, "inquire", named, "named");
  FIELD(InquireBlock, "inquire", nextrec, "nextrec");
  FIELD(InquireBlock, "inquire", recl, "recl_out");
  FIELD(InquireBlock, "inquire", pos, "strm_pos_out");
  CHARS(InquireBlock, "inquire", file, "file");
  CHARS(InquireBlock, "inquire", access, "access");
  CHARS(InquireBlock, "inquire", form, "form");
  CHARS(InquireBlock, "inquire", blank, "blank");
  CHARS(InquireBlock, "inquire", position, "position");
  CHARS(InquireBlock, "inquire", action, "action");
  CHARS(InquireBlock, "inquire", delim, "delim");
  CHARS(InquireBlock, "inquire", pad, "pad");
  // The member called name does not clash with the macro's parameter of that name: arguments are
  // substituted once and not searched for parameters again.
  CHARS(InquireBlock, "inquire", name, "name");
  CHARS(InquireBlock, "inquire", sequential, "sequential");
  CHARS(InquireBlock, "inquire", direct, "direct");
  CHARS(InquireBlock, "inquire", formatted, "formatted");
  CHARS(InquireBlock, "inquire", unformatted, "unformatted");
  CHARS(InquireBlock, "inquire", read, "read");
  CHARS(InquireBlock, "inquire", write, "write");
  CHARS(InquireBlock, "inquire", readwrite, "readwrite");
  CHARS(InquireBlock, "inquire", convert, "convert");
  // The word that the second mask of the INQUIRE rows below applies to.
  FIELD(InquireBlock, "inquire", flags2, "flags2");
  CHARS(InquireBlock, "inquire", asynchronous, "asynchronous");
  CHARS(InquireBlock, "inquire", decimal, "decimal");
  CHARS(InquireBlock, "inquire", encoding, "encoding");
  CHARS(InquireBlock, "inquire", round, "round");
  CHARS(InquireBlock, "inquire", sign, "sign");
  FIELD(InquireBlock, "inquire", pending, "pending");
  FIELD(InquireBlock, "inquire", size, "size");
  FIELD(InquireBlock, "inquire", id, "id");
  CHARS(InquireBlock, "inquire", stream, "iqstream");
  CHARS(InquireBlock, "inquire", share, "share");
  CHARS(InquireBlock, "inquire", carriagecontrol, "cc");

  // Presence bits, by the specifier that sets them.
  bits("close", "status", cl::kStatus);
  // INQUIRE (IOLENGTH=) runs on a data-transfer block, as st_iolength shows, so its bit is listed
  // under "dt" and not under "inquire".
  bits("dt", "inquire.always", dt::kIolength);
  // READ and WRITE share one block type and these masks, so each is printed once per verb, under
  // keys such as "read.rec" and "write.rec".
  for (const char* verb : {"read", "write"}) {
    auto b = [&](const char* name, uint32_t mask) {
      // The longest key built here, "write.advance", takes 14 bytes with its terminator; snprintf
      // would cut a key longer than 39 characters short without a word.
      char key[40];
      std::snprintf(key, sizeof key, "%s.%s", verb, name);
      bits("dt", key, mask);
    };
    b("always", dt::kDec);
    b("advance", dt::kAdvance);
    b("fmt", dt::kFormat);
    b("fmt*", dt::kList);
    b("rec", dt::kRec);
    // The one mask that depends on the verb: a namelist READ carries kNamelistRead on top of
    // kNamelist, and the first letter is enough to tell "read" from "write".
    b("nml", dt::kNamelist | (verb[0] == 'r' ? dt::kNamelistRead : 0));
  }
  // From here each specifier is listed under a single verb with its key spelled out.
  bits("dt", "read.blank", dt::kBlank);
  bits("dt", "read.end", cf::kEnd);
  bits("dt", "read.eor", cf::kEor);
  bits("dt", "read.err", cf::kErr);
  bits("dt", "read.iomsg", cf::kIomsg);
  bits("dt", "read.iostat", cf::kIostat);
  bits("dt", "read.pad", dt::kPad);
  bits("dt", "read.pos", dt::kPos);
  bits("dt", "read.size", dt::kSize);
  bits("dt", "write.asynchronous", dt::kAsynchronous);
  bits("dt", "write.decimal", dt::kDecimal);
  bits("dt", "write.delim", dt::kDelim);
  bits("dt", "write.id", dt::kId);
  bits("dt", "write.round", dt::kRound);
  bits("dt", "write.sign", dt::kSign);
  // Stands for UNIT= naming an internal file. A numbered unit is taken from common.unit instead,
  // when this bit is clear.
  bits("dt", "write.unit", dt::kInternalUnit);

  // The handling bits come from cf, the same constants as in the "dt" rows, since they belong to
  // the flags word of the shared part.
  bits("open", "err", cf::kErr);
  bits("open", "iostat", cf::kIostat);
  bits("open", "iomsg", cf::kIomsg);
  bits("open", "recl", op::kRecl);
  bits("open", "file", op::kFile);
  bits("open", "status", op::kStatus);
  bits("open", "access", op::kAccess);
  bits("open", "form", op::kForm);
  bits("open", "blank", op::kBlank);
  bits("open", "position", op::kPosition);
  bits("open", "action", op::kAction);
  bits("open", "delim", op::kDelim);
  bits("open", "pad", op::kPad);
  bits("open", "convert", op::kConvert);
  bits("open", "decimal", op::kDecimal);
  bits("open", "encoding", op::kEncoding);
  bits("open", "round", op::kRound);
  bits("open", "sign", op::kSign);
  bits("open", "asynchronous", op::kAsynchronous);
  bits("open", "newunit", op::kNewunit);
  bits("open", "readonly", op::kReadonly);
  bits("open", "carriagecontrol", op::kCarriagecontrol);
  bits("open", "share", op::kShare);

  // INQUIRE spreads its specifiers over two flag words, hence two masks: the first for
  // common.flags, the second for flags2.
  struct Inq {
    const char* name;
    uint32_t mask, mask2;
  };
  // A row whose bit lies in the second word also names kFlags2 in the first, as "asynchronous"
  // does. The exception is "id", whose first mask is 0. The names are those of the specifiers, so
  // "stream" and "carriagecontrol" here belong to the fields printed above as "iqstream" and "cc".
  constexpr Inq kInquire[] = {
      {"exist", iq::kExist, 0},
      {"opened", iq::kOpened, 0},
      {"number", iq::kNumber, 0},
      {"named", iq::kNamed, 0},
      {"nextrec", iq::kNextrec, 0},
      {"recl", iq::kRecl, 0},
      {"pos", iq::kPos, 0},
      {"file", iq::kFile, 0},
      {"access", iq::kAccess, 0},
      {"form", iq::kForm, 0},
      {"blank", iq::kBlank, 0},
      {"position", iq::kPosition, 0},
      {"action", iq::kAction, 0},
      {"delim", iq::kDelim, 0},
      {"pad", iq::kPad, 0},
      {"name", iq::kName, 0},
      {"sequential", iq::kSequential, 0},
      {"direct", iq::kDirect, 0},
      {"formatted", iq::kFormatted, 0},
      {"unformatted", iq::kUnformatted, 0},
      {"read", iq::kRead, 0},
      {"write", iq::kWrite, 0},
      {"readwrite", iq::kReadwrite, 0},
      {"convert", iq::kConvert, 0},
      {"asynchronous", iq::kFlags2, iq::kAsynchronous},
      {"decimal", iq::kFlags2, iq::kDecimal},
      {"encoding", iq::kFlags2, iq::kEncoding},
      {"round", iq::kFlags2, iq::kRound},
      {"sign", iq::kFlags2, iq::kSign},
      {"pending", iq::kFlags2, iq::kPending},
      {"size", iq::kFlags2, iq::kSize},
      {"id", 0, iq::kId},
      {"stream", iq::kFlags2, iq::kStream},
      {"share", iq::kFlags2, iq::kShare},
      {"carriagecontrol", iq::kFlags2, iq::kCarriagecontrol},
  };
  for (const Inq& q : kInquire) bits("inquire", q.name, q.mask, q.mask2);
  return 0;
}
