// PAUSE: its prompt, the commands entered at it, the line that ends it, and
// what it leaves of standard input for the program.
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>

#include "support/support.h"
#include "zetrun.h"

namespace {

constexpr char kDefaultPrompt[] = "Fortran Pause - Enter command<CR> or <CR> to continue.\n";

TEST(Pause, PromptsRunsCommandsAndReturnsTheEndingCharacter) {
  struct Case {
    const char* what;
    const char* text;
    zr_word length;
    std::string input;
    std::string out;
    int result;
  } cases[] = {
      {"digits", "42", 2, "\n", "Fortran Pause - 42\n", '\n'},
      {"no text", "", 0, "\r\n", kDefaultPrompt, '\r'},
      {"other text", "Press return", 12, "\n", "Press return\n", '\n'},
      {"digits and more", "42a", 3, "\n", "42a\n", '\n'},
      {"a command, then the prompt again", "42", 2, "echo ran\n\n",
       "Fortran Pause - 42\nran\nFortran Pause - 42\n", '\n'},
      {"two commands", "1", 1, "echo a; echo b\nexit 3\n\r\n",
       "Fortran Pause - 1\na\nb\nFortran Pause - 1\nFortran Pause - 1\n", '\r'},
      {"end of input ends the pause", "9", 1, "", "Fortran Pause - 9\n", '\n'},
      {"a last command without line end", "9", 1, "echo x",
       "Fortran Pause - 9\nx\nFortran Pause - 9\n", '\n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zt::ChildResult r = zt::run_in_child([&] { _exit(for_pause(c.text, c.length) & 0xFF); },
                                         &c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, c.result);
  }
}

// The pause takes its line and nothing more: what follows is the program's.
TEST(Pause, LeavesTheRestOfTheInput) {
  const std::string input = "\nnext line\n";
  zt::ChildResult r = zt::run_in_child(
      [] {
        for_pause("", 0);
        char buf[64];
        ssize_t n = read(0, buf, sizeof buf);
        if (n > 0 && write(1, buf, static_cast<size_t>(n)) != n) _exit(2);
      },
      &input);
  EXPECT_EQ(r.out, std::string(kDefaultPrompt) + "next line\n");
}

}  // namespace
