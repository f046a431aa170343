// Decoding of item descriptors and address lists, and the array walk.
#include <gtest/gtest.h>
#include <array>
#include <cstdint>
#include <vector>
#include "core/item_descriptor.h"
#include "support/support.h"

using namespace zr;

namespace {

// These tests feed hand-built descriptor bytes and address words to the item decoder and check
// what it reports and how far it reads. The helper below decodes one item into this record, which
// keeps the status, the item, its array bounds and the amount consumed from both lists. The walk
// helper then turns such a record into byte offsets, so array order can be compared with plain
// numbers. Items decoded by value point into the address list, so the list must outlive the
// record.
struct Decoded {
  status_t status;
  Item item;
  ArrayRecord arr;
  size_t desc_used;
  size_t words_used;
};

// Decodes the first item through local copies of the two cursors, so the list itself is not
// advanced and can be decoded again. The record starts zeroed, which gives defined fields to
// compare even when decoding stops early. Descriptor use is counted in bytes, address use in
// words.
Decoded decode(zt::Items& it) {
  Decoded d{};
  const char* desc = it.desc();
  zr_word* addr = it.addr();
  d.status = decode_item(&desc, &addr, &d.item, &d.arr);
  d.desc_used = static_cast<size_t>(desc - it.desc());
  d.words_used = static_cast<size_t>(addr - it.addr());
  return d;
}

// Offsets from the array's base of every element the walk visits.
std::vector<long> offsets(const Decoded& d) {
  std::vector<long> out;
  ElementWalk w;
  begin_elements(d.item, d.arr, &w);
  char* base = static_cast<char*>(d.item.data);
  for (char* p; (p = next_element(&w)) != nullptr;) out.push_back(static_cast<long>(p - base));
  return out;
}

// Word counts for values passed in the list depend on the word size: a 16-byte COMPLEX(8) takes 2
// words when a word is 8 bytes and 4 when it is 4 bytes.
constexpr size_t W = sizeof(zr_word);

}  // namespace

// The length covers the whole item in bytes, while the element length is that of one part.
// COMPLEX(8) therefore gives 16 and 8, and the INTEGER(2) array of 10 bytes gives 10 and 2. A
// CHARACTER array needs a third word because its element length is not implied by the type.
TEST(ItemDescriptor, ScalarFormsGiveLengthsAndConsumeTheirWords) {
  int64_t i8 = 0;
  double c16[2] = {};
  char text[12] = {};
  struct Case {
    const char* what;
    zt::Items items;
    zr_word length, elem_len;
    size_t words;
    void* data;  // null: the data is in the address list itself
  };
  std::vector<Case> cases;
  cases.push_back(
      {"INTEGER(4) by value", zt::Items().value(zt::T_INT4, int32_t{7}).end(), 4, 4, 1, nullptr});
  cases.push_back({"INTEGER(8) by value", zt::Items().value(zt::T_INT8, int64_t{7}).end(), 8, 8,
                   8 / W, nullptr});
  cases.push_back({"COMPLEX(8) by value",
                   zt::Items().value(zt::T_COMPLEX8, std::array<double, 2>{}).end(), 16, 8, 16 / W,
                   nullptr});
  cases.push_back(
      {"LOGICAL(1) by value", zt::Items().value(zt::T_LOG1, int8_t{1}).end(), 1, 1, 1, nullptr});
  cases.push_back({"INTEGER(8) address", zt::Items().ref(zt::T_INT8, &i8).end(), 8, 8, 1, &i8});
  cases.push_back(
      {"COMPLEX(8) address", zt::Items().ref(zt::T_COMPLEX8, c16).end(), 16, 8, 1, c16});
  cases.push_back({"COMPLEX(8) MOR G form 10",
                   zt::Items().ref(zt::T_COMPLEX8_G, c16, zt::F_ADDR10).end(), 16, 8, 1, c16});
  cases.push_back(
      {"COMPLEX(4) address", zt::Items().ref(zt::T_COMPLEX4B, c16).end(), 8, 4, 1, c16});
  cases.push_back({"CHARACTER*5", zt::Items().chars(text, 5).end(), 5, 5, 2, text});
  cases.push_back(
      {"INTEGER(2) array", zt::Items().array(zt::T_INT2, text, 10).end(), 10, 2, 2, text});
  cases.push_back({"CHARACTER*4 array", zt::Items().char_array(text, 12, 4).end(), 12, 4, 3, text});
  for (Case& c : cases) {
    Decoded d = decode(c.items);
    ASSERT_EQ(d.status, kOk) << c.what;
    EXPECT_EQ(d.item.length, c.length) << c.what;
    EXPECT_EQ(d.item.elem_len, c.elem_len) << c.what;
    EXPECT_EQ(d.words_used, c.words) << c.what;
    // One type byte and one form byte, however many address words the item takes.
    EXPECT_EQ(d.desc_used, 2u) << c.what;
    EXPECT_EQ(d.item.data, c.data ? c.data : c.items.addr()) << c.what;
    EXPECT_EQ(d.item.type, static_cast<unsigned char>(c.items.desc()[0])) << c.what;
  }
}

// These codes are accepted with form 0, which is an error for a data type such as INTEGER(4). The
// extra word 99 is there to show that the address cursor stays put too.
TEST(ItemDescriptor, EndCodesConsumeNothing) {
  for (int code : {zt::T_END, zt::T_END_CALL, zt::T_NONE63}) {
    zt::Items it;
    it.desc_raw(code, 0).word(99);
    Decoded d = decode(it);
    EXPECT_EQ(d.status, kOk) << code;
    EXPECT_EQ(d.item.type, code);
    EXPECT_EQ(d.desc_used, 0u) << code;
    EXPECT_EQ(d.words_used, 0u) << code;
  }
}

// A list can span several calls, with the caller keeping both cursors between them. The
// end-of-call descriptor has no word in the address list, so two scalars around it use 2 words
// although three descriptors are passed.
TEST(ItemDescriptor, ContinuationStartsAfterTheEndOfCallDescriptor) {
  int32_t a = 1, b = 2;
  zt::Items it;
  it.ref(zt::T_INT4, &a).end_call().ref(zt::T_INT4, &b).end();
  const char* desc = it.desc();
  zr_word* addr = it.addr();
  Item item;
  ArrayRecord arr;
  ASSERT_EQ(decode_item(&desc, &addr, &item, &arr), kOk);
  EXPECT_EQ(item.data, &a);
  ASSERT_EQ(decode_item(&desc, &addr, &item, &arr), kOk);
  ASSERT_EQ(item.type, zt::T_END_CALL);
  // The caller steps past the type-2 descriptor for the next call.
  desc += 2;
  ASSERT_EQ(decode_item(&desc, &addr, &item, &arr), kOk);
  EXPECT_EQ(item.data, &b);
  EXPECT_EQ(addr, it.addr() + 2);
}

// A rejected item leaves the descriptor cursor where it was, so the lists need no end marker here.
TEST(ItemDescriptor, BadCodesFormsAndRanksAreInvalidArguments) {
  int32_t x = 0;
  struct Case {
    const char* what;
    zt::Items items;
    size_t desc_used;
  };
  std::vector<Case> cases;
  cases.push_back({"type -1", zt::Items().desc_raw(-1, 3).ptr(&x), 0});
  cases.push_back({"type 64", zt::Items().desc_raw(64, 3).ptr(&x), 0});
  cases.push_back({"type 127", zt::Items().desc_raw(127, 3).ptr(&x), 0});
  cases.push_back({"form 0", zt::Items().desc_raw(zt::T_INT4, 0).ptr(&x), 0});
  cases.push_back({"form 11", zt::Items().desc_raw(zt::T_INT4, 11).ptr(&x), 0});
  cases.push_back({"form -3", zt::Items().desc_raw(zt::T_INT4, -3).ptr(&x), 0});
  cases.push_back({"rank 0", zt::Items().desc_raw(zt::T_INT4, ZR_FORM_BOUNDS).word(0).ptr(&x), 0});
  cases.push_back({"rank 8", zt::Items().desc_raw(zt::T_INT4, ZR_FORM_BOUNDS).word(8).ptr(&x), 0});
  // The extents are PTRDIFF_MAX / 4 and 16 with 8-byte elements, so the byte length is about 32
  // times PTRDIFF_MAX and cannot be represented.
  cases.push_back({"length overflow",
                   zt::Items().bounds(zt::T_REAL8, &x, {{1, PTRDIFF_MAX / 4, 8}, {1, 16, 8}}), 0});
  for (Case& c : cases) {
    Decoded d = decode(c.items);
    EXPECT_EQ(d.status, 0xC0000030u) << c.what;
    EXPECT_EQ(d.desc_used, c.desc_used) << c.what;
  }
}

// Unlike codes outside 0 to 63, which return a status, these types and forms end the program.
TEST(ItemDescriptor, InvalidTypesAndFormsTwoAndNineAreInternalFailures) {
  int32_t x = 0;
  struct Case {
    int type, form;
  };
  for (Case c : {Case{0, 3}, Case{3, 3}, Case{4, 3}, Case{18, 3}, Case{27, 3}, Case{41, 3},
                 Case{59, 3}, Case{zt::T_INT4, 2}, Case{zt::T_INT4, 9}}) {
    zt::Items it;
    // Three pointers follow the descriptor so that there are words to read whichever form is
    // tried.
    it.desc_raw(c.type, c.form).ptr(&x).ptr(&x).ptr(&x);
    // The decoder does not return here, so it runs in a child whose exit status is the error
    // number 8.
    zt::ChildResult r = zt::run_in_child([&] { decode(it); });
    EXPECT_EQ(r.exit_code, 8) << c.type << "," << c.form;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test; the source file and line after it may change freely.
    EXPECT_EQ(zt::first_line(r.err).rfind(
                  "forrtl: severe (8): internal consistency check failure, file ", 0),
              0u)
        << r.err;
  }
}

// Each bound triple is lower, upper and stride in bytes, and the first subscript varies fastest.
// Strides 6 and 2 over (1:2,1:3) thus visit 0, 6, 2, 8, 4, 10.
TEST(ItemDescriptor, ArraysWithBoundsAreWalkedInArrayElementOrder) {
  char base[64] = {};
  struct Case {
    const char* what;
    zt::Items items;
    zr_word length, elem_len;
    std::vector<long> offsets;
  };
  std::vector<Case> cases;
  cases.push_back({"(1:2,1:3) strides 4, 8",
                   zt::Items().bounds(zt::T_INT4, base, {{1, 2, 4}, {1, 3, 8}}).end(),
                   24,
                   4,
                   {0, 4, 8, 12, 16, 20}});
  // The length counts element bytes, not the span in memory: 3 elements of 4 bytes give 12 though
  // the last one ends at byte 20.
  cases.push_back({"every other element",
                   zt::Items().bounds(zt::T_INT4, base, {{-1, 1, 8}}).end(),
                   12,
                   4,
                   {0, 8, 16}});
  cases.push_back({"rank 3",
                   zt::Items().bounds(zt::T_INT1, base, {{0, 1, 1}, {0, 1, 2}, {5, 6, 4}}).end(),
                   8,
                   1,
                   {0, 1, 2, 3, 4, 5, 6, 7}});
  cases.push_back({"transposed",
                   zt::Items().bounds(zt::T_INT2, base, {{1, 2, 6}, {1, 3, 2}}).end(),
                   12,
                   2,
                   {0, 6, 2, 8, 4, 10}});
  cases.push_back({"COMPLEX(8): full size per element, half as element length",
                   zt::Items().bounds(zt::T_COMPLEX8, base, {{1, 2, 16}}).end(),
                   32,
                   8,
                   {0, 16}});
  cases.push_back({"CHARACTER*3 with bounds",
                   zt::Items().bounds_len(zt::T_CHAR, base, 3, {{1, 2, 3}, {1, 2, 6}}).end(),
                   12,
                   3,
                   {0, 3, 6, 9}});
  // The second dimension has no elements, which empties the whole array even though the first has
  // two.
  cases.push_back({"upper bound below lower bound",
                   zt::Items().bounds(zt::T_INT4, base, {{1, 2, 4}, {3, 2, 8}}).end(),
                   0,
                   4,
                   {}});
  cases.push_back(
      {"contiguous INTEGER(4)", zt::Items().array(zt::T_INT4, base, 12).end(), 12, 4, {0, 4, 8}});
  // Without bounds a complex array is walked by its real and imaginary parts, so 16 bytes give
  // four stops; with bounds, as in the COMPLEX(8) case above, there is one stop per full element.
  cases.push_back({"contiguous COMPLEX(4) by parts",
                   zt::Items().array(zt::T_COMPLEX4, base, 16).end(),
                   16,
                   4,
                   {0, 4, 8, 12}});
  cases.push_back(
      {"empty contiguous array", zt::Items().array(zt::T_INT4, base, 0).end(), 0, 4, {}});
  cases.push_back({"scalar", zt::Items().ref(zt::T_REAL8, base).end(), 8, 8, {0}});
  for (Case& c : cases) {
    Decoded d = decode(c.items);
    ASSERT_EQ(d.status, kOk) << c.what;
    EXPECT_EQ(d.item.length, c.length) << c.what;
    EXPECT_EQ(d.item.elem_len, c.elem_len) << c.what;
    EXPECT_EQ(offsets(d), c.offsets) << c.what;
    if (d.arr.form >= zt::F_BOUNDS) {
      // Rank and address take two words, an explicit element length one more, and each dimension
      // three. CHARACTER*3 with rank 2 uses 2 + 1 + 6 = 9.
      EXPECT_EQ(d.words_used, 2 + (d.arr.form == zt::F_BOUNDS_LEN) + 3 * size_t(d.arr.rank))
          << c.what;
    }
  }
}

TEST(ItemDescriptor, DerivedTypeBracketsAndKeywordEntries) {
  int32_t x = 0;
  zt::Items it;
  it.struct_begin(3).ref(zt::T_INT4, &x).struct_end().end();
  Decoded d = decode(it);
  ASSERT_EQ(d.status, kOk);
  EXPECT_EQ(d.item.type, zt::T_STRUCT_BEGIN);
  // For a bracket the element length carries the number given to it, here 3, not a size in bytes.
  EXPECT_EQ(d.item.elem_len, 3);
  EXPECT_EQ(d.words_used, 2u);
  EXPECT_EQ(d.desc_used, 2u);

  zt::Items kw(zt::Items::kKeywords);
  kw.key(-12).ref(zt::T_INT4, &x).key(30).chars("abc", 3).end();
  const char* desc = kw.desc();
  zr_word* addr = kw.addr();
  Item item;
  ArrayRecord arr;
  int code = 0;
  ASSERT_EQ(decode_keyword_item(&desc, &addr, &item, &arr, &code), kOk);
  // Keyword codes are signed, so a negative one must come back unchanged.
  EXPECT_EQ(code, -12);
  EXPECT_EQ(item.data, &x);
  ASSERT_EQ(decode_keyword_item(&desc, &addr, &item, &arr, &code), kOk);
  EXPECT_EQ(code, 30);
  EXPECT_EQ(item.length, 3);
  // Each keyword entry takes 4 descriptor bytes, its code included, so two entries end at 8. The
  // end marker read next leaves the cursor there.
  EXPECT_EQ(desc, kw.desc() + 8);
  ASSERT_EQ(decode_keyword_item(&desc, &addr, &item, &arr, &code), kOk);
  EXPECT_EQ(item.type, zt::T_END);
  EXPECT_EQ(desc, kw.desc() + 8);
}

// Both variants look past empty arrays for a later item. They differ at the end of a call, which
// the second reports as no item, and on an element length of 0, which the first still counts as an
// item.
TEST(ItemDescriptor, DataItemFollows) {
  int32_t x = 0;
  char c[4] = {};
  struct Case {
    const char* what;
    zt::Items items;
    int arg;
    int first, second;  // answers of the two variants
  };
  std::vector<Case> cases;
  cases.push_back({"end, arg 0", zt::Items().end(), 0, kNoItem, kNoItem});
  // With argument 2 the plain end of the list is answered as if an item followed.
  cases.push_back({"end, arg 2", zt::Items().end(), 2, kItemFollows, kItemFollows});
  cases.push_back({"end of call", zt::Items().end_call(), 0, kCallEnds, kNoItem});
  cases.push_back({"scalar", zt::Items().ref(zt::T_INT4, &x).end(), 0, kItemFollows, kItemFollows});
  cases.push_back({"empty arrays skipped",
                   zt::Items().array(zt::T_INT4, &x, 0).bounds(zt::T_INT4, &x, {{2, 1, 4}}).end(),
                   0, kNoItem, kNoItem});
  cases.push_back({"empty array then item",
                   zt::Items().array(zt::T_INT4, &x, 0).ref(zt::T_INT4, &x).end_call(), 0,
                   kItemFollows, kItemFollows});
  cases.push_back(
      {"element length 0", zt::Items().char_array(c, 4, 0).end(), 0, kItemFollows, kNoItem});
  // An invalid type is answered as no item; these queries have no status to return.
  cases.push_back({"bad code", zt::Items().desc_raw(70, 3).ptr(&x), 0, kNoItem, kNoItem});
  for (Case& k : cases) {
    // The cursors are passed by value, so both queries start from the same first item.
    EXPECT_EQ(data_item_follows(k.items.desc(), k.items.addr(), k.arg), k.first) << k.what;
    EXPECT_EQ(data_item_follows_nonempty(k.items.desc(), k.items.addr(), k.arg), k.second)
        << k.what;
  }
}
