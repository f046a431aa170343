// Namelist WRITE and READ on internal files: one record per element of a
// CHARACTER array, a scalar as one record, what reads back, and the ends of
// the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "transfer/namelist_fixture.h"

namespace {

using namespace nt;
using zt::Items;

constexpr uint32_t kEnd = ZR_CF_END_RETURN;

// A group G of an integer, an array of three integers, a real and a
// character member, with the internal file as the first item.
struct Group {
  int32_t a = 1;
  int32_t b[3] = {4, 5, 6};
  float x = 2.5f;
  char c[4] = {'i', 't', '\'', 's'};
  Items items(char* file, size_t total, size_t elem) {
    Items it;
    it.char_array(file, total, elem);
    group(it, "G");
    name(it, "A").ref(zt::T_INT4, &a);
    name(it, "B").array(zt::T_INT4, b, sizeof b);
    name(it, "X").ref(zt::T_REAL4, &x);
    name(it, "C").chars(c, 4);
    it.end();
    return it;
  }
};

std::string record(const char* file, size_t i, size_t len) {
  std::string r(file + i * len, len);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

TEST(NamelistInternal, WriteGivesOneRecordPerElement) {
  char file[8][30];
  std::memset(file, '#', sizeof file);
  Group g;
  Items it = g.items(&file[0][0], sizeof file, 30);
  zt::StmtBlock blk;
  ASSERT_EQ(for_write_int_nml(blk.get(), kStd | kIostat, it.desc(), it.addr()), 0);
  const char* want[] = {" &G", " A       =           1,",
                        // A value that does not fit goes to the next element.
                        " B       =           4,", "            5,           6,",
                        " X       =   2.500000    ,", " C       = 'it''s'", " /"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(record(&file[0][0], i, 30), want[i]) << i;
  EXPECT_EQ(std::string(file[7], 30), std::string(30, '#')) << "a record not written stays";
  EXPECT_EQ(blk.lub(), 0) << "the statement has ended";
}

TEST(NamelistInternal, WhatIsWrittenReadsBack) {
  for (uint32_t form : {0u, kStd}) {
    SCOPED_TRACE(form ? "&G ... /" : "$G ... $END");
    char file[12][40];
    Group out;
    Items w = out.items(&file[0][0], sizeof file, 40);
    zt::StmtBlock blk;
    ASSERT_EQ(for_write_int_nml(blk.get(), form | kIostat, w.desc(), w.addr()), 0);
    Group in;
    in.a = 0;
    in.b[0] = in.b[1] = in.b[2] = 0;
    in.x = 0;
    std::memset(in.c, ' ', 4);
    Items r = in.items(&file[0][0], sizeof file, 40);
    ASSERT_EQ(for_read_int_nml(blk.get(), form | kIostat, r.desc(), r.addr()), 0);
    EXPECT_EQ(in.a, 1);
    EXPECT_EQ(in.b[2], 6);
    EXPECT_EQ(in.x, 2.5f);
    EXPECT_EQ(std::string(in.c, 4), "it's");
  }
}

TEST(NamelistInternal, ReadFromAScalarAndFromElements) {
  Group g;
  std::string scalar = "&G A=7, X=9.5, C='abcd' /";
  Items it = g.items(scalar.data(), scalar.size(), scalar.size());
  zt::StmtBlock blk;
  ASSERT_EQ(for_read_int_nml(blk.get(), kStd | kIostat, it.desc(), it.addr()), 0);
  EXPECT_EQ(g.a, 7);
  EXPECT_EQ(g.x, 9.5f);
  EXPECT_EQ(std::string(g.c, 4), "abcd");

  // A value list goes on in the next element.
  char lines[3][16];
  std::memset(lines, ' ', sizeof lines);
  std::memcpy(lines[0], "&G B=1 2", 8);
  std::memcpy(lines[1], " 3, A=-2 /", 10);
  Items el = g.items(&lines[0][0], sizeof lines, 16);
  ASSERT_EQ(for_read_int_nml(blk.get(), kStd | kIostat, el.desc(), el.addr()), 0);
  EXPECT_EQ(g.b[0], 1);
  EXPECT_EQ(g.b[2], 3);
  EXPECT_EQ(g.a, -2);
}

TEST(NamelistInternal, EndsOfTheFile) {
  Group g;
  zt::StmtBlock blk;
  // A group that needs more records than the file has.
  char small[2][30];
  Items w = g.items(&small[0][0], sizeof small, 30);
  EXPECT_EQ(for_write_int_nml(blk.get(), kStd | kIostat, w.desc(), w.addr()), 66);
  // Input that ends before the group's end.
  std::string open = "&G A=3,";
  Items r = g.items(open.data(), open.size(), open.size());
  EXPECT_EQ(for_read_int_nml(blk.get(), kStd | kIostat | kEnd, r.desc(), r.addr()), -1);
  // No group at all.
  std::string other = "&H A=3 /";
  Items h = g.items(other.data(), other.size(), other.size());
  EXPECT_EQ(for_read_int_nml(blk.get(), kStd | kIostat | kEnd, h.desc(), h.addr()), -1);
  EXPECT_EQ(blk.lub(), 0);
}

}  // namespace
