// A statement on a unit outside the table, through the entry points.
#include <gtest/gtest.h>
#include "support/support.h"
#include "zetrun.h"
#include "zetrun/io.h"

namespace {

using Entry = int32_t (*)(zr_word*, zr_word, uint32_t, const char*, zr_word*);

struct Statement { const char* name; Entry entry; };
const Statement kStatements[] = {{"OPEN", for_open}, {"CLOSE", for_close}};

}  // namespace

TEST(StatementEntry, InvalidUnitIsReturnedUnderIostat) {
  for (const Statement& s : kStatements) {
    zt::StmtBlock blk;
    zt::Items kw(zt::Items::kKeywords);
    kw.end();
    EXPECT_EQ(s.entry(blk.get(), -7, 1, kw.desc(), kw.addr()), 32) << s.name;
    EXPECT_EQ(blk.lub(), 0) << s.name;
  }
}

TEST(StatementEntry, InvalidUnitWithoutIostatEndsTheProgram) {
  for (const Statement& s : kStatements) {
    zt::ChildResult r = zt::run_in_child([&] {
      zt::StmtBlock blk;
      zt::Items kw(zt::Items::kKeywords);
      kw.end();
      s.entry(blk.get(), -7, 0, kw.desc(), kw.addr());
    });
    // The exit status is the status code 0xC0000020; the shell sees its low byte.
    EXPECT_EQ(r.exit_code, 0x20) << s.name;
    EXPECT_EQ(r.err, "forrtl: severe (32): invalid logical unit number, unit -7, file unknown\n")
        << s.name;
  }
}
