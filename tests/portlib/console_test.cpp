// The console: keys from a pipe and from a terminal, GETSTRQQ's lines, the
// open console line ended before a key is read.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "portlib_fixture.h"

namespace {

using pt::Chars;

int key() {
  char c = '?';
  GETCHARQQ(&c, 1);
  return static_cast<unsigned char>(c);
}

// Runs fn in a child whose standard input is input; fn prints what it
// finds wrong, so the child's output is "" when all is well.
std::string child_output(const std::string& input, void (*fn)()) {
  zt::ChildResult r = zt::run_in_child(fn, &input);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(Console, KeysFromAPipe) {
  std::string out = child_output("ab", [] {
    // The parent writes the pipe after the fork: wait for the bytes to be
    // there, so the peek asks about keys that have arrived.
    pollfd in{0, POLLIN, 0};
    poll(&in, 1, 10000);
    if (PEEKCHARQQ() != -1) std::puts("no key waiting");
    if (key() != 'a' || key() != 'b') std::puts("wrong keys");
    if (PEEKCHARQQ() != 0) std::puts("a key waiting at the end");
    if (key() != 0) std::puts("no zero byte at the end");
    if (pt::errsns().first != 0xFFFE) std::puts("end of file not recorded");
  });
  EXPECT_EQ(out, "");
}

TEST(Console, PeekSeesAKeyOnlyOnceItIsThere) {
  zt::ChildResult r = zt::run_in_child([] {
    int p[2];
    if (pipe(p) != 0) return;
    dup2(p[0], 0);
    if (PEEKCHARQQ() != 0) std::puts("key before any");
    if (write(p[1], "z", 1) != 1) return;
    if (PEEKCHARQQ() != -1) std::puts("no key after one");
    if (key() != 'z') std::puts("wrong key");
    if (PEEKCHARQQ() != 0) std::puts("key after reading");
  });
  EXPECT_EQ(r.out, "");
}

// At most min(length, 127) - 2 characters are kept; the character read at
// the limit is dropped and the rest of the line is the next call's.
TEST(Console, GetStrKeepsLengthLessTwoAndDropsTheNextCharacter) {
  std::string input = "abcdefghijkl\nxy\r\n" + std::string(130, 'q') + "\nlast\n";
  std::string out = child_output(input, [] {
    struct Case {
      size_t length;
      int32_t count;
      std::string text;
    } cases[] = {
        {10, 8, "abcdefgh  "}, {10, 3, "jkl       "},
        {10, 2, "xy        "}, {200, 125, std::string(125, 'q') + std::string(75, ' ')},
        {10, 4, "qqqq      "}, {10, 4, "last      "},
        {10, 0, "          "},  // end of file
    };
    for (const Case& c : cases) {
      Chars buf(c.length);
      int32_t n = GETSTRQQ(buf.p(), buf.n());
      if (n != c.count || buf.text != c.text) std::printf("%d [%s]\n", n, buf.text.c_str());
    }
  });
  EXPECT_EQ(out, "");
}

// A terminal: keys without waiting for a line and without echo, Enter as a
// carriage return, cursor and function keys in two calls; a prompt left
// open by a non-advancing WRITE is shown and its line ended first.
TEST(Console, TerminalKeysAndTheOpenPromptLine) {
  zt::ChildResult r = zt::run_in_child([] {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      std::puts("no terminal");
      return;
    }
    dup2(slave, 0);
    // The keys are typed once the terminal has left line mode, so that none
    // of them is taken as part of a line.
    if (fork() == 0) {
      close(1);
      close(2);
      termios t;
      for (int i = 0; i < 20000 && tcgetattr(master, &t) == 0 && (t.c_lflag & ICANON); ++i)
        usleep(500);
      const char keys[] = "x\x1b[A\x1bOP\x1b[24~\r\x1bq";
      ssize_t w = write(master, keys, sizeof keys - 1);
      _exit(w == ssize_t(sizeof keys - 1) ? 0 : 1);
    }
    if (pt::write_text(6, "Key? ", false) != 0) std::puts("write failed");
    const int expect[10] = {'x', 224, 72, 0, 59, 224, 134, 13, 27, 'q'};
    int got[10];
    for (int& k : got) k = key();
    std::fflush(stdout);
    for (int i = 0; i < 10; ++i) {
      if (got[i] != expect[i]) std::printf("key %d: %d\n", i, got[i]);
    }
    termios after;
    tcgetattr(0, &after);
    if (!(after.c_lflag & ICANON) || !(after.c_lflag & ECHO)) std::puts("line mode not restored");
    // Nothing was echoed.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char echo[64];
    if (read(master, echo, sizeof echo) > 0) std::puts("echoed");
  });
  EXPECT_EQ(r.out, "Key? \n");
}

TEST(Console, BellAndSleepReturn) {
  const int32_t zero = 0, freq = 440;
  BEEPQQ(&zero, &zero);
  BEEPQQ(&freq, &zero);
  SLEEPQQ(&zero);
  const int32_t negative = -5;
  SLEEPQQ(&negative);
}

}  // namespace
