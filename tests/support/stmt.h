// Builders for what compiled code passes to a statement entry point: the
// statement block, the descriptor list and the address list.
//
//   zt::StmtBlock blk;
//   int32_t n = 42;
//   zt::Items it;
//   it.ref(zt::T_INT4, &n).chars("abc", 3).end();
//   for_write_seq_lis(blk.get(), 6, 0, it.desc(), it.addr());
//
// An item list is built once and then passed; the returned pointers stay
// valid until the builder is changed or destroyed. For a statement split
// over continuation calls, build one Items per call (each ending with
// end_call(), the last with end()).
//
// Keyword lists (OPEN, CLOSE, INQUIRE) use 4-byte entries: construct
// Items(zt::Items::kKeywords) and call key(code) before each item.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "zetrun/types.h"

namespace zt {

// Type codes of item descriptors.
enum TypeCode : int {
  T_END = 1,        // end of the statement's items
  T_END_CALL = 2,   // end of this call's items; more follow in a continuation call
  T_INT1 = 5, T_UINT1 = 6, T_INT2 = 7, T_UINT2 = 8, T_INT4 = 9, T_UINT4 = 10,
  T_INT8 = 11, T_UINT8 = 12,
  T_LOG4B = 13, T_LOG1 = 14, T_LOG2 = 15, T_LOG4 = 16, T_LOG8 = 17,
  T_REAL4_F = 25, T_REAL4 = 26,
  T_COMPLEX4 = 28, T_COMPLEX4B = 29, T_COMPLEX4_F = 31,
  T_COMPLEX8 = 40, T_COMPLEX8_D = 42, T_COMPLEX8_G = 43, T_COMPLEX8B = 44,
  T_REAL8_D = 45, T_REAL8_G = 46, T_REAL8 = 48, T_REAL16 = 50,
  T_CHAR = 56,
  T_STRUCT_BEGIN = 60, T_STRUCT_END = 61,
  T_VARIABLE = 62, T_NONE63 = 63,
};

// Address forms.
enum AddressForm : int {
  F_VALUE = 1, F_ADDR = 3, F_LEN_ADDR = 4, F_ARRAY = 5, F_ARRAY_LEN = 6,
  F_BOUNDS = 7, F_BOUNDS_LEN = 8, F_ADDR10 = 10,
};

// Two words of statement block; word 1 holds the LUB while the statement runs.
struct StmtBlock {
  zr_word w[2] = {0, 0};
  zr_word* get() { return w; }
  zr_word lub() const { return w[1]; }
};

// One dimension of an array of forms 7 and 8: bounds and stride in bytes.
struct Dim {
  zr_word lower, upper, stride;
};

class Items {
 public:
  enum Mode { kItems, kKeywords };
  explicit Items(Mode m = kItems) : keywords_(m == kKeywords) {}

  // Keyword code of the next entry (keyword lists only).
  Items& key(int code) { key_ = code; return *this; }

  // Form 1: value v passed in ceil(sizeof(T) / word) address-list words.
  template <class T>
  Items& value(int type, T v) {
    entry(type, F_VALUE);
    size_t n = (sizeof(T) + sizeof(zr_word) - 1) / sizeof(zr_word);
    zr_word w[8] = {};
    static_assert(sizeof(T) <= sizeof(w));
    std::memcpy(w, &v, sizeof(T));
    for (size_t i = 0; i < n; ++i) addr_.push_back(w[i]);
    return *this;
  }
  // Form 3 (or 10): a scalar of the type's size at p.
  Items& ref(int type, const void* p, int form = F_ADDR) {
    entry(type, form);
    return ptr(p);
  }
  // Form 4: CHARACTER scalar (length, address).
  Items& chars(const char* p, size_t len) {
    entry(T_CHAR, F_LEN_ADDR);
    addr_.push_back(static_cast<zr_word>(len));
    return ptr(p);
  }
  // Form 5: contiguous array of total bytes.
  Items& array(int type, const void* p, size_t total) {
    entry(type, F_ARRAY);
    addr_.push_back(static_cast<zr_word>(total));
    return ptr(p);
  }
  // Form 6: contiguous CHARACTER array (total bytes, element length).
  Items& char_array(const char* p, size_t total, size_t elem) {
    entry(T_CHAR, F_ARRAY_LEN);
    addr_.push_back(static_cast<zr_word>(total));
    ptr(p);
    addr_.push_back(static_cast<zr_word>(elem));
    return *this;
  }
  // Form 7: array with bounds, elements of the type's size.
  Items& bounds(int type, const void* base, std::initializer_list<Dim> dims) {
    entry(type, F_BOUNDS);
    addr_.push_back(static_cast<zr_word>(dims.size()));
    ptr(base);
    return dim_words(dims);
  }
  // Form 8: array with bounds and explicit element length.
  Items& bounds_len(int type, const void* base, size_t elem, std::initializer_list<Dim> dims) {
    entry(type, F_BOUNDS_LEN);
    addr_.push_back(static_cast<zr_word>(dims.size()));
    ptr(base);
    addr_.push_back(static_cast<zr_word>(elem));
    return dim_words(dims);
  }
  // Type 60 opens a derived-type component list of `count` descriptors
  // (up to and including the matching type 61).
  Items& struct_begin(zr_word count) {
    entry(T_STRUCT_BEGIN, 0);
    addr_.push_back(0);
    addr_.push_back(count);
    return *this;
  }
  Items& struct_end() { entry(T_STRUCT_END, 0); return *this; }
  Items& end() { entry(T_END, 0); return *this; }
  Items& end_call() { entry(T_END_CALL, 0); return *this; }

  // Raw pieces for malformed lists.
  Items& desc_raw(int type, int form) { entry(type, form); return *this; }
  Items& word(zr_word w) { addr_.push_back(w); return *this; }
  Items& ptr(const void* p) { addr_.push_back(reinterpret_cast<zr_word>(p)); return *this; }

  // What the entry point receives.
  const char* desc() const { return reinterpret_cast<const char*>(desc_.data()); }
  char* desc() { return reinterpret_cast<char*>(desc_.data()); }
  zr_word* addr() { return addr_.empty() ? &pad_ : addr_.data(); }
  size_t desc_size() const { return desc_.size(); }
  size_t addr_size() const { return addr_.size(); }

 private:
  Items& dim_words(std::initializer_list<Dim> dims) {
    for (const Dim& d : dims) {
      addr_.push_back(d.lower);
      addr_.push_back(d.upper);
      addr_.push_back(d.stride);
    }
    return *this;
  }
  void entry(int type, int form) {
    desc_.push_back(static_cast<uint8_t>(type));
    desc_.push_back(static_cast<uint8_t>(form));
    if (keywords_) {
      desc_.push_back(static_cast<uint8_t>(key_));
      desc_.push_back(0);
      key_ = 0;
    }
  }

  bool keywords_;
  int key_ = 0;
  std::vector<uint8_t> desc_;
  std::vector<zr_word> addr_;
  zr_word pad_ = 0;
};

}  // namespace zt
