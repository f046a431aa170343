// zetrun demo: a small program that uses the library exactly as a compiled
// Fortran program does. Every statement is a call of an exported entry point
// with the statement block, the unit, the control-flag word, the format and
// the item lists a compiler lays out (descriptor bytes: type code, address
// form; address words: what each item needs).
//
// The Fortran it stands for:
//
//   character(8) :: name(4); real(8) :: au(4), years(4), mass(4)
//   write (6, '(A)') 'Inner planets'
//   write (6, 100)
//   write (6, 200) (name(i), au(i), years(i), mass(i), i = 1, 4)
//   open (10, file='planets.txt', status='replace')
//   write (10, 200) (name(i), au(i), years(i), mass(i), i = 1, 4)
//   close (10)
//   open (10, file='planets.txt', status='old')
//   read (10, 200) (name(i), au(i), years(i), mass(i), i = 1, 4)
//   read (10, 200, iostat=ios) name(1)                    ! end of file: -1
//   close (10)
//   write (line, '(A,"''s year lasts",F8.2," days")') name(2), years(2) * 365.25
//   read ('  42  3.5  T', '(I4,F5.1,L3)') n, x, flag
//   write (6, '(A,$)') 'Counting:'; write (6, '(3I3)') 1, 2, 3
//   write (6, '(A)') trim(line)
//   ! then an unformatted big-endian round trip and list-directed PRINT, WRITE
//   ! and READ (see the sections below)
//   100 format (1X, 'Planet', T11, 'Distance/AU', T25, 'Period/yr', T38, 'Mass/Earth')
//   200 format (1X, A8, 2F12.3, ES14.3)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zetrun.h"

namespace {

// An item list as compiled code builds it.
struct Items {
  std::vector<char> desc;
  std::vector<zr_word> addr;
  Items& scalar(char type, const void* p) {
    desc.insert(desc.end(), {type, ZR_FORM_ADDR});
    addr.push_back(reinterpret_cast<zr_word>(p));
    return *this;
  }
  Items& chars(const char* p, size_t n) {
    desc.insert(desc.end(), {ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR});
    addr.push_back(zr_word(n));
    addr.push_back(reinterpret_cast<zr_word>(p));
    return *this;
  }
  Items& end() {
    desc.insert(desc.end(), {ZR_TYPE_END, 0});
    return *this;
  }
};

// Compiled formats: 12-byte entries (opcode, flags, e, d, repeat, w) and
// literals (ZR_FMT_LITERAL, length, text padded to 4 bytes).
struct Format {
  std::vector<uint8_t> b;
  Format() { entry(ZR_FMT_FORMAT_START); }
  Format& entry(uint8_t code, int32_t repeat = 1, int32_t w = 0, uint8_t d = 0) {
    uint8_t e[ZR_FMT_LONG_SIZE] = {code, 0, 0, d};
    std::memcpy(e + ZR_FMT_AT_REPEAT, &repeat, 4);
    std::memcpy(e + ZR_FMT_AT_W, &w, 4);
    b.insert(b.end(), e, e + ZR_FMT_LONG_SIZE);
    return *this;
  }
  Format& text(const char* s) {
    uint16_t n = uint16_t(std::strlen(s));
    b.insert(b.end(), {ZR_FMT_LITERAL, 0, uint8_t(n & 0xFF), uint8_t(n >> 8)});
    b.insert(b.end(), s, s + n);
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
  Format& end() { return entry(ZR_FMT_FORMAT_END); }
  const void* arg() const { return b.data(); }
};

struct Planet {
  char name[8];
  double au, years, mass;
};

Planet planets[4] = {
    {{'M', 'e', 'r', 'c', 'u', 'r', 'y', ' '}, 0.387, 0.2408, 0.0553},
    {{'V', 'e', 'n', 'u', 's', ' ', ' ', ' '}, 0.723, 0.6152, 0.815},
    {{'E', 'a', 'r', 't', 'h', ' ', ' ', ' '}, 1.000, 1.0000, 1.0},
    {{'M', 'a', 'r', 's', ' ', ' ', ' ', ' '}, 1.524, 1.8809, 0.107},
};

// OPEN (unit, FILE=name, STATUS=status): a keyword list of 4-byte entries
// (descriptor, keyword code, unused byte).
int32_t open_file(int32_t unit, const char* name, const char* status) {
  const char desc[] = {ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_FILE,
                       0,
                       ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_STATUS,
                       0,
                       ZR_TYPE_END,
                       0,
                       0,
                       0};
  zr_word addr[] = {zr_word(std::strlen(name)), reinterpret_cast<zr_word>(name),
                    zr_word(std::strlen(status)), reinterpret_cast<zr_word>(status)};
  zr_word block[ZR_BLOCK_WORDS] = {};
  return for_open(block, unit, 0, desc, addr);
}

void close_file(int32_t unit) {
  const char desc[] = {ZR_TYPE_END, 0, 0, 0};
  zr_word addr[1] = {};
  zr_word block[ZR_BLOCK_WORDS] = {};
  for_close(block, unit, 0, desc, addr);
}

// WRITE (unit, 200) for every planet: the first planet in the statement's
// first call, the others in continuation calls as a compiler emits an
// implied DO loop.
void write_table(int32_t unit, const Format& row) {
  zr_word block[ZR_BLOCK_WORDS] = {};
  for (int i = 0; i < 4; ++i) {
    Items it;
    it.chars(planets[i].name, 8)
        .scalar(ZR_TYPE_REAL8, &planets[i].au)
        .scalar(ZR_TYPE_REAL8, &planets[i].years);
    it.scalar(ZR_TYPE_REAL8, &planets[i].mass);
    if (i == 3) {
      it.end();
    } else {
      it.desc.insert(it.desc.end(), {ZR_TYPE_END_CALL, 0});  // this call's items end here
    }
    if (i == 0)
      for_write_seq_fmt(block, unit, 0, row.arg(), nullptr, it.desc.data(), it.addr.data());
    else for_write_seq_fmt_xmit(block, it.desc.data(), it.addr.data());
  }
}

}  // namespace

// ---- Unformatted sequential round trip -------------------------------------
// OPEN (30, FILE='demo_unformatted.dat', FORM='UNFORMATTED', CONVERT='BIG_ENDIAN')
// WRITE (30) N, X(1:3); REWIND by reopening; READ (30) M, Y(1:3)
// CLOSE (30, STATUS='DELETE')
namespace unformatted_demo {

// OPEN keyword entries: item descriptor (a CHARACTER value: length,
// address), keyword code, unused byte; ZR_TYPE_END ends the list.
int32_t open_unit(const char* convert) {
  static const char name[] = "demo_unformatted.dat";
  static const char form[] = "UNFORMATTED";
  const char desc[] = {ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_FILE,
                       0,
                       ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_FORM,
                       0,
                       ZR_TYPE_CHAR,
                       ZR_FORM_LEN_ADDR,
                       ZR_KEY_CONVERT,
                       0,
                       ZR_TYPE_END,
                       0,
                       0,
                       0};
  zr_word addr[] = {sizeof name - 1,
                    reinterpret_cast<zr_word>(name),
                    sizeof form - 1,
                    reinterpret_cast<zr_word>(form),
                    static_cast<zr_word>(std::strlen(convert)),
                    reinterpret_cast<zr_word>(convert)};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  return for_open(block, 30, ZR_CF_ERR_RETURN, desc, addr);
}

int32_t close_unit(bool remove) {
  static const char status[] = "DELETE";
  const char keep[] = {ZR_TYPE_END, 0, 0, 0};
  const char drop[] = {ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_DISPOSE, 0, ZR_TYPE_END, 0, 0, 0};
  zr_word addr[] = {sizeof status - 1, reinterpret_cast<zr_word>(status)};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  return for_close(block, 30, ZR_CF_ERR_RETURN, remove ? drop : keep, addr);
}

void run() {
  int32_t n = 42, m = 0;
  double x[3] = {1.5, -2.25, 1e100}, y[3] = {};
  // Items: INTEGER(4) by address, REAL(8) array (total length, address).
  const char desc[] = {ZR_TYPE_INT4, ZR_FORM_ADDR, ZR_TYPE_REAL8, ZR_FORM_ARRAY, ZR_TYPE_END, 0};
  zr_word out[] = {reinterpret_cast<zr_word>(&n), sizeof x, reinterpret_cast<zr_word>(x)};
  zr_word in[] = {reinterpret_cast<zr_word>(&m), sizeof y, reinterpret_cast<zr_word>(y)};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  if (open_unit("BIG_ENDIAN") != 0 || for_write_seq(block, 30, ZR_CF_ERR_RETURN, desc, out) != 0 ||
      close_unit(false) != 0 || open_unit("BIG_ENDIAN") != 0 ||
      for_read_seq(block, 30, ZR_CF_ERR_RETURN, desc, in) != 0) {
    std::printf("unformatted round trip failed\n");
    return;
  }
  close_unit(true);
  std::printf("unformatted big-endian round trip: %d %g %g %g\n", static_cast<int>(m), y[0], y[1],
              y[2]);
  std::fflush(stdout);
}

}  // namespace unformatted_demo

// ---- List-directed output and input ----------------------------------------
// PRINT *, N, X, Z, FLAG, 'done'
// WRITE (LINE, *) 3.5D0, -7;  READ (LINE, *) A, K
// READ (TEXT, *) B(1:2), S, W, V   with TEXT = 2*1.25, 'it''s', (1.5,-2.0) /
namespace list_demo {

void run() {
  int32_t n = 42, flag = -1, k = 0;
  double x = 3.141592653589793, a = 0, b[2] = {}, v = -1;
  float z[2] = {1.0f, -2.5f}, w[2] = {};
  static const char done[] = "done";
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};

  // Items: INTEGER(4), REAL(8), COMPLEX(4) and LOGICAL(4) by address, a
  // CHARACTER constant (length, address). PRINT is unit -1.
  const char print_desc[] = {ZR_TYPE_INT4,     ZR_FORM_ADDR,     ZR_TYPE_REAL8, ZR_FORM_ADDR,
                             ZR_TYPE_COMPLEX4, ZR_FORM_ADDR,     ZR_TYPE_LOG4,  ZR_FORM_ADDR,
                             ZR_TYPE_CHAR,     ZR_FORM_LEN_ADDR, ZR_TYPE_END,   0};
  zr_word print_addr[] = {reinterpret_cast<zr_word>(&n),
                          reinterpret_cast<zr_word>(&x),
                          reinterpret_cast<zr_word>(z),
                          reinterpret_cast<zr_word>(&flag),
                          sizeof done - 1,
                          reinterpret_cast<zr_word>(done)};
  std::fflush(stdout);  // the library writes to the descriptor itself
  if (for_write_seq_lis(block, -1, ZR_CF_ERR_RETURN, print_desc, print_addr) != 0) {
    std::printf("list-directed PRINT failed\n");
    return;
  }

  // An internal file: CHARACTER(40) LINE is the first item of both statements.
  char line[40];
  double out = 3.5;
  int32_t seven = -7;
  const char line_desc[] = {ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_TYPE_REAL8, ZR_FORM_ADDR,
                            ZR_TYPE_INT4, ZR_FORM_ADDR,     ZR_TYPE_END,   0};
  zr_word write_addr[] = {sizeof line, reinterpret_cast<zr_word>(line),
                          reinterpret_cast<zr_word>(&out), reinterpret_cast<zr_word>(&seven)};
  zr_word read_addr[] = {sizeof line, reinterpret_cast<zr_word>(line),
                         reinterpret_cast<zr_word>(&a), reinterpret_cast<zr_word>(&k)};
  if (for_write_int_lis(block, ZR_CF_ERR_RETURN, line_desc, write_addr) != 0 ||
      for_read_int_lis(block, ZR_CF_ERR_RETURN, line_desc, read_addr) != 0) {
    std::printf("list-directed internal WRITE and READ failed\n");
    return;
  }
  std::printf("internal list-directed record: [%.40s]\n", line);
  std::printf("read back: %g %d\n", a, static_cast<int>(k));
  std::fflush(stdout);

  // A repeat count filling a REAL(8) array (total length, address), a quoted
  // string with a doubled apostrophe, a complex value and a slash that leaves
  // the last item (V) as it was.
  static const char text[] = "2*1.25, 'it''s', (1.5,-2.0) /";
  char s[6];
  const char values_desc[] = {ZR_TYPE_CHAR,  ZR_FORM_LEN_ADDR, ZR_TYPE_REAL8,    ZR_FORM_ARRAY,
                              ZR_TYPE_CHAR,  ZR_FORM_LEN_ADDR, ZR_TYPE_COMPLEX4, ZR_FORM_ADDR,
                              ZR_TYPE_REAL8, ZR_FORM_ADDR,     ZR_TYPE_END,      0};
  zr_word values_addr[] = {sizeof text - 1,
                           reinterpret_cast<zr_word>(text),
                           sizeof b,
                           reinterpret_cast<zr_word>(b),
                           sizeof s,
                           reinterpret_cast<zr_word>(s),
                           reinterpret_cast<zr_word>(w),
                           reinterpret_cast<zr_word>(&v)};
  if (for_read_int_lis(block, ZR_CF_ERR_RETURN, values_desc, values_addr) != 0) {
    std::printf("list-directed READ failed\n");
    return;
  }
  std::printf("list-directed READ: %g %g [%.6s] (%g,%g) %g\n", b[0], b[1], s,
              static_cast<double>(w[0]), static_cast<double>(w[1]), v);
  std::fflush(stdout);
}

}  // namespace list_demo

int main(int argc, char** argv) {
  // A compiled program starts and ends the run-time around its statements.
  const int32_t nargs = argc;
  for_rtl_init_(&nargs, argv);
  zr_word block[ZR_BLOCK_WORDS] = {};

  // write (6, '(A)') 'Inner planets'   -- a run-time format: its text is
  // passed as (length, unused, address) with ZR_CF_RUNTIME_FORMAT.
  const char title_fmt[] = "(A)";
  zr_word title_desc[ZR_RTFMT_WORDS] = {};
  title_desc[ZR_RTFMT_LENGTH] = 3;
  title_desc[ZR_RTFMT_TEXT] = reinterpret_cast<zr_word>(title_fmt);
  Items title;
  title.chars("Inner planets", 13).end();
  for_write_seq_fmt(block, 6, ZR_CF_RUNTIME_FORMAT, title_desc, nullptr, title.desc.data(),
                    title.addr.data());

  Format header;
  header.entry(ZR_FMT_X).text("Planet").entry(ZR_FMT_T, 1, 11).text("Distance/AU");
  header.entry(ZR_FMT_T, 1, 25);
  header.text("Period/yr").entry(ZR_FMT_T, 1, 38).text("Mass/Earth").end();
  Items none;
  none.end();
  for_write_seq_fmt(block, 6, 0, header.arg(), nullptr, none.desc.data(), none.addr.data());

  Format row;
  row.entry(ZR_FMT_X).entry(ZR_FMT_AW, 1, 8).entry(ZR_FMT_FWD, 2, 12, 3);
  row.entry(ZR_FMT_ESWD, 1, 14, 3).end();
  write_table(6, row);

  // The same table into a file, then read back.
  open_file(10, "planets.txt", "REPLACE");
  write_table(10, row);
  close_file(10);
  for (Planet& p : planets) p = Planet{};
  open_file(10, "planets.txt", "OLD");
  for (Planet& p : planets) {
    Items it;
    it.chars(p.name, 8)
        .scalar(ZR_TYPE_REAL8, &p.au)
        .scalar(ZR_TYPE_REAL8, &p.years)
        .scalar(ZR_TYPE_REAL8, &p.mass)
        .end();
    for_read_seq_fmt(block, 10, 0, row.arg(), nullptr, it.desc.data(), it.addr.data());
  }
  char spare[8];
  Items past;
  past.chars(spare, 8).end();
  int32_t ios = for_read_seq_fmt(block, 10, ZR_CF_ERR_RETURN, row.arg(), nullptr, past.desc.data(),
                                 past.addr.data());
  close_file(10);

  Format back;
  back.text("Read back from planets.txt: ").entry(ZR_FMT_AW, 1, 5).text(" at");
  back.entry(ZR_FMT_FWD, 1, 6, 3);
  back.text(" AU, then IOSTAT=").entry(ZR_FMT_IWM, 1, 2, 1).end();
  Items b2;
  b2.chars(planets[3].name, 4)
      .scalar(ZR_TYPE_REAL8, &planets[3].au)
      .scalar(ZR_TYPE_INT4, &ios)
      .end();
  for_write_seq_fmt(block, 6, 0, back.arg(), nullptr, b2.desc.data(), b2.addr.data());

  // Internal WRITE into a CHARACTER*40 variable: the variable comes first.
  char line[40];
  double days = planets[1].years * 365.25;
  Format sentence;
  sentence.entry(ZR_FMT_A).text("'s year lasts").entry(ZR_FMT_FWD, 1, 8, 2).text(" days").end();
  Items in;
  in.chars(line, sizeof line).chars(planets[1].name, 5).scalar(ZR_TYPE_REAL8, &days).end();
  for_write_int_fmt(block, 0, sentence.arg(), nullptr, in.desc.data(), in.addr.data());
  size_t used = sizeof line;
  while (used > 0 && line[used - 1] == ' ') --used;  // trim(line)
  Items show;
  show.chars(line, used).end();
  for_write_seq_fmt(block, 6, ZR_CF_RUNTIME_FORMAT, title_desc, nullptr, show.desc.data(),
                    show.addr.data());

  // Internal READ from a CHARACTER*12 constant.
  const char source[] = "  42  3.5  T";
  int32_t n = 0, flag = 0;
  float x = 0;
  Format fields;
  fields.entry(ZR_FMT_IWM, 1, 4, 1).entry(ZR_FMT_FWD, 1, 5, 1).entry(ZR_FMT_LW, 1, 3).end();
  Items rd;
  rd.chars(source, 12)
      .scalar(ZR_TYPE_INT4, &n)
      .scalar(ZR_TYPE_REAL4, &x)
      .scalar(ZR_TYPE_LOG4, &flag)
      .end();
  for_read_int_fmt(block, 0, fields.arg(), nullptr, rd.desc.data(), rd.addr.data());
  Format got;
  got.text("Read '").entry(ZR_FMT_A).text("': n =").entry(ZR_FMT_IWM, 1, 3, 1);
  got.text(", x =").entry(ZR_FMT_FWD, 1, 4, 1);
  got.text(", flag = ").entry(ZR_FMT_LW, 1, 1).end();
  Items g2;
  g2.chars(source, 12)
      .scalar(ZR_TYPE_INT4, &n)
      .scalar(ZR_TYPE_REAL4, &x)
      .scalar(ZR_TYPE_LOG4, &flag)
      .end();
  for_write_seq_fmt(block, 6, 0, got.arg(), nullptr, g2.desc.data(), g2.addr.data());

  // "$" keeps the line open for the next WRITE.
  Format prompt;
  prompt.entry(ZR_FMT_A).entry(ZR_FMT_DOLLAR).end();
  Items p1;
  p1.chars("Counting:", 9).end();
  for_write_seq_fmt(block, 6, 0, prompt.arg(), nullptr, p1.desc.data(), p1.addr.data());
  Format three;
  three.entry(ZR_FMT_IWM, 3, 3, 1).end();
  const int32_t k[3] = {1, 2, 3};
  Items p2;
  p2.desc = {ZR_TYPE_INT4, ZR_FORM_ARRAY, ZR_TYPE_END, 0};
  p2.addr = {zr_word(sizeof k), reinterpret_cast<zr_word>(k)};
  for_write_seq_fmt(block, 6, 0, three.arg(), nullptr, p2.desc.data(), p2.addr.data());

  unformatted_demo::run();
  list_demo::run();
  for_rtl_finish_();
  return 0;
}
