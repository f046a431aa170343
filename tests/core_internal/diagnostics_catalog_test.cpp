// The message catalog: its size, order, severities and a sample of texts.
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "core/identification.h"
#include "core/message_catalog.h"

namespace {

using namespace zr;

TEST(Catalog, HasEveryNumberOnceInOrder) {
  ASSERT_EQ(kCatalogSize, 368u);
  for (size_t i = 1; i < kCatalogSize; ++i) {
    EXPECT_LT(error_number(kCatalog[i - 1].status), error_number(kCatalog[i].status)) << i;
  }
  // The numbers, as ranges.
  std::set<uint32_t> numbers;
  for (size_t i = 0; i < kCatalogSize; ++i) numbers.insert(error_number(kCatalog[i].status));
  std::set<uint32_t> expected;
  auto range = [&](uint32_t a, uint32_t b) {
    for (uint32_t n = a; n <= b; ++n) expected.insert(n);
  };
  range(0, 6), range(8, 11), range(17, 84), range(87, 89), range(93, 95), range(108, 108);
  range(120, 120), range(130, 131), range(133, 172), range(200, 201), range(256, 268);
  range(297, 300), range(540, 759);
  EXPECT_EQ(numbers, expected);
}

TEST(Catalog, Severities) {
  const std::set<uint32_t> info = {3, 4, 5, 6, 11, 58, 95, 267, 297, 298, 299, 300};
  const std::set<uint32_t> errors = {63, 65, 69, 72, 73, 74, 75, 76, 78, 79, 89, 200, 266};
  for (size_t i = 0; i < kCatalogSize; ++i) {
    status_t s = kCatalog[i].status;
    uint32_t n = error_number(s);
    status_t sev = n == 0 ? 0 : info.count(n) ? kSevInfo : errors.count(n) ? kSevError : kSevSevere;
    EXPECT_EQ(s, sev | n) << n;
    EXPECT_EQ(catalog_text(s), kCatalog[i].text);
    EXPECT_NE(std::string(kCatalog[i].text), "") << n;
  }
  // Looked up by the exact status: the number with another severity is absent.
  EXPECT_EQ(catalog_text(severe(63)), nullptr);
  EXPECT_EQ(catalog_text(error(24)), nullptr);
  EXPECT_EQ(catalog_text(severe(7)), nullptr);
}

TEST(Catalog, Texts) {
  struct Case {
    status_t s;
    const char* text;
  } cases[] = {
      {0x00000000, "operation completed successfully"},
      {0x40000006, kIdentification},
      {0xC0000008, "internal consistency check failure, file %s, line %d"},
      {0xC000001D, "file not found, unit %d, file %s"},
      {0x4000003A, "format syntax error at or near %.*s"},
      {0x8000003F, "output conversion error, unit %d, file %s"},
      {0xC000009C, "GENTRAP code = 0x%lx (%ld)"},
      {0xC0000098, "unresolved contention for Zet Fortran RTL global resource"},
      {0xC00000C9, "Intel Pentium fdiv flaw detected, please update the processor"},
      {0xC000010C, "end of record during read, unit %d, file %s"},
      {0x4000012B, "%d floating divide-by-zero traps"},
      {0xC000021C, "array or substring subscript expression out of range"},
      {0xC000028B, "%c or $ : nonstandard edit descriptor in format"},
      {0xC0000299, "Subscript %d of %s (value %d) is out of range (%d:%d)"},
      {0xC00002E8, "Out of range: DIM argument (%d) to UBOUND greater than array rank (%d)"},
      {0xC00002F7, "Illegal subcript in namelist input record"},
  };
  for (const Case& c : cases) EXPECT_STREQ(catalog_text(c.s), c.text) << std::hex << c.s;
}

}  // namespace
