// zetrun-unf through its command line, on files that the run-time itself
// writes: the layout and byte order it finds, the values it prints, the
// files it converts to (byte for byte the file the run-time writes with the
// target's settings), damaged files, refused conversions and bad command
// lines, and random damage that must never crash it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

constexpr int32_t kUnit = 31;

// Runs the tool in a child and returns its exit code, signal, stdout and stderr. args is taken by
// value because execv wants writable char pointers; argv only points into these strings, so they
// must stay unchanged until the call.
zt::ChildResult tool(std::vector<std::string> args) {
  return zt::run_in_child([&] {
    std::vector<char*> argv;
    static std::string name = "zetrun-unf";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(ZR_UNF_TOOL, argv.data());
    // Reached only when execv fails. 127 is none of the codes the tests expect (0, 1 and 2), so a
    // tool that did not start cannot pass for one that reported an error.
    _exit(127);
  });
}

// The sample: three records of an INTEGER(4), three REAL(8) and a
// CHARACTER*5, written by WRITE statements on a unit opened with kws.
struct Sample {
  // One record holds 4 + 3 * 8 + 5 = 33 data bytes, a number that the FIXED case and several
  // expected messages rely on. Changing a field here means changing those and the item list
  // I4,3R8,A5.
  int32_t n;
  double x[3];
  // Exactly five characters are written, without the terminating null, so each string must have at
  // least five.
  const char* s;
};
// Values that show up a faulty conversion or print: the largest INTEGER(4), a negative zero,
// fractions with no exact binary form, and a tab inside the text.
const Sample kSample[] = {
    {1, {1.5, -2.25, 0.1}, "alpha"},
    {-7, {1e10, 3.0, -0.0}, "b c\td"},
    {2147483647, {6.02214076e23, 1.0 / 3.0, 100.0}, "omega"},
};
// Fields are separated by tabs and the first is the record number. The tab within record 2's text
// is therefore printed as a backslash and t, so it cannot be taken for a separator.
const char* const kSampleDump =
    "1\t1\t1.5\t-2.25\t0.1\talpha\n"
    "2\t-7\t1e+10\t3\t-0\tb c\\td\n"
    "3\t2147483647\t6.02214076e+23\t0.3333333333333333\t100\tomega\n";

// Replaces the file at path. A failed ASSERT in here returns from this helper only, and the
// calling test goes on.
void write_sample(const std::string& path, uint32_t flags, std::vector<Kw> kws) {
  kws.insert(kws.begin(), S(K_FILE, path));
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT | flags, KeywordList(kws)), 0);
  for (const Sample& r : kSample) {
    Items it;
    // The order and sizes must stay those of I4,3R8,A5, by which the tests read the records back.
    it.ref(T_INT4, &r.n).array(T_REAL8, r.x, sizeof r.x).chars(r.s, 5).end();
    ASSERT_EQ(write_items(kUnit, it), 0);
  }
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
}

class UnfTool : public TempDirTest {};

struct LayoutCase {
  const char* name;
  uint32_t flags;
  std::vector<Kw> kws;
  std::string layout_line;   // what info says about the layout
  std::string convert_line;  // and the number format
  // What the tool has to be told about this file because it does not guess it: the record length
  // of the FIXED case and the IBM and MORD number formats. Given to both info and dump.
  std::vector<std::string> dump_options;
};

// Also supplies the seed files for the random damage test. In segmented_split the record length of
// 12 is less than the 33 bytes of a record, so each record is spread over several segments.
std::vector<LayoutCase> layout_cases() {
  return {
      {"variable",
       0,
       {S(K_FORM, "UNFORMATTED")},
       "layout: VARIABLE (guessed)",
       "convert: NATIVE (guessed from the length words)",
       {}},
      {"variable_big_endian",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")},
       "layout: VARIABLE (guessed)",
       "convert: BIG_ENDIAN (guessed from the length words)",
       {}},
      {"segmented",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       "layout: SEGMENTED (guessed)",
       "convert: NATIVE (assumed)",
       {}},
      {"segmented_split",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED"), I(K_RECL_BYTES, 12)},
       "layout: SEGMENTED (guessed)",
       "convert: NATIVE (assumed)",
       {}},
      {"blocked",
       CF_COMPAT_UNF,
       {S(K_FORM, "UNFORMATTED")},
       "layout: BLOCKED (guessed)",
       "convert: NATIVE (assumed)",
       {}},
      {"fixed_given",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL_BYTES, 33)},
       "layout: FIXED (33 bytes a record)",
       "convert: NATIVE (assumed)",
       {"--layout", "FIXED", "--recl", "33"}},
      {"ibm",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "IBM")},
       "layout: VARIABLE (guessed)",
       "convert: IBM",
       {"--convert", "IBM"}},
      {"mord",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "MORD")},
       "layout: VARIABLE (guessed)",
       "convert: MORD",
       {"--convert", "MORD"}},
  };
}

// Matches a whole line, not a part of one: "records: 3" is not found in "records: 30". The newline
// put in front lets the first line match too; a last line without its newline does not.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(UnfTool, InfoAndDumpOfEveryLayout) {
  for (const LayoutCase& c : layout_cases()) {
    SCOPED_TRACE(c.name);
    write_sample("s.unf", c.flags, c.kws);
    // Without options of its own a case checks the guesses; with them, info must report the given
    // values back.
    std::vector<std::string> info = {"info", "s.unf"};
    info.insert(info.end(), c.dump_options.begin(), c.dump_options.end());
    zt::ChildResult r = tool(info);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, c.layout_line)) << r.out;
    EXPECT_TRUE(has_line(r.out, c.convert_line)) << r.out;
    EXPECT_TRUE(has_line(r.out, "records: 3")) << r.out;
    EXPECT_EQ(r.err, "");

    std::vector<std::string> dump = {"dump", "s.unf", "--as", "I4,3R8,A5"};
    dump.insert(dump.end(), c.dump_options.begin(), c.dump_options.end());
    r = tool(dump);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The one case whose dump differs: the last REAL(8) of record 2 prints as 0 instead of -0.
    if (std::string(c.name) == "mord") {
      // MOR formats have no negative zero.
      EXPECT_EQ(r.out,
                "1\t1\t1.5\t-2.25\t0.1\talpha\n"
                "2\t-7\t1e+10\t3\t0\tb c\\td\n"
                "3\t2147483647\t6.02214076e+23\t0.3333333333333333\t100\tomega\n");
    } else {
      EXPECT_EQ(r.out, kSampleDump);
    }
  }
}

// FIXED records carry no lengths: their length is the period at which the
// records' bytes repeat best.
TEST_F(UnfTool, FixedRecordLengthIsGuessed) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                      {S(K_FILE, "f.unf"), S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"),
                       I(K_RECL_BYTES, 24)}),
            0);
  for (int32_t i = 1; i <= 20; ++i) {
    // The items take 4 + 16 = 20 of the record's 24 bytes. The other four are fill, which the Z4
    // at the end of the item list below shows as 00000000.
    double x[2] = {i * 0.5, 1000.0 + i};
    Items it;
    it.ref(T_INT4, &i).array(T_REAL8, x, sizeof x).end();
    ASSERT_EQ(write_items(kUnit, it), 0);
  }
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  zt::ChildResult r = tool({"info", "f.unf"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "layout: FIXED (24 bytes a record) (guessed)")) << r.out;
  EXPECT_TRUE(has_line(r.out, "records: 20")) << r.out;
  // An open range runs to the last record, here 19 and 20.
  r = tool({"dump", "f.unf", "--as", "I4,2R8,Z4", "--records", "19:"});
  EXPECT_EQ(r.out, "19\t19\t9.5\t1019\t00000000\n20\t20\t10\t1020\t00000000\n");
}

TEST_F(UnfTool, SizesHistogramAndEndOfFileRecord) {
  // Under the classic defaults ENDFILE writes an end-of-file record.
  ASSERT_EQ(
      open_unit(kUnit, CF_IOSTAT | CF_CLASSIC, {S(K_FILE, "h.unf"), S(K_FORM, "UNFORMATTED")}), 0);
  for (size_t n : {0, 1, 5, 6, 7, 300}) ASSERT_EQ(write_bytes(kUnit, pattern(n, 3)), 0);
  zt::StmtBlock b;
  ASSERT_EQ(for_endfile(b.get(), kUnit, CF_IOSTAT), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  zt::ChildResult r = tool({"info", "h.unf"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Compares everything from the record count on, so an added or missing histogram line is
  // noticed. The end mark lies at 319 data bytes plus 6 * 8 bytes of length words, which is 367.
  const std::string tail = r.out.substr(r.out.find("records:"));
  EXPECT_EQ(tail,
            "records: 6\n"
            "record sizes: min 0, max 300, mean 53.2 bytes\n"
            "histogram:\n"
            "  0                        1\n"
            "  1                        1\n"
            "  4-7                      3\n"
            "  256-511                  1\n"
            "end-of-file mark: at offset 367\n");
}

TEST_F(UnfTool, DumpSelectsRecordsAndFillsWithTheLastItem) {
  write_sample("s.unf", 0, {S(K_FORM, "UNFORMATTED")});
  // In I4,*Z1 the starred item repeats to the end of the record: 33 - 4 = 29 single bytes in hex.
  // L4,2I2,A3 covers only 11 of the 33 bytes, and the rest is left out without an error. It reads
  // the first REAL(8) as other types: its low bytes 17 C5 are the INTEGER(2) -15081, and bytes
  // that are not printable text appear as \x85 and the like.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--records", "2"}, "2\t-7\t1e+10\t3\t-0\tb c\\td\n"},
      {{"--records", "2:"},
       "2\t-7\t1e+10\t3\t-0\tb "
       "c\\td\n3\t2147483647\t6.02214076e+23\t0.3333333333333333\t100\tomega\n"},
      {{"--records", ":1", "--as", "I4,*Z1"},
       "1\t1\t00\t00\t00\t00\t00\t00\tf8\t3f\t00\t00\t00\t00\t00\t00"
       "\t02\tc0\t9a\t99\t99\t99\t99\t99\tb9\t3f\t61\t6c\t70\t68\t61\n"},
      {{"--records", "3", "--as", "L4,2I2,A3"}, "3\tT\t-15081\t-13737\t\\x85\\xe1\\xdf\n"},
      {{"--records", "1:1"},
       "1\t01000000000000000000f83f0000000000000"
       "2c09a9999999999b93f616c706861\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"dump", "s.unf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Cases that give only a selection get the sample's item list. "1:1" is held back to show a
    // dump without --as, which prints the whole record as one run of hex digits.
    if (std::find(c.args.begin(), c.args.end(), "--as") == c.args.end() && c.args.size() == 2 &&
        c.args[1] != "1:1") {
      args.push_back("--as");
      args.push_back("I4,3R8,A5");
    }
    SCOPED_TRACE(args[3]);
    zt::ChildResult r = tool(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  // convert takes the same selection.
  zt::ChildResult r = tool({"convert", "s.unf", "two.unf", "--records", "2:2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = tool({"dump", "two.unf", "--as", "I4,3R8,A5"});
  // The selected record is number 1 in the new file: numbers come from the position in the file,
  // not from the source.
  EXPECT_EQ(r.out, "1\t-7\t1e+10\t3\t-0\tb c\\td\n");
}

TEST_F(UnfTool, DumpThroughAFortranFormat) {
  constexpr std::string_view kEol = "\n";
  write_sample("s.unf", 0, {S(K_FORM, "UNFORMATTED")});
  zt::ChildResult r = tool(
      {"dump", "s.unf", "--as", "I4,3R8,A5", "--records", ":2", "--format", "(I11,3F9.3,1X,A)"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // With a format the line has no record number and no tabs between the fields. 1e10 does not fit
  // F9.3 and fills its nine columns with asterisks, the negative zero prints without its sign, and
  // the tab in the text goes out as it is.
  EXPECT_EQ(r.out, "          1    1.500   -2.250    0.100 alpha" + std::string(kEol) +
                       "         -7*********    3.000    0.000 b c\td" + std::string(kEol));
}

// A STREAM file has no records: dump cuts it into groups of the items'
// size, the last one shorter when the file ends inside one.
TEST_F(UnfTool, StreamFilesAreCutByTheItems) {
  ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "b.bin"), S(K_FORM, "BINARY")}), 0);
  for (int32_t i = 1; i <= 3; ++i) {
    const double x = i / 4.0;
    Items it;
    it.ref(T_INT4, &i).ref(T_REAL8, &x).end();
    ASSERT_EQ(write_items(kUnit, it), 0);
  }
  // Three groups of 12 bytes are followed by these three, so the fourth group starts at offset 36
  // and is incomplete.
  ASSERT_EQ(write_bytes(kUnit, "xyz"), 0);
  ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  zt::ChildResult r = tool({"info", "b.bin", "--layout", "STREAM"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(has_line(r.out, "records: none (a STREAM file is one sequence of bytes)")) << r.out;
  r = tool({"dump", "b.bin", "--layout", "STREAM", "--as", "I4,R8"});
  // The short last group makes the exit code 1, but the complete groups before it are still
  // printed.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "1\t1\t0.25\n2\t2\t0.5\n3\t3\t0.75\n");
  EXPECT_EQ(r.err,
            "zetrun-unf: b.bin: record 4 at offset 36: the record holds 3 bytes, the items 12\n");
  // Without items the bytes are cut into rows of 16: 39 bytes give 16, 16 and 7.
  r = tool({"dump", "b.bin", "--layout", "STREAM"});
  EXPECT_EQ(r.out,
            "1\t01000000000000000000d03f02000000\n2\t000000000000e03f0300000000000000\n"
            "3\t0000e83f78797a\n");
}

// Converting a file gives exactly the file that the run-time writes with
// the target's settings; converting back gives the original again.
TEST_F(UnfTool, ConvertIsTheFileTheRunTimeWrites) {
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Kw> kws;
    // Option and value in pairs, which the loop that builds the way back relies on.
    std::vector<std::string> to;
  } cases[] = {
      {"big_endian",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "BIG_ENDIAN")},
       {"--to-convert", "BIG_ENDIAN"}},
      {"segmented",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED")},
       {"--to-layout", "SEGMENTED"}},
      {"blocked", CF_COMPAT_UNF, {S(K_FORM, "UNFORMATTED")}, {"--to-layout", "BLOCKED"}},
      {"fixed",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "FIXED"), I(K_RECL_BYTES, 36)},
       {"--to-layout", "FIXED", "--to-recl", "36"}},
      {"cray_segmented",
       0,
       {S(K_FORM, "UNFORMATTED"), S(K_RECORDTYPE, "SEGMENTED"), S(K_CONVERT, "CRAY")},
       {"--to-layout", "SEGMENTED", "--to-convert", "CRAY"}},
      {"morg", 0, {S(K_FORM, "UNFORMATTED"), S(K_CONVERT, "MORG")}, {"--to-convert", "MORG"}},
  };
  // Written once and only read from then on; want.unf and got.unf are replaced by each case.
  write_sample("native.unf", 0, {S(K_FORM, "UNFORMATTED")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_sample("want.unf", c.flags, c.kws);
    std::vector<std::string> args = {"convert", "native.unf", "got.unf", "--as", "I4,3R8,A5"};
    args.insert(args.end(), c.to.begin(), c.to.end());
    zt::ChildResult r = tool(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(same_bytes(zt::read_file("got.unf"), zt::read_file("want.unf")));
    // And back: the layout and number format are guessed where they can be.
    std::vector<std::string> back = {"convert",  "got.unf",      "back.unf",
                                     "--as",     "I4,3R8,A5",    "--to-layout",
                                     "VARIABLE", "--to-convert", "NATIVE"};
    // Turns the target's settings into those of the source: --to-convert MORG becomes --convert
    // MORG, --to-recl 36 becomes --recl 36. The layout is not passed on, so the tool has to find
    // it. In the fixed case the three fill bytes of each 36-byte record must be gone again, since
    // the result is compared with the 33-byte original.
    for (size_t i = 0; i < c.to.size(); i += 2) {
      if (c.to[i] == "--to-convert") back.insert(back.end(), {"--convert", c.to[i + 1]});
      if (c.to[i] == "--to-recl") back.insert(back.end(), {"--recl", c.to[i + 1]});
    }
    r = tool(back);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A copy, because one case changes a byte of it. Record 1 takes 4 + 33 + 4 = 41 bytes, so
    // record 2's data starts at 45 and its third REAL(8) covers 65 to 72. Byte 72 is the highest
    // one, which holds nothing but the sign bit of -0.0.
    std::string original = zt::read_file("native.unf");
    // MOR formats have no negative zero: the -0.0 of record 2 comes back +0.
    if (std::string(c.name) == "morg") original[72] = 0;
    // 0.1 needs more fraction bits than that, so it cannot come back unchanged. For this case the
    // way back is checked by its exit code alone.
    if (std::string(c.name) != "cray_segmented") {  // CRAY holds 48 fraction bits
      EXPECT_TRUE(same_bytes(zt::read_file("back.unf"), original));
    }
  }
}

TEST_F(UnfTool, ConvertRefusesWhatTheTargetCannotHold) {
  struct Case {
    const char* name;
    double x;
    std::string convert;
    std::string err;
  } cases[] = {
      {"overflow", 1e300, "IBM",
       "zetrun-unf: in.unf: record 2 at offset 20, value 2 (R8): the value 1e+300 is too large for "
       "the target "
       "format: not converted\n"},
      {"underflow", 1e-300, "MORD",
       "zetrun-unf: in.unf: record 2 at offset 20, value 2 (R8): the value 1e-300 is too small for "
       "the target "
       "format: not converted\n"},
      {"infinity", 1.0 / 0.0, "CRAY",
       "zetrun-unf: in.unf: record 2 at offset 20, value 2 (R8): the value inf is +infinity, which "
       "the target "
       "format cannot hold: not converted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT, {S(K_FILE, "in.unf"), S(K_FORM, "UNFORMATTED")}), 0);
    // The first value converts without trouble, so the refusal comes when a record has already
    // been handled. That record takes 4 + 12 + 4 bytes, hence offset 20 in the messages.
    for (double x : {1.0, c.x}) {
      int32_t n = 5;
      Items it;
      it.ref(T_INT4, &n).ref(T_REAL8, &x).end();
      ASSERT_EQ(write_items(kUnit, it), 0);
    }
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    zt::ChildResult r = tool(
        {"convert", "in.unf", "out.unf", "--as", "I4,R8", "--to-convert", c.convert});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    // A refused conversion must leave nothing behind: neither the output file nor, by the listing
    // of the directory, a partial file under another name.
    EXPECT_FALSE(zt::file_exists("out.unf"));
    EXPECT_EQ(list_dir("."), std::vector<std::string>{"in.unf"});
  }
}

TEST_F(UnfTool, DamagedFilesSayWhereAndWhat) {
  // Two sound records of 12 and 8 bytes, so damage appended to them is reported as record 3 at
  // offset 20.
  const std::string good = var_record("abcd") + var_record("");
  // The numbers in the messages follow from the bytes. cut_short keeps 8 bytes after the length
  // word, of which 4 are set aside for the trailing word, so 4 data bytes remain. In
  // segment_control the first segment is 4 + 3 bytes and one pad byte, which puts the second at
  // offset 8. fixed_tail has room for two records of 4 in its 10 bytes and leaves 2.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {"cut_short",
       good + var_record("0123456789").substr(0, 12),
       {"--layout", "VARIABLE", "--convert", "NATIVE"},
       "zetrun-unf: d.unf: record 3 at offset 20: the length word says 10 data bytes, but only 4 "
       "follow it\n"},
      {"trailing_word",
       good + B({3, 0, 0, 0}) + "xyz" + B({4, 0, 0, 0}),
       {},
       "zetrun-unf: d.unf: record 3 at offset 20: the trailing length word says 4 data bytes, the "
       "leading one 3\n"},
      {"few_bytes",
       good + "ab",
       {"--layout", "VARIABLE"},
       "zetrun-unf: d.unf: record 3 at offset 20: the last 2 bytes are too few for a record's two "
       "length words\n"},
      {"segment_control",
       B({5, 0, 3, 0}) + "abc" + B({0}) + B({4, 0, 0, 0}) + "xy",
       {"--layout", "SEGMENTED"},
       "zetrun-unf: d.unf: record 2 at offset 8: segment at offset 8 has the control word 0 where "
       "a record "
       "begins\n"},
      {"blocked_bytes",
       B({75, 3}) + "abc" + B({4, 130}),
       {"--layout", "BLOCKED"},
       "zetrun-unf: d.unf: record 1 at offset 1: a block's closing length byte differs from its "
       "opening one\n"},
      {"fixed_tail",
       std::string(10, 'x'),
       {"--layout", "FIXED", "--recl", "4"},
       "zetrun-unf: d.unf: record 3 at offset 8: the last 2 bytes are not a whole record of 4 "
       "bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zt::write_file("d.unf", c.bytes);
    std::vector<std::string> args = {"info", "d.unf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    zt::ChildResult r = tool(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    // dump has to stop with the same message and exit code as info.
    args[0] = "dump";
    r = tool(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(UnfTool, CommandLineErrors) {
  write_sample("s.unf", 0, {S(K_FORM, "UNFORMATTED")});
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"dump", "s.unf", "--as", "I4,Q8"},
       "zetrun-unf: item list \"I4,Q8\": no item type at \"Q8\"\n"},
      {{"dump", "s.unf", "--as", "*I4,R8"},
       "zetrun-unf: item list \"*I4,R8\": only the last item may repeat with \"*\"\n"},
      {{"dump", "s.unf", "--as", "A"},
       "zetrun-unf: item list \"A\": A needs a length, as in A16\n"},
      {{"info", "s.unf", "--layout", "KEYED"}, "zetrun-unf: unknown layout \"KEYED\"\n"},
      {{"info", "s.unf", "--convert", "DECIMAL"},
       "zetrun-unf: unknown number format \"DECIMAL\"\n"},
      {{"dump", "s.unf", "--records", "3:2"}, "zetrun-unf: bad record range \"3:2\"\n"},
      {{"convert", "s.unf", "o.unf", "--to-convert", "IBM"},
       "zetrun-unf: changing the number format needs --as to say what the records hold\n"},
      {{"frobnicate", "s.unf"}, "zetrun-unf: unknown command \"frobnicate\"\n"},
      {{"info", "missing.unf"}, "zetrun-unf: missing.unf: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    zt::ChildResult r = tool(c.args);
    // 2 stands for a command that could not be started on, including a file that does not exist; 1
    // is for trouble with the records themselves.
    EXPECT_EQ(r.exit_code, 2);
    // Only the first line is compared, so text that follows the message does not matter here.
    EXPECT_EQ(zt::first_line(r.err) + "\n", c.err);
  }
  // The list is valid but asks for 4 + 24 + 6 = 34 bytes of a 33-byte record. That is found while
  // reading, so the exit code is 1 and not 2.
  zt::ChildResult r = tool({"dump", "s.unf", "--as", "I4,3R8,A6"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(zt::first_line(r.err),
            "zetrun-unf: s.unf: record 1 at offset 0: the record holds 33 bytes, the items 34");
  r = tool({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(zt::first_line(r.out),
            "usage: zetrun-unf info FILE [--layout L] [--convert C] [--recl N]");
}

// Over 100 MB the tool says how far it has come on a terminal, and clears
// that line at the end; on a pipe it says nothing. The file is one sparse
// record of 101 MB.
TEST_F(UnfTool, ProgressLineOnATerminal) {
  constexpr uint32_t kBytes = 101000000;
  {
    const int fd = ::open("big.unf", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    char w[4];
    // The length word, low byte first: 101000000 is 0x06052340, stored as 40 23 05 06.
    for (int i = 0; i < 4; ++i) w[i] = static_cast<char>((kBytes >> (8 * i)) & 0xFF);
    ASSERT_EQ(::pwrite(fd, w, 4, 0), 4);
    // Writing the trailing word beyond the end leaves a hole for the data, so the file takes next
    // to no disk space.
    ASSERT_EQ(::pwrite(fd, w, 4, 4 + kBytes), 4);
    ::close(fd);
  }
  int master = -1;
  // The child gets a new terminal as its stdin, stdout and stderr, and what it writes there is
  // read from master.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // stdout is turned away from the terminal, so that only the progress line on stderr arrives at
    // master.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execl(ZR_UNF_TOOL, "zetrun-unf", "info", "big.unf", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string term;
  char buf[256];
  // Reads before waiting: with the order reversed, a child that filled the terminal's buffer would
  // block and never exit. Once the child has closed its side, read returns 0 or, on Linux, fails
  // with EIO; either ends the loop.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
    term.append(buf, static_cast<size_t>(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The carriage return takes each report back to the start of the line, so it overwrites the one
  // before.
  EXPECT_NE(term.find("\rzetrun-unf: 100% (101 of 101 MB)"), std::string::npos) << term;
  EXPECT_EQ(term.substr(term.size() - 2), " \r");  // the line is cleared
  // The same file once more with stderr captured instead of on a terminal: no progress may appear.
  zt::ChildResult r = tool({"info", "big.unf"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has_line(r.out, "record sizes: min 101000000, max 101000000, mean 101000000.0 bytes"))
      << r.out;
}

// Random damage to sample files of every layout: the tool reports or
// reads, and never dies of a signal or hangs.
TEST_F(UnfTool, RandomDamageNeverCrashes) {
  std::vector<std::string> seeds;
  for (const LayoutCase& c : layout_cases()) {
    write_sample("s.unf", c.flags, c.kws);
    seeds.push_back(zt::read_file("s.unf"));
  }
  // A fixed start value gives the same damage in every run, so a failing round can be repeated.
  uint32_t x = 12345;
  // Steps the generator and returns the bits above the lowest eight. The low bits of such a
  // generator modulo 2^32 repeat after a few steps and would make a poor choice of edits.
  auto next = [&] { return x = x * 1103515245u + 12345u, x >> 8; };
  int runs = 0;
  for (int round = 0; round < 40; ++round) {
    for (const std::string& seed : seeds) {
      std::string f = seed;
      const int edits = 1 + static_cast<int>(next() % 4);
      for (int e = 0; e < edits; ++e) {
        // k chooses between overwriting a byte, cutting the file off at that place and inserting a
        // byte. The remainder needs a size other than zero.
        const uint32_t k = next() % 3, at = next() % static_cast<uint32_t>(f.size());
        if (k == 0) f[at] = static_cast<char>(next());
        else if (k == 1) f.resize(at);
        else f.insert(at, 1, static_cast<char>(next()));
        // A cut at 0 empties the file; one byte is put back so that the next edit has a size to
        // divide by.
        if (f.empty()) f = "K";
      }
      zt::write_file("f.unf", f);
      for (const char* cmd : {"info", "dump"}) {
        // No layout or number format is given, so the guessing code meets the damaged bytes as
        // well.
        zt::ChildResult r = tool({cmd, "f.unf", "--as", "I4,*Z1"});
        ++runs;
        ASSERT_EQ(r.signal, 0) << cmd << " round " << round;
        // 2 would mean that the command line was refused and 127 that the tool did not start; in
        // both cases the damaged file would not have been tested.
        ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1)
            << cmd << " round " << round << ": " << r.err;
      }
    }
  }
  // Eight layouts, 40 rounds and two commands make 640 runs; an empty seed list would show up only
  // as 0 here if the layout list itself were not empty.
  EXPECT_EQ(runs, 40 * 2 * static_cast<int>(seeds.size()));
}

}  // namespace
