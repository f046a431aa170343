// Layout guessing; see guess.h. Only the guess reads raw bytes: the records
// themselves are always read through the run-time's units.
#include "tools/unf/guess.h"

#include <unistd.h>

#include <vector>

namespace unf {

namespace {

// Records walked before a chain counts as fitting.
constexpr int kWalk = 1000;
// Bytes compared when looking for the period of FIXED records.
constexpr size_t kSample = 1 << 16;

struct Raw {
  int fd;
  uint64_t size;
  bool get(uint64_t off, void* p, size_t n) const {
    if (off + n > size) return false;
    return ::pread(fd, p, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
  }
  int byte(uint64_t off) const {
    unsigned char c;
    return get(off, &c, 1) ? c : -1;
  }
};

struct Walk {
  bool fits = false;
  int records = 0;   // records that chain from the start
  uint64_t end = 0;  // where the chain stops
};

uint32_t word(const unsigned char* p, bool be) {
  if (be) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

Walk walk_variable(const Raw& f, bool be) {
  Walk w;
  uint64_t at = 0;
  while (at < f.size && w.records < kWalk) {
    unsigned char lead[4], tail[4];
    if (!f.get(at, lead, 4)) return w;
    const uint64_t n = word(lead, be);
    if (at + 8 + n > f.size || !f.get(at + 4 + n, tail, 4) || word(tail, be) != n) return w;
    at += n + 8;
    ++w.records;
    w.end = at;
  }
  w.fits = w.records > 0;
  return w;
}

Walk walk_segmented(const Raw& f) {
  Walk w;
  uint64_t at = 0;
  bool first = true;
  while (at < f.size && w.records < kWalk) {
    unsigned char h[4];
    if (!f.get(at, h, 3)) return w;
    const uint32_t m = h[0] | h[1] << 8;
    if (m == 1 && h[2] == 26 && first) {  // the end-of-file mark
      at += 4;
      break;
    }
    if (m < 2 || !f.get(at, h, 4)) return w;
    const uint32_t control = h[2] | h[3] << 8;
    if (first ? (control != 1 && control != 3) : (control != 0 && control != 2)) return w;
    at += 2 + m + (m & 1);
    if (at > f.size) return w;
    first = control == 2 || control == 3;
    if (first) ++w.records, w.end = at;
  }
  w.fits = w.records > 0 && first && (at >= f.size || w.records == kWalk);
  return w;
}

Walk walk_blocked(const Raw& f) {
  Walk w;
  if (f.byte(0) != 75) return w;
  uint64_t at = 1;
  bool in_record = false;
  while (w.records < kWalk) {
    const int b = f.byte(at);
    if (b < 0) return w;  // a closed file of this form ends with 130
    if (b == 130) {
      w.fits = !in_record && at + 1 == f.size;
      return w;
    }
    if (b > 130) return w;
    const uint64_t len = b == 129 ? 128 : static_cast<uint64_t>(b);
    if (f.byte(at + 1 + len) != b) return w;
    at += len + 2;
    in_record = b == 129;
    if (!in_record) ++w.records;
  }
  w.fits = true;
  return w;
}

// FIXED records of similar contents repeat their bytes at the record
// length: the share of bytes equal to the one a period further on is
// highest there (and at its multiples, so the shortest such period wins).
uint32_t fixed_period(const Raw& f) {
  const size_t n = static_cast<size_t>(f.size < kSample ? f.size : kSample);
  std::vector<unsigned char> s(n);
  if (n < 8 || !f.get(0, s.data(), n)) return 0;
  double best = 0;
  uint32_t best_p = 0;
  std::vector<std::pair<uint32_t, double>> scores;
  for (uint32_t p = 4; p <= n / 2 && p <= 65536; ++p) {
    if (f.size % p != 0) continue;
    size_t same = 0, total = 0;
    for (size_t i = 0; i + p < n; ++i, ++total) same += s[i] == s[i + p];
    const double score = static_cast<double>(same) / static_cast<double>(total);
    scores.push_back({p, score});
    if (score > best) best = score, best_p = p;
  }
  if (best_p == 0) return 0;
  // Records of one kind agree in their padding, counters and exponents at
  // the record length far more often than at other distances.
  // Multiples of the period score as high as it does: the others tell how
  // often bytes agree by chance in this file.
  double mean = 0;
  int others = 0;
  for (auto& [p, score] : scores)
    if (p % best_p != 0 && best_p % p != 0) mean += score, ++others;
  if (others) mean /= others;
  if (best < 0.15 || 1 - mean < 2 * (1 - best)) return 0;
  for (auto& [p, score] : scores)
    if (score >= best - 0.02 && best_p % p == 0) return p;
  return best_p;
}

}  // namespace

Guess guess_layout(int fd, uint64_t file_size, uint32_t fixed_recl) {
  Guess g;
  const Raw f{fd, file_size};
  if (file_size == 0) {
    g.reason = "the file is empty";
    return g;
  }
  auto found = [&](Layout l, Convert c, std::string why, uint32_t recl = 0) {
    g.settings.layout = l;
    g.settings.convert = c;
    g.settings.recl = recl;
    g.found = true;
    g.reason = std::move(why);
    return g;
  };
  if (fixed_recl) {
    if (file_size % fixed_recl == 0)
      return found(Layout::Fixed, Convert::Native,
                   "--recl given and the file size is a multiple of it", fixed_recl);
  }
  if (walk_blocked(f).fits)
    return found(Layout::Blocked, Convert::Native,
                 "leading byte 75, blocks chain to the end byte 130");
  const Walk le = walk_variable(f, false), be = walk_variable(f, true);
  auto chained = [](const Walk& w) {
    return w.records == kWalk
               ? "the first " + std::to_string(kWalk) + " records' length words chain"
               : "length words chain to the end of the file";
  };
  if (le.fits) return found(Layout::Variable, Convert::Native, "little-endian " + chained(le));
  if (be.fits) return found(Layout::Variable, Convert::BigEndian, "big-endian " + chained(be));
  if (walk_segmented(f).fits)
    return found(Layout::Segmented, Convert::Native,
                 "segment lengths and control words chain to the end of the file");
  // A chain that breaks after some records: a damaged file of that layout,
  // whose damage the reader then reports.
  const Walk seg = walk_segmented(f);
  const Walk* partial[] = {&le, &be, &seg};
  const Walk* most = nullptr;
  for (const Walk* w : partial)
    if (w->records >= 2 && (!most || w->records > most->records)) most = w;
  if (most) {
    const std::string why = std::to_string(most->records) +
                            " records chain from the start, then the chain breaks at offset " +
                            std::to_string(most->end);
    if (most == &seg) return found(Layout::Segmented, Convert::Native, "segment " + why);
    return found(Layout::Variable, most == &le ? Convert::Native : Convert::BigEndian,
                 std::string(most == &le ? "little" : "big") + "-endian length words: " + why);
  }
  if (uint32_t p = fixed_period(f))
    return found(Layout::Fixed, Convert::Native,
                 "no length words; the bytes repeat best every " + std::to_string(p) + " bytes", p);
  g.settings.layout = Layout::Stream;
  g.reason = "no record structure found";
  return g;
}

}  // namespace unf
