// Random namelist groups, written by for_write_seq_nml and read back by
// for_read_seq_nml in both forms, must come back bit for bit. Groups of the
// Fortran 90 form are also read by a gfortran program generated for them
// (skipped when gfortran is absent), which dumps what it read and writes
// the group again for us to read. The generator covers the IEEE kinds of
// every type (the other real formats are not read by namelist input),
// scalars, contiguous arrays, arrays with bounds of up to three dimensions,
// derived types (nested, and arrays of them), character values longer than
// a line and runs of equal elements that become repeat counts. Seeds are
// fixed: a failure names the group and its file.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "transfer/namelist_fixture.h"

namespace {

using namespace nt;
using zt::Items;

bool have_gfortran() { return std::system("gfortran --version >/dev/null 2>&1") == 0; }

// Member kinds: the type code, the size of one element, the Fortran type and
// the class of values it takes.
enum Class { kInteger, kUnsigned, kLogical, kReal, kComplex, kCharacter };
struct Kind {
  int type;
  size_t size;
  const char* fortran;
  Class cls;
};
constexpr Kind kKinds[] = {
    {zt::T_INT1, 1, "integer(1)", kInteger},
    {zt::T_INT2, 2, "integer(2)", kInteger},
    {zt::T_INT4, 4, "integer(4)", kInteger},
    {zt::T_INT8, 8, "integer(8)", kInteger},
    {zt::T_UINT1, 1, "integer(1)", kUnsigned},
    {zt::T_UINT2, 2, "integer(2)", kUnsigned},
    {zt::T_UINT4, 4, "integer(4)", kUnsigned},
    {zt::T_UINT8, 8, "integer(8)", kUnsigned},
    {zt::T_LOG1, 1, "logical(1)", kLogical},
    {zt::T_LOG2, 2, "logical(2)", kLogical},
    {zt::T_LOG4, 4, "logical(4)", kLogical},
    {zt::T_LOG4B, 4, "logical(4)", kLogical},
    {zt::T_LOG8, 8, "logical(8)", kLogical},
    {zt::T_REAL4, 4, "real(4)", kReal},
    {zt::T_REAL8, 8, "real(8)", kReal},
    {zt::T_COMPLEX4, 8, "complex(4)", kComplex},
    {zt::T_COMPLEX4B, 8, "complex(4)", kComplex},
    {zt::T_COMPLEX8, 16, "complex(8)", kComplex},
    {zt::T_COMPLEX8B, 16, "complex(8)", kComplex},
    {zt::T_CHAR, 0, "character", kCharacter},
};

enum Form { kScalar, kContiguous, kBounds };

// A member of a group or a component of a derived type.
struct Node {
  std::string name;
  const Kind* kind = nullptr;  // null for a derived type
  size_t elem = 0;             // bytes of one element
  size_t align = 1;
  Form form = kScalar;
  std::vector<zt::Dim> dims;  // kBounds: bounds and byte strides
  size_t count = 1;           // elements
  size_t offset = 0;          // in the group's storage, or in the parent's element
  std::vector<Node> comps;    // a derived type's components
  int type_id = -1;           // a derived type's number in the program
  bool derived() const { return kind == nullptr; }
};

struct Group {
  std::string name;
  std::vector<Node> members;
  std::vector<unsigned char> storage;
  int types = 0;
  bool has_derived = false;
};

class Random {
 public:
  explicit Random(uint64_t seed) : g_(seed) {}
  uint64_t bits() { return g_(); }
  // 0 .. n-1
  size_t below(size_t n) { return static_cast<size_t>(g_() % n); }
  int64_t range(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(g_() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }

 private:
  std::mt19937_64 g_;
};

// ---- Generating groups.

std::string random_name(Random& r, int index) {
  // Names that begin with D, E, F, Q or T are read as words after a value.
  static const char kFirst[] = "tdefqTabcxyz";
  static const char kRest[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::string n(1, kFirst[r.below(sizeof kFirst - 1)]);
  size_t extra = r.below(9);
  for (size_t i = 0; i < extra; ++i) n += kRest[r.below(sizeof kRest - 1)];
  return n + std::to_string(index);
}

void shape(Random& r, Node* n, bool allow_empty) {
  const size_t pick = r.below(10);
  if (pick < 4) return;
  if (pick < 6) {
    n->form = kContiguous;
    n->count = allow_empty && r.chance(5) ? 0 : 1 + r.below(12);
    return;
  }
  n->form = kBounds;
  const size_t rank = 1 + r.below(3);
  n->count = 1;
  for (size_t i = 0; i < rank; ++i) {
    const zr_word lower = static_cast<zr_word>(r.range(-3, 3));
    zr_word extent = static_cast<zr_word>(rank == 1 ? 1 + r.below(14) : 1 + r.below(4));
    if (allow_empty && rank == 1 && r.chance(5)) extent = 0;
    n->dims.push_back(zt::Dim{lower, lower + extent - 1, 0});
    n->count *= static_cast<size_t>(extent);
  }
}

Node random_node(Random& r, Group* g, int depth, int* index, bool derived_ok) {
  Node n;
  n.name = random_name(r, (*index)++);
  if (derived_ok && depth < 2 && r.chance(depth == 0 ? 25 : 20)) {
    n.type_id = g->types++;
    const size_t comps = 1 + r.below(4);
    for (size_t i = 0; i < comps; ++i) n.comps.push_back(random_node(r, g, depth + 1, index, true));
    g->has_derived = true;
    shape(r, &n, false);
    // Arrays of structures stay small.
    if (n.count > 4) {
      n.form = kContiguous;
      n.dims.clear();
      n.count = 1 + r.below(3);
    }
    return n;
  }
  n.kind = &kKinds[r.below(std::size(kKinds))];
  if (n.kind->cls == kCharacter) {
    // Mostly short, sometimes longer than a line.
    n.elem = r.chance(15) ? 70 + r.below(200) : 1 + r.below(24);
  } else {
    n.elem = n.kind->size;
  }
  shape(r, &n, true);
  return n;
}

// Places components in their element and members in the storage; strides
// follow from the element size.
size_t layout(Node* n) {
  if (n->derived()) {
    size_t at = 0, align = 1;
    for (Node& c : n->comps) {
      size_t total = layout(&c);
      at = (at + c.align - 1) / c.align * c.align;
      c.offset = at;
      at += total;
      align = std::max(align, c.align);
    }
    n->align = align;
    n->elem = std::max<size_t>(1, (at + align - 1) / align * align);
  } else {
    n->align = n->kind->cls == kCharacter ? 1 : std::min<size_t>(8, n->kind->size);
  }
  zr_word stride = static_cast<zr_word>(n->elem);
  for (zt::Dim& d : n->dims) {
    d.stride = stride;
    stride *= d.upper - d.lower + 1;
  }
  return n->elem * n->count;
}

// Element k (array element order) of n, whose first element is at base.
unsigned char* element(const Node& n, unsigned char* base, size_t k) {
  if (n.form != kBounds) return base + k * n.elem;
  unsigned char* p = base;
  for (const zt::Dim& d : n.dims) {
    const size_t extent = static_cast<size_t>(d.upper - d.lower + 1);
    p += (k % extent) * static_cast<size_t>(d.stride);
    k /= extent;
  }
  return p;
}

// Reals whose text under the list-directed descriptors reads back to the
// same bits: few significant digits, a leading digit below 8 for REAL(4)
// (its seven digits could round otherwise), or small dyadic fractions.
void random_real(Random& r, size_t size, unsigned char* p) {
  char text[64];
  const char* sign = r.chance(30) ? "-" : "";
  const size_t pick = r.below(10);
  if (pick == 0) {
    std::snprintf(text, sizeof text, "0");
  } else if (pick < 4) {
    static const char* const kFraction[] = {"", ".5", ".25", ".125", ".75", ".375"};
    std::snprintf(text, sizeof text, "%s%d%s", sign, static_cast<int>(r.below(10000)),
                  kFraction[r.below(6)]);
  } else if (size == 4) {
    std::snprintf(text, sizeof text, "%s%d.%02dE%d", sign, static_cast<int>(1 + r.below(7)),
                  static_cast<int>(r.below(100)), static_cast<int>(r.range(-30, 30)));
  } else {
    std::snprintf(
        text, sizeof text, "%s%d.%011" PRIu64 "E%d", sign, static_cast<int>(1 + r.below(9)),
        static_cast<uint64_t>(r.bits() % 100000000000ull), static_cast<int>(r.range(-200, 200)));
  }
  if (size == 4) {
    float f = std::strtof(text, nullptr);
    std::memcpy(p, &f, 4);
  } else {
    double d = std::strtod(text, nullptr);
    std::memcpy(p, &d, 8);
  }
}

void random_value(Random& r, const Node& n, unsigned char* p) {
  const Kind& k = *n.kind;
  switch (k.cls) {
    case kInteger: {
      uint64_t v = r.chance(50) ? r.bits() : static_cast<uint64_t>(r.range(-1000, 1000));
      std::memcpy(p, &v, k.size);
      break;
    }
    case kUnsigned: {
      // Kept below the signed limit: gfortran has no unsigned integers.
      uint64_t v = r.bits() >> (65 - 8 * k.size);
      std::memcpy(p, &v, k.size);
      break;
    }
    case kLogical: std::memset(p, r.chance(50) ? 0xFF : 0, k.size); break;
    case kReal: random_real(r, k.size, p); break;
    case kComplex:
      random_real(r, k.size / 2, p);
      random_real(r, k.size / 2, p + k.size / 2);
      break;
    case kCharacter:
      // Printable text with more than its share of delimiters and blanks.
      for (size_t i = 0; i < n.elem; ++i) {
        static const char kOften[] = "'\"  /&$!,=";
        p[i] = r.chance(25) ? kOften[r.below(sizeof kOften - 1)]
                            : static_cast<char>(32 + r.below(95));
      }
      break;
  }
}

// Values for every element; in arrays an element often repeats the one
// before it.
void fill(Random& r, const Node& n, unsigned char* base) {
  for (size_t k = 0; k < n.count; ++k) {
    unsigned char* p = element(n, base, k);
    if (n.derived()) {
      for (const Node& c : n.comps) fill(r, c, p + c.offset);
    } else if (k > 0 && r.chance(40)) {
      std::memcpy(p, element(n, base, k - 1), n.elem);
    } else {
      random_value(r, n, p);
    }
  }
}

Group random_group(uint64_t seed, int number, bool derived_ok) {
  Random r(seed);
  Group g;
  g.name = "grp" + std::to_string(number);
  int index = 0;
  const size_t members = 1 + r.below(8);
  for (size_t i = 0; i < members; ++i)
    g.members.push_back(random_node(r, &g, 0, &index, derived_ok));
  size_t at = 0;
  for (Node& m : g.members) {
    size_t total = layout(&m);
    at = (at + 15) / 16 * 16;
    m.offset = at;
    at += total;
  }
  g.storage.assign(at + 16, 0);
  for (const Node& m : g.members) fill(r, m, g.storage.data() + m.offset);
  return g;
}

// Whether n or a component of it is of class c.
bool holds(const Node& n, Class c) {
  if (!n.derived()) return n.kind->cls == c;
  return std::any_of(n.comps.begin(), n.comps.end(), [c](const Node& k) { return holds(k, c); });
}
bool holds(const Group& g, Class c) {
  return std::any_of(g.members.begin(), g.members.end(),
                     [c](const Node& m) { return holds(m, c); });
}

// ---- The group descriptor.

zr_word list_count(const Node& n) {
  zr_word count = 2;
  for (const Node& c : n.comps) count += 2 + (c.derived() ? list_count(c) : 0);
  return count;
}

void describe(Items& it, const Node& n, unsigned char* p) {
  name(it, n.name.c_str());
  const int type = n.derived() ? zt::T_CHAR : n.kind->type;
  const bool character = type == zt::T_CHAR;
  const char* at = reinterpret_cast<const char*>(p);
  switch (n.form) {
    case kScalar:
      if (character) it.chars(at, n.elem);
      else it.ref(type, p);
      break;
    case kContiguous:
      if (character) it.char_array(at, n.elem * n.count, n.elem);
      else it.array(type, p, n.elem * n.count);
      break;
    case kBounds:
      it.desc_raw(type, character ? zt::F_BOUNDS_LEN : zt::F_BOUNDS);
      it.word(static_cast<zr_word>(n.dims.size())).ptr(p);
      if (character) it.word(static_cast<zr_word>(n.elem));
      for (const zt::Dim& d : n.dims) it.word(d.lower).word(d.upper).word(d.stride);
      break;
  }
  if (!n.derived()) return;
  it.struct_begin(list_count(n));
  for (const Node& c : n.comps) describe(it, c, p + c.offset);
  it.struct_end();
}

Items describe(Group& g) {
  Items it;
  group(it, g.name.c_str());
  for (const Node& m : g.members) describe(it, m, g.storage.data() + m.offset);
  it.end();
  return it;
}

// The value bytes of n, in the order a Fortran program writes them.
void value_bytes(const Node& n, const unsigned char* base, std::vector<unsigned char>* out) {
  for (size_t k = 0; k < n.count; ++k) {
    const unsigned char* p = element(n, const_cast<unsigned char*>(base), k);
    if (n.derived()) {
      for (const Node& c : n.comps) value_bytes(c, p + c.offset, out);
    } else {
      out->insert(out->end(), p, p + n.elem);
    }
  }
}

// Marks every value byte so that a value the input does not store shows.
void scribble(const Node& n, unsigned char* base) {
  for (size_t k = 0; k < n.count; ++k) {
    unsigned char* p = element(n, base, k);
    if (n.derived()) {
      for (const Node& c : n.comps) scribble(c, p + c.offset);
    } else {
      std::memset(p, 0x5A, n.elem);
    }
  }
}

// The first member whose value bytes differ between two copies of g's
// storage, or "" when none does.
std::string first_difference(const Group& g, const std::vector<unsigned char>& other) {
  for (const Node& m : g.members) {
    std::vector<unsigned char> a, b;
    value_bytes(m, g.storage.data() + m.offset, &a);
    value_bytes(m, other.data() + m.offset, &b);
    if (a != b) return m.name;
  }
  return "";
}

// ---- The gfortran program.

std::string dims_text(const Node& n) {
  if (n.form == kScalar) return "";
  if (n.form == kContiguous) return "(" + std::to_string(n.count) + ")";
  std::string t = "(";
  for (size_t i = 0; i < n.dims.size(); ++i) {
    if (i) t += ",";
    t += std::to_string(n.dims[i].lower) + ":" + std::to_string(n.dims[i].upper);
  }
  return t + ")";
}

// Derived types are named wwG_K (no member name begins with w).
std::string type_text(const Node& n, int number) {
  if (n.derived())
    return "type(ww" + std::to_string(number) + "_" + std::to_string(n.type_id) + ")";
  if (n.kind->cls == kCharacter) return "character(len=" + std::to_string(n.elem) + ")";
  return n.kind->fortran;
}

// The definitions of n's type and the types inside it, innermost first.
void type_definitions(const Node& n, int number, std::string* out) {
  if (!n.derived()) return;
  for (const Node& c : n.comps) type_definitions(c, number, out);
  *out += "  type ww" + std::to_string(number) + "_" + std::to_string(n.type_id) + "\n";
  for (const Node& c : n.comps)
    *out += "    " + type_text(c, number) + " :: " + c.name + dims_text(c) + "\n";
  *out += "  end type\n";
}

// The subscripts of element k of n as Fortran text.
std::string subscripts(const Node& n, size_t k) {
  if (n.form == kScalar) return "";
  if (n.form == kContiguous) return "(" + std::to_string(k + 1) + ")";
  std::string t = "(";
  for (size_t i = 0; i < n.dims.size(); ++i) {
    const size_t extent = static_cast<size_t>(n.dims[i].upper - n.dims[i].lower + 1);
    if (i) t += ",";
    t += std::to_string(n.dims[i].lower + static_cast<zr_word>(k % extent));
    k /= extent;
  }
  return t + ")";
}

// Statements that write n's values to unit uo in value_bytes order;
// logicals as the integers -1 and 0 that we store for them.
void dump_statements(const Node& n, const std::string& path, std::string* out) {
  if (!n.derived()) {
    if (n.kind->cls == kLogical) {
      const std::string k = std::to_string(n.kind->size);
      *out += "  write (uo) merge(-1_" + k + ", 0_" + k + ", " + path + ")\n";
    } else {
      *out += "  write (uo) " + path + "\n";
    }
    return;
  }
  for (size_t k = 0; k < n.count; ++k)
    for (const Node& c : n.comps) dump_statements(c, path + subscripts(n, k) + "%" + c.name, out);
}

std::string subroutine(const Group& g, int number, const std::string& delim) {
  const std::string k = std::to_string(number);
  std::string s = "subroutine s" + k + "(uo)\n  implicit none\n  integer, intent(in) :: uo\n";
  for (const Node& m : g.members) type_definitions(m, number, &s);
  std::string list;
  for (const Node& m : g.members) {
    s += "  " + type_text(m, number) + " :: " + m.name + dims_text(m) + "\n";
    list += (list.empty() ? "" : ", ") + m.name;
  }
  s += "  namelist /" + g.name + "/ " + list + "\n";
  s += "  open (10, file='g" + k + ".nml', status='old')\n  read (10, nml=" + g.name +
       ")\n  close (10)\n";
  for (const Node& m : g.members) dump_statements(m, m.name, &s);
  s += "  open (11, file='t" + k + ".nml', status='replace', delim='" + delim + "')\n";
  s += "  write (11, nml=" + g.name + ")\n  close (11)\nend subroutine\n";
  return s;
}

class NamelistRoundTrip : public NamelistTest {
 protected:
  // Writes g to the file name on a unit opened with the flags (kStd: the
  // Fortran 90 form with the delimiter) and keywords, reads it back into
  // scribbled storage and checks every value.
  void write_and_read(Group& g, const std::string& file_name, uint32_t flags, const char* delim,
                      std::vector<lt::Keyword> keywords) {
    SCOPED_TRACE(g.name + " in " + file_name);
    Items out = describe(g);
    if (flags & kStd) keywords.push_back({lt::K_DELIM, delim});
    open(file_name, keywords, kIostat | flags);
    const int32_t result = write_nml(kUnit, out);
    ASSERT_EQ(lt::close_unit(kUnit), 0);
    ASSERT_EQ(result, 0) << zt::read_file(file(file_name));
    read_into_copy(g, file_name, flags & kStd);
  }
  // Reads the group in file_name into a scribbled copy of g's storage and
  // compares it with g.
  void read_into_copy(const Group& g, const std::string& file_name, uint32_t form) {
    Group copy = g;
    for (const Node& m : copy.members) scribble(m, copy.storage.data() + m.offset);
    Items in = describe(copy);
    open(file_name, {}, kIostat | form);
    EXPECT_EQ(read_nml(kUnit, in, kIostat), 0) << zt::read_file(file(file_name));
    ASSERT_EQ(lt::close_unit(kUnit), 0);
    EXPECT_EQ(first_difference(g, copy.storage), "") << zt::read_file(file(file_name));
  }
};

// Groups of even number may hold derived types.
constexpr int kGroups = 100;
constexpr uint64_t kSeed = 0x6e6d6c0000ull;

TEST_F(NamelistRoundTrip, RandomGroupsReadBackEqual) {
  std::vector<Group> groups;
  for (int k = 0; k < kGroups; ++k)
    groups.push_back(random_group(kSeed + static_cast<uint64_t>(k), k, k % 2 == 0));

  // Both forms through our own input (derived types exist only in the
  // Fortran 90 form); some groups with the second editing table, some under
  // FORTRAN carriage control. (That table's fixed-point reals with all their
  // fraction digits overflow a complex part's field from 10^5 on: error 63.)
  for (int k = 0; k < kGroups; ++k) {
    Group& g = groups[static_cast<size_t>(k)];
    const uint32_t table = k % 3 == 1 && !holds(g, kComplex) ? lt::kSecondTable : 0;
    std::vector<lt::Keyword> keywords;
    if (k % 5 == 3) keywords.push_back({lt::K_CARRIAGECONTROL, "FORTRAN"});
    write_and_read(g, "g" + std::to_string(k) + ".nml", kStd | table,
                   k % 4 < 2 ? "QUOTE" : "APOSTROPHE", keywords);
    if (!g.has_derived)
      write_and_read(g, "h" + std::to_string(k) + ".nml", table, nullptr, keywords);
  }

  if (!have_gfortran())
    GTEST_SKIP() << "gfortran is not installed: its side of the round trip is skipped";
  std::string program;
  std::string calls;
  for (int k = 0; k < kGroups; ++k) {
    program += subroutine(groups[static_cast<size_t>(k)], k, k % 4 < 2 ? "apostrophe" : "quote");
    calls += "  call s" + std::to_string(k) + "(12)\n";
  }
  program +=
      "program round_trip\n  open (12, file='dump.bin', access='stream', form='unformatted', "
      "status='replace')\n" +
      calls + "  close (12)\nend program\n";
  zt::write_file(file("round_trip.f90"), program);
  const std::string run =
      "cd '" + dir() +
      "' && gfortran -O0 -o round_trip round_trip.f90 2>gf.err && ./round_trip 2>>gf.err";
  ASSERT_EQ(std::system(run.c_str()), 0) << zt::read_file(file("gf.err"));

  // What gfortran read, group by group.
  const std::string dump = zt::read_file(file("dump.bin"));
  size_t at = 0;
  for (int k = 0; k < kGroups; ++k) {
    const Group& g = groups[static_cast<size_t>(k)];
    for (const Node& m : g.members) {
      std::vector<unsigned char> want;
      value_bytes(m, g.storage.data() + m.offset, &want);
      ASSERT_LE(at + want.size(), dump.size());
      EXPECT_EQ(
          dump.compare(at, want.size(), reinterpret_cast<const char*>(want.data()), want.size()), 0)
          << "gfortran read " << m.name << " of " << g.name << " wrong from\n"
          << zt::read_file(file("g" + std::to_string(k) + ".nml"));
      at += want.size();
    }
  }
  EXPECT_EQ(at, dump.size());

  // And what gfortran wrote, through our input.
  for (int k = 0; k < kGroups; ++k) {
    SCOPED_TRACE("gfortran's " + groups[static_cast<size_t>(k)].name);
    read_into_copy(groups[static_cast<size_t>(k)], "t" + std::to_string(k) + ".nml", kStd);
  }
}

}  // namespace
