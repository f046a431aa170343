// Interchange with another Fortran system: gfortran writes unformatted
// sequential files (little-endian, and CONVERT='BIG_ENDIAN') that zetrun
// reads, and reads the VARIABLE files that zetrun writes. One program,
// generated and compiled once, does both; without gfortran the tests are
// skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "transfer/unformatted_support.h"

namespace {

using namespace ut;

// TearDown closes this same unit, so a test that stops at a failed ASSERT cannot leave its file
// open for the next test.
constexpr int32_t kUnit = 24;

// Sizes of the INTEGER(1) records, from one byte to beyond 1 MiB; then one
// REAL(8) record of 1 MiB + 8 bytes.
const int kSizes[] = {1, 5, 4096, 65537, 1048579};
// Must equal ndoubles in the Fortran source below, just as kSizes must equal its sizes array. The
// values are written out twice, so a change on one side needs the same change on the other.
constexpr int kDoubles = 131073;

// The first argument picks the direction: 'write' creates the file, anything else reads and checks
// it. Both branches and both C++ tests rely on one record order: empty, scalars, five byte arrays,
// doubles, array section. The reader counts mismatches in bad and also requires its final READ to
// hit end of file, so a surplus record is counted too. Other READs have no iostat, so a failure
// there ends the program before it prints bad=.
const char kPeerSource[] = R"(program peer
  implicit none
  character(len=16) :: mode, endian
  character(len=1024) :: fname
  integer, parameter :: sizes(5) = (/ 1, 5, 4096, 65537, 1048579 /)
  integer, parameter :: ndoubles = 131073
  integer :: u, k, n, i, ios, bad
  integer(1), allocatable :: b(:)
  real(8), allocatable :: d(:)
  real(4) :: a(3,3), s(2,2)
  integer(4) :: i4
  real(8) :: r8
  character(len=5) :: ch
  complex(4) :: c4
  integer(2) :: i2
  integer(8) :: i8

  call get_command_argument(1, mode)
  call get_command_argument(2, fname)
  call get_command_argument(3, endian)
  do i = 1, 3
    do k = 1, 3
      a(i, k) = i * 10 + k
    end do
  end do
  if (trim(mode) == 'write') then
    if (trim(endian) == 'big') then
      open (newunit=u, file=fname, form='unformatted', access='sequential', &
            status='replace', convert='big_endian')
    else
      open (newunit=u, file=fname, form='unformatted', access='sequential', &
            status='replace', convert='little_endian')
    end if
    write (u)
    write (u) 42, 1.5d0, 'hello', (1.0, -2.0), -7_2, 123456789012_8
    do k = 1, 5
      n = sizes(k)
      allocate (b(n))
      do i = 1, n
        b(i) = int(mod(i * 7 + k, 251) - 125, 1)
      end do
      write (u) b
      deallocate (b)
    end do
    allocate (d(ndoubles))
    do i = 1, ndoubles
      d(i) = i * 0.5d0 - 3.0d0
    end do
    write (u) d
    write (u) a(1:3:2, 2:3)
    close (u)
  else
    if (trim(endian) == 'big') then
      open (newunit=u, file=fname, form='unformatted', access='sequential', &
            status='old', convert='big_endian')
    else
      open (newunit=u, file=fname, form='unformatted', access='sequential', &
            status='old', convert='little_endian')
    end if
    bad = 0
    read (u)
    read (u) i4, r8, ch, c4, i2, i8
    if (i4 /= 42 .or. r8 /= 1.5d0 .or. ch /= 'hello') bad = bad + 1
    if (c4 /= (1.0, -2.0) .or. i2 /= -7 .or. i8 /= 123456789012_8) bad = bad + 1
    do k = 1, 5
      n = sizes(k)
      allocate (b(n))
      read (u) b
      do i = 1, n
        if (b(i) /= int(mod(i * 7 + k, 251) - 125, 1)) bad = bad + 1
      end do
      deallocate (b)
    end do
    allocate (d(ndoubles))
    read (u) d
    do i = 1, ndoubles
      if (d(i) /= i * 0.5d0 - 3.0d0) bad = bad + 1
    end do
    read (u) s
    if (s(1,1) /= 12 .or. s(2,1) /= 32 .or. s(1,2) /= 13 .or. s(2,2) /= 33) bad = bad + 1
    read (u, iostat=ios)
    if (ios >= 0) bad = bad + 1
    close (u)
    print '(a,i0)', 'bad=', bad
  end if
end program peer
)";

std::string g_peer;  // the compiled program, or empty

// The peer is compiled once for the suite, while the base class and the unit are set up and
// released for each test.
class PeerTest : public TempDirTest {
 protected:
  // Leaves g_peer empty when gfortran is missing or the compilation fails; SetUp takes an empty
  // path as the signal to skip.
  static void SetUpTestSuite() {
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) return;
    const char* tmp = std::getenv("ZR_TEST_TMP");
    // An unset variable and one set to the empty string both fall back to /tmp.
    const std::string dir = (tmp && *tmp) ? tmp : "/tmp";
    std::system(("mkdir -p '" + dir + "'").c_str());
    // The process id keeps test processes that run at the same time from overwriting each other's
    // source and program.
    const std::string base = dir + "/unformatted_peer_" + std::to_string(getpid());
    write_file(base + ".f90", kPeerSource);
    const std::string cmd = "gfortran -O1 -o '" + base + "' '" + base + ".f90' 2>&1";
    if (std::system(cmd.c_str()) == 0) g_peer = base;
    // The source is removed whether or not it compiled; the program stays until TearDownTestSuite.
    std::remove((base + ".f90").c_str());
  }
  static void TearDownTestSuite() {
    if (!g_peer.empty()) std::remove(g_peer.c_str());
  }
  // GTEST_SKIP returns from here, so the base SetUp does not run for a skipped test. GoogleTest
  // still calls TearDown afterwards, which therefore has to work with no unit opened and no base
  // setup done.
  void SetUp() override {
    if (g_peer.empty()) GTEST_SKIP() << "gfortran is not available";
    TempDirTest::SetUp();
  }
  // The tests close the unit themselves, so this matters when an ASSERT ended one early. The
  // result is ignored because the unit is usually closed already.
  void TearDown() override {
    close_unit(kUnit, CF_IOSTAT);
    TempDirTest::TearDown();
  }

  // Runs the peer; its standard output.
  std::string peer(const char* mode, const std::string& path, const char* endian) {
    // Error output is merged into the returned text, so a runtime message from the peer makes the
    // callers' exact comparison fail and shows up in the report.
    const std::string cmd = "'" + g_peer + "' " + mode + " '" + path + "' " + endian + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "no peer";
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // A peer that fails without printing anything would otherwise return "", which is what a
    // successful write returns.
    if (pclose(p) != 0) out += "(failed)";
    return out;
  }

  // ASSERT_EQ returns from this helper only; the calling test goes on after a failed open.
  void open_file(const std::string& path, const char* convert) {
    ASSERT_EQ(open_unit(kUnit, CF_IOSTAT,
                        {S(K_FILE, path), S(K_FORM, "UNFORMATTED"), S(K_CONVERT, convert)}),
              0);
  }
};

std::vector<int8_t> bytes_record(int k) {
  std::vector<int8_t> b(kSizes[k - 1]);
  // Same formula as in the Fortran source, with k and i counted from 1. For k = 1 and i = 1 it
  // gives 8 % 251 - 125 = -117. Results lie between -125 and 125 and so fit an INTEGER(1). The
  // arithmetic is in size_t, so a negative result wraps, and the cast to int8_t brings back the
  // intended value.
  for (size_t i = 1; i <= b.size(); ++i) b[i - 1] = static_cast<int8_t>((i * 7 + k) % 251 - 125);
  return b;
}

std::vector<double> doubles_record() {
  std::vector<double> d(kDoubles);
  // Runs from -2.5 to 65533.5 in steps of 0.5. Doubles hold these values exactly, so both sides
  // can compare without a tolerance.
  for (int i = 1; i <= kDoubles; ++i) d[i - 1] = i * 0.5 - 3.0;
  return d;
}

// The defaults are the values the Fortran program writes and checks, so an untouched object serves
// both as the data to send and as the expected result.
struct Scalars {
  int32_t i4 = 42;
  double r8 = 1.5;
  char ch[5] = {'h', 'e', 'l', 'l', 'o'};
  float c4[2] = {1.0f, -2.0f};
  int16_t i2 = -7;
  int64_t i8 = 123456789012LL;
};

// The order of the calls is the order of the data in the record and must match the Fortran item
// lists. Each field goes in by its own address, so padding inside the struct does not matter. A
// READ stores through these pointers, so s must outlive it.
void add_scalars(Items& it, Scalars& s) {
  it.ref(T_INT4, &s.i4)
      .ref(T_REAL8, &s.r8)
      .chars(s.ch, 5)
      .ref(T_COMPLEX4, s.c4)
      .ref(T_INT2, &s.i2)
      .ref(T_INT8, &s.i8)
      .end();
}

TEST_F(PeerTest, ZetrunReadsPeerFiles) {
  for (const char* endian : {"little", "big"}) {
    SCOPED_TRACE(endian);
    const std::string path = file("peer.dat");
    // In write mode the peer prints nothing, so any text here is a failure.
    ASSERT_EQ(peer("write", path, endian), "");
    open_file(path, std::string(endian) == "big" ? "BIG_ENDIAN" : "LITTLE_ENDIAN");

    // A list without items consumes the peer's empty first record. The same list is used again at
    // the end, to find the end of the file.
    Items none;
    none.end();
    EXPECT_EQ(read_items(kUnit, none), 0);
    // Even with {} the members start at their defaults, which are the expected values. They are
    // overwritten first, since otherwise a READ that stored nothing would pass.
    Scalars s{};
    s.i4 = 0;
    s.r8 = 0;
    s.ch[0] = 0;
    s.c4[0] = s.c4[1] = 0;
    s.i2 = 0;
    s.i8 = 0;
    Items si;
    add_scalars(si, s);
    EXPECT_EQ(read_items(kUnit, si), 0);
    const Scalars want;
    EXPECT_EQ(s.i4, want.i4);
    EXPECT_EQ(s.r8, want.r8);
    EXPECT_EQ(std::string(s.ch, 5), "hello");
    EXPECT_EQ(s.c4[0], want.c4[0]);
    EXPECT_EQ(s.c4[1], want.c4[1]);
    EXPECT_EQ(s.i2, want.i2);
    EXPECT_EQ(s.i8, want.i8);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(k);
      std::vector<int8_t> b(kSizes[k - 1]);
      Items it;
      it.array(T_INT1, b.data(), b.size()).end();
      EXPECT_EQ(read_items(kUnit, it), 0);
      EXPECT_TRUE(b == bytes_record(k));
    }
    std::vector<double> d(kDoubles);
    Items di;
    // The last argument counts bytes, not elements: 131073 * 8 = 1048584. For the INTEGER(1)
    // arrays above the two are the same.
    di.array(T_REAL8, d.data(), d.size() * 8).end();
    EXPECT_EQ(read_items(kUnit, di), 0);
    EXPECT_TRUE(d == doubles_record());
    // The peer's section arrives packed in column order: a(1,2), a(3,2), a(1,3), a(3,3), which is
    // 12, 32, 13, 33.
    float sec[4] = {};
    Items ai;
    ai.array(T_REAL4, sec, sizeof sec).end();
    EXPECT_EQ(read_items(kUnit, ai), 0);
    EXPECT_EQ(sec[0], 12);
    EXPECT_EQ(sec[1], 32);
    EXPECT_EQ(sec[2], 13);
    EXPECT_EQ(sec[3], 33);
    EXPECT_EQ(read_items(kUnit, none), -1);
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
  }
}

TEST_F(PeerTest, PeerReadsZetrunFiles) {
  for (const char* endian : {"little", "big"}) {
    SCOPED_TRACE(endian);
    const std::string path = file("zr.dat");
    open_file(path, std::string(endian) == "big" ? "BIG_ENDIAN" : "LITTLE_ENDIAN");
    // Writes the empty record that the peer's first, item-less READ consumes.
    EXPECT_EQ(write_bytes(kUnit, ""), 0);
    Scalars s;
    Items si;
    add_scalars(si, s);
    EXPECT_EQ(write_items(kUnit, si), 0);
    for (int k = 1; k <= 5; ++k) {
      std::vector<int8_t> b = bytes_record(k);
      Items it;
      it.array(T_INT1, b.data(), b.size()).end();
      EXPECT_EQ(write_items(kUnit, it), 0);
    }
    std::vector<double> d = doubles_record();
    Items di;
    di.array(T_REAL8, d.data(), d.size() * 8).end();
    EXPECT_EQ(write_items(kUnit, di), 0);
    // a(1:3:2, 2:3) of a 3 x 3 REAL(4) array.
    float a[9];
    // Fortran order, with the first index varying fastest: a(1,2) is a[3] and holds 12.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) a[(i - 1) + 3 * (j - 1)] = static_cast<float>(i * 10 + j);
    Items ai;
    // Starts at a(1,2). The first dimension takes two elements 8 bytes apart, the second two
    // columns 12 bytes apart, so a[3], a[5], a[6] and a[8] are written: 12, 32, 13, 33.
    ai.bounds(T_REAL4, &a[3], {{1, 2, 8}, {1, 2, 12}}).end();
    EXPECT_EQ(write_items(kUnit, ai), 0);
    // Must come before the peer runs, which opens the same file from another process and needs all
    // records in it.
    ASSERT_EQ(close_unit(kUnit, CF_IOSTAT), 0);
    EXPECT_EQ(peer("read", path, endian), "bad=0\n");
  }
}

}  // namespace
