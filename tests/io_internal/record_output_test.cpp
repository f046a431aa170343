// Formatted record output: the bytes that reach the file for every record
// type and carriage-control mode, held records and owed line ends shared
// between units, the direct record write, position synchronisation and
// buffer growth.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "support/support.h"
#include "tests/io_internal/record_unit.h"

using namespace zr;
using rt::File;
using rt::Unit;

namespace {

// Needed for big-endian counts: a string built from the bare literal of variable_big_endian would
// end at its first byte and be empty.
std::string S(const char* p, size_t n) { return std::string(p, n); }

class RecordOutput : public zt::TempDirTest {};

// ---- One record per record type and carriage control.

struct SingleCase {
  const char* name;
  uint8_t type, cc;
  // reclen is the full record length with framing; f1 and f2 are added to flags1 and flags2 before
  // the record is started.
  uint32_t reclen, f1, f2;
  std::string text, bytes;
};

TEST_F(RecordOutput, OneRecordByTypeAndCarriageControl) {
  // In fixed_list_padded_then_lf the four characters are padded to the full length of 10 and the
  // line feed comes on top, 11 bytes in all. In fixed_compat_direct CR LF lies inside the length,
  // so padding stops at 8. The fortran_stream_lf row loses its leading blank to carriage control
  // and ends in CR alone, because the line feed is owed until the next record.
  const SingleCase cases[] = {
      {"stream_lf_list", RT_STREAM_LF, CC_LIST, 81, 0, 0, "ABC", "ABC\n"},
      {"stream_lf_none", RT_STREAM_LF, CC_NONE, 81, 0, 0, "ABC", "ABC\n"},
      {"stream_lf_list_empty", RT_STREAM_LF, CC_LIST, 81, 0, 0, "", "\n"},
      {"stream_cr_list", RT_STREAM_CR, CC_LIST, 81, 0, 0, "ABC", "ABC\r\n"},
      {"stream_cr_none", RT_STREAM_CR, CC_NONE, 81, 0, 0, "ABC", "ABC\r"},
      {"stream_none", RT_STREAM, CC_NONE, 80, 0, 0, "ABC", "ABC"},
      {"stream_list", RT_STREAM, CC_LIST, 81, 0, 0, "ABC", "ABC\n"},
      {"fixed_none_padded", RT_FIXED, CC_NONE, 10, 0, 0, "ABCD", "ABCD      "},
      {"fixed_list_padded_then_lf", RT_FIXED, CC_LIST, 10, 0, 0, "ABCD", "ABCD      \n"},
      {"fixed_compat_direct", RT_FIXED, CC_NONE, 10, F1_DIRECT, F2_COMPAT, "ABCD", "ABCD    \r\n"},
      {"fixed_compat_direct_list", RT_FIXED, CC_LIST, 10, F1_DIRECT, F2_COMPAT, "ABCD",
       "ABCD    \r\n"},
      {"variable_little_endian", RT_VARIABLE, CC_NONE, 88, 0, 0, "ABC",
       S("\3\0\0\0ABC\3\0\0\0", 11)},
      {"variable_big_endian", RT_VARIABLE, CC_NONE, 88, 0, F2_BIG_ENDIAN, "ABC",
       S("\0\0\0\3ABC\0\0\0\3", 11)},
      {"variable4_list", RT_VARIABLE4, CC_LIST, 89, 0, 0, "ABC", S("\3\0\0\0ABC\3\0\0\0\n", 12)},
      {"stream_lf_pending_prompt", RT_STREAM_LF, CC_LIST, 81, 0, F2_PENDING_PROMPT, "Name? ",
       "Name? "},
      {"stream_cr_pending_prompt", RT_STREAM_CR, CC_NONE, 81, 0, F2_PENDING_PROMPT, "Name? ",
       "Name? "},
      {"fortran_stream_lf", RT_STREAM_LF, CC_FORTRAN, 86, 0, 0, " ABC", "ABC\r"},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.name);
    File f(file(c.name));
    Unit u(f.handle(), c.type, c.cc, c.reclen);
    u.L.flags1 |= c.f1;
    u.L.flags2 |= c.f2;
    ASSERT_EQ(u.put(c.text), kOk);
    EXPECT_EQ(zt::read_file(f.path), c.bytes);
    // Matters for stream_lf_pending_prompt, the one LIST row that sets the flag. It has to be
    // cleared after use, or the next record would lose its line feed too.
    if (c.cc == CC_LIST) {
      EXPECT_EQ(u.L.flags2 & F2_PENDING_PROMPT, 0u) << "LIST clears pending prompt";
    }
  }
}

// Where a prepared record's data starts and ends inside the buffer.
struct LayoutCase {
  uint8_t type, cc;
  uint32_t reclen, f1, f2;
  // Offsets from buffer_start that bound the data area. RT_VARIABLE with length 88 keeps 4 bytes
  // at each end for the counts, giving 4 to 84; LIST adds a byte for the line feed, so 89 gives
  // the same area. FORTRAN with 86 reserves 5 bytes in front and 1 behind, giving 5 to 85.
  long current, end;
};

TEST_F(RecordOutput, PreparedRecordLayout) {
  const LayoutCase cases[] = {
      {RT_FIXED, CC_NONE, 10, 0, 0, 0, 10},
      {RT_FIXED, CC_LIST, 10, 0, 0, 0, 9},
      {RT_FIXED, CC_LIST, 10, F1_DIRECT, F2_COMPAT, 0, 8},
      {RT_FIXED, CC_FORTRAN, 10, 0, 0, 5, 9},
      {RT_VARIABLE, CC_NONE, 88, 0, 0, 4, 84},
      {RT_VARIABLE, CC_LIST, 89, 0, 0, 4, 84},
      {RT_STREAM_LF, CC_LIST, 81, 0, 0, 0, 80},
      {RT_STREAM_LF, CC_FORTRAN, 86, 0, 0, 5, 85},
      {RT_STREAM_CR, CC_NONE, 81, 0, 0, 0, 80},
      {RT_STREAM, CC_NONE, 80, 0, 0, 0, 80},
      {RT_STREAM, CC_LIST, 81, 0, 0, 0, 80},
  };
  // One file serves all rows, because preparing a record writes nothing to it.
  File f(file("layout"));
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " cc " << int(c.cc));
    Unit u(f.handle(), c.type, c.cc, c.reclen);
    u.L.flags1 |= c.f1;
    u.L.flags2 |= c.f2;
    // A leftover value from an earlier record, so that the null check below proves that starting a
    // record resets it.
    u.L.high_water = u.L.buffer_start + 3;
    ASSERT_EQ(start_output_record(&u.L), kOk);
    EXPECT_EQ(u.L.current - u.L.buffer_start, c.current);
    EXPECT_EQ(u.L.buffer_end - u.L.buffer_start, c.end);
    EXPECT_EQ(u.L.record_start, u.L.current);
    EXPECT_EQ(u.L.high_water, nullptr);
    // The blanks cover the whole record length, including the bytes reserved for framing outside
    // current and buffer_end.
    EXPECT_EQ(std::string(u.L.buffer_start, c.reclen), std::string(c.reclen, ' '));
  }
  // Segmented records have no formatted layout, so the start is refused with a status rather than
  // a prepared buffer.
  Unit seg(f.handle(), RT_SEGMENTED, CC_NONE, 84);
  EXPECT_EQ(start_output_record(&seg.L), kInconsistentRecordType);
}

// ---- FORTRAN carriage control.

struct FortranCase {
  const char* name;
  bool compat;
  std::vector<std::string> records;
  std::string bytes;  // after the owed line end is paid as CLOSE does
};

TEST_F(RecordOutput, FortranCarriageControlSequences) {
  // Trace of blank_zero_plus: " A" writes A and CR and owes a line feed; "0B" pays it, adds
  // another for the blank line, then writes B and CR; "+C" cancels the debt so that C overprints
  // B; the final payment adds the last line feed. In one_owed the form feed replaces the owed line
  // feed, while in one_owed_compat the line feed is paid first.
  const FortranCase cases[] = {
      {"blank_zero_plus", false, {" A", "0B", "+C"}, "A\r\n\nB\rC\r\n"},
      {"one_first", false, {"1X"}, "\fX\r\n"},
      {"one_first_compat", true, {"1X"}, "\f\r \rX\r\n"},
      {"one_owed_compat", true, {" A", "1X"}, "A\r\n\f\r \rX\r\n"},
      {"one_owed", false, {" A", "1X"}, "A\r\fX\r\n"},
      {"zero_first", false, {"0B"}, "\nB\r\n"},
      {"zero_first_compat", true, {"0B"}, "\r\nB\r\n"},
      {"zero_owed_compat", true, {" A", "0B"}, "A\r\n\r\nB\r\n"},
      {"prompt_then_blank", false, {"$Name? ", " Bob"}, "Name? \nBob\r\n"},
      {"two_prompts", false, {"$P", "$Q"}, "P\nQ\n"},
      {"zero_byte_then_blank", false, {S("\0Z", 2), " Y"}, "Z\nY\r\n"},
      {"blank_then_prompt", false, {" A", "$P"}, "A\r\nP\n"},
      {"plus_overprints", false, {" AB", "+__"}, "AB\r__\r\n"},
      {"other_character_is_blank", false, {"XA", "*B"}, "A\r\nB\r\n"},
      {"empty_record", false, {""}, "\r\n"},
  };
  for (const FortranCase& c : cases) {
    SCOPED_TRACE(c.name);
    File f(file(c.name));
    Unit u(f.handle(), RT_STREAM_LF, CC_FORTRAN, 86);
    if (c.compat) u.L.flags2 |= F2_COMPAT;
    for (const std::string& r : c.records) ASSERT_EQ(u.put(r), kOk);
    // Holds for every row, since a normal record leaves a line feed owed after its CR and a prompt
    // leaves its line open. Either way one line feed completes the output.
    ASSERT_TRUE(line_end_owed(&u.entry()));
    EXPECT_EQ(u.entry().last_writer, &u.L);
    ASSERT_TRUE(write_owed_line_feed(&u.L));
    EXPECT_EQ(zt::read_file(f.path), c.bytes);
  }
}

TEST_F(RecordOutput, FortranOutcomeMarks) {
  File f(file("marks"));
  Unit u(f.handle(), RT_STREAM_LF, CC_FORTRAN, 86);
  ASSERT_EQ(u.put(" A"), kOk);
  // cr_mark means that a CR was written and its line feed is owed; open_line_mark means that a
  // prompt ended without either. Each put here leaves exactly one of them set.
  EXPECT_EQ(u.entry().cr_mark, 1);
  EXPECT_EQ(u.entry().open_line_mark, 0);
  ASSERT_EQ(u.put("$P"), kOk);
  EXPECT_EQ(u.entry().cr_mark, 0);
  EXPECT_EQ(u.entry().open_line_mark, 1);
  // A plus record after a prompt carries on along the same line, hence PC in the file with nothing
  // between.
  ASSERT_EQ(u.put("+C"), kOk);
  EXPECT_EQ(u.entry().cr_mark, 1);
  EXPECT_EQ(u.entry().open_line_mark, 0);
  EXPECT_EQ(zt::read_file(f.path), "A\r\nPC\r");
}

// ---- Units sharing one file: owed line ends and held records.

TEST_F(RecordOutput, OwedLineEndPaidByWhicheverUnitWritesOrReadsNext) {
  File f(file("shared"));
  // Duplicated descriptors share one file offset, so the records of the two units follow each
  // other. Opening the path a second time would make them overwrite each other.
  int fd2 = dup(f.fd);  // a second handle on the same open file, as units on one device have
  Unit a(f.handle(), RT_STREAM_LF, CC_FORTRAN, 86);
  Unit b(rt::handle_of(fd2), RT_STREAM_LF, CC_LIST, 81);
  // Both units must use one entry, otherwise the second would not know of the line feed owed by
  // the first.
  b.share(a);
  File in(file("input"), "typed\n");
  Unit r(in.handle(), RT_STREAM_LF, CC_LIST, 81);
  r.share(a);

  ASSERT_EQ(a.put(" A"), kOk);  // A CR, line feed owed
  ASSERT_EQ(b.put("X"), kOk);   // pays it first
  EXPECT_FALSE(line_end_owed(&a.entry()));
  // Unit b ended its line itself, so C goes out with no line feed in front and leaves a new debt
  // for the reader.
  ASSERT_EQ(a.put(" C"), kOk);  // nothing owed any more
  EXPECT_EQ(zt::read_file(f.path), "A\r\nX\nC\r");
  // The reader pays the owed line feed through the last writer's handle.
  ASSERT_EQ(read_record(&r.L), kOk);
  EXPECT_EQ(r.record(), "typed");
  EXPECT_EQ(zt::read_file(f.path), "A\r\nX\nC\r\n");
  EXPECT_EQ(zt::read_file(in.path), "typed\n") << "nothing is written to the reader's own file";
  close(fd2);
}

TEST_F(RecordOutput, ReadEndsAPromptLineWithoutWriting) {
  File f(file("prompt"));
  Unit a(f.handle(), RT_STREAM_LF, CC_FORTRAN, 86);
  File in(file("input"), "answer\n");
  Unit r(in.handle(), RT_STREAM_LF, CC_LIST, 81);
  r.share(a);
  ASSERT_EQ(a.put("$Name? "), kOk);
  ASSERT_EQ(read_record(&r.L), kOk);
  EXPECT_FALSE(line_end_owed(&a.entry()));
  ASSERT_EQ(a.put(" Hello"), kOk);
  // No line feed stands between prompt and Hello: the read took the line as ended by the typed
  // answer and cleared the mark. Without a read in between, the prompt_then_blank row shows the
  // line feed being written.
  EXPECT_EQ(zt::read_file(f.path), "Name? Hello\r");
}

TEST_F(RecordOutput, HeldRecordContinuesAtItsPosition) {
  File f(file("held"));
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  ASSERT_EQ(start_output_record(&u.L), kOk);
  u.place("AB");
  hold_record(&u.L);
  EXPECT_EQ(u.entry().owner, &u.L);
  EXPECT_EQ(u.entry().pending_record, 1);
  EXPECT_EQ(zt::read_file(f.path), "") << "a held record is not written";
  // Because this unit owns the held record, the start resumes it: the buffer is not blanked and
  // current stays after AB, where CD is then placed.
  ASSERT_EQ(start_output_record(&u.L), kOk);
  EXPECT_EQ(u.entry().pending_record, 0);
  u.place("CD");
  ASSERT_EQ(put_record(&u.L), kOk);
  EXPECT_EQ(zt::read_file(f.path), "ABCD\n");
}

TEST_F(RecordOutput, HeldPromptWrittenOutForAnotherUnitHasNoLineEnd) {
  File f(file("flush"));
  Unit o(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  ASSERT_EQ(start_output_record(&o.L), kOk);
  o.place("Name? ");
  // Suppresses the line feed for this one record, so that other output can follow on the prompt's
  // line.
  o.L.flags2 |= F2_PENDING_PROMPT;
  hold_record(&o.L);
  // What the unit table does when another unit's statement starts.
  ASSERT_EQ(put_record(&o.L), kOk);
  // With the mark still set, the next start would resume the old record and the prompt text would
  // be written again.
  o.entry().pending_record = 0;
  EXPECT_EQ(zt::read_file(f.path), "Name? ");
  // The line feed after next shows that the prompt flag was used up by the first write.
  ASSERT_EQ(o.put("next"), kOk);
  EXPECT_EQ(zt::read_file(f.path), "Name? next\n");
}

// ---- The console: standard output of a child process.

struct ConsoleCase {
  const char* name;
  uint8_t cc;
  // std_semantics and compat become bits in flags2, line_start and owed are put into the shared
  // entry, and pending makes the console look as if another unit held a record there.
  bool std_semantics, compat, pending, line_start, owed;
  std::string text, out;
  int cr, open, start;  // marks afterwards
};

TEST(RecordOutputConsole, ConsoleRules) {
  // With a held record, FORTRAN output ends without CR and sets line_start: held_zero_owed writes
  // the owed line feed, one more for the zero, then B. At line start an owed line feed is dropped,
  // so line_start_blank gives only A and CR. Without std_semantics neither state counts, and
  // no_std_semantics_is_general pays the line feed as for a file. In held_one_compat_line_start
  // even the control character is written as text.
  const ConsoleCase cases[] = {
      {"held_zero_owed", CC_FORTRAN, true, false, true, false, true, "0B", "\n\nB", 0, 0, 1},
      {"held_one_owed_compat", CC_FORTRAN, true, true, true, false, true, "1X", "\n\f\r \rX", 0, 0,
       1},
      {"held_one_compat_line_start", CC_FORTRAN, true, true, true, true, false, "1X", "1X", 0, 0,
       1},
      {"held_blank_not_owed", CC_FORTRAN, true, false, true, false, false, " X", "X", 0, 0, 1},
      {"held_dollar_owed", CC_FORTRAN, true, false, true, false, true, "$X", "\nX", 0, 0, 1},
      {"line_start_blank", CC_FORTRAN, true, false, false, true, true, " A", "A\r", 1, 0, 0},
      {"line_start_blank_compat", CC_FORTRAN, true, true, false, true, false, " A", " A\r", 1, 0,
       0},
      {"line_start_dollar", CC_FORTRAN, true, false, false, true, true, "$P", "P", 0, 1, 0},
      {"neither_is_general", CC_FORTRAN, true, false, false, false, true, " A", "\nA\r", 1, 0, 0},
      {"no_std_semantics_is_general", CC_FORTRAN, false, false, true, true, true, " A", "\nA\r", 1,
       0, 0},
      {"list_line_start_skips_owed_lf", CC_LIST, false, false, false, true, true, "X", "X\n", 0, 0,
       0},
      {"list_held_no_lf", CC_LIST, false, false, true, false, false, "X", "X", 0, 0, 1},
      {"none_held", CC_NONE, false, false, true, false, false, "X", "X", 0, 0, 1},
      {"none_not_held", CC_NONE, false, false, false, true, false, "X", "X\n", 0, 0, 0},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs in a child so that handle 1 can be captured and the test's own standard output stays
    // out of the comparison.
    zt::ChildResult res = zt::run_in_child([&] {
      Unit u(plat::std_handle(1), RT_STREAM_LF, c.cc, 86);
      if (c.std_semantics) u.L.flags2 |= F2_STD_SEMANTICS;
      if (c.compat) u.L.flags2 |= F2_COMPAT;
      u.entry().line_start = c.line_start;
      u.entry().cr_mark = c.owed;
      // Distinct exit codes tell which call failed: 20 for the start, 21 for the put.
      if (start_output_record(&u.L) != kOk) _exit(20);
      u.place(c.text);
      // Set only after start_output_record, because a start clears pending_record when it resumes
      // a held record.
      if (c.pending) {  // another unit's record is held on the console
        u.entry().pending_record = 1;
        u.entry().owner = nullptr;
      }
      if (put_record(&u.L) != kOk) _exit(21);
      std::string marks = std::to_string(u.entry().cr_mark) +
                          std::to_string(u.entry().open_line_mark) +
                          std::to_string(u.entry().line_start);
      // The marks go to standard error because standard output carries the bytes under test. The
      // digits are cr_mark, open_line_mark and line_start, so line_start_blank reports 100.
      fputs(marks.c_str(), stderr);
    });
    EXPECT_EQ(res.exit_code, 0);
    EXPECT_EQ(res.out, c.out);
    EXPECT_EQ(res.err, std::to_string(c.cr) + std::to_string(c.open) + std::to_string(c.start));
  }
}

// ---- Failures, truncation.

TEST_F(RecordOutput, FailedWriteIsError38WithTheSystemError) {
  File full("/dev/full", "", O_WRONLY);
  // Confirms that the device opened, so that the failure below comes from the write and not from a
  // bad handle.
  ASSERT_GE(full.fd, 0);
  Unit u(full.handle(), RT_STREAM_LF, CC_LIST, 81);
  // Set beforehand so that the last check can see the failed write clear it.
  u.L.flags1 |= F1_BIT26;
  EXPECT_EQ(u.put("ABC"), kWriteError);
  EXPECT_EQ(error_number(kWriteError), 38u);
  EXPECT_EQ(u.L.last_sys_error, plat::ERR_DISK_FULL);
  EXPECT_EQ(u.L.flags1 & F1_BIT26, 0u);

  // The owed line feed of a FORTRAN record fails the same way.
  Unit w(full.handle(), RT_STREAM_LF, CC_LIST, 81);
  // With this mark set, put has to write the owed line feed ahead of X, and that first write
  // already fails.
  w.entry().cr_mark = 1;
  EXPECT_EQ(w.put("X"), kWriteError);
}

TEST_F(RecordOutput, TruncateAfterWriteCutsTheFileOnce) {
  // The old text is longer than the new record, so any tail left behind would show up after NEW.
  File f(file("trunc"), "OLDOLDOLDOLDOLD\n");
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  u.L.flags1 |= F1_DISK_FILE | F1_TRUNCATE_AFTER_WRITE;
  ASSERT_EQ(u.put("NEW"), kOk);
  EXPECT_EQ(zt::read_file(f.path), "NEW\n");
  // The request holds for one write; if it stayed set, each later record would cut the file again.
  EXPECT_EQ(u.L.flags1 & F1_TRUNCATE_AFTER_WRITE, 0u);
  // A device has no end to set: the request is dropped, the write succeeds.
  File null("/dev/null", "", O_WRONLY);
  Unit d(null.handle(), RT_STREAM_LF, CC_LIST, 81);
  d.L.flags1 |= F1_TRUNCATE_AFTER_WRITE;
  EXPECT_EQ(d.put("X"), kOk);
  EXPECT_EQ(d.L.flags1 & F1_TRUNCATE_AFTER_WRITE, 0u);
}

// ---- Direct records.

struct DirectCase {
  const char* name;
  uint8_t cc;
  bool formatted, compat;
  std::string record;
};

// Record 3 of length 20 starts at byte (3 - 1) * 20 = 40 and ends the file at 60. The two records
// skipped were never written and read back as zeros.
TEST_F(RecordOutput, DirectRecordPaddedAndPlacedByRecordNumber) {
  // Line ends lie inside the 20 bytes: 5 characters, 14 blanks and a line feed, or 5, 13 and CR LF
  // under compatibility. Unformatted records are filled with zero bytes instead of blanks.
  const DirectCase cases[] = {
      {"formatted_none", CC_NONE, true, false, "HELLO" + std::string(15, ' ')},
      {"formatted_list", CC_LIST, true, false, "HELLO" + std::string(14, ' ') + "\n"},
      {"formatted_compat", CC_NONE, true, true, "HELLO" + std::string(13, ' ') + "\r\n"},
      {"unformatted", CC_NONE, false, false, "HELLO" + std::string(15, '\0')},
  };
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    File f(file(c.name));
    Unit u(f.handle(), RT_FIXED, c.cc, 20);
    if (!c.formatted) u.unformatted();
    u.L.flags1 |= F1_DIRECT | F1_DISK_FILE;
    if (c.compat) u.L.flags2 |= F2_COMPAT;
    u.L.record_number = 3;
    // Positioned by hand, since start_output_record is not called here and the write takes its
    // data from buffer_start up to current.
    u.L.current = u.L.buffer_start;
    u.place("HELLO");
    ASSERT_EQ(write_direct_record(&u.L), kOk);
    std::string bytes = zt::read_file(f.path);
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(bytes.substr(0, 40), std::string(40, '\0'));
    EXPECT_EQ(bytes.substr(40), c.record);
  }
}

TEST_F(RecordOutput, DirectRecordKeepsTextBeyondAPositionMovedBack) {
  File f(file("tl"));
  Unit u(f.handle(), RT_FIXED, CC_NONE, 10);
  u.L.flags1 |= F1_DIRECT | F1_DISK_FILE;
  u.L.record_number = 1;
  u.L.current = u.L.buffer_start;
  u.place("ABCDEF");
  // Records how far the text reached before the position moves. Taking the length from current
  // alone would keep AB and blank out CDEF.
  u.L.high_water = u.L.current;
  u.L.current = u.L.buffer_start + 2;  // TL moved back
  ASSERT_EQ(write_direct_record(&u.L), kOk);
  EXPECT_EQ(zt::read_file(f.path), "ABCDEF    ");
}

// ---- Synchronise position.

struct SyncCase {
  const char* name;
  bool held;
  uint8_t type;
  uint32_t ahead;   // read-ahead count
  long unconsumed;  // held STREAM record: bytes between current and end
  // The expected position is 200 less the bytes not yet consumed, plus delta: 200 - 100 - 10 = 90
  // for read_ahead_and_delta, and 200 - 30 = 170 for the held stream record.
  int64_t delta, position;
};

TEST_F(RecordOutput, SyncPositionGivesBackTheReadAhead) {
  const SyncCase cases[] = {
      {"read_ahead", true, RT_STREAM_LF, 100, 0, 0, 100},
      {"read_ahead_and_delta", true, RT_STREAM_LF, 100, 0, -10, 90},
      {"held_stream_record", true, RT_STREAM, 0, 30, 0, 170},
      {"nothing_held", false, RT_STREAM_LF, 0, 0, 0, 200},
      {"nothing_held_delta", false, RT_STREAM_LF, 0, 0, 5, 205},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    File f(file(c.name), std::string(300, 'x'));
    // Starts inside the 300 bytes, leaving room to move in both directions.
    lseek(f.fd, 200, SEEK_SET);
    Unit u(f.handle(), c.type, CC_LIST, 81);
    u.L.flags1 |= F1_DISK_FILE | (c.held ? F1_RECORD_HELD : 0);
    u.L.read_ahead = u.L.buffer_start + 10;
    u.L.read_ahead_count = c.ahead;
    u.L.current = u.L.buffer_start + 5;
    u.L.buffer_end = u.L.current + c.unconsumed;
    ASSERT_EQ(sync_position(&u.L, c.delta), kOk);
    EXPECT_EQ(rt::position_of(f.handle()), c.position);
    // With nothing held and no delta the call must return early and leave the buffer pointers
    // alone; in the other rows the buffer is emptied, because its contents no longer match the
    // file position.
    if (c.held || c.delta) {
      EXPECT_EQ(u.L.read_ahead_count, 0u);
      EXPECT_EQ(u.L.flags1 & F1_RECORD_HELD, 0u);
      EXPECT_EQ(u.L.current, u.L.buffer_start);
      EXPECT_EQ(u.L.buffer_end, u.L.buffer_start);
    } else {
      EXPECT_EQ(u.L.current, u.L.buffer_start + 5) << "nothing happens";
    }
  }
}

TEST_F(RecordOutput, SyncPositionOfAPipeOnlyEmptiesTheBuffer) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // F1_DISK_FILE is left out, so no seek is tried. A pipe cannot seek, and the seven bytes of
  // read-ahead are simply dropped.
  Unit u(rt::handle_of(p[0]), RT_STREAM_LF, CC_LIST, 81);
  u.L.flags1 |= F1_RECORD_HELD;
  u.L.read_ahead_count = 7;
  EXPECT_EQ(sync_position(&u.L, 0), kOk);
  EXPECT_EQ(u.L.read_ahead_count, 0u);
  close(p[0]);
  close(p[1]);
}

TEST_F(RecordOutput, SyncPositionSeekFailureIsError38) {
  File f(file("seek"));
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 81);
  // Both flags are needed to reach the seek: without the disk flag the call would only empty the
  // buffer and succeed.
  u.L.flags1 |= F1_DISK_FILE | F1_RECORD_HELD;
  u.L.read_ahead_count = 100;  // before the start of the file
  EXPECT_EQ(sync_position(&u.L, 0), kWriteError);
  EXPECT_NE(u.L.last_sys_error, 0u);
}

// ---- Growing the record buffer.

TEST_F(RecordOutput, GrowthIsRefusedWithoutDefaultedReclOrForFixedAndSegmented) {
  // The first type could grow but lacks F1_RECL_DEFAULTED; the other two have the flag and are
  // refused for their type, whose record length must not change.
  struct {
    uint8_t type;
    uint32_t f1;
  } refused[] = {
      {RT_STREAM_LF, 0}, {RT_FIXED, F1_RECL_DEFAULTED}, {RT_SEGMENTED, F1_RECL_DEFAULTED}};
  for (auto& c : refused) {
    Unit u(0, c.type, CC_NONE, 80);
    u.L.flags1 |= c.f1;
    EXPECT_EQ(grow_record_buffer(&u.L, 10), kNoMemory);
    // A refused request must leave the length as it was, so that the caller can go on with the old
    // buffer.
    EXPECT_EQ(u.L.record_length, 80u);
  }
}

TEST_F(RecordOutput, GrowthInPlaceAndByReallocation) {
  // Length 20 in a buffer of 32: one byte is kept for the line feed, so the data area ends at 19
  // and there is spare capacity to grow into.
  Unit u(0, RT_STREAM_LF, CC_LIST, 20, 32);
  u.L.flags1 |= F1_RECL_DEFAULTED;
  ASSERT_EQ(start_output_record(&u.L), kOk);
  u.place("HELLO");
  u.L.high_water = u.L.current;
  // Fills the rest of the buffer with marks, so that the blanks found later must have been written
  // by the growth.
  std::memset(u.L.current, '?', 32 - 5);

  ASSERT_EQ(grow_record_buffer(&u.L, 8), kOk);  // 19 + 8 < 32: the end just moves
  EXPECT_EQ(u.L.buffer_capacity, 32u);
  EXPECT_EQ(u.L.buffer_end - u.L.buffer_start, 27);
  EXPECT_EQ(u.L.record_length, 28u);
  // Follows record_length: the data end moved to 27, and the byte for the line feed makes 28.
  EXPECT_EQ(u.L.recl, 28u);
  EXPECT_EQ(std::string(u.L.buffer_start, 28), "HELLO" + std::string(23, ' '));

  ASSERT_EQ(grow_record_buffer(&u.L, 100), kOk);  // reallocated
  EXPECT_EQ(u.L.buffer_capacity, 132u);
  // The data end goes from 27 to 27 + 100 = 127, and the capacity from 32 to 132.
  EXPECT_EQ(u.L.buffer_end - u.L.buffer_start, 127);
  // The block may have moved, so every pointer into it has to be rebased while keeping its offset;
  // one left behind would point into freed memory.
  EXPECT_EQ(u.L.current - u.L.buffer_start, 5);
  EXPECT_EQ(u.L.high_water - u.L.buffer_start, 5);
  EXPECT_EQ(u.L.record_start, u.L.buffer_start);
  EXPECT_EQ(std::string(u.L.buffer_start, 128), "HELLO" + std::string(123, ' '));
}

TEST_F(RecordOutput, GrowthOfAnUnformattedUnitCountingWords) {
  Unit u(0, RT_VARIABLE, CC_NONE, 2048, 2048);
  u.unformatted();
  u.L.flags1 |= F1_RECL_DEFAULTED;
  u.L.flags3 |= F3_RECL_WORDS;
  u.L.recl = 510;
  u.L.current = u.L.buffer_start + 4;
  u.L.buffer_end = u.L.buffer_start + 2040;
  ASSERT_EQ(grow_record_buffer(&u.L, 5), kOk);
  // The 5 bytes asked for become 8, which is two whole words. The length goes from 2048 to 2056,
  // the data end from 2040 to 2048, and recl, counted in words, from 510 to 512.
  EXPECT_EQ(u.L.record_length, 2056u);
  EXPECT_EQ(u.L.recl, 512u);
  EXPECT_EQ(u.L.buffer_end - u.L.buffer_start, 2048);
}

TEST_F(RecordOutput, RecordLongerThanTheBufferGrowsForItsTerminator) {
  File f(file("grow"));
  Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 16, 16);
  // Permits the growth; without it the same record ends in error 66, as
  // RecordThatCannotGrowForItsTerminatorIsError66 shows.
  u.L.flags1 |= F1_RECL_DEFAULTED;
  ASSERT_EQ(start_output_record(&u.L), kOk);
  u.place("ABCDEFGHIJKLMN");  // 14 bytes + 4 exceed the capacity of 16
  ASSERT_EQ(put_record(&u.L), kOk);
  // The buffer is extended by 512 bytes at once, not just by the little that the terminator needs.
  EXPECT_EQ(u.L.buffer_capacity, 16u + 512u);
  EXPECT_EQ(zt::read_file(f.path), "ABCDEFGHIJKLMN\n");
}

TEST_F(RecordOutput, FixedRecordFillingItsBufferStillGetsItsLineFeed) {
  File f(file("full"));
  Unit u(f.handle(), RT_FIXED, CC_LIST, 8, 8);
  ASSERT_EQ(start_output_record(&u.L), kOk);
  u.place("ABCDEFG");
  ASSERT_EQ(put_record(&u.L), kOk);
  // The line feed is the ninth byte of an 8-byte record in an 8-byte buffer. Fixed records cannot
  // grow, so it has to be written without enlarging the buffer.
  EXPECT_EQ(zt::read_file(f.path), "ABCDEFG \n");
}

}  // namespace

namespace {

// ---- Failures reported through diagnostics.

TEST_F(RecordOutput, RecordThatCannotGrowForItsTerminatorIsError66) {
  File f(file("rec.txt"));
  static char name[] = "rec.txt";
  // Shared by both halves, so that the unit number and file name in the message are the same. An
  // ASSERT needs a function returning void, and its failure leaves only this lambda.
  auto setup = [&](Unit& u) {
    u.L.unit = 9;
    u.L.file_name = name;
    u.L.name_length = 7;
    ASSERT_EQ(start_output_record(&u.L), kOk);
    u.place("ABCDEFGHIJKLMN");  // RECL was given: no growth
  };
  {
    Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 16, 16);
    // Makes put_record return the error number to the caller; without it, as in the child below,
    // the error ends the process.
    u.L.control.err_return = true;
    setup(u);
    EXPECT_EQ(put_record(&u.L), 66u);
    // The record is refused as a whole, so not even its first 14 bytes reach the file.
    EXPECT_EQ(zt::read_file(f.path), "");
  }
  // The error is fatal here and exits with its own number, 66, so it has to happen in a child.
  zt::ChildResult r = zt::run_in_child([&] {
    Unit u(f.handle(), RT_STREAM_LF, CC_LIST, 16, 16);
    setup(u);
    put_record(&u.L);
  });
  EXPECT_EQ(r.exit_code, 66);
  EXPECT_EQ(zt::first_line(r.err),
            "forrtl: severe (66): output statement overflows record, unit 9, file rec.txt");
}

TEST_F(RecordOutput, FormattedSegmentedRecordIsAnInternalFailure) {
  zt::ChildResult r = zt::run_in_child([] {
    Unit u(plat::std_handle(1), RT_SEGMENTED, CC_NONE, 84);
    // Placed by hand, because start_output_record would already refuse a segmented unit and
    // put_record would not be reached.
    u.L.current = u.L.buffer_start + 3;
    put_record(&u.L);
  });
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_EQ(r.out, "");
  // rfind with position 0 only tests whether the message begins with this text; the source line
  // number after it is left open because it changes with edits.
  EXPECT_EQ(
      zt::first_line(r.err).rfind(
          "forrtl: severe (8): internal consistency check failure, file record_output.cpp, line ",
          0),
      0u)
      << r.err;
}

}  // namespace
