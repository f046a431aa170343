// zetrun-unf: looks into, prints and converts unformatted Fortran files.
//
//   zetrun-unf info FILE
//   zetrun-unf dump FILE [--as LIST] [--records A:B] [--format '(...)']
//   zetrun-unf convert IN OUT --to-layout L --to-convert C [--as LIST]
//
// Exit status: 0 done, 1 the file is damaged or a value could not be
// converted, 2 the command line is wrong or a file cannot be opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/unf/formatted.h"
#include "tools/unf/guess.h"
#include "tools/unf/items.h"
#include "tools/unf/records.h"
#include "zetrun.h"

namespace {

using namespace unf;

// Lists, prints or converts the records of an unformatted file from the command line. run reads
// the options into an Options and hands it to cmd_info, cmd_dump or cmd_convert. Each of these
// settles layout and number format through decide_source, opens a Reader and calls next_record
// until it returns something other than Record. With an item list the record is converted in
// place, then printed or written before the next one is read. Problems are reported through
// complain, and the command's return value becomes the exit status.
constexpr char kUsage[] =
    "usage: zetrun-unf info FILE [--layout L] [--convert C] [--recl N]\n"
    "       zetrun-unf dump FILE [--as LIST] [--records A:B] [--format '(...)']\n"
    "                            [--layout L] [--convert C] [--recl N]\n"
    "       zetrun-unf convert IN OUT [--to-layout L] [--to-convert C] [--to-recl N]\n"
    "                            [--as LIST] [--records A:B] [--layout L] [--convert C] [--recl "
    "N]\n"
    "\n"
    "Layouts:  VARIABLE, SEGMENTED, FIXED (with --recl), STREAM, STREAM_LF, STREAM_CR,\n"
    "          BLOCKED (the compatible unformatted form)\n"
    "Converts: NATIVE, LITTLE_ENDIAN, BIG_ENDIAN, MORG, MORD, IBM, CRAY, FDX, FGX\n"
    "Items:    I1 I2 I4 I8, L1 L2 L4 L8, R4 R8, C8 C16, An (characters), Zn (hex bytes),\n"
    "          each with a repeat count (3R8) and the last one with * for the rest of\n"
    "          the record (I4,*R8)\n"
    "\n"
    "info     prints the layout (guessed unless given), the record count and sizes,\n"
    "         and where a damaged record starts\n"
    "dump     prints one line per record: its number and its items, separated by tabs\n"
    "         (records A to B, both counted from 1; A: or :B leave an end open); with\n"
    "         --format the items go through a Fortran FORMAT instead\n"
    "convert  rewrites the records into another layout and number format; a value the\n"
    "         target cannot hold stops it, and no output file is left\n";

// In bytes, with the decimal megabytes that Progress::update prints. Files up to this size get no
// progress line.
constexpr uint64_t kProgressThreshold = 100ull * 1000 * 1000;

void complain(const std::string& s) { std::fprintf(stderr, "zetrun-unf: %s\n", s.c_str()); }

// Returns the exit status so that a caller can report and leave in one statement.
int usage_error(const std::string& s) {
  complain(s);
  std::fprintf(stderr, "Try 'zetrun-unf --help'.\n");
  return 2;
}

// An empty optional means the option was not given, which tells decide_source what to guess. For
// recl and to_recl 0 means the same, as parse_options refuses 0. first and last count from 1 and
// are both included; the defaults cover the whole file.
struct Options {
  std::vector<std::string> files;
  std::optional<Layout> layout, to_layout;
  std::optional<Convert> convert, to_convert;
  uint32_t recl = 0, to_recl = 0;
  std::string as, format;
  bool has_as = false, has_format = false;
  uint64_t first = 1, last = UINT64_MAX;
};

bool parse_count(const std::string& s, uint64_t* v) {
  // Nineteen nines are below 2^64 (about 1.8 * 10^19), so the loop cannot overflow. Any text of 20
  // digits is refused, even with leading zeros.
  if (s.empty() || s.size() > 19) return false;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  *v = n;
  return true;
}

// A single number N means N:N. "3:" runs from 3 to UINT64_MAX, ":5" from 1 to 5, and ":" alone is
// the whole file. A start of 0 is refused, and "5:3" and ":0" fail the last test because they hold
// no record.
bool parse_range(const std::string& s, uint64_t* a, uint64_t* b) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) {
    if (!parse_count(s, a) || *a == 0) return false;
    *b = *a;
    return true;
  }
  const std::string x = s.substr(0, colon), y = s.substr(colon + 1);
  *a = 1;
  *b = UINT64_MAX;
  if (!x.empty() && (!parse_count(x, a) || *a == 0)) return false;
  if (!y.empty() && !parse_count(y, b)) return false;
  return *a <= *b;
}

// Returns 0 or the exit status of a usage error.
int parse_options(int argc, char** argv, int from, Options* o) {
  for (int i = from; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it again as a file or an option.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    // Words with a single dash, and "--" alone, do not pass this test and count as file names.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (!value(&v)) return usage_error("option " + a + " needs a value");
      uint64_t n;
      if (a == "--layout" || a == "--to-layout") {
        Layout l;
        if (!parse_layout(v, &l)) return usage_error("unknown layout \"" + v + "\"");
        (a == "--layout" ? o->layout : o->to_layout) = l;
      } else if (a == "--convert" || a == "--to-convert") {
        Convert c;
        if (!parse_convert(v, &c)) return usage_error("unknown number format \"" + v + "\"");
        (a == "--convert" ? o->convert : o->to_convert) = c;
      } else if (a == "--recl" || a == "--to-recl") {
        // The upper bound also keeps the cast to uint32_t exact.
        if (!parse_count(v, &n) || n == 0 || n > 0x7FFFFFFF)
          return usage_error("bad record length \"" + v + "\"");
        (a == "--recl" ? o->recl : o->to_recl) = static_cast<uint32_t>(n);
      } else if (a == "--as") {
        o->as = v;
        o->has_as = true;
      } else if (a == "--format") {
        o->format = v;
        o->has_format = true;
      } else if (a == "--records") {
        if (!parse_range(v, &o->first, &o->last))
          return usage_error("bad record range \"" + v + "\"");
      } else {
        return usage_error("unknown option " + a);
      }
    } else {
      o->files.push_back(a);
    }
  }
  return 0;
}

// A line on a terminal that says how far a long run has come.
struct Progress {
  bool on = false;
  uint64_t total = 0, next = 0;
  void start(uint64_t size) {
    // Standard error must be a terminal, so a redirected log is not filled with progress lines.
    on = size > kProgressThreshold && ::isatty(2);
    total = size;
    next = 0;
  }
  void update(uint64_t done) {
    if (!on || done < next) return;
    // The next line is due a hundredth of the file later, which limits the run to about a hundred
    // updates. total is above the threshold whenever on is set, so the percentage never divides by
    // zero.
    next = done + total / 100;
    std::fprintf(stderr, "\rzetrun-unf: %3d%% (%llu of %llu MB)",
                 static_cast<int>(done * 100 / total),
                 static_cast<unsigned long long>(done / 1000000),
                 static_cast<unsigned long long>(total / 1000000));
    std::fflush(stderr);
  }
  void finish() {
    // Blanks cover the old line and the second carriage return puts the cursor back at its start,
    // so a message printed next begins on a clean line.
    if (on) std::fprintf(stderr, "\r%60s\r", "");
  }
};

// The file's settings from the options, guessing what they leave open.
struct Source {
  FileSettings settings;
  bool guessed_layout = false, guessed_convert = false;
  std::string reason;
};

// The guess is skipped only when layout, number format and, for FIXED, the record length are all
// given; the file is not opened here then and reason stays empty. Otherwise the guess fills all
// settings and the given options are laid over it. On false the message has already been printed.
bool decide_source(const std::string& path, const Options& o, Source* s) {
  if (o.layout && (*o.layout != Layout::Fixed || o.recl) && o.convert) {
    s->settings = {*o.layout, *o.convert, o.recl};
    return true;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    // Reported before the close, which could change errno.
    complain(path + ": " + std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  Guess g = guess_layout(fd, static_cast<uint64_t>(st.st_size),
                         o.layout == Layout::Fixed || !o.layout ? o.recl : 0);
  ::close(fd);
  s->reason = g.reason;
  s->settings = g.settings;
  s->guessed_layout = !o.layout;
  s->guessed_convert = !o.convert;
  if (o.layout) {
    s->settings.layout = *o.layout;
    if (o.recl) s->settings.recl = o.recl;
    // Reached with --layout FIXED and no --recl when the guess did not yield a length either.
    if (*o.layout == Layout::Fixed && !s->settings.recl) {
      complain(path + ": no record length found for FIXED records; give --recl");
      return false;
    }
  }
  if (o.convert) s->settings.convert = *o.convert;
  return true;
}

// Where the reader stopped at damage, and where the record it delivered
// last lies.
std::string where(const Reader& r) {
  // count covers the records already delivered, so the one that stopped the reader is count + 1.
  // where_record names the last delivered record and uses count as it is.
  return r.path + ": record " + std::to_string(r.count + 1) + " at offset " +
         std::to_string(r.record_offset);
}
std::string where_record(const Reader& r) {
  return r.path + ": record " + std::to_string(r.count) + " at offset " +
         std::to_string(r.record_offset);
}

// ---- info

int bucket_of(uint64_t n) {
  // Counts the significant bits: 100 is shifted seven times before it reaches 0, so it falls into
  // bucket 7, which holds 64 to 127.
  int b = 0;
  while (n) n >>= 1, ++b;
  return b;  // 0 for 0, k for 2^(k-1) .. 2^k - 1
}

// Damage ends the loop just as the end of the file does, so the count, sizes and histogram of the
// records before it are still printed; the status is then 1.
int cmd_info(const Options& o) {
  if (o.files.size() != 1) return usage_error("info takes one file");
  Source src;
  if (!decide_source(o.files[0], o, &src)) return 2;
  Reader r;
  std::string err;
  if (!open_reader(&r, o.files[0], src.settings, &err)) {
    complain(err);
    return 2;
  }
  std::printf("file: %s\n", r.path.c_str());
  std::printf("size: %llu bytes\n", static_cast<unsigned long long>(r.file_size));
  std::printf("layout: %s", std::string(layout_name(src.settings.layout)).c_str());
  if (src.settings.layout == Layout::Fixed) std::printf(" (%u bytes a record)", src.settings.recl);
  std::printf("%s\n", src.guessed_layout ? " (guessed)" : "");
  // Only for VARIABLE does the guess rest on length words that show a byte order; elsewhere an
  // unspecified format is reported as assumed.
  const char* how = !src.guessed_convert                      ? ""
                    : src.settings.layout == Layout::Variable ? " (guessed from the length words)"
                                                              : " (assumed)";
  std::printf("convert: %s%s\n", std::string(convert_info(src.settings.convert).name).c_str(), how);
  if (!src.reason.empty() && (src.guessed_layout || src.guessed_convert))
    std::printf("because: %s\n", src.reason.c_str());
  if (src.settings.layout == Layout::Stream) {
    std::printf("records: none (a STREAM file is one sequence of bytes)\n");
    close_reader(&r);
    return 0;
  }
  uint64_t count = 0, min = UINT64_MAX, max = 0, total = 0;
  uint64_t histogram[34] = {};
  Progress progress;
  progress.start(r.file_size);
  Next n;
  while ((n = next_record(&r)) == Next::Record) {
    const uint64_t size = r.record.size();
    ++count;
    total += size;
    if (size < min) min = size;
    if (size > max) max = size;
    ++histogram[bucket_of(size)];
    progress.update(r.offset);
  }
  progress.finish();
  std::printf("records: %llu\n", static_cast<unsigned long long>(count));
  // Without records min would still be UINT64_MAX and the mean would divide by zero.
  if (count) {
    std::printf("record sizes: min %llu, max %llu, mean %.1f bytes\n",
                static_cast<unsigned long long>(min), static_cast<unsigned long long>(max),
                static_cast<double>(total) / static_cast<double>(count));
    std::printf("histogram:\n");
    for (int b = bucket_of(min); b <= bucket_of(max); ++b) {
      if (!histogram[b]) continue;
      char range[48];
      // Buckets 0 and 1 hold one size each, 0 and 1, and print as a single number. Bucket 7 prints
      // as 64-127.
      if (b <= 1) std::snprintf(range, sizeof range, "%d", b);
      else std::snprintf(range, sizeof range, "%llu-%llu", 1ull << (b - 1), (1ull << b) - 1);
      std::printf("  %-24s %llu\n", range, static_cast<unsigned long long>(histogram[b]));
    }
  }
  if (r.ended_by_mark)
    std::printf("end-of-file mark: at offset %llu\n",
                static_cast<unsigned long long>(r.record_offset));
  int status = 0;
  if (n == Next::Damaged) {
    std::printf("damaged: record %llu at offset %llu: %s\n",
                static_cast<unsigned long long>(count + 1),
                static_cast<unsigned long long>(r.record_offset), r.damage.c_str());
    complain(where(r) + ": " + r.damage);
    status = 1;
  }
  close_reader(&r);
  return status;
}

// ---- dump

int cmd_dump(const Options& o) {
  if (o.files.size() != 1) return usage_error("dump takes one file");
  std::vector<Item> items;
  std::string err;
  // The list is parsed before the file is touched, so a mistake in it is reported as a usage error
  // even if the file cannot be opened.
  if (o.has_as && !parse_items(o.as, &items, &err)) return usage_error(err);
  if (o.has_format && !o.has_as)
    return usage_error("--format needs --as to say what the records hold");
  Source src;
  if (!decide_source(o.files[0], o, &src)) return 2;
  Reader r;
  if (!open_reader(&r, o.files[0], src.settings, &err)) {
    complain(err);
    return 2;
  }
  if (src.settings.layout == Layout::Stream) {
    // A STREAM file is cut into groups of the items' size.
    const uint64_t g = o.has_as ? fixed_bytes(items) : 16;
    // Without a list a group has 16 bytes; I4,3R8 gives 28. A lone *R8 has no fixed size and gives
    // 0, which cannot cut the file, and stream_group holds 32 bits.
    if (g == 0 || g > UINT32_MAX) {
      complain(
          "a STREAM file is cut into records of the items' size: the list needs a size without "
          "\"*\"");
      close_reader(&r);
      return 2;
    }
    r.stream_group = static_cast<uint32_t>(g);
  }
  FormattedOutput fmt;
  if (o.has_format && !start_formatted(&fmt, o.format, &err)) {
    close_reader(&r);
    return usage_error(err);
  }
  std::string line;
  std::vector<Value> values;
  int status = 0;
  Progress progress;
  progress.start(r.file_size);
  Next n;
  while ((n = next_record(&r)) == Next::Record) {
    progress.update(r.offset);
    // Records before the range are still read one by one, so damage ahead of the first wanted
    // record ends the dump too.
    if (r.count < o.first) continue;
    line.clear();
    if (!o.has_as) {
      append_integer_text(&line, r.count);
      line += '\t';
      static constexpr char kHex[] = "0123456789abcdef";
      const size_t at = line.size();
      // Two digits for each byte. q is taken after the resize, which may move the string, and the
      // loop fills exactly the added space.
      line.resize(at + 2 * r.record.size());
      char* q = line.data() + at;
      for (char c : r.record) {
        const unsigned char u = static_cast<unsigned char>(c);
        *q++ = kHex[u >> 4];
        *q++ = kHex[u & 15];
      }
    } else {
      // exact is false, so bytes after the last item are accepted and not printed. A record that
      // does not fit the items is reported and skipped; the dump goes on, but the status stays 1.
      if (!take_values(items, src.settings.convert, r.record, false, &values, &err)) {
        progress.finish();
        complain(where_record(r) + ": " + err);
        status = 1;
        // The continue bypasses the test at the end of the loop, so the end of the range has to be
        // tested here as well.
        if (r.count >= o.last) break;
        continue;
      }
      if (o.has_format) {
        std::fflush(stdout);
        // Unlike a record that does not fit the items, a failure of the formatted output ends the
        // dump.
        if (!write_formatted(&fmt, values, &err)) {
          progress.finish();
          complain(where_record(r) + ": " + err);
          status = 1;
          break;
        }
        if (r.count >= o.last) break;
        continue;
      }
      append_integer_text(&line, r.count);
      for (const Value& v : values)
        for (uint64_t k = 0; k < v.count; ++k) {
          // The tab goes before each field, so the line does not end in one. append_text gets the
          // same separator, which makes a complex value two fields.
          line += '\t';
          append_text(&line, v, k, '\t');
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (r.count >= o.last) break;
  }
  progress.finish();
  std::fflush(stdout);
  // After a break n is still Record, so this reports only damage the reader actually ran into.
  if (n == Next::Damaged) {
    complain(where(r) + ": " + r.damage);
    status = 1;
  }
  close_reader(&r);
  return status;
}

// ---- convert

bool same_numbers(Convert a, Convert b) {
  // The same pairing as in conversion_of: Native and LittleEndian are one format. Any other format
  // equals only itself, so IBM to IBM needs no item list.
  auto plain = [](Convert c) { return c == Convert::Native || c == Convert::LittleEndian; };
  if (plain(a) && plain(b)) return true;
  return a == b;
}

// All checks of the settings come before the output is created. Once the writer is open, failures
// set status and leave the loop instead of returning, so that the common tail closes both files
// and removes the partial one.
int cmd_convert(const Options& o) {
  if (o.files.size() != 2) return usage_error("convert takes an input and an output file");
  std::vector<Item> items;
  std::string err;
  if (o.has_as && !parse_items(o.as, &items, &err)) return usage_error(err);
  Source src;
  if (!decide_source(o.files[0], o, &src)) return 2;
  FileSettings to = src.settings;
  // A new layout does not inherit the source's record length: --to-layout FIXED needs --to-recl
  // even when the source is FIXED. Without --to-layout the source's length stays unless --to-recl
  // replaces it.
  if (o.to_layout) {
    to.layout = *o.to_layout;
    to.recl = o.to_recl;
  } else if (o.to_recl) {
    to.recl = o.to_recl;
  }
  if (o.to_convert) to.convert = *o.to_convert;
  if (to.layout == Layout::Fixed && !to.recl) return usage_error("FIXED output needs --to-recl");
  // Without items the bytes are copied as they are, so the numbers would still be in the old
  // format.
  if (!o.has_as && !same_numbers(src.settings.convert, to.convert))
    return usage_error("changing the number format needs --as to say what the records hold");
  if (src.settings.layout == Layout::Stream)
    return usage_error("a STREAM file has no records to convert");

  Reader r;
  if (!open_reader(&r, o.files[0], src.settings, &err)) {
    complain(err);
    return 2;
  }
  // The records go to a file beside the output, renamed to it once all is
  // written, so that a failure leaves no output behind.
  const std::string out = o.files[1];
  // The same directory as the output keeps the rename within one file system, and the process id
  // keeps two simultaneous runs from sharing a file.
  const std::string partial = out + ".partial-" + std::to_string(::getpid());
  Writer w;
  if (!open_writer(&w, partial, to, &err)) {
    close_reader(&r);
    complain(err);
    return 2;
  }
  std::vector<Value> values;
  int status = 0;
  Progress progress;
  progress.start(r.file_size);
  Next n;
  while ((n = next_record(&r)) == Next::Record) {
    progress.update(r.offset);
    if (r.count < o.first) continue;
    if (r.count > o.last) break;
    // The record is converted where the reader holds it.
    std::span<char> data = r.record;
    // back() is valid because parse_items refuses an empty list. For I4,R8 in records of 16 bytes,
    // need is 12 and the last 4 bytes are cut off if all are zero; otherwise take_values refuses
    // the record. A fill item would claim those bytes as data, so nothing is cut then.
    if (o.has_as && src.settings.layout == Layout::Fixed && !items.back().fill) {
      // A FIXED record is padded with zero bytes after its items: the
      // padding is no part of the data.
      const uint64_t need = fixed_bytes(items);
      if (data.size() > need && std::all_of(data.begin() + static_cast<ptrdiff_t>(need), data.end(),
                                            [](char c) { return c == 0; }))
        data = data.first(need);
    }
    if (o.has_as) {
      // exact is true here: bytes that belong to no item could not be converted and must not slip
      // into the output.
      if (!take_values(items, src.settings.convert, data, true, &values, &err)) {
        complain(where_record(r) + ": " + err);
        status = 1;
        break;
      }
      uint64_t bad = 0;
      const Item* item = nullptr;
      if (!put_values(values, to.convert, &bad, &item, &err)) {
        // item is set by now, as put_values stores it before it looks at each value. bad counts
        // from 0, the message from 1.
        complain(where_record(r) + ", value " + std::to_string(bad + 1) + " (" +
                 std::string(item->type->name) +
                 (item->type->size ? "" : std::to_string(item->size)) + "): " + err +
                 ": not converted");
        status = 1;
        break;
      }
    }
    // data views the same bytes as the values, so it now holds the target format. It must not be
    // written after a failed put_values, which may have converted only part of the record.
    if (!write_record(&w, data, &err)) {
      complain(err);
      status = 1;
      break;
    }
  }
  progress.finish();
  // Damage in the input fails the whole conversion, even though the records before it were
  // written.
  if (status == 0 && n == Next::Damaged) {
    complain(where(r) + ": " + r.damage);
    status = 1;
  }
  close_reader(&r);
  // close_writer stands first in the condition so that it runs after an earlier failure too; its
  // own error is shown only if nothing was reported before. The rename has to wait for it, since a
  // write can still fail on closing.
  if (!close_writer(&w, &err) && status == 0) {
    complain(err);
    status = 1;
  }
  if (status == 0 && std::rename(partial.c_str(), out.c_str()) != 0) {
    complain(out + ": " + std::strerror(errno));
    status = 2;
  }
  // Also reached when the rename failed. After a successful one the partial name no longer exists
  // and status is 0.
  if (status != 0) ::unlink(partial.c_str());
  return status;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options o;
  // Searched for ahead of parse_options, which would take --help for an option that needs a value.
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  // A nonzero s is a usage error that has already been reported.
  if (int s = parse_options(argc, argv, 2, &o)) return s;
  if (cmd == "info") return cmd_info(o);
  if (cmd == "dump") return cmd_dump(o);
  if (cmd == "convert") return cmd_convert(o);
  return usage_error("unknown command \"" + cmd + "\"");
}

}  // namespace

// The commands return their status instead of calling exit, so the run-time is closed after a
// failure as well.
int main(int argc, char** argv) {
  const int status = run(argc, argv);
  // The run-time closes its units: what went to unit 6 is written out.
  for_rtl_finish_();
  return status;
}
