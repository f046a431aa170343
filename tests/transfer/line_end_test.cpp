// Line ends of text: formatted records on files, pipes and terminals,
// diagnostic lines, the STOP and PAUSE texts, with and without
// ZETRUN_LINE_END=CRLF. The library reads the variable once per process, so
// each setting runs in a new process image of this program.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "transfer/direct_support.h"
#include "transfer/transfer_fixture.h"

namespace {

using ft::close_unit;
using ft::Keyword;
using ft::open_file;
using ft::write_fmt;
using zt::Items;
using zt::T_CHAR;
using zt::T_INT4;

std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Writes the records of every layout into files of the current directory,
// reads a file with both line ends, writes to standard output (a pipe),
// reports an error that lets the program go on and ends with a severe one.
void write_records() {
  if (open_file(10, "text.txt") != 0) _exit(90);
  Items none;
  none.end();
  write_fmt(10, "('one'/'two')", none);
  // Layouts whose bytes are their own.
  if (open_file(11, "cr.txt", {Keyword{ft::K_RECORDTYPE, "STREAM_CR"}}) != 0) _exit(91);
  write_fmt(11, "('one')", none);
  if (open_file(12, "ftn.txt", {Keyword{ft::K_CARRIAGECONTROL, "FORTRAN"}}) != 0) _exit(92);
  write_fmt(12, "(' one')", none);
  if (open_file(13, "direct.txt",
                {Keyword{ft::K_ACCESS, "DIRECT"}, Keyword{ft::K_FORM, "FORMATTED"},
                 Keyword{ft::K_RECL, 5}},
                zt::ctl::IOSTAT | ut::CF_COMPAT) != 0)
    _exit(93);
  dt::write_fmt(13, 1, "('ab')", none);
  if (open_file(14, "unf.dat",
                {Keyword{ft::K_FORM, "UNFORMATTED"}, Keyword{ft::K_RECORDTYPE, "STREAM_LF"}}) != 0)
    _exit(94);
  Items ab;
  ab.chars("ab", 2).end();
  ut::write_items(14, ab);
  if (open_file(16, "stream.txt",
                {Keyword{ft::K_ACCESS, "STREAM"}, Keyword{ft::K_FORM, "FORMATTED"}}) != 0)
    _exit(96);
  write_fmt(16, "('one'/'two')", none);
  for (int32_t u : {10, 11, 12, 13, 14, 16}) close_unit(u);

  // Input takes LF and CR LF alike, whatever the output writes.
  zt::write_file("in.txt", "ab\r\ncd\n");
  if (open_file(15, cwd() + "/in.txt") != 0) _exit(95);
  char a[4], b[4];
  Items first, second;
  first.chars(a, 4).end();
  second.chars(b, 4).end();
  if (ft::read_fmt(15, "(A)", first) != 0 || ft::read_fmt(15, "(A)", second) != 0) _exit(96);
  Items both;
  both.chars(a, 4).chars(b, 4).end();
  write_fmt(6, "(A,'|',A)", both);

  // Error 63 is reported and the statement goes on; end of file is severe.
  const int32_t big = 42;
  Items n;
  n.ref(T_INT4, &big).end();
  write_fmt(6, "(I1)", n);
  ft::read_fmt(15, "(A)", first);
  _exit(99);
}
const zt::FreshBody kRecords("line_end.records", write_records);

// Standard output on a terminal (in raw mode, so that the bytes arrive as
// written), a PAUSE prompt, then STOP with a text. What reached the terminal
// is copied to standard output (a pipe again by then) before the STOP.
void write_to_terminal() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(77);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) _exit(77);
  termios t;
  if (tcgetattr(slave, &t) != 0) _exit(77);
  cfmakeraw(&t);
  tcsetattr(slave, TCSANOW, &t);
  const int pipe_out = dup(1);
  dup2(slave, 1);

  Items none;
  none.end();
  write_fmt(6, "('tty')", none);
  for_pause("1", 1);

  // The terminal passes bytes on in order but not at once: a mark written
  // after the library's output says when all of it has come through.
  if (write(slave, "#", 1) != 1) _exit(97);
  dup2(pipe_out, 1);
  std::string seen;
  char buf[256];
  while (seen.empty() || seen.back() != '#') {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) _exit(98);
    const ssize_t k = read(master, buf, sizeof buf);
    if (k <= 0) _exit(98);
    seen.append(buf, static_cast<size_t>(k));
  }
  seen.pop_back();
  if (write(1, seen.data(), seen.size()) != static_cast<ssize_t>(seen.size())) _exit(98);
  for_stop("done", 4);
}
const zt::FreshBody kTerminal("line_end.terminal", write_to_terminal);

struct Setting {
  const char* what;
  std::vector<std::pair<std::string, std::string>> env;
  std::string eol;
};
const Setting kSettings[] = {
    {"default", {}, "\n"},
    {"ZETRUN_LINE_END=CRLF", {{"ZETRUN_LINE_END", "CRLF"}}, "\r\n"},
    {"the value in lower case", {{"ZETRUN_LINE_END", "crlf"}}, "\r\n"},
    {"any other value", {{"ZETRUN_LINE_END", "LF"}}, "\n"},
};

class LineEnd : public zt::TempDirTest {};

TEST_F(LineEnd, FilesPipesAndDiagnostics) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.what);
    const std::string& e = s.eol;
    zt::ChildResult r = zt::run_fresh("line_end.records", s.env);
    EXPECT_EQ(zt::read_file(file("text.txt")), "one" + e + "two" + e);
    EXPECT_EQ(zt::read_file(file("cr.txt")), "one\r\n");
    EXPECT_EQ(zt::read_file(file("ftn.txt")), "one\r\n");
    EXPECT_EQ(zt::read_file(file("direct.txt")), "ab   \r\n");
    EXPECT_EQ(zt::read_file(file("unf.dat")), "ab\r\n");
    // A stream file's positions count its bytes: its records end in LF.
    EXPECT_EQ(zt::read_file(file("stream.txt")), "one\ntwo\n");
    EXPECT_EQ(r.out, "ab  |cd  " + e + "*" + e);
    EXPECT_EQ(r.err, "forrtl: error (63): output conversion error, unit 6, file CONOUT$" + e +
                         "forrtl: severe (24): end-of-file during read, unit 15, file " + dir() +
                         "/in.txt" + e);
    EXPECT_EQ(r.exit_code, 24);
  }
}

TEST_F(LineEnd, TerminalPauseAndStop) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.what);
    const std::string& e = s.eol;
    const std::string enter = "\n";
    zt::ChildResult r = zt::run_fresh("line_end.terminal", s.env, &enter);
    if (r.exit_code == 77) GTEST_SKIP() << "no terminal to be had";
    EXPECT_EQ(r.out, "tty" + e + "Fortran Pause - 1" + e);
    EXPECT_EQ(r.err, "done" + e);
    EXPECT_EQ(r.exit_code, 0);
  }
}

}  // namespace
