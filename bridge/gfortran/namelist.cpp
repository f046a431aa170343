// Namelist groups. gfortran announces each member with st_set_nml_var (its
// dimensions follow in st_set_nml_var_dim calls), a derived-type member as
// the object followed by entries named "obj%comp", all before st_read or
// st_write starts the statement; zetrun takes the group
// as one list: the group name, then name and value items per member, a
// derived-type value carrying its components between type-60 and type-61
// descriptors.
#include "bridge/gfortran/namelist.h"

#include <cstring>
#include <vector>

#include "bridge/gfortran/codes.h"
#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/items.h"
#include "zetrun.h"

namespace zg {

// The element type as gfortran describes it, passed by value.
struct NmlType {
  size_t elem_len;
  int32_t version;
  int8_t rank;
  int8_t type;
  int16_t attribute;
};

struct NamelistGroup {
  std::vector<char> desc;
  std::vector<zr_word> addr;
  // Derived-type values still open: where their type-60 count goes, the
  // descriptor index it counts from, and the '%' depth of their components.
  struct Open {
    size_t count_word;
    size_t first_desc;
    int depth;
  };
  std::vector<Open> open;
  // The member announced last, completed by its dimensions.
  bool pending = false;
  char* var;
  const char* name;
  int depth;
  char type;
  bool derived;
  size_t elem_len;
  int rank;
  ptrdiff_t lower[kMaxItemRank], upper[kMaxItemRank], stride[kMaxItemRank];
  bool too_deep = false;

  void item(char type_code, char form) {
    desc.push_back(type_code);
    desc.push_back(form);
  }
  void word(zr_word w) { addr.push_back(w); }
  // Closes the derived values whose components are no deeper than depth.
  void close_to(int depth_wanted) {
    while (!open.empty() && open.back().depth >= depth_wanted) {
      item(TC_STRUCT_END, 0);
      const Open& o = open.back();
      addr[o.count_word] = static_cast<zr_word>((desc.size() - o.first_desc) / 2);
      open.pop_back();
    }
  }
};

namespace {

void flush_pending(NamelistGroup& g) {
  if (!g.pending) return;
  g.pending = false;
  // Entries deeper than the open derived values belong to them; the rest
  // close what is open first.
  g.close_to(g.depth);
  const char* short_name = std::strrchr(g.name, '%');
  short_name = short_name ? short_name + 1 : g.name;
  g.item(TC_CHAR, AF_LEN_ADDR);
  g.word(static_cast<zr_word>(std::strlen(short_name)));
  g.word(reinterpret_cast<zr_word>(short_name));
  const char t = g.derived ? static_cast<char>(TC_CHAR) : g.type;
  if (g.rank == 0) {
    if (t == TC_CHAR) {
      g.item(TC_CHAR, AF_LEN_ADDR);
      g.word(static_cast<zr_word>(g.elem_len));
    } else {
      g.item(t, AF_ADDR);
    }
    g.word(reinterpret_cast<zr_word>(g.var));
  } else {
    g.item(t, t == TC_CHAR ? AF_BOUNDS_LEN : AF_BOUNDS);
    g.word(g.rank);
    g.word(reinterpret_cast<zr_word>(g.var));
    if (t == TC_CHAR) g.word(static_cast<zr_word>(g.elem_len));
    for (int i = 0; i < g.rank; ++i) {
      g.word(g.lower[i]);
      g.word(g.upper[i]);
      g.word(g.stride[i] * static_cast<ptrdiff_t>(g.elem_len));
    }
  }
  if (g.derived) {
    g.open.push_back({g.addr.size() + 1, g.desc.size(), g.depth});
    g.item(TC_STRUCT_BEGIN, 0);
    g.word(0);
    g.word(0);  // the count, set when the list closes
  }
}

// The group being announced on this thread, before its statement starts.
thread_local DtBlock* t_announcing = nullptr;
thread_local NamelistGroup* t_group = nullptr;

NamelistGroup* new_group(DtBlock* dt) {
  NamelistGroup* g = new NamelistGroup;
  g->item(TC_CHAR, AF_LEN_ADDR);
  g->word(static_cast<zr_word>(dt->namelist_name.len));
  g->word(reinterpret_cast<zr_word>(dt->namelist_name.ptr));
  return g;
}

NamelistGroup& announced(DtBlock* dt) {
  if (t_announcing != dt || t_group == nullptr) {
    delete t_group;  // one left by a statement that never started
    t_group = new_group(dt);
    t_announcing = dt;
  }
  return *t_group;
}

int depth_of(const char* name) {
  int d = 0;
  for (const char* p = name; *p; ++p) d += *p == '%';
  return d;
}

}  // namespace

NamelistGroup* namelist_begin(DtBlock* dt) {
  const Common& c = dt->common;
  NamelistGroup* g = &announced(dt);  // a group may have no member
  t_group = nullptr;
  t_announcing = nullptr;
  return g;
}

void namelist_end(DtBlock* dt, Stmt& s) {
  NamelistGroup* g = s.group;
  s.group = nullptr;
  flush_pending(*g);
  g->close_to(0);
  g->item(TC_END, 0);
  g->word(0);
  const Common& common = dt->common;
  if (g->too_deep) refuse(common, "a namelist array of this rank");
  const bool input = (common.flags & dt::kNamelistRead) != 0;
  zr_word block[2] = {};
  int32_t r;
  // An internal file goes ahead of the group, the specifiers ahead of both.
  ItemList lead;
  if (s.specifiers != 0) lead.scalar(TC_INT4, &s.specifiers);
  if ((common.flags & dt::kInternalUnit) && !add_internal_unit(dt, lead))
    refuse(common, "an internal file of this rank");
  g->desc.insert(g->desc.begin(), lead.desc, lead.desc + lead.nd);
  g->addr.insert(g->addr.begin(), lead.addr, lead.addr + lead.na);
  if (common.flags & dt::kInternalUnit) {
    r = (input ? for_read_int_nml : for_write_int_nml)(block, s.zflags, g->desc.data(),
                                                       g->addr.data());
  } else {
    r = (input ? for_read_seq_nml : for_write_seq_nml)(block, zetrun_unit(common.unit), s.zflags,
                                                       g->desc.data(), g->addr.data());
  }
  delete g;
  if (r != 0) settle(dt->common, s.zflags, r);
}

}  // namespace zg

ZG_ENTRY(st_set_nml_var)
(zg::DtBlock* dt, void* var, const char* name, int32_t kind, size_t string_length,
 zg::NmlType type) {
  zg::NamelistGroup& g = zg::announced(dt);
  zg::flush_pending(g);
  g.pending = true;
  g.var = static_cast<char*>(var);
  g.name = name;
  g.depth = zg::depth_of(name);
  g.derived = type.type == 5;
  g.rank = 0;
  g.elem_len = type.type == 6 ? string_length : type.elem_len;
  if (!g.derived) {
    g.type = zg::type_code(type.type, type.type == 6 ? 1 : kind);
    if (g.type == 0) zg::refuse(dt->common, "a namelist member of this type and kind");
  }
}

ZG_ENTRY(st_set_nml_var_dim)
(zg::DtBlock* dt, int32_t dim, ptrdiff_t stride, ptrdiff_t lower, ptrdiff_t upper) {
  zg::NamelistGroup& g = zg::announced(dt);
  if (!g.pending) return;
  if (dim >= zg::kMaxItemRank) {
    g.too_deep = true;
    return;
  }
  g.lower[dim] = lower;
  g.upper[dim] = upper;
  g.stride[dim] = stride;
  if (dim + 1 > g.rank) g.rank = dim + 1;
}

ZG_ENTRY(st_set_nml_dtio_var)(zg::DtBlock* dt) {
  zg::refuse(dt->common, "user-defined derived-type I/O in a namelist");
}
