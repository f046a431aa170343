// Prints where the bridge reads each field of gfortran's parameter blocks,
// in the compiler's own field names, for measure.py --check.
#include <cstddef>
#include <cstdio>

#include "bridge/gfortran/blocks.h"

using namespace zg;

namespace {

void line(const char* block, const char* name, size_t off) {
  std::printf("%s %s %zu\n", block, name, off);
}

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

#define FIELD(B, block, f, name) line(block, name, offsetof(B, f))
#define CHARS(B, block, f, name)                       \
  do {                                                 \
    line(block, name, offsetof(B, f.ptr));             \
    line(block, name "_len", offsetof(B, f.len));      \
  } while (0)

int main() {
  common<DtBlock>("dt");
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
  CHARS(InquireBlock, "inquire", name, "name");
  CHARS(InquireBlock, "inquire", sequential, "sequential");
  CHARS(InquireBlock, "inquire", direct, "direct");
  CHARS(InquireBlock, "inquire", formatted, "formatted");
  CHARS(InquireBlock, "inquire", unformatted, "unformatted");
  CHARS(InquireBlock, "inquire", read, "read");
  CHARS(InquireBlock, "inquire", write, "write");
  CHARS(InquireBlock, "inquire", readwrite, "readwrite");
  CHARS(InquireBlock, "inquire", convert, "convert");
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
  return 0;
}
