// Records that wait in the library's write buffer belong to their own unit:
// a failure to write them is reported on that unit (its next statement, its
// CLOSE or the end of the program) with its file name and the system's
// reason, and another unit's statement goes on unaffected; a read through
// any unit sees them. However a program ends (a Fortran main, a C main that
// returns or calls exit, the library unloaded, the process killed) its units
// are closed and no scratch file is left behind.
#include <gtest/gtest.h>
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/connect_keywords.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

using ct::Keys;

constexpr std::string_view kEol = "\n";  // end of a formatted record and of a message line
constexpr uint32_t kCompatUnformatted = 1u << 29;

// WRITE (unit, '(A)') text.
int32_t write_line(int32_t unit, const std::string& text, uint32_t flags = zt::ctl::IOSTAT) {
  zt::FormatText f("(A)");
  zt::Items it;
  it.chars(text.data(), text.size()).end();
  zt::StmtBlock b;
  return for_write_seq_fmt(b.get(), unit, flags | zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                           it.desc(), it.addr());
}

// READ (unit, '(A)') into a blank-filled variable of 20 characters.
int32_t read_line(int32_t unit, std::string* text) {
  zt::FormatText f("(A)");
  char buf[20] = {};
  zt::Items it;
  it.chars(buf, sizeof buf).end();
  zt::StmtBlock b;
  int32_t r = for_read_seq_fmt(b.get(), unit, zt::ctl::IOSTAT | zt::ctl::RUNTIME_FORMAT, f.arg(),
                               nullptr, it.desc(), it.addr());
  text->assign(buf, sizeof buf);
  text->erase(text->find_last_not_of(' ') + 1);
  return r;
}

int32_t rewind_unit(int32_t unit) {
  zt::StmtBlock b;
  return for_rewind(b.get(), unit, zt::ctl::IOSTAT);
}

// From here on no file of the process may grow beyond n bytes: a write that
// would fails with "File too large" instead of ending the process.
void limit_file_size(rlim_t n) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = {n, n};
  if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(80);
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

class WriteBehind : public zt::TempDirTest {
 protected:
  void SetUp() override {
    zt::TempDirTest::SetUp();
    a_ = file("a.txt");
    b_ = file("b.txt");
  }
  zt::ScopedEnv fort0{"FORT0", nullptr};
  std::string a_, b_;
  const std::string record_a_ = std::string(100, 'a');
  // The two lines that report the records a unit lost.
  static std::string lost_message(int unit, const std::string& name) {
    const std::string eol(kEol);
    return "forrtl: File too large" + eol + "forrtl: severe (38): error during write, unit " +
           std::to_string(unit) + ", file " + name + eol;
  }
  std::string lost_a_message() const { return lost_message(10, a_); }

  // The first record goes out at once (the file is cut after a unit's
  // first write); the second waits.
  int32_t write_a_records() const { return write_line(10, "first") | write_line(10, record_a_); }

  // Unit 10's record waits in the buffer when its file can no longer grow;
  // a READ through unit 11, connected to the same file, then has to write it
  // out first, and reads on unaffected. cc: unit 10's CARRIAGECONTROL=, when
  // given.
  void lose_record_of_a_while_reading_it(const char* cc = nullptr) const {
    Keys a;
    a.text(ct::K_FILE, a_).num(ct::K_SHARED, 1);
    if (cc) a.text(ct::K_CARRIAGECONTROL, cc);
    if (a.open(10) ||
        Keys().text(ct::K_FILE, a_).num(ct::K_SHARED, 1).text(ct::K_ACTION, "READ").open(11))
      _exit(81);
    if (write_a_records() != 0) _exit(82);
    limit_file_size(64);
    std::string got;
    if (read_line(11, &got) != 0) _exit(83);
  }
};

TEST_F(WriteBehind, LostRecordIsReportedOnItsOwnUnitAtItsNextStatement) {
  struct Case {
    const char* what;
    int32_t (*next)();  // unit 10's next statement, with IOSTAT=
    const char* cc = nullptr;
  } cases[] = {
      {"WRITE", [] { return write_line(10, "more"); }},
      {"READ",
       [] {
         std::string t;
         return read_line(10, &t);
       }},
      {"REWIND", [] { return rewind_unit(10); }},
      {"CLOSE", [] { return ct::close_unit(10); }},
      // CLOSE first writes the line feed the last record owes.
      {"CLOSE, FORTRAN carriage control", [] { return ct::close_unit(10); }, "FORTRAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(a_.c_str());
    zt::ChildResult r = zt::run_in_child([&] {
      lose_record_of_a_while_reading_it(c.cc);
      if (c.next() != 38) _exit(84);
      // Reported once; unit 11 never noticed.
      if (ct::close_unit(10) != 0) _exit(85);
      if (ct::close_unit(11) != 0) _exit(86);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(WriteBehind, LostRecordWithoutIostatEndsTheProgramNamingItsFile) {
  struct Case {
    const char* what;
    void (*next)();  // unit 10's next statement, without IOSTAT=
  } cases[] = {
      {"WRITE", [] { write_line(10, "more", 0); }},
      {"CLOSE", [] { Keys().close(10, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(a_.c_str());
    zt::ChildResult r = zt::run_in_child([&] {
      lose_record_of_a_while_reading_it();
      c.next();
      _exit(87);
    });
    EXPECT_EQ(r.err, lost_a_message());
    EXPECT_EQ(r.exit_code, 38);
  }
}

// The last records of a unit are still waiting when the program ends; the
// end cannot write them.
TEST_F(WriteBehind, LostLastRecordIsReportedAtTheEndOfTheProgram) {
  struct Case {
    const char* what;
    void (*end)();
  } cases[] = {
      {"for_rtl_finish_",
       [] {
         for_rtl_finish_();
         _exit(0);
       }},
      {"STOP", [] { for_stop("", 0); }},
      {"exit() of a C main", [] { std::exit(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(a_.c_str());
    zt::ChildResult r = zt::run_in_child([&] {
      if (ct::open_file(10, a_) || write_a_records() != 0) _exit(81);
      limit_file_size(64);
      c.end();
      _exit(88);
    });
    EXPECT_EQ(r.err, lost_a_message());
    EXPECT_EQ(r.exit_code, 38);
  }
}

// Each unit's loss is reported, though the first report ends the program:
// the exit handler goes on closing the units after it.
TEST_F(WriteBehind, EveryUnitsLostRecordIsReportedAtTheEnd) {
  zt::ChildResult r = zt::run_in_child([&] {
    if (ct::open_file(10, a_) || ct::open_file(11, b_)) _exit(81);
    if (write_line(10, "first") || write_line(11, "first")) _exit(82);
    if (write_line(10, record_a_) != 0) _exit(83);
    limit_file_size(64);
    // Both records wait for the end, which cannot write them.
    if (write_line(11, record_a_) != 0) _exit(84);
    for_rtl_finish_();
    _exit(85);
  });
  EXPECT_EQ(r.err, lost_message(10, a_) + lost_message(11, b_));
  EXPECT_EQ(r.exit_code, 38);
}

TEST_F(WriteBehind, ReadThroughAnotherUnitOfTheFileSeesWaitingRecords) {
  const std::string name = file("s.txt");
  zt::write_file(name, "");
  ASSERT_EQ(Keys().text(ct::K_FILE, name).num(ct::K_SHARED, 1).open(10), 0);
  ASSERT_EQ(Keys().text(ct::K_FILE, name).num(ct::K_SHARED, 1).text(ct::K_ACTION, "READ").open(11),
            0);
  std::string got;
  for (const char* text : {"first", "second"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(write_line(10, text), 0);
    EXPECT_EQ(read_line(11, &got), 0);
    EXPECT_EQ(got, text);
  }
  EXPECT_EQ(read_line(11, &got), -1);
  EXPECT_EQ(ct::close_unit(11), 0);
  EXPECT_EQ(ct::close_unit(10), 0);
}

// What a program that ends without the run-time's own end leaves behind:
// the end byte of a blocked-form file, its records, and no scratch file.
class ForeignMain : public WriteBehind {
 protected:
  void SetUp() override {
    WriteBehind::SetUp();
    tmp_ = file("tmp");
    blocked_ = file("b.dat");
    ASSERT_EQ(mkdir(tmp_.c_str(), 0755), 0);
  }
  std::string tmp_, blocked_;
  const std::string blocked_bytes_ = std::string("\x4b\x02hi\x02\x82", 6);
};

TEST_F(ForeignMain, ExitClosesEveryUnit) {
  zt::ScopedEnv env("TMPDIR", tmp_.c_str());
  // A C main may also have ended the run-time before it connects more units.
  for (bool finished_first : {false, true}) {
    SCOPED_TRACE(finished_first ? "units connected after for_rtl_finish_" : "exit alone");
    unlink(blocked_.c_str());
    zt::ChildResult r = zt::run_in_child([&] {
      if (finished_first) for_rtl_finish_();
      if (Keys()
              .text(ct::K_FILE, blocked_)
              .text(ct::K_FORM, "UNFORMATTED")
              .open(11, ct::kIostat | kCompatUnformatted))
        _exit(81);
      zt::Items it;
      it.chars("hi", 2).end();
      zt::StmtBlock b;
      if (for_write_seq(b.get(), 11, zt::ctl::IOSTAT, it.desc(), it.addr()) != 0) _exit(82);
      if (Keys().text(ct::K_STATUS, "SCRATCH").open(22) || write_line(22, "scratch") != 0)
        _exit(83);
      std::exit(0);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(zt::read_file(blocked_), blocked_bytes_);
    EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{});
  }
}

// The name of a scratch file is gone from its directory as soon as the file
// is opened, so that no end of the process can leave it; the unit keeps its
// file and the name.
TEST_F(ForeignMain, KilledProcessLeavesNoScratchFile) {
  zt::ScopedEnv env("TMPDIR", tmp_.c_str());
  zt::ChildResult r = zt::run_in_child([&] {
    if (Keys().text(ct::K_STATUS, "SCRATCH").open(22)) _exit(81);
    if (!list_dir(tmp_).empty()) _exit(82);
    std::string got;
    if (write_line(22, "kept") != 0 || rewind_unit(22) != 0 || read_line(22, &got) != 0 ||
        got != "kept")
      _exit(83);
    kill(getpid(), SIGKILL);
  });
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{});
}

// A second copy of the library, loaded and unloaded by a program that
// never calls its end: unloading closes its units.
TEST_F(ForeignMain, UnloadingTheLibraryClosesItsUnits) {
#ifdef __SANITIZE_THREAD__
  GTEST_SKIP() << "under the thread sanitizer a library's exit routines run at exit, not at unload";
#endif
  const std::string copy = file("copy.so");
  zt::write_file(copy, zt::read_file(ZR_LIBRARY_PATH));
  const std::string listed = file("l.txt");
  zt::ChildResult r = zt::run_in_child([&] {
    void* lib = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) _exit(81);
    auto open = reinterpret_cast<decltype(&for_open)>(dlsym(lib, "for_open"));
    auto write = reinterpret_cast<decltype(&for_write_seq)>(dlsym(lib, "for_write_seq"));
    auto write_fmt = reinterpret_cast<decltype(&for_write_seq_fmt)>(
        dlsym(lib, "for_write_seq_fmt"));
    if (!open || !write || !write_fmt) _exit(82);
    zt::StmtBlock b;
    zt::Items k1(zt::Items::kKeywords);
    k1.key(ct::K_FILE).chars(blocked_.data(), blocked_.size());
    k1.key(ct::K_FORM).chars("UNFORMATTED", 11).end();
    if (open(b.get(), 11, ct::kIostat | kCompatUnformatted, k1.desc(), k1.addr())) _exit(83);
    zt::Items data;
    data.chars("hi", 2).end();
    if (write(b.get(), 11, zt::ctl::IOSTAT, data.desc(), data.addr())) _exit(84);
    zt::Items k2(zt::Items::kKeywords);
    k2.key(ct::K_FILE).chars(listed.data(), listed.size()).end();
    if (open(b.get(), 12, ct::kIostat, k2.desc(), k2.addr())) _exit(85);
    zt::FormatText f("(A)");
    zt::Items line;
    line.chars("listed", 6).end();
    if (write_fmt(b.get(), 12, zt::ctl::IOSTAT | zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                  line.desc(), line.addr()))
      _exit(86);
    if (dlclose(lib) != 0) _exit(87);
    _exit(0);  // without the process's exit processing
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(zt::read_file(blocked_), blocked_bytes_);
  EXPECT_EQ(zt::read_file(listed), "listed" + std::string(kEol));
}

}  // namespace
