// What closing finishes for a unit: the owed line end of FORTRAN carriage
// control, the end byte of a blocked-form file, bytes read ahead from
// standard input given back; and the close-every-unit routine of the exit
// handler, which leaves each file as a CLOSE would.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include "core/unit_table.h"
#include "io/close.h"
#include "io/connect_keywords.h"
#include "io/file_registry.h"
#include "io/record_input.h"
#include "io/record_output.h"

namespace {

using ct::Keys;
using zr::LUB;

LUB* lub(int32_t unit) { return zr::find_lub(unit); }

// One formatted record through the record writer, as a WRITE would.
void put(int32_t unit, const char* text) {
  LUB* L = lub(unit);
  ASSERT_EQ(zr::start_output_record(L), zr::kOk);
  size_t n = std::strlen(text);
  std::memcpy(L->buf.current, text, n);
  L->buf.current += n;
  ASSERT_EQ(zr::put_record(L), zr::kOk);
  L->pos.record_number++;
}

class CloseFinish : public zt::TempDirTest {};

TEST_F(CloseFinish, FortranCarriageControlEndsTheLastLine) {
  struct Case {
    const char* cc;
    std::string bytes;
  } cases[] = {
      {"FORTRAN", "A\r\n"},  // the line feed comes at CLOSE
      {"LIST", "A\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cc);
    ASSERT_EQ(Keys().text(ct::K_FILE, "f.txt").text(ct::K_CARRIAGECONTROL, c.cc).open(10), 0);
    put(10, c.cc[0] == 'F' ? " A" : "A");
    EXPECT_EQ(ct::close_unit(10), 0);
    EXPECT_EQ(zt::read_file(file("f.txt")), c.bytes);
    unlink(file("f.txt").c_str());
  }
}

TEST_F(CloseFinish, BlockedFormFileGetsItsEndByte) {
  const uint32_t blocked = ct::kIostat | ZR_CF_COMPAT_UNFORMATTED;
  ASSERT_EQ(Keys().text(ct::K_FILE, "b.dat").text(ct::K_FORM, "UNFORMATTED").open(11, blocked), 0);
  LUB* L = lub(11);
  EXPECT_EQ(L->conn.file_kind, 7u);
  EXPECT_TRUE(L->pos.flags & zr::PS_BLOCKED_START);
  // A record has been written; the file still lacks its end.
  const char rec[] = {'K', 2, 'h', 'i', 2};
  ASSERT_TRUE(zr::file_write(L->conn.handle, rec, sizeof rec));
  L->pos.flags |= zr::PS_BLOCKED_RECORD;
  EXPECT_EQ(ct::close_unit(11), 0);
  EXPECT_EQ(zt::read_file(file("b.dat")), std::string("K\2hi\2\x82", 6));
}

TEST_F(CloseFinish, StandardInputGetsBackWhatWasReadAhead) {
  zt::write_file(file("in.txt"), "first\nsecond\nthird\n");
  const std::string name = file("in.txt");
  zt::ChildResult r = zt::run_in_child([&] {
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, 0) != 0) _exit(1);
    if (Keys().open(5) != 0) _exit(2);
    LUB* L = lub(5);
    if (zr::read_record(L) != zr::kOk) _exit(3);
    if (std::string(L->buf.current, L->buf.end) != "first") _exit(4);
    if (ct::close_unit(5) != 0) _exit(5);
    // The next reader of standard input starts right after that record.
    if (lseek(0, 0, SEEK_CUR) != 6) _exit(6);
    if (fcntl(0, F_GETFD) < 0) _exit(7);
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(CloseFinish, ExitClosesEveryUnitAsCloseWould) {
  const std::string tmp = file("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  zt::ScopedEnv env("TMPDIR", tmp.c_str());
  // A FORTRAN line whose line feed is owed, a file to delete, a scratch
  // file, a prompt held open in its buffer, and a unit that only INQUIRE
  // would have made.
  ASSERT_EQ(Keys().text(ct::K_FILE, "owed.txt").text(ct::K_CARRIAGECONTROL, "FORTRAN").open(20), 0);
  put(20, " last line");
  ASSERT_EQ(Keys().text(ct::K_FILE, "gone.txt").text(ct::K_DISPOSE, "DELETE").open(21), 0);
  put(21, "x");
  ASSERT_EQ(Keys().text(ct::K_STATUS, "SCRATCH").open(22), 0);
  ASSERT_EQ(Keys().text(ct::K_FILE, "held.txt").open(300), 0);
  LUB* H = lub(300);
  ASSERT_EQ(zr::start_output_record(H), zr::kOk);
  std::memcpy(H->buf.current, "Name? ", 6);
  H->buf.current += 6;
  H->pos.flags |= zr::PS_PENDING_PROMPT;
  zr::hold_record(H);
  zr_word slot = 23;
  ASSERT_EQ(zr::acquire_lub(23, &slot, nullptr, zr::SK_INQUIRE), zr::kOk);
  zr::release_lub(23);
  ASSERT_EQ(zt::read_file(file("owed.txt")), "last line\r");
  ASSERT_EQ(zt::read_file(file("held.txt")), "");

  zr::close_all_units();

  EXPECT_EQ(zt::read_file(file("owed.txt")), "last line\r\n");
  EXPECT_FALSE(zt::file_exists(file("gone.txt")));
  struct stat st;
  ASSERT_EQ(stat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);  // the scratch file is gone
  EXPECT_EQ(zt::read_file(file("held.txt")), "Name? ");
  for (int32_t u : {20, 21, 22, 23, 300}) EXPECT_EQ(lub(u), nullptr) << u;
}

}  // namespace
