// Interchange of unformatted direct-access files with another Fortran
// system: gfortran writes records out of order that zetrun reads, and reads
// the records zetrun writes. RECL is in bytes on both sides (gfortran's
// default for unformatted direct access; here through keyword 65). Without
// gfortran the tests are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "transfer/direct_support.h"

namespace {

using namespace dt;

constexpr int32_t kUnit = 34;

// Records of 16 bytes: an INTEGER(4), a REAL(8) and 4 characters each.
const char kPeerSource[] = R"(program peer
  implicit none
  character(len=16) :: mode
  character(len=1024) :: fname
  integer :: u, r, i4, bad
  real(8) :: d
  character(len=4) :: c
  integer, parameter :: order(4) = (/ 3, 1, 4, 2 /)
  call get_command_argument(1, mode)
  call get_command_argument(2, fname)
  if (trim(mode) == 'write') then
    open (newunit=u, file=fname, form='unformatted', access='direct', recl=16, status='replace')
    do i4 = 1, 4
      r = order(i4)
      write (u, rec=r) r * 100, r * 0.25d0, achar(64 + r) // 'rec'
    end do
    close (u)
  else
    bad = 0
    open (newunit=u, file=fname, form='unformatted', access='direct', recl=16, status='old')
    do r = 5, 1, -1
      read (u, rec=r) i4, d, c
      if (i4 /= -r .or. d /= r * 1.5d0 .or. c /= 'zr' // achar(48 + r) // '!') bad = bad + 1
    end do
    close (u)
    print '(a,i0)', 'bad=', bad
  end if
end program peer
)";

// Path of the built peer program. Empty means that there is none, and SetUp then skips each test.
std::string g_peer;

class DirectPeer : public TempDirTest {
 protected:
  // Builds the peer once for the whole suite. A failed compilation leaves g_peer empty just as a
  // missing gfortran does, so both end in skipped tests and not in failures.
  static void SetUpTestSuite() {
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) return;
    const char* tmp = std::getenv("ZR_TEST_TMP");
    const std::string dir = (tmp && *tmp) ? tmp : "/tmp";
    std::system(("mkdir -p '" + dir + "'").c_str());
    // The process number keeps test programs running at the same time from overwriting each
    // other's peer.
    const std::string base = dir + "/direct_peer_" + std::to_string(getpid());
    write_file(base + ".f90", kPeerSource);
    if (std::system(("gfortran -O1 -o '" + base + "' '" + base + ".f90' 2>&1").c_str()) == 0)
      g_peer = base;
    std::remove((base + ".f90").c_str());
  }
  static void TearDownTestSuite() {
    if (!g_peer.empty()) std::remove(g_peer.c_str());
  }
  void SetUp() override {
    if (g_peer.empty()) GTEST_SKIP() << "gfortran is not available";
    TempDirTest::SetUp();
  }
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }
  // Runs the peer and returns what it printed, standard error included. A nonzero exit adds
  // "(failed)", so comparing the result with the expected text catches wrong output and a crash
  // alike.
  std::string peer(const char* mode, const std::string& path) {
    const std::string cmd = "'" + g_peer + "' " + mode + " '" + path + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "no peer";
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) out += "(failed)";
    return out;
  }
  // 16 bytes are the INTEGER(4), the REAL(8) and the 4 characters, 4 + 8 + 4, and must match
  // recl=16 in the peer's source.
  void open_direct() {
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                        {S(K_FILE, "p.dat"), S(K_ACCESS, "DIRECT"), S(K_FORM, "UNFORMATTED"),
                         I(K_RECL_BYTES, 16)}),
              0);
  }
};

TEST_F(DirectPeer, ReadsRecordsThePeerWrote) {
  // The peer writes records 3, 1, 4, 2 and prints nothing unless something goes wrong.
  ASSERT_EQ(peer("write", file("p.dat")), "");
  open_direct();
  for (int32_t r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    int32_t i4 = 0;
    double d = 0;
    char c[4] = {};
    Items it;
    it.ref(T_INT4, &i4).ref(T_REAL8, &d).chars(c, 4).end();
    ASSERT_EQ(read_rec(kUnit, r, it), 0);
    EXPECT_EQ(i4, r * 100);
    // Multiples of 0.25 are exact in binary, so both sides must agree to the last bit.
    EXPECT_EQ(d, r * 0.25);
    // 64 + r gives a letter, as achar does in the peer: record 1 holds "Arec".
    EXPECT_EQ(std::string(c, 4), std::string(1, char(64 + r)) + "rec");
  }
  std::string got;
  // The peer wrote four records, so the fifth does not exist.
  EXPECT_EQ(read_text(kUnit, 5, 1, &got), 36);
}

TEST_F(DirectPeer, ThePeerReadsRecordsWrittenHere) {
  open_direct();
  // Starting at 2 leaves a gap at record 1 that a later write fills. The values follow the peer's
  // checks: record 2 holds -2, 3.0 and "zr2!".
  for (int32_t r : {2, 5, 1, 4, 3}) {
    int32_t i4 = -r;
    double d = r * 1.5;
    std::string c = "zr" + std::to_string(r) + "!";
    Items it;
    it.ref(T_INT4, &i4).ref(T_REAL8, &d).chars(c.data(), 4).end();
    ASSERT_EQ(write_rec(kUnit, r, it), 0);
  }
  // The peer is another process, so the unit is closed before it opens the file.
  close_unit(kUnit, CF_IOSTAT);
  EXPECT_EQ(read_file(file("p.dat")).size(), 80u);
  // The peer reads records 5 down to 1 and counts those with any wrong item.
  EXPECT_EQ(peer("read", file("p.dat")), "bad=0\n");
}

}  // namespace
