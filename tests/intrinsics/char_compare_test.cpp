// LLT, LLE, LGT, LGE in every argument order and result convention, and the
// comparison primitives of compiled code.
#include <gtest/gtest.h>

#include <string>

#include "zetrun.h"

namespace {

zr_word len(const std::string& s) { return zr_word(s.size()); }

using SlslFn = int32_t (*)(const char*, zr_word, const char*, zr_word);
using SsllFn = int32_t (*)(const char*, const char*, zr_word, zr_word);

struct Relation {
  const char* name;
  SlslFn slsl;
  SsllFn ssll;
  SlslFn msf_slsl;
  SsllFn msf_ssll;
  bool (*holds)(int order);  // order: -1 a below b, 0 equal, 1 above
};

const Relation kRelations[] = {
    {"LLT", for_llt, for_llt_ssll, for_llt_msf_slsl, for_llt_msf_ssll, [](int o) { return o < 0; }},
    {"LLE", for_lle, for_lle_ssll, for_lle_msf_slsl, for_lle_msf_ssll,
     [](int o) { return o <= 0; }},
    {"LGT", for_lgt, for_lgt_ssll, for_lgt_msf_slsl, for_lgt_msf_ssll, [](int o) { return o > 0; }},
    {"LGE", for_lge, for_lge_ssll, for_lge_msf_slsl, for_lge_msf_ssll,
     [](int o) { return o >= 0; }},
};

TEST(CharLexical, EveryRelationAndForm) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"A ", "A", 0},     // the shorter string counts as blank-extended
      {"A", "A!", -1},    // a blank is below '!'
      {"A", "A\x1F", 1},  // and above a control character
      {"", "", 0},       {"", "   ", 0},    {"ABC", "ABD", -1},
      {"b", "abc", 1},   {"\xE9", "a", -1},  // bytes are signed: 0xE9 is -23
      {"a", "\x80", 1},  {"x", "x\xE9", 1},  // and a signed byte after the common part is below a blank
  };
  for (const Relation& r : kRelations)
    for (const Case& c : cases) {
      std::string a = c.a, b = c.b;
      SCOPED_TRACE(std::string(r.name) + "('" + a + "', '" + b + "')");
      bool t = r.holds(c.order);
      EXPECT_EQ(r.slsl(a.data(), len(a), b.data(), len(b)), t ? -1 : 0);
      EXPECT_EQ(r.ssll(a.data(), b.data(), len(a), len(b)), t ? -1 : 0);
      EXPECT_EQ(r.msf_slsl(a.data(), len(a), b.data(), len(b)), t ? 1 : 0);
      EXPECT_EQ(r.msf_ssll(a.data(), b.data(), len(a), len(b)), t ? 1 : 0);
    }
}

using CompareFn = int32_t (*)(const char*, zr_word, const char*, zr_word);
using SameLenFn = int32_t (*)(const char*, zr_word, const char*);

// The primitives order bytes as unsigned values. Each row: plain and padded
// results for (Eql, Leq, Lss), 1 for true.
TEST(CharComparePrimitives, PlainAndPadded) {
  struct Case {
    const char* a;
    const char* b;
    int plain[3];
    int padded[3];
  };
  const Case cases[] = {
      {"abc", "abc", {1, 1, 0}, {1, 1, 0}},
      {"abc", "abd", {0, 1, 1}, {0, 1, 1}},
      {"abd", "abc", {0, 0, 0}, {0, 0, 0}},
      {"ab", "ab  ", {0, 1, 1}, {1, 1, 0}},  // different lengths are never equal unless padded
      {"ab  ", "ab", {0, 0, 0}, {1, 1, 0}},
      {"ab", "ab!", {0, 1, 1}, {0, 1, 1}},
      {"ab", "ab\x1F", {0, 1, 1}, {0, 0, 0}},  // padding blank is above 0x1F
      {"a\xE9", "ab", {0, 0, 0}, {0, 0, 0}},   // 0xE9 above 'b' when unsigned
      {"", "", {1, 1, 0}, {1, 1, 0}},
      {"", " ", {0, 1, 1}, {1, 1, 0}},
  };
  const CompareFn plain[2][3] = {
      {_Kpl_StringCompareEql, _Kpl_StringCompareLeq, _Kpl_StringCompareLss},
      {_KplStringCompareEql, _KplStringCompareLeq, _KplStringCompareLss}};
  const CompareFn padded[2][3] = {
      {_Kpl_StringCompareEqlPadded, _Kpl_StringCompareLeqPadded, _Kpl_StringCompareLssPadded},
      {_KplStringCompareEqlPadded, _KplStringCompareLeqPadded, _KplStringCompareLssPadded}};
  const char* names[3] = {"Eql", "Leq", "Lss"};
  for (const Case& c : cases) {
    std::string a = c.a, b = c.b;
    for (int twin = 0; twin < 2; ++twin)
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(std::string(names[k]) + "('" + a + "', '" + b + "')" + (twin ? " twin" : ""));
        EXPECT_EQ(plain[twin][k](a.data(), len(a), b.data(), len(b)), c.plain[k] ? -1 : 0);
        EXPECT_EQ(padded[twin][k](a.data(), len(a), b.data(), len(b)), c.padded[k] ? -1 : 0);
      }
  }
}

TEST(CharComparePrimitives, SameLength) {
  const SameLenFn fns[2][3] = {
      {_Kpl_StringCompareEqlSameLen, _Kpl_StringCompareLeqSameLen, _Kpl_StringCompareLssSameLen},
      {_KplStringCompareEqlSameLen, _KplStringCompareLeqSameLen, _KplStringCompareLssSameLen}};
  struct Case {
    const char* a;
    const char* b;
    zr_word n;
    int expect[3];
  };
  // Lengths around the four-byte steps, with the difference in the last byte.
  const Case cases[] = {
      {"abcdefghi", "abcdefghi", 9, {1, 1, 0}},
      {"abcdefghi", "abcdefghj", 9, {0, 1, 1}},
      {"abcdefghj", "abcdefghi", 9, {0, 0, 0}},
      {"abcd", "abce", 4, {0, 1, 1}},
      {"abcX", "abcY", 3, {1, 1, 0}},
      {"\x01xyz", "\xF0xyz", 4, {0, 1, 1}},
      {"q", "r", 0, {1, 1, 0}},
  };
  for (const Case& c : cases)
    for (int twin = 0; twin < 2; ++twin)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(fns[twin][k](c.a, c.n, c.b), c.expect[k] ? -1 : 0)
            << c.a << " " << c.b << " " << k;
}

}  // namespace
