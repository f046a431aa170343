// Namelist files exchanged with gfortran (skipped when it is absent): one
// generated program reads the Fortran 90 form group we wrote and writes its
// own, which we read back; the values must agree bit for bit.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/namelist_fixture.h"

namespace {

using namespace nt;
using zt::Items;

// Asks the shell to run the compiler and discards what it prints. A nonzero status, which is also
// what a shell gives for a command it cannot find, counts as absent, so the test is skipped rather
// than failed.
bool have_gfortran() { return std::system("gfortran --version >/dev/null 2>&1") == 0; }

// The group of the exchange: NAMELIST /GRP/ I, X, A, S, L, Z.
struct Values {
  int32_t i = 0;
  double x = 0;
  int32_t a[3] = {0, 0, 0};
  char s[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  int32_t l = 0;
  double z[2] = {0, 0};
  Items it;
  // The item list holds the addresses of this object's members, so it describes this object and
  // not a copy of it.
  Values() {
    group(it, "grp");
    name(it, "i").ref(zt::T_INT4, &i);
    name(it, "x").ref(zt::T_REAL8, &x);
    // The bounds are lower, upper and the distance in bytes between elements: 1 to 3, 4 bytes
    // apart.
    name(it, "a").bounds(zt::T_INT4, a, {{1, 3, 4}});
    name(it, "s").chars(s, 6);
    name(it, "l").ref(zt::T_LOG4, &l);
    name(it, "z").ref(zt::T_COMPLEX8, z);
    it.end();
  }
  void set() {
    i = -42;
    x = 0.1;
    a[0] = a[1] = 7;
    a[2] = -3;
    // The apostrophe has to be doubled inside the delimiters, and the slash would end the group if
    // it stood outside them. Six bytes fill s, which has no terminator.
    std::memcpy(s, "it's/x", 6);
    l = -1;
    z[0] = 1.5;
    z[1] = -2.25e-7;
  }
  // The line the gfortran program writes for what it read.
  std::string line() const {
    // The reals are compared as bit patterns, so a last-digit conversion error shows: 0.1 must
    // print as 3FB999999999999A.
    uint64_t xb, z0, z1;
    std::memcpy(&xb, &x, 8);
    std::memcpy(&z0, &z[0], 8);
    std::memcpy(&z1, &z[1], 8);
    char buf[256];
    // This must match the program's FORMAT item by item, blanks and brackets included. The logical
    // is printed as a letter because the two sides may store true as different integers.
    std::snprintf(buf, sizeof buf,
                  "%d %016" PRIX64 " %d %d %d [%.6s] %c %016" PRIX64 " %016" PRIX64, i, xb, a[0],
                  a[1], a[2], s, l ? 'T' : 'F', z0, z1);
    return buf;
  }
};

// The program clears its variables before reading, so check.txt shows what came from ours.nml. Its
// later assignments repeat the values of Values::set(); change both together.
const char kProgram[] = R"(program exchange
  implicit none
  integer :: i, a(3)
  double precision :: x
  character(len=6) :: s
  logical :: l
  complex(kind=8) :: z
  namelist /grp/ i, x, a, s, l, z
  i = 0; x = 0; a = 0; s = ' '; l = .false.; z = (0d0, 0d0)
  open (10, file='ours.nml', status='old')
  read (10, nml=grp)
  close (10)
  open (11, file='check.txt', status='replace')
  write (11, '(I0,1X,Z16.16,3(1X,I0),1X,"[",A,"]",1X,L1,2(1X,Z16.16))') i, transfer(x, 0_8), &
      a, s, l, transfer(real(z, 8), 0_8), transfer(aimag(z), 0_8)
  close (11)
  i = -42; x = 0.1d0; a = (/ 7, 7, -3 /); s = "it's/x"; l = .true.; z = (1.5d0, -2.25d-7)
  open (12, file='theirs.nml', status='replace', delim='apostrophe')
  write (12, nml=grp)
  close (12)
end program exchange
)";

class NamelistGfortran : public NamelistTest {};

TEST_F(NamelistGfortran, EachReadsTheOthersGroup) {
  if (!have_gfortran()) GTEST_SKIP() << "gfortran is not installed: the exchange is skipped";
  Values ours;
  ours.set();
  // DELIM is needed here: without it the Fortran 90 form writes S bare, and its slash would end
  // the group.
  open("ours.nml", {{lt::K_DELIM, "APOSTROPHE"}}, kIostat | kStd);
  ASSERT_EQ(write_nml(kUnit, ours.it), 0);
  ASSERT_EQ(lt::close_unit(kUnit), 0);

  zt::write_file(file("exchange.f90"), kProgram);
  const std::string run =
      "cd '" + dir() +
      "' && gfortran -O0 -o exchange exchange.f90 2>gf.err && ./exchange 2>>gf.err";
  ASSERT_EQ(std::system(run.c_str()), 0)
      << zt::read_file(file("gf.err")) << zt::read_file(file("ours.nml"));

  std::string theirs_read = zt::read_file(file("check.txt"));
  while (!theirs_read.empty() && (theirs_read.back() == '\n' || theirs_read.back() == ' '))
    theirs_read.pop_back();
  EXPECT_EQ(theirs_read, ours.line()) << zt::read_file(file("ours.nml"));

  // A new object starts from zeros and blanks, so agreement below can come only from theirs.nml.
  Values back;
  open("theirs.nml", {}, kIostat | kStd);
  ASSERT_EQ(read_nml(kUnit, back.it, kIostat), 0) << zt::read_file(file("theirs.nml"));
  EXPECT_EQ(back.line(), ours.line()) << zt::read_file(file("theirs.nml"));
}

}  // namespace
