// The shared beginning and end of a statement.
#include <gtest/gtest.h>
#include "core/diagnostics.h"
#include "core/statement.h"
#include "support/support.h"

using namespace zr;

namespace {
// The tests use this after end_statement or a failed statement: the control is clear when the
// seven switches are off and deferred is back at kOk, so no failure waits for the next statement.
bool is_clear(const StatementControl& c) {
  return !c.err_return && !c.end_return && !c.eor_return && !c.quiet_conversion && !c.reinterpret &&
         !c.bit22 && !c.bit23 && c.deferred == kOk;
}
}  // namespace

// Under CF_ERR_RETURN a refused unit gives back null and puts the error number in result: 32 for
// unit -7, 40 for unit 9 while outer still holds it.
TEST(Statement, RefusedUnitReturnsTheErrorNumberUnderErrorReturn) {
  zt::StmtBlock blk;
  int32_t result = 0;
  EXPECT_EQ(begin_statement(blk.get(), -7, CF_ERR_RETURN, SK_WRITE, &result), nullptr);
  EXPECT_EQ(result, 32);
  EXPECT_EQ(blk.lub(), 0);

  // A unit held by an unfinished statement: recursive I/O.
  zt::StmtBlock outer, inner;
  LUB* L = begin_statement(outer.get(), 9, 0, SK_WRITE, &result);
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(begin_statement(inner.get(), 9, CF_ERR_RETURN, SK_READ, &result), nullptr);
  EXPECT_EQ(result, 40);
  // The refused inner statement must leave the holder's link alone, or end_statement below could
  // not clear outer's slot.
  EXPECT_EQ(outer.lub(), reinterpret_cast<zr_word>(L));
  end_statement(L);
  EXPECT_EQ(outer.lub(), 0);
  // Ending a statement leaves its LUB in the unit table, so the test removes unit 9 itself.
  EXPECT_EQ(remove_lub(9), kOk);
}

TEST(Statement, RefusedUnitWithoutErrorReturnEndsTheProgram) {
  struct Case {
    int32_t unit;
    int exit_code;
    const char* line;
  };
  for (Case c :
       {Case{-7, 32, "forrtl: severe (32): invalid logical unit number, unit -7, file unknown"},
        Case{8, 40, "forrtl: severe (40): recursive I/O operation, unit 8, file unknown"}}) {
    // The refusal ends the process, so it has to happen in a child whose exit code and error
    // output can be read.
    zt::ChildResult r = zt::run_in_child([&] {
      zt::StmtBlock outer, blk;
      int32_t result;
      // Unit 8 is valid, so it needs a first statement holding it before the second can fail; unit
      // -7 fails by its number alone.
      if (c.unit == 8) begin_statement(outer.get(), 8, 0, SK_WRITE, &result);
      // CF_END_RETURN does not stand in for CF_ERR_RETURN: the refusal is still fatal, with the
      // error number as exit code.
      begin_statement(blk.get(), c.unit, CF_END_RETURN, SK_READ, &result);
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, std::string(c.line) + "\n");
  }
}

TEST(Statement, StatementControlLastsForTheStatement) {
  zt::StmtBlock blk;
  int32_t result;
  uint32_t control = CF_ERR_RETURN | CF_END_RETURN | CF_EOR_RETURN | CF_QUIET_CONVERSION |
                     CF_BIT22 | CF_BIT23 | CF_REINTERPRET;
  LUB* L = begin_statement(blk.get(), 31, control, SK_READ, &result);
  ASSERT_NE(L, nullptr);
  record_formatted_sequential_bits(L, control);
  // Set by hand so the checks on conn.flags can show that neither the statement's bits nor its end
  // touch the connection.
  L->conn.flags |= CN_CONNECTED;
  // The reference is read again after end_statement, which works because the LUB lives on in the
  // table until remove_lub.
  const StatementControl& c = L->control;
  EXPECT_TRUE(c.err_return && c.end_return && c.eor_return && c.quiet_conversion);
  EXPECT_TRUE(c.bit22 && c.bit23 && c.reinterpret);
  defer_failure(L->control, kOutputConversion);
  defer_failure(L->control, kWriteError);
  EXPECT_EQ(c.deferred, kOutputConversion);  // the first is kept
  EXPECT_EQ(L->conn.flags, CN_CONNECTED);
  EXPECT_EQ(L->flags2, 0u);
  EXPECT_EQ(statement_lub(blk.get()), L);
  end_statement(L);
  EXPECT_TRUE(is_clear(c));
  EXPECT_EQ(L->conn.flags, CN_CONNECTED);
  EXPECT_EQ(blk.lub(), 0);

  // The next statement records only its own returns.
  L = begin_statement(blk.get(), 31, CF_END_RETURN, SK_READ, &result);
  ASSERT_NE(L, nullptr);
  EXPECT_TRUE(L->control.end_return);
  EXPECT_FALSE(L->control.err_return || L->control.reinterpret);
  end_statement(L);

  // A statement that fails lets go of its control too.
  L = begin_statement(blk.get(), 31, CF_ERR_RETURN, SK_READ, &result);
  ASSERT_NE(L, nullptr);
  defer_failure(L->control, kOutputConversion);
  // With ACT_RELEASE the report itself lets go of the statement, so no end_statement follows; the
  // number is that of the write error passed in, not of the deferred conversion failure.
  EXPECT_EQ(report_unit_failure(ACT_RELEASE, kWriteError, kWriteError, L), 38);
  EXPECT_TRUE(is_clear(L->control));
  EXPECT_EQ(remove_lub(31), kOk);
}

TEST(Statement, ConnectionOptionsReachTheirFlagWords) {
  struct Case {
    uint32_t control;
    // The values the whole flag words must have, so a bit landing in the wrong word fails too.
    uint32_t f1, f2, f3;
  };
  const Case cases[] = {
      {CF_CLASSIC, OPT_CLASSIC, 0, 0},
      {CF_STD_SEMANTICS, 0, OPT_STD_SEMANTICS, 0},
      {CF_NO_BLANK_BEFORE_CHAR, 0, OPT_NO_BLANK_BEFORE_CHAR, 0},
      {CF_COMPAT, 0, OPT_COMPAT_RECORDS | OPT_COMPAT_STATUS, OPT_COMPAT},
      {CF_NAME_PROMPT, 0, 0, OPT_NAME_PROMPT},
      {CF_COMPAT_UNFORMATTED, 0, 0, OPT_COMPAT_UNFORMATTED | OPT_BLOCKED},
      {CF_TRUE_IS_ONE, 0, 0, OPT_TRUE_IS_ONE},
      // Statement bits are not connection options.
      {CF_ERR_RETURN | CF_EOR_RETURN | CF_QUIET_CONVERSION, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LUB L{};
    record_connection_options(&L, c.control, false);
    EXPECT_EQ(L.flags1, c.f1) << std::hex << c.control;
    EXPECT_EQ(L.flags2, c.f2) << std::hex << c.control;
    EXPECT_EQ(L.flags3, c.f3) << std::hex << c.control;
    // A later connection without the option clears it again.
    record_connection_options(&L, 0, false);
    EXPECT_EQ(L.flags1 | L.flags2 | L.flags3, 0u);
  }
}

// Bits 8 to 15 of the control word carry the conversion kind: 3u << 8 gives kind 3 with
// CN_CONVERT, while 0 and 0xFF there request none. CF_BIG_ENDIAN turns CN_CONVERT on even with
// kind 0.
TEST(Statement, CompiledDefaultConversion) {
  struct Case {
    uint32_t control;
    bool convert, big_endian;
    uint8_t kind;
  };
  const Case cases[] = {
      {0, false, false, 0},
      {0xFFu << 8, false, false, 0},
      {3u << 8, true, false, 3},
      {CF_BIG_ENDIAN, true, true, 0},
      {CF_BIG_ENDIAN | (2u << 8), true, true, 2},
  };
  for (const Case& c : cases) {
    LUB L{};
    record_connection_options(&L, c.control, true);
    EXPECT_EQ((L.conn.flags & CN_CONVERT) != 0, c.convert) << std::hex << c.control;
    EXPECT_EQ((L.conn.flags & CN_BIG_ENDIAN) != 0, c.big_endian) << std::hex << c.control;
    EXPECT_EQ(L.conn.convert_kind, c.kind) << std::hex << c.control;
  }
  // Formatted statements leave the conversion settings alone.
  LUB L{};
  record_connection_options(&L, CF_BIG_ENDIAN | (3u << 8), false);
  EXPECT_EQ(L.flags1 | L.flags2, 0u);
}
