// Console keys, sleeping and the bell.
#include "platform/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace zr::plat {
namespace {

constexpr int kInput = 0;
constexpr uint8_t kEscape = 27;

// What the terminal sends for a key (after the escape byte) and the two
// bytes the console gives for it.
struct KeySequence {
  const char* text;
  uint8_t prefix;
  uint8_t code;
};
constexpr KeySequence kKeySequences[] = {
    {"[A", 224, 72},    {"OA", 224, 72},  {"[B", 224, 80},  {"OB", 224, 80},  {"[C", 224, 77},
    {"OC", 224, 77},    {"[D", 224, 75},  {"OD", 224, 75},  {"[H", 224, 71},  {"OH", 224, 71},
    {"[1~", 224, 71},   {"[7~", 224, 71}, {"[F", 224, 79},  {"OF", 224, 79},  {"[4~", 224, 79},
    {"[8~", 224, 79},   {"[2~", 224, 82}, {"[3~", 224, 83}, {"[5~", 224, 73}, {"[6~", 224, 81},
    {"OP", 0, 59},      {"OQ", 0, 60},    {"OR", 0, 61},    {"OS", 0, 62},    {"[[A", 0, 59},
    {"[[B", 0, 60},     {"[[C", 0, 61},   {"[[D", 0, 62},   {"[[E", 0, 63},   {"[11~", 0, 59},
    {"[12~", 0, 60},    {"[13~", 0, 61},  {"[14~", 0, 62},  {"[15~", 0, 63},  {"[17~", 0, 64},
    {"[18~", 0, 65},    {"[19~", 0, 66},  {"[20~", 0, 67},  {"[21~", 0, 68},  {"[23~", 224, 133},
    {"[24~", 224, 134},
};
constexpr size_t kLongestSequence = 4;

// How long the rest of an escape sequence may take to arrive after its
// escape byte: a terminal sends a key's sequence at once, a lone Escape key
// has nothing following.
constexpr int kSequenceWaitMs = 25;

// Bytes due before anything more is read: the second byte of an extended
// key, or the bytes after an escape that named no key.
struct DueBytes {
  uint8_t byte[kLongestSequence + 1];
  int first = 0;
  int count = 0;
};
DueBytes g_due;

void push_due(uint8_t b) {
  if (g_due.count == 0) g_due.first = 0;
  g_due.byte[g_due.first + g_due.count++] = b;
}

int pop_due() {
  --g_due.count;
  return g_due.byte[g_due.first++];
}

// The terminal in non-canonical mode without echo for the life of the
// object; min_bytes 1 makes a read wait for a key, 0 return at once.
class RawTerminal {
 public:
  explicit RawTerminal(int min_bytes) {
    if (tcgetattr(kInput, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = static_cast<cc_t>(min_bytes);
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(kInput, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(kInput, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// One byte of standard input: 0..255, kKeyEnd or kKeyError.
int read_byte() {
  uint8_t b;
  for (;;) {
    ssize_t r = read(kInput, &b, 1);
    if (r == 1) return b;
    if (r == 0) return kKeyEnd;
    if (errno != EINTR) {
      set_last_errno(errno);
      return kKeyError;
    }
  }
}

bool input_within(int ms) {
  pollfd p = {kInput, POLLIN, 0};
  int r;
  do r = poll(&p, 1, ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN);
}

bool is_prefix_of_a_sequence(const char* text, size_t n) {
  for (const KeySequence& k : kKeySequences) {
    if (std::strncmp(k.text, text, n) == 0) return true;
  }
  return false;
}

const KeySequence* sequence_named(const char* text, size_t n) {
  for (const KeySequence& k : kKeySequences) {
    if (std::strlen(k.text) == n && std::strncmp(k.text, text, n) == 0) return &k;
  }
  return nullptr;
}

// After an escape byte on the terminal: the bytes that follow at once, as
// far as they can still be a key's sequence.
int read_escape_sequence() {
  char seq[kLongestSequence];
  size_t n = 0;
  while (n < kLongestSequence && input_within(kSequenceWaitMs)) {
    int b = read_byte();
    if (b < 0) break;
    seq[n++] = static_cast<char>(b);
    if (const KeySequence* k = sequence_named(seq, n)) {
      push_due(k->code);
      return k->prefix;
    }
    if (!is_prefix_of_a_sequence(seq, n)) break;
  }
  for (size_t i = 0; i < n; ++i) push_due(static_cast<uint8_t>(seq[i]));
  return kEscape;
}

int bytes_waiting() {
  int n = 0;
  return ioctl(kInput, FIONREAD, &n) == 0 ? n : 0;
}

}  // namespace

int read_key() {
  if (g_due.count > 0) return pop_due();
  if (!isatty(kInput)) return read_byte();
  RawTerminal raw(1);
  int b = read_byte();
  if (b == kEscape) return read_escape_sequence();
  return b;
}

bool key_waiting() {
  if (g_due.count > 0) return true;
  if (isatty(kInput)) {
    RawTerminal raw(0);
    return bytes_waiting() > 0;
  }
  // A pipe or file at its end has nothing waiting, though a poll would call
  // it readable.
  return input_within(0) && bytes_waiting() > 0;
}

void sleep_ms(uint32_t ms) {
  timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void beep(uint32_t frequency, uint32_t ms) {
  if (frequency != 0 && isatty(2)) {
    ssize_t w = write(2, "\a", 1);
    (void)w;
  }
  sleep_ms(ms);
}

}  // namespace zr::plat
