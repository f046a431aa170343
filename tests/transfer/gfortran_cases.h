// The machinery of the differential tests of formatted editing: one case is
// an edit descriptor (or a short format) with one item, written or read
// through internal WRITE and READ here and through one program built with
// gfortran; the texts (or the values read) are compared by the tests.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "transfer/transfer_fixture.h"

namespace ft {

// Item kinds shared with the Fortran program.
enum Kind : int { K_I4 = 1, K_I8 = 2, K_R4 = 3, K_R8 = 4, K_L4 = 5, K_CH = 6 };

// The CHARACTER values of output cases, by index (the program has the same).
const char* const kStrings[] = {"abc", "Fortran!", "x"};

struct Case {
  Kind kind;
  int64_t bits;        // output: the value's bits (CHARACTER: index into kStrings)
  std::string format;  // without the parentheses' brackets added below
  std::string text;    // input: the field's text; empty for output cases
  bool input() const { return !text.empty(); }
};

inline int64_t bits_of(double v) {
  int64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}
inline int64_t bits_of(float v) {
  int32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// ---- This library's side.

inline std::string our_output(const Case& c) {
  std::string format = "('['," + c.format + ",']')";
  int32_t i4 = int32_t(c.bits);
  float r4;
  std::memcpy(&r4, &i4, 4);
  double r8;
  std::memcpy(&r8, &c.bits, 8);
  int64_t i8 = c.bits;
  int32_t l4 = int32_t(c.bits);
  return encode(200, format, [&](Items& it) {
    switch (c.kind) {
      case K_I4: it.ref(zt::T_INT4, &i4); break;
      case K_I8: it.ref(zt::T_INT8, &i8); break;
      case K_R4: it.ref(zt::T_REAL4, &r4); break;
      case K_R8: it.ref(zt::T_REAL8, &r8); break;
      case K_L4: it.ref(zt::T_LOG4, &l4); break;
      case K_CH: it.chars(kStrings[c.bits], std::strlen(kStrings[c.bits])); break;
    }
  });
}

inline std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The value read as text: integers and logicals in decimal, reals as their
// bits, CHARACTER*5 as it stands; "ERR" when the READ fails.
inline std::string our_input(const Case& c) {
  std::string format = "(" + c.format + ")";
  std::string record = c.text;
  int32_t i4 = 0;
  float r4 = 0;
  double r8 = 0;
  char ch[5];
  Items it;
  it.chars(record.data(), record.size());
  switch (c.kind) {
    case K_I4:
    case K_L4: it.ref(c.kind == K_I4 ? zt::T_INT4 : zt::T_LOG4, &i4); break;
    case K_R4: it.ref(zt::T_REAL4, &r4); break;
    case K_R8: it.ref(zt::T_REAL8, &r8); break;
    default: it.chars(ch, 5); break;
  }
  it.end();
  if (read_int(format, it, ctl::IOSTAT) != 0) return "ERR";
  char buf[64];
  switch (c.kind) {
    case K_I4:
    case K_L4: std::snprintf(buf, sizeof buf, "%d", i4); return buf;
    case K_R4: {
      int32_t b;
      std::memcpy(&b, &r4, 4);
      std::snprintf(buf, sizeof buf, "%d", b);
      return buf;
    }
    case K_R8: {
      int64_t b;
      std::memcpy(&b, &r8, 8);
      std::snprintf(buf, sizeof buf, "%" PRId64, b);
      return buf;
    }
    default: return "[" + std::string(ch, 5) + "]";
  }
}

// ---- The gfortran side: one program reads every case and writes one line each.

inline const char kProgram[] = R"(program cases
  implicit none
  integer :: kind, ios, n
  integer(8) :: bits
  character(len=64) :: fmt
  character(len=64) :: text
  character(len=200) :: out
  integer(4) :: i4
  integer(8) :: i8
  real(4) :: r4
  real(8) :: r8
  logical(4) :: l4
  character(len=5) :: ch
  character(len=8), parameter :: strs(0:2) = [character(len=8) :: 'abc', 'Fortran!', 'x']
  integer, parameter :: lens(0:2) = [3, 8, 1]
  open(10, file='cases.txt', status='old', action='read')
  open(11, file='gfortran.txt', status='replace')
  do
    read(10, '(I2,1X,I21,1X,I3,1X,A64,1X,A64)', iostat=ios) kind, bits, n, fmt, text
    if (ios /= 0) exit
    if (n < 0) then
      select case (kind)
      case (1)
        i4 = int(bits, 4)
        write(out, fmt, iostat=ios) i4
      case (2)
        write(out, fmt, iostat=ios) bits
      case (3)
        r4 = transfer(int(bits, 4), r4)
        write(out, fmt, iostat=ios) r4
      case (4)
        r8 = transfer(bits, r8)
        write(out, fmt, iostat=ios) r8
      case (5)
        l4 = bits /= 0
        write(out, fmt, iostat=ios) l4
      case (6)
        write(out, fmt, iostat=ios) strs(bits)(1:lens(bits))
      end select
      if (ios /= 0) out = 'ERR'
      write(11, '(A)') trim(out)
    else
      i4 = 0; r4 = 0; r8 = 0; ch = ' '; l4 = .false.
      select case (kind)
      case (1)
        read(text(1:n), fmt, iostat=ios) i4
      case (3)
        read(text(1:n), fmt, iostat=ios) r4
      case (4)
        read(text(1:n), fmt, iostat=ios) r8
      case (5)
        read(text(1:n), fmt, iostat=ios) l4
      case (6)
        read(text(1:n), fmt, iostat=ios) ch
      end select
      if (ios /= 0) then
        write(11, '(A)') 'ERR'
      else
        select case (kind)
        case (1)
          write(11, '(I0)') i4
        case (3)
          write(11, '(I0)') transfer(r4, i4)
        case (4)
          write(11, '(I0)') transfer(r8, i8)
        case (5)
          if (l4) then
            write(11, '(I0)') -1
          else
            write(11, '(I0)') 0
          end if
        case (6)
          write(11, '(A)') '[' // ch // ']'
        end select
      end if
    end if
  end do
end program cases
)";

// Runs the cases through gfortran; false (with a reason) when it is absent.
inline bool run_gfortran(const std::vector<Case>& cases, const std::string& dir,
                         std::vector<std::string>* lines, std::string* why) {
  if (std::system("command -v gfortran >/dev/null 2>&1") != 0) {
    *why = "gfortran is not installed (scripts/setup.sh installs it)";
    return false;
  }
  std::ofstream(dir + "/cases.f90") << kProgram;
  {
    std::ofstream in(dir + "/cases.txt");
    for (const Case& c : cases) {
      char head[64];
      std::string fmt = c.input() ? "(" + c.format + ")" : "('['," + c.format + ",']')";
      std::snprintf(head, sizeof head, "%2d %21" PRId64 " %3d ", int(c.kind), c.bits,
                    c.input() ? int(c.text.size()) : -1);
      fmt.resize(64, ' ');
      std::string text = c.text;
      text.resize(64, ' ');
      in << head << fmt << ' ' << text << '\n';
    }
  }
  std::string cmd = "cd '" + dir + "' && gfortran -O0 -o cases cases.f90 && ./cases";
  if (std::system(cmd.c_str()) != 0) {
    *why = "the gfortran program failed";
    return false;
  }
  std::ifstream out(dir + "/gfortran.txt");
  for (std::string l; std::getline(out, l);) lines->push_back(l);
  if (lines->size() != cases.size()) {
    *why = "the gfortran program wrote " + std::to_string(lines->size()) + " lines for " +
           std::to_string(cases.size()) + " cases";
    return false;
  }
  return true;
}

inline std::string describe(const Case& c) {
  std::ostringstream s;
  s << "format " << c.format << " kind " << c.kind << " bits " << c.bits;
  if (c.input()) s << " text [" << c.text << "]";
  return s.str();
}

}  // namespace ft
