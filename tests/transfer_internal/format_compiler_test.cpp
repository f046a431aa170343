// Format text compiles to the exact compiled-format bytes; syntax errors give
// status 62 and, where the text is at fault, the "at or near" message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/child.h"
#include "transfer/compiled_format.h"
#include "transfer/format_compiler.h"

using namespace zr::fmt;

namespace {

// A compiled entry as the test writes it: code, repeat, w, d, e, or a literal.
struct E {
  // Defaults stand for whatever a case leaves out, so {EC_A} matches only an entry decoded with
  // repeat 1 and zero w, d and e. For P the scale factor goes into w, as in {EC_P, 1, -2}, and so
  // does the number after T, TL and TR.
  int code;
  int32_t repeat = 1, w = 0;
  int d = 0, e = 0;
  std::string text = {};
};

// Walks the entries from p, stepping by the size each one decodes to. No length bounds the walk,
// so p must point at the start of a whole compiled format that ends with EC_FORMAT_END. An opcode
// that decode_entry refuses fails the test and returns the entries gathered so far.
std::vector<E> decode_all(const uint8_t* p) {
  std::vector<E> out;
  for (;;) {
    Entry en;
    if (!decode_entry(p, en)) {
      ADD_FAILURE() << "bad opcode " << int(p[0]);
      return out;
    }
    // The text is copied by its length, so the list stays usable after the compiled bytes are
    // freed.
    if (en.code == EC_LITERAL)
      out.push_back({EC_LITERAL, 0, 0, 0, 0, std::string(en.text, en.length)});
    else out.push_back({en.code, en.repeat, en.w, en.d, en.e});
    // Tested after the push, so the end entry is in the list and expected lists must finish with
    // kEnd.
    if (en.code == EC_FORMAT_END) return out;
    p += en.size;
  }
}

// Turns a list into one line, so that a failing comparison prints both lists whole. A literal
// gives only its text: the zeros beside it in the case table are not compared.
std::string show(const std::vector<E>& v) {
  std::string s;
  for (const E& e : v) {
    if (e.code == EC_LITERAL) s += "'" + e.text + "' ";
    else
      s += std::to_string(e.code) + "(r" + std::to_string(e.repeat) + " w" + std::to_string(e.w) +
           " d" + std::to_string(e.d) + " e" + std::to_string(e.e) + ") ";
  }
  return s;
}

struct Case {
  const char* text;
  std::vector<E> expect;
};

const E kStart{EC_FORMAT_START}, kEnd{EC_FORMAT_END};

TEST(FormatCompiler, CompilesToExactEntries) {
  // The outer parentheses are the format itself, so eight nested ones give seven group starts. I5
  // without a minimum digit count gets d 1, while I5.3 gets 3. A doubled quote closes one literal
  // entry after the quote and opens another: 'a''b' gives a' and then b. A bare slash has repeat 0
  // but 3/ has 3, and a group count of 0 comes out as 1. For X the count is in repeat, not in w.
  const Case cases[] = {
      {"(I5,F10.2)", {kStart, {EC_IWM, 1, 5, 1}, {EC_FWD, 1, 10, 2}, kEnd}},
      {"( 3 I 5 )", {kStart, {EC_IWM, 3, 5, 1}, kEnd}},
      {"(3i5)", {kStart, {EC_IWM, 3, 5, 1}, kEnd}},
      {"(2(I3,2X),'a''b')",
       {kStart,
        {EC_GROUP_START, 2},
        {EC_IWM, 1, 3, 1},
        {EC_X, 2},
        {EC_GROUP_END},
        {EC_LITERAL, 0, 0, 0, 0, "a'"},
        {EC_LITERAL, 0, 0, 0, 0, "b"},
        kEnd}},
      {"(E12.4E3)", {kStart, {EC_EWDE, 1, 12, 4, 3}, kEnd}},
      {"(-2PF8.3)", {kStart, {EC_P, 1, -2}, {EC_FWD, 1, 8, 3}, kEnd}},
      {"(1PE12.4)", {kStart, {EC_P, 1, 1}, {EC_EWD, 1, 12, 4}, kEnd}},
      {"(+3P,F5.1)", {kStart, {EC_P, 1, 3}, {EC_FWD, 1, 5, 1}, kEnd}},
      {"(3HABC,I2)", {kStart, {EC_LITERAL, 0, 0, 0, 0, "ABC"}, {EC_IWM, 1, 2, 1}, kEnd}},
      {"(H )", {kStart, {EC_LITERAL, 0, 0, 0, 0, " "}, kEnd}},
      {"(2XI5)", {kStart, {EC_X, 2}, {EC_IWM, 1, 5, 1}, kEnd}},
      {"(X)", {kStart, {EC_X, 1}, kEnd}},
      {"(I5.3,O4,Z8.8,B12)",
       {kStart, {EC_IWM, 1, 5, 3}, {EC_OWM, 1, 4, 1}, {EC_ZWM, 1, 8, 8}, {EC_BWM, 1, 12, 1}, kEnd}},
      {"(A,A10,L2,L)", {kStart, {EC_A}, {EC_AW, 1, 10}, {EC_LW, 1, 2}, {EC_L}, kEnd}},
      {"(EN12.3,ES10.2E2,G15.7,G9.2E1,D25.16)",
       {kStart,
        {EC_ENWD, 1, 12, 3},
        {EC_ESWDE, 1, 10, 2, 2},
        {EC_GWD, 1, 15, 7},
        {EC_GWDE, 1, 9, 2, 1},
        {EC_DWD, 1, 25, 16},
        kEnd}},
      {"(E,F,G,D,I,EN,ES,B,O,Z)",
       {kStart,
        {EC_E},
        {EC_F},
        {EC_G},
        {EC_D},
        {EC_I},
        {EC_EN},
        {EC_ES},
        {EC_B},
        {EC_O},
        {EC_Z},
        kEnd}},
      {"(BN,BZ,SP,SS,S,Q)", {kStart, {EC_BN}, {EC_BZ}, {EC_SP}, {EC_SS}, {EC_S}, {EC_Q}, kEnd}},
      {"(T10,TL3,TR 2)", {kStart, {EC_T, 1, 10}, {EC_TL, 1, 3}, {EC_TR, 1, 2}, kEnd}},
      {"(I2/3/A$)",
       {kStart, {EC_IWM, 1, 2, 1}, {EC_SLASH, 0}, {EC_SLASH, 3}, {EC_A}, {EC_DOLLAR}, kEnd}},
      {"(I2:\\)", {kStart, {EC_IWM, 1, 2, 1}, {EC_COLON}, {EC_DOLLAR}, kEnd}},
      {"(I5'x')", {kStart, {EC_IWM, 1, 5, 1}, {EC_LITERAL, 0, 0, 0, 0, "x"}, kEnd}},
      {"(\"q\"\"\")", {kStart, {EC_LITERAL, 0, 0, 0, 0, "q\""}, kEnd}},
      {"(1(I2),0(I3))",
       {kStart,
        {EC_GROUP_START, 1},
        {EC_IWM, 1, 2, 1},
        {EC_GROUP_END},
        {EC_GROUP_START, 1},
        {EC_IWM, 1, 3, 1},
        {EC_GROUP_END},
        kEnd}},
      {"((((((((I5))))))))",
       {kStart,
        {EC_GROUP_START},
        {EC_GROUP_START},
        {EC_GROUP_START},
        {EC_GROUP_START},
        {EC_GROUP_START},
        {EC_GROUP_START},
        {EC_GROUP_START},
        {EC_IWM, 1, 5, 1},
        {EC_GROUP_END},
        {EC_GROUP_END},
        {EC_GROUP_END},
        {EC_GROUP_END},
        {EC_GROUP_END},
        {EC_GROUP_END},
        {EC_GROUP_END},
        kEnd}},
      {"  (I1) trailing text is ignored", {kStart, {EC_IWM, 1, 1, 1}, kEnd}},
      {"(,I1,,)", {kStart, {EC_IWM, 1, 1, 1}, kEnd}},
      // Widths of zero, and G0 alone as its own entry.
      {"(I0,B0,O0.3,Z0,F0.2,G0,G0.4,3g0)",
       {kStart,
        {EC_IWM, 1, 0, 1},
        {EC_BWM, 1, 0, 1},
        {EC_OWM, 1, 0, 3},
        {EC_ZWM, 1, 0, 1},
        {EC_FWD, 1, 0, 2},
        {EC_G0},
        {EC_GWD, 1, 0, 4},
        {EC_G0, 3},
        kEnd}},
      {"(A,*(I2,:,','))",
       {kStart,
        {EC_A},
        {EC_UNLIMITED},
        {EC_IWM, 1, 2, 1},
        {EC_COLON},
        {EC_LITERAL, 0, 0, 0, 0, ","},
        {EC_GROUP_END},
        kEnd}},
      {"( * ( 2(I2,T5) ) , )",
       {kStart,
        {EC_UNLIMITED},
        {EC_GROUP_START, 2},
        {EC_IWM, 1, 2, 1},
        {EC_T, 1, 5},
        {EC_GROUP_END},
        {EC_GROUP_END},
        kEnd}},
      {"(DC,DP,d c,RU,RD,RZ,RN,RC,r p,F5.1)",
       {kStart,
        {EC_DC},
        {EC_DP},
        {EC_DC},
        {EC_RU},
        {EC_RD},
        {EC_RZ},
        {EC_RN},
        {EC_RC},
        {EC_RP},
        {EC_FWD, 1, 5, 1},
        kEnd}},
  };
  for (const Case& c : cases) {
    uint8_t* out = nullptr;
    // An ASSERT, because after a failed compilation there would be nothing for decode_all to walk.
    ASSERT_EQ(compile_format_text(c.text, uint32_t(std::strlen(c.text)), &out), 0u) << c.text;
    std::vector<E> got = decode_all(out);
    EXPECT_EQ(show(got), show(c.expect)) << c.text;
    free_compiled_format(out);
  }
}

TEST(FormatCompiler, LongEntryLayoutIsLittleEndianTwelveBytes) {
  uint8_t* out = nullptr;
  ASSERT_EQ(compile_format_text("(300I70000)", 11, &out), 0u);
  // 300 is 0x012C, so bytes 4 to 7 are 2C 01 00 00; 70000 is 0x00011170, so bytes 8 to 11 are 70
  // 11 01 00.
  const uint8_t expect[12] = {EC_IWM, 0, 0, 1, 0x2C, 0x01, 0, 0, 0x70, 0x11, 0x01, 0};
  // The start entry fills the first 12 bytes, which puts this entry at 12 and the one after it at
  // 24.
  EXPECT_EQ(std::memcmp(out + 12, expect, 12), 0);
  EXPECT_EQ(out[24], EC_FORMAT_END);
  free_compiled_format(out);
  // A literal entry: length in bytes 2..3, text from byte 4, padded to 4.
  ASSERT_EQ(compile_format_text("('hello')", 9, &out), 0u);
  EXPECT_EQ(out[12], EC_LITERAL);
  // Low byte first. The five characters are padded to eight, so the next entry begins at 12 + 4 +
  // 8 = 24.
  EXPECT_EQ(out[14] | (out[15] << 8), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 16), 5), "hello");
  EXPECT_EQ(out[24], EC_FORMAT_END);  // 4 + 8 bytes later
  free_compiled_format(out);
}

TEST(FormatCompiler, LongFormatsGrowPastOneBlock) {
  std::string text = "(";
  for (int i = 0; i < 200; ++i) text += "I3,";
  text += "I3)";
  uint8_t* out = nullptr;
  ASSERT_EQ(compile_format_text(text.data(), uint32_t(text.size()), &out), 0u);
  // 201 I3 entries plus the start and the end entry.
  EXPECT_EQ(decode_all(out).size(), 203u);
  free_compiled_format(out);
}

TEST(FormatCompiler, FormatArgumentDescriptorIsReplacedByTheCompiledFormat) {
  static const char text[] = "(I5)";
  // Word 0 is the text's length and word 2 its address. The address of the compiled bytes comes
  // back in slot as an integer, hence the casts for reading and for freeing it.
  zr_word desc[3] = {4, 0, reinterpret_cast<zr_word>(text)};
  zr_word slot = 0;
  ASSERT_EQ(compile_format(desc, &slot), 0u);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(slot);
  EXPECT_EQ(p[0], EC_FORMAT_START);
  EXPECT_EQ(p[12], EC_IWM);
  free_compiled_format(reinterpret_cast<void*>(slot));
}

struct Bad {
  const char* text;
  const char* near;  // nullptr: no message
};

TEST(FormatCompiler, SyntaxErrorsReportWhereTheTextGoesWrong) {
  // The message quotes the text from the fault to its end, so "(I5" gives an empty quotation.
  // Eight parentheses are the limit: of ten, the quotation starts at the ninth. A number that
  // grows too large is reported at the digit that overflows it, with two digits of the long width
  // still to come. A literal that runs out of text is reported where it began: at the H of 5HAB,
  // at the opening quote of 'abc.
  const Bad cases[] = {
      {"(I5F10.2)", "F10.2)"},
      {"(F12.4E3)", "E3)"},
      {"(-F8.3)", "F8.3)"},
      {"I5)", "I5)"},
      {"((((((((((I5))))))))))", "((I5))))))))))"},
      {"(I5", ""},
      {"(I5,3)", ")"},
      {"(3,I5)", ",I5)"},
      {"(3'x')", "'x')"},
      {"(I5,'')", "'')"},
      {"(<5>I2)", "<5>I2)"},
      {"(2BN)", "BN)"},
      {"(3T5)", "T5)"},
      {"(I99999999999)", "99)"},
      {"(5HAB)", "HAB)"},
      {"(D10.2E2)", "E2)"},
      {"('abc)", "'abc)"},
      // The unlimited group: last in the format, not nested, no count, "("
      // after the star, and a data descriptor inside.
      {"(*(I2),I3)", "I3)"},
      {"(*(I2)/)", "/)"},
      {"(2(*(I2)))", "*(I2)))"},
      {"(3*(I2))", "*(I2))"},
      {"(*I2)", "*I2)"},
      {"(*(1X,'a'))", "))"},
      {"(*(I2)", ""},
      {"(RQ,I2)", "RQ,I2)"},
      {"(R)", "R)"},
      {"(3DC,I2)", "DC,I2)"},
      {"(2RN,F5.1)", "RN,F5.1)"},
  };
  for (const Bad& c : cases) {
    // The child's stderr is captured and compared whole, so one extra line fails the case. The
    // status check has to travel in the exit code: 0 means that it matched. The low byte 0x3E of
    // the expected value is 62.
    zt::ChildResult r = zt::run_in_child([&] {
      uint8_t* out = nullptr;
      zr::status_t s = compile_format_text(c.text, uint32_t(std::strlen(c.text)), &out);
      std::exit(s == 0xC000003Eu ? 0 : 1);
    });
    EXPECT_EQ(r.exit_code, 0) << c.text;
    EXPECT_EQ(r.err,
              std::string("forrtl: info (58): format syntax error at or near ") + c.near + "\n")
        << c.text;
  }
}

TEST(FormatCompiler, CountMismatchFailsWithoutMessage) {
  // The descriptors are known, but they carry the wrong count of numbers: F10 lacks its decimals,
  // A5.2 has one number too many and T has none. The status is the same as for a syntax error, yet
  // stderr must stay empty.
  for (const char* text :
       {"(F10)", "(A5.2)", "(E12)", "(L2.1)", "(T)", "(F10.)", "(G5)", "(G0.3E2)"}) {
    zt::ChildResult r = zt::run_in_child([&] {
      uint8_t* out = nullptr;
      zr::status_t s = compile_format_text(text, uint32_t(std::strlen(text)), &out);
      std::exit(s == 0xC000003Eu ? 0 : 1);
    });
    EXPECT_EQ(r.exit_code, 0) << text;
    EXPECT_EQ(r.err, "") << text;
  }
}

TEST(FormatCompiler, MessageTextStopsAtEightyCharacters) {
  // The missing comma after I5 puts the fault at the Q, index 4. Eighty characters from there are
  // the Q and 79 of the x's; the other 21 and the parenthesis are cut off.
  std::string text = "(I5 Q" + std::string(100, 'x') + ")";
  zt::ChildResult r = zt::run_in_child([&] {
    uint8_t* out = nullptr;
    compile_format_text(text.data(), uint32_t(text.size()), &out);
  });
  EXPECT_EQ(r.err,
            "forrtl: info (58): format syntax error at or near " + text.substr(4, 80) + "\n");
}

}  // namespace
