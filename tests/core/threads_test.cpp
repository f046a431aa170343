// Statements from several threads at once, as programs with parallel loops
// make them: each thread on its own unit, threads sharing one unit, internal
// files, OPEN and CLOSE racing on a unit, and the end of the process while
// other threads write. Checked on the bytes of the files and on what the
// statements return.
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "io/connect_keywords.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

using ct::Keys;

constexpr std::string_view kEol = "\n";  // end of a formatted record and of a message line
constexpr int kThreads = 8;

// WRITE (unit, '(A,I7)') text, n.
int32_t write_record(int32_t unit, const std::string& text, int32_t n,
                     uint32_t flags = zt::ctl::IOSTAT) {
  zt::FormatText f("(A,I7)");
  zt::Items it;
  it.chars(text.data(), text.size()).ref(zt::T_INT4, &n).end();
  zt::StmtBlock b;
  return for_write_seq_fmt(b.get(), unit, flags | zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                           it.desc(), it.addr());
}

// What WRITE (unit, '(A,I7)') text, n gives, without the line end.
std::string record(const std::string& text, int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%7d", n);
  return text + digits;
}

// The expected records of text for n in 0..count-1.
std::string records(const std::string& text, int count) {
  std::string s;
  for (int n = 0; n < count; ++n) s += record(text, n) + std::string(kEol);
  return s;
}

// The file's records, each without its line end; a last record without one
// is kept as it is, so that the comparison shows it.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find(kEol, at);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(at) + "<no line end>");
      break;
    }
    out.push_back(bytes.substr(at, end - at));
    at = end + kEol.size();
  }
  return out;
}

void run_threads(int n, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < n; ++t) threads.emplace_back(body, t);
  for (std::thread& t : threads) t.join();
}

class Threads : public zt::TempDirTest {};

TEST_F(Threads, EachThreadWritesItsOwnUnitAndFile) {
  constexpr int kRecords = 5000;
  std::atomic<int> failures{0};
  run_threads(kThreads, [&](int t) {
    const int32_t unit = 10 + t;
    if (ct::open_file(unit, file("own" + std::to_string(t) + ".txt")) != 0) ++failures;
    for (int n = 0; n < kRecords; ++n) {
      if (write_record(unit, "thread" + std::to_string(t), n) != 0) ++failures;
    }
    if (ct::close_unit(unit) != 0) ++failures;
  });
  EXPECT_EQ(failures, 0);
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(zt::read_file(file("own" + std::to_string(t) + ".txt")),
              records("thread" + std::to_string(t), kRecords));
  }
}

// One unit, every thread: each statement's records come out whole and
// together, each thread's in its own order, none lost. The statements use
// continuation calls and write two records each, so that a unit given up
// between the calls of a statement, or between its records, would show.
TEST_F(Threads, ThreadsSharingAUnitTakeTurnsByStatement) {
  constexpr int kStatements = 2000;
  ASSERT_EQ(ct::open_file(20, file("shared.txt")), 0);
  std::atomic<int> failures{0};
  run_threads(kThreads, [&](int t) {
    const std::string who = "t" + std::to_string(t);
    for (int32_t n = 0; n < kStatements; ++n) {
      zt::FormatText f("(A,I7/A,I7)");
      zt::Items first, second;
      first.chars(who.data(), who.size()).ref(zt::T_INT4, &n).end_call();
      const std::string again = who + "b";
      second.chars(again.data(), again.size()).ref(zt::T_INT4, &n).end();
      zt::StmtBlock b;
      if (for_write_seq_fmt(b.get(), 20, zt::ctl::IOSTAT | zt::ctl::RUNTIME_FORMAT, f.arg(),
                            nullptr, first.desc(), first.addr()) != 0 ||
          for_write_seq_fmt_xmit(b.get(), second.desc(), second.addr()) != 0)
        ++failures;
    }
  });
  ASSERT_EQ(ct::close_unit(20), 0);
  EXPECT_EQ(failures, 0);

  const std::vector<std::string> lines = lines_of(zt::read_file(file("shared.txt")));
  ASSERT_EQ(lines.size(), static_cast<size_t>(2 * kThreads * kStatements));
  std::map<std::string, int> next;  // each thread's next statement number
  for (size_t i = 0; i < lines.size(); i += 2) {
    std::istringstream a(lines[i]), b(lines[i + 1]);
    std::string who, who_b;
    int n = -1, n_b = -2;
    a >> who >> n;
    b >> who_b >> n_b;
    ASSERT_EQ(who_b, who + "b") << "line " << i << ": " << lines[i] << " / " << lines[i + 1];
    ASSERT_EQ(n_b, n) << "line " << i;
    ASSERT_EQ(n, next[who]++) << "line " << i << ": " << lines[i];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next["t" + std::to_string(t)], kStatements);
}

// A thread inside a statement on a unit is refused at once when it starts
// another statement on it (recursive I/O); another thread's statement on
// the unit waits for the first to end.
TEST_F(Threads, SecondThreadWaitsAndTheSameThreadIsRefused) {
  ASSERT_EQ(ct::open_file(21, file("turns.txt")), 0);
  zt::FormatText f("(A,A)");
  zt::Items first, last;
  first.chars("first ", 6).end_call();
  last.chars("statement", 9).end();
  zt::StmtBlock b;
  ASSERT_EQ(for_write_seq_fmt(b.get(), 21, zt::ctl::IOSTAT | zt::ctl::RUNTIME_FORMAT, f.arg(),
                              nullptr, first.desc(), first.addr()),
            0);
  std::atomic<bool> other_done{false};
  std::thread other([&] {
    EXPECT_EQ(write_record(21, "other", 1), 0);
    other_done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(other_done);
  EXPECT_EQ(write_record(21, "recursive", 2), 40);
  EXPECT_EQ(for_write_seq_fmt_xmit(b.get(), last.desc(), last.addr()), 0);
  other.join();
  ASSERT_EQ(ct::close_unit(21), 0);
  EXPECT_EQ(zt::read_file(file("turns.txt")),
            "first statement" + std::string(kEol) + record("other", 1) + std::string(kEol));
}

// write(label, '(I9)') i and read(label, *) back, in a parallel loop, and
// list-directed internal WRITE: every thread's internal files are its own.
TEST_F(Threads, InternalWritesAndReadsRunInParallel) {
  constexpr int kValues = 20000;
  std::atomic<int> wrong{0};
  run_threads(kThreads, [&](int t) {
    for (int32_t i = t * kValues; i < (t + 1) * kValues; ++i) {
      char label[12];
      std::memset(label, '?', sizeof label);
      {
        zt::FormatText f("(I9)");
        zt::Items it;
        it.chars(label, sizeof label).ref(zt::T_INT4, &i).end();
        zt::StmtBlock b;
        if (for_write_int_fmt(b.get(), zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr, it.desc(),
                              it.addr()) != 0) {
          ++wrong;
          continue;
        }
      }
      char field[16];
      std::snprintf(field, sizeof field, "%9d   ", static_cast<int>(i));
      if (std::string(label, sizeof label) != field) ++wrong;
      const std::string want = std::to_string(i);
      int32_t back = -1;
      {
        zt::Items it;
        it.chars(label, sizeof label).ref(zt::T_INT4, &back).end();
        zt::StmtBlock b;
        if (for_read_int_lis(b.get(), 0, it.desc(), it.addr()) != 0 || back != i) ++wrong;
      }
      char listed[16];
      {
        zt::Items it;
        it.chars(listed, sizeof listed).ref(zt::T_INT4, &i).end();
        zt::StmtBlock b;
        if (for_write_int_lis(b.get(), 0, it.desc(), it.addr()) != 0) ++wrong;
      }
      std::istringstream words(std::string(listed, sizeof listed));
      std::string word, rest;
      if (!(words >> word) || word != want || (words >> rest)) ++wrong;
    }
  });
  EXPECT_EQ(wrong, 0);
}

// OPEN and CLOSE of one unit race from every thread (the unit's LUB is
// removed and made again under the others), while each thread also opens,
// writes and closes units of its own.
TEST_F(Threads, OpenAndCloseRaceOnOneUnitAndOnOwnUnits) {
  constexpr int kRounds = 300;
  const std::string shared = file("raced.txt");
  std::atomic<int> failures{0};
  run_threads(kThreads, [&](int t) {
    const int32_t own = 200 + 521 * t;  // every thread's unit in one hash chain
    const std::string mine = file("round" + std::to_string(t) + ".txt");
    for (int r = 0; r < kRounds; ++r) {
      if (Keys().text(ct::K_FILE, shared).text(ct::K_POSITION, "APPEND").open(30) != 0) ++failures;
      if (ct::close_unit(30) != 0) ++failures;
      if (Keys().text(ct::K_FILE, mine).text(ct::K_POSITION, "APPEND").open(own) != 0 ||
          write_record(own, "round", r) != 0 || ct::close_unit(own) != 0)
        ++failures;
    }
  });
  EXPECT_EQ(failures, 0);
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(zt::read_file(file("round" + std::to_string(t) + ".txt")), records("round", kRounds));
  }
}

// OPEN with NEWUNIT= from every thread at once: each gets a number of its
// own while it is connected, so every thread's records reach its own file.
TEST_F(Threads, NewUnitNumbersDrawnByThreadsAtOnce) {
  constexpr int kRounds = 300;
  std::atomic<int> failures{0};
  run_threads(kThreads, [&](int t) {
    const std::string mine = file("new" + std::to_string(t) + ".txt");
    for (int r = 0; r < kRounds; ++r) {
      int32_t unit = 0;
      if (Keys().text(ct::K_FILE, mine)
                  .text(ct::K_POSITION, "APPEND")
                  .address(ZR_KEY_NEWUNIT, &unit)
                  .open(0) != 0 ||
          unit > -10 || write_record(unit, "new", r) != 0 || ct::close_unit(unit) != 0)
        ++failures;
    }
  });
  EXPECT_EQ(failures, 0);
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(zt::read_file(file("new" + std::to_string(t) + ".txt")), records("new", kRounds));
  }
}

// PRINT and WRITE (6, ...) share the console's line: their records come out
// whole, however the threads mix them.
TEST_F(Threads, ConsoleUnitsSharedBetweenThreadsKeepRecordsWhole) {
  constexpr int kRecords = 500;
  zt::ChildResult r = zt::run_in_child([&] {
    run_threads(kThreads, [&](int t) {
      for (int n = 0; n < kRecords; ++n) {
        if (write_record(t % 2 ? 6 : -1, "console" + std::to_string(t), n) != 0) _exit(81);
      }
    });
    for_rtl_finish_();
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, int> next;
  size_t count = 0;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line); ++count) {
    std::istringstream words(line);
    std::string who;
    int n = -1;
    words >> who >> n;
    ASSERT_EQ(n, next[who]++) << line;
  }
  EXPECT_EQ(count, static_cast<size_t>(kThreads * kRecords));
}

// A statement whose implicit open fails leaves its unit reset for the next
// one; threads failing on one unit at once each get the failure, and the
// unit stays held by one of them at a time while it is reset.
TEST_F(Threads, FailedImplicitOpensOfOneUnitAtOnce) {
  const std::string missing = file("no_such_directory") + "/fort.31";
  ASSERT_EQ(setenv("FORT31", missing.c_str(), 1), 0);
  std::atomic<int> wrong{0};
  run_threads(kThreads, [&](int t) {
    for (int r = 0; r < 200; ++r) {
      if (write_record(31, "lost", t) != 29) ++wrong;  // file not found
    }
  });
  unsetenv("FORT31");
  EXPECT_EQ(wrong, 0);
}

// The end of the process from one thread while the others write: one
// message, the ender's exit status, and every other thread's file made of
// whole records (flushed and closed, or, for a unit whose statement was
// under way, what its earlier statements wrote).
TEST_F(Threads, EndInOneThreadWhileOthersWrite) {
  struct Case {
    const char* what;
    void (*end)(int32_t unit);
    int exit_code;
    std::string err;
  } cases[] = {
      {"severe error",
       [](int32_t unit) {
         int32_t n = 0;
         zt::Items it;
         it.ref(zt::T_INT4, &n).end();
         zt::StmtBlock b;
         for_read_seq_lis(b.get(), unit, 0, it.desc(), it.addr());
       },
       24, "forrtl: severe (24): end-of-file during read, unit 50, file "},
      {"STOP", [](int32_t) { for_stop("", 0); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string empty = file("empty.txt");
    zt::write_file(empty, "");
    zt::ChildResult r = zt::run_in_child([&] {
      std::atomic<int> started{0};
      std::vector<std::thread> writers;
      for (int t = 0; t < kThreads - 1; ++t) {
        writers.emplace_back([&, t] {
          const int32_t unit = 10 + t;
          if (ct::open_file(unit, file("w" + std::to_string(t) + ".txt")) != 0) _exit(81);
          for (int n = 0;; ++n) {
            if (write_record(unit, "w", n) != 0) _exit(82);
            if (n == 100) ++started;
          }
        });
      }
      while (started < kThreads - 1) std::this_thread::yield();
      if (ct::open_file(50, empty) != 0) _exit(83);
      c.end(50);
      _exit(84);
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + empty + std::string(kEol));
    for (int t = 0; t < kThreads - 1; ++t) {
      SCOPED_TRACE(t);
      const std::vector<std::string> lines = lines_of(
          zt::read_file(file("w" + std::to_string(t) + ".txt")));
      EXPECT_GT(lines.size(), 100u);
      for (size_t n = 0; n < lines.size(); ++n)
        ASSERT_EQ(lines[n], record("w", static_cast<int>(n)));
    }
  }
}

}  // namespace
