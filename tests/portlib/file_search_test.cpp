// Wildcard searches: GETFILEINFOQQ's records and handles, DELFILESQQ.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "portlib_fixture.h"

namespace {

using pt::len;

// The values of a handle that are not a running search: kFirst asks for a new one, kLast reports
// the end, kError a search that could not be made. A running search has a handle above 0.
constexpr int32_t kFirst = -1, kLast = -2, kError = -3;

// The 273 bytes of a file-information record, built field by field.
std::string record(int32_t created, int32_t written, int32_t accessed, int32_t length,
                   uint16_t permit, const std::string& name) {
  // Four 4-byte numbers, 2 bytes of permit bits and a 255-byte name padded with blanks: 16 + 2 +
  // 255 = 273. The fields are joined without gaps, so a comparison with bytes_of also fails if
  // zr_file_info has padding between its members.
  std::string r;
  for (int32_t v : {created, written, accessed, length}) r.append(reinterpret_cast<char*>(&v), 4);
  r.append(reinterpret_cast<char*>(&permit), 2);
  r += pt::padded(name, 255);
  return r;
}

std::string empty_record() { return record(-1, -1, -1, -1, 0xFFFF, ""); }

std::string bytes_of(const zr_file_info& info) {
  return std::string(reinterpret_cast<const char*>(&info), sizeof info);
}

// The creation time the file system keeps for path, or -1.
int32_t creation_time(const std::string& path) {
  struct statx sx;
  // statx can succeed on a file system that keeps no creation time, so the mask has to be checked
  // before the field is used.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
    return -1;
  return static_cast<int32_t>(sx.stx_btime.tv_sec);
}

void set_times(const std::string& path, time_t accessed, time_t written) {
  // utimensat takes the access time first and the modification time second, the reverse of their
  // order in the record.
  timespec ts[2] = {{accessed, 0}, {written, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
}

class FileSearchTest : public zt::TempDirTest {
 protected:
  // Every record of a search for pattern, until the result is 0.
  std::vector<std::string> names_of(const std::string& pattern) {
    std::vector<std::string> names;
    zr_file_info info;
    int32_t h = kFirst;
    // The limit keeps a search that never reports its end from hanging the test. Such a search
    // fails the check on the handle below.
    for (int i = 0; i < 100; ++i) {
      int32_t n = GETFILEINFOQQ(pattern.data(), len(pattern), &info, &h);
      if (n == 0) break;
      // The result is the length of the name. It is needed here because the name field is filled
      // up with blanks and not ended by a zero byte.
      names.push_back(std::string(info.name, static_cast<size_t>(n)));
    }
    EXPECT_EQ(h, kLast) << pattern;
    return names;
  }
};

TEST_F(FileSearchTest, RecordsAreExactAndTheSearchEndsWithHandleLast) {
  zt::write_file(file("one.dat"), "12345");
  zt::write_file(file("two.dat"), std::string(70000, 'x'));
  zt::write_file(file("three.txt"), "");
  // The four times all differ, so a record with swapped fields or with another file's times cannot
  // pass.
  set_times(file("one.dat"), 1000000000, 1100000000);
  set_times(file("two.dat"), 1200000000, 1300000000);
  chmod(file("two.dat").c_str(), 0444);

  zr_file_info info;
  int32_t h = kFirst;
  const std::string pattern = "*.dat   ";
  EXPECT_EQ(GETFILEINFOQQ(pattern.data(), len(pattern), &info, &h), 7);
  EXPECT_GT(h, 0);
  EXPECT_EQ(bytes_of(info), record(creation_time(file("one.dat")), 1100000000, 1000000000, 5,
                                   ZR_FILE_ARCHIVE, "one.dat"));
  const int32_t handle = h;
  // The handle alone carries the search on: no pattern is given, and the handle keeps its value
  // until the end. The names come in sorted order, "one.dat" before "two.dat".
  EXPECT_EQ(GETFILEINFOQQ(nullptr, 0, &info, &h), 7);
  EXPECT_EQ(h, handle);
  EXPECT_EQ(bytes_of(info), record(creation_time(file("two.dat")), 1300000000, 1200000000, 70000,
                                   ZR_FILE_ARCHIVE | ZR_FILE_READONLY, "two.dat"));
  EXPECT_EQ(GETFILEINFOQQ(nullptr, 0, &info, &h), 0);
  EXPECT_EQ(h, kLast);
  EXPECT_EQ(bytes_of(info), empty_record());

  // After the end, and after an error, a call gives the empty form again.
  for (int32_t start : {kLast, kError}) {
    // Fills the record with other bytes first, so the empty form must come from this call and not
    // from the one before.
    std::memset(&info, 'z', sizeof info);
    h = start;
    EXPECT_EQ(GETFILEINFOQQ(pattern.data(), len(pattern), &info, &h), 0);
    EXPECT_EQ(h, kLast);
    EXPECT_EQ(bytes_of(info), empty_record());
  }
}

// Records a unit has written count, though the file may not have them yet.
TEST_F(FileSearchTest, TheLengthCountsRecordsStillOnTheirWay) {
  // The unit stays open during the search, so the length is asked for while the record may still
  // be in the unit's buffer.
  ASSERT_EQ(pt::open_file(40, file("out.txt"), {{pt::K_STATUS, "NEW"}}), 0);
  ASSERT_EQ(pt::write_text(40, "abc"), 0);
  zr_file_info info;
  int32_t h = kFirst;
  EXPECT_EQ(GETFILEINFOQQ("out.txt", 7, &info, &h), 7);
  EXPECT_EQ(info.length, 4);  // "abc" and its line end
  EXPECT_EQ(GETFILEINFOQQ(nullptr, 0, &info, &h), 0);
  pt::close_unit(40);
}

TEST_F(FileSearchTest, NoMatchEndsAndAnUnreadableDirectoryIsAnError) {
  zr_file_info info;
  int32_t h = kFirst;
  EXPECT_EQ(GETFILEINFOQQ("*.none", 6, &info, &h), 0);
  EXPECT_EQ(h, kLast);
  EXPECT_EQ(bytes_of(info), empty_record());

  h = kFirst;
  errno = 0;
  EXPECT_EQ(GETFILEINFOQQ("nodir/*", 7, &info, &h), 0);
  EXPECT_EQ(h, kError);
  EXPECT_EQ(GETLASTERRORQQ(), ENOENT);
  EXPECT_EQ(bytes_of(info), empty_record());

  // An unknown handle gives kError, unlike kLast and kError as start values, which both give
  // kLast.
  h = 12345;  // never handed out
  EXPECT_EQ(GETFILEINFOQQ("*", 1, &info, &h), 0);
  EXPECT_EQ(h, kError);
}

TEST_F(FileSearchTest, StarQuestionMarkAndAFinalDotStar) {
  for (const char* n : {"a.f90", "b.f90", "ab", ".hidden", "a.b.c", "x1.txt", "x22.txt"})
    zt::write_file(file(n), "");
  ASSERT_EQ(MAKEDIRQQ("sub", 3), -1);
  zt::write_file(file("sub/in.f90"), "");
  using V = std::vector<std::string>;
  struct Case {
    std::string pattern;
    V names;
  } cases[] = {
      {"*.f90", {"a.f90", "b.f90"}},
      {"x?.txt", {"x1.txt"}},
      {"a*", {"a.b.c", "a.f90", "ab"}},
      {"ab.*", {"ab"}},  // a final ".*" also matches no extension
      {"*.*", {".", "..", ".hidden", "a.b.c", "a.f90", "ab", "b.f90", "sub", "x1.txt", "x22.txt"}},
      {"sub/*.f90", {"in.f90"}},
      {"C:sub/*", {".", "..", "in.f90"}},
      {"ab", {"ab"}},
      {"sub", {"sub"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names_of(c.pattern), c.names) << c.pattern;
}

TEST_F(FileSearchTest, DirectoriesAndHiddenFilesHaveTheirBits) {
  ASSERT_EQ(MAKEDIRQQ("sub", 3), -1);
  zt::write_file(file(".dot"), "");
  mkfifo(file("pipe").c_str(), 0644);
  struct Case {
    std::string pattern;
    uint16_t permit;
  } cases[] = {
      {"sub", ZR_FILE_DIR},
      {".dot", ZR_FILE_HIDDEN | ZR_FILE_ARCHIVE},
      {"pipe", ZR_FILE_SYSTEM},
  };
  for (const Case& c : cases) {
    zr_file_info info;
    int32_t h = kFirst;
    ASSERT_GT(GETFILEINFOQQ(c.pattern.data(), len(c.pattern), &info, &h), 0) << c.pattern;
    EXPECT_EQ(info.permit, c.permit) << c.pattern;
    // Steps past the single match, so the search reaches its end before the next case starts.
    EXPECT_EQ(GETFILEINFOQQ(nullptr, 0, &info, &h), 0);
  }
}

TEST_F(FileSearchTest, DeleteFilesSparesReadOnlyHiddenSystemFilesAndDirectories) {
  for (const char* n : {"a.tmp", "b.tmp", "keep.txt", ".h.tmp", "ro.tmp"})
    zt::write_file(file(n), "");
  chmod(file("ro.tmp").c_str(), 0444);
  ASSERT_EQ(MAKEDIRQQ("d.tmp", 5), -1);
  mkfifo(file("p.tmp").c_str(), 0644);
  // These two match "*.tmp" by name but lie one level down, so the first deletion must not reach
  // them.
  zt::write_file(file("d.tmp/x.tmp"), "");
  zt::write_file(file("d.tmp/y.tmp"), "");

  // Six names in the directory match. The hidden file, the read-only one, the directory and the
  // pipe are spared, which leaves a.tmp and b.tmp, a count of 2.
  EXPECT_EQ(DELFILESQQ("*.tmp  ", 7), 2);
  auto left = zt::file_exists;
  EXPECT_FALSE(left(file("a.tmp")));
  EXPECT_FALSE(left(file("b.tmp")));
  for (const char* n : {"keep.txt", ".h.tmp", "ro.tmp", "d.tmp", "p.tmp", "d.tmp/x.tmp"})
    EXPECT_TRUE(left(file(n))) << n;

  // The paths are built from the pattern's directory.
  EXPECT_EQ(DELFILESQQ("d.tmp/?.tmp", 11), 2);
  EXPECT_FALSE(left(file("d.tmp/x.tmp")));
  EXPECT_EQ(DELFILESQQ("*.none", 6), 0);
  // A directory that does not exist gives 0, the same as a pattern without a match.
  EXPECT_EQ(DELFILESQQ("nodir/*", 7), 0);
}

// Threads searching at once, each with searches of its own in flight,
// each get every name of their own pattern, in order, and nothing else.
TEST_F(FileSearchTest, ThreadsSearchAtOnce) {
  constexpr int kThreads = 8;
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < 5; ++k)
      zt::write_file(file("t" + std::to_string(t) + "_" + std::to_string(k) + ".dat"), "x");
  }
  // One list for each thread, all made before the threads start. A thread adds only to its own
  // list and the lists are read after the joins, so no lock is needed.
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run. The other captures
    // outlive the threads, which are joined below.
    pool.emplace_back([&, t] {
      const std::string pattern = dir() + "/t" + std::to_string(t) + "_*.dat";
      std::vector<std::string> want;
      for (int k = 0; k < 5; ++k)
        want.push_back("t" + std::to_string(t) + "_" + std::to_string(k) + ".dat");
      for (int round = 0; round < 200; ++round) {
        // Two searches of this thread side by side, stepped in turn.
        zr_file_info a, b;
        int32_t ha = kFirst, hb = kFirst;
        std::vector<std::string> got_a, got_b;
        // Ten steps for five names: the sixth call reports the end, and the four after it start
        // from kLast and must add nothing.
        for (int i = 0; i < 10; ++i) {
          int32_t n = GETFILEINFOQQ(pattern.data(), len(pattern), &a, &ha);
          if (n > 0) got_a.emplace_back(a.name, static_cast<size_t>(n));
          int32_t m = GETFILEINFOQQ(pattern.data(), len(pattern), &b, &hb);
          if (m > 0) got_b.emplace_back(b.name, static_cast<size_t>(m));
        }
        if (got_a != want || got_b != want || ha != kLast || hb != kLast) {
          failures[t].push_back(pattern + " round " + std::to_string(round));
          // Ends this thread at its first bad round; the others go on.
          return;
        }
      }
    });
  }
  for (std::thread& p : pool) p.join();
  // front() is evaluated only when the check fails, that is, when the list has an entry.
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
}

}  // namespace
