// ALLOCATE and DEALLOCATE through their entry points: results with STAT=,
// and the severe lines without.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/child.h"
#include "zetrun.h"

// Under the sanitizer an impossible request must fail like the heap does,
// not end the test.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

constexpr int32_t kStat = 1, kSpecial = 2;

TEST(Allocation, ZeroSizeGivesNullWithoutError) {
  void* p = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(for_allocate(0, &p, 0), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(for_alloc_allocatable(0, &p, kStat), 0);
  EXPECT_EQ(p, nullptr);
}

TEST(Allocation, AllocateAndDeallocate) {
  void* p = nullptr;
  ASSERT_EQ(for_alloc_allocatable(64, &p, kStat), 0);
  ASSERT_NE(p, nullptr);
  static_cast<char*>(p)[63] = 1;  // the whole block is usable
  void* old = p;
  // Already allocated: 151 with STAT=, the old storage stays.
  EXPECT_EQ(for_alloc_allocatable(32, &p, kStat), 151);
  EXPECT_EQ(p, old);
  EXPECT_EQ(for_dealloc_allocatable(p, kStat), 0);
  EXPECT_EQ(for_deallocate(nullptr), 0);
}

TEST(Allocation, TreatAsAllocatedFlag) {
  void* p = nullptr;
  EXPECT_EQ(for_alloc_allocatable(8, &p, kStat | kSpecial), 151);
  EXPECT_EQ(p, nullptr);
}

TEST(Allocation, DeallocateOfUnallocated) {
  EXPECT_EQ(for_dealloc_allocatable(nullptr, kStat), 153);
  EXPECT_EQ(for_dealloc_allocatable(nullptr, kSpecial), 0);  // end of scope
}

struct Fatal {
  const char* what;
  void (*run)();
  int status;
  const char* line;
};

TEST(Allocation, FailuresWithoutStatAreSevere) {
  const Fatal cases[] = {
      {"already allocated",
       [] {
         void* p = reinterpret_cast<void*>(16);
         for_alloc_allocatable(8, &p, 0);
       },
       151, "forrtl: severe (151): allocatable array is already allocated"},
      {"not allocated", [] { for_dealloc_allocatable(nullptr, 0); }, 153,
       "forrtl: severe (153): allocatable array or pointer is not allocated"},
      {"no memory",
       [] {
         void* p = nullptr;
         for_allocate(~zr_word(0) >> 1, &p, 0);
       },
       41, "forrtl: severe (41): insufficient virtual memory"},
  };
  for (const Fatal& c : cases) {
    zt::ChildResult r = zt::run_in_child(c.run);
    EXPECT_EQ(r.exit_code, c.status) << c.what;
    // The line is the last thing written (a sanitizer may warn before it).
    EXPECT_NE(r.err.find(std::string(c.line) + "\n"), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST(Allocation, NoMemoryWithStatReturns41AndNullPointer) {
  void* p = reinterpret_cast<void*>(16);
  EXPECT_EQ(for_allocate(~zr_word(0) >> 1, &p, kStat), 41);
  EXPECT_EQ(p, nullptr);
}

}  // namespace
