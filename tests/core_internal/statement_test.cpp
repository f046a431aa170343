// The shared beginning and end of a statement.
#include <gtest/gtest.h>
#include "core/statement.h"
#include "support/support.h"
#include "support/unit_probe.h"

using namespace zr;
namespace probe = zt::probe;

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
  EXPECT_EQ(outer.lub(), reinterpret_cast<zr_word>(L));
  end_statement(L);
  EXPECT_EQ(outer.lub(), 0);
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
    zt::ChildResult r = zt::run_in_child([&] {
      zt::StmtBlock outer, blk;
      int32_t result;
      if (c.unit == 8) begin_statement(outer.get(), 8, 0, SK_WRITE, &result);
      begin_statement(blk.get(), c.unit, CF_END_RETURN, SK_READ, &result);
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, std::string(c.line) + "\n");
  }
}

TEST(Statement, StatementBitsLastForTheStatement) {
  zt::StmtBlock blk;
  int32_t result;
  uint32_t control = CF_ERR_RETURN | CF_END_RETURN | CF_EOR_RETURN | CF_QUIET_CONVERSION |
                     CF_BIT22 | CF_BIT23 | CF_REINTERPRET;
  LUB* L = begin_statement(blk.get(), 31, control, SK_READ, &result);
  ASSERT_NE(L, nullptr);
  record_formatted_sequential_bits(L, control);
  probe::set(L, probe::connected);
  EXPECT_EQ(probe::flags(L), probe::connected | probe::err_return | probe::end_return |
                                 probe::eor_return | probe::quiet_conversion | probe::stmt_bit22 |
                                 probe::stmt_bit23 | probe::reinterpret);
  EXPECT_EQ(statement_lub(blk.get()), L);
  end_statement(L);
  EXPECT_EQ(probe::flags(L), probe::connected);
  EXPECT_EQ(blk.lub(), 0);

  // The next statement records only its own bits.
  L = begin_statement(blk.get(), 31, CF_END_RETURN, SK_READ, &result);
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(probe::flags(L), probe::connected | probe::end_return);
  end_statement(L);
  EXPECT_EQ(remove_lub(31), kOk);
}

TEST(Statement, ConnectionOptionsReachTheirFlagWords) {
  struct Case {
    uint32_t control;
    probe::Flags options;
  };
  const Case cases[] = {
      {CF_CLASSIC, probe::classic},
      {CF_STD_SEMANTICS, probe::std_semantics},
      {CF_NO_BLANK_BEFORE_CHAR, probe::no_blank_before_char},
      {CF_COMPAT, probe::compat | probe::compat_status | probe::compat_connect},
      {CF_NAME_PROMPT, probe::name_prompt},
      {CF_COMPAT_UNFORMATTED, probe::compat_unformatted | probe::blocked},
      {CF_TRUE_IS_ONE, probe::true_is_one},
      // Statement bits are not connection options.
      {CF_ERR_RETURN | CF_EOR_RETURN | CF_QUIET_CONVERSION, 0},
  };
  for (const Case& c : cases) {
    probe::LooseUnit u;
    record_connection_options(u.get(), c.control, false);
    EXPECT_EQ(probe::flags(u.get()), c.options) << std::hex << c.control;
    // A later connection without the option clears it again.
    record_connection_options(u.get(), 0, false);
    EXPECT_EQ(probe::flags(u.get()), 0u);
  }
}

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
    probe::LooseUnit u;
    record_connection_options(u.get(), c.control, true);
    EXPECT_EQ(probe::has(u.get(), probe::convert), c.convert) << std::hex << c.control;
    EXPECT_EQ(probe::has(u.get(), probe::big_endian), c.big_endian) << std::hex << c.control;
    EXPECT_EQ(probe::convert_kind(u.get()), c.kind) << std::hex << c.control;
  }
  // Formatted statements leave the conversion settings alone.
  probe::LooseUnit u;
  record_connection_options(u.get(), CF_BIG_ENDIAN | (3u << 8), false);
  EXPECT_EQ(probe::flags(u.get()), 0u);
}
