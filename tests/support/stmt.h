// Builders for what compiled code passes to a statement entry point: the
// statement block, the descriptor list and the address list.
//
//   zt::StmtBlock blk;
//   int32_t n = 42;
//   zt::Items it;
//   it.ref(ZR_TYPE_INT4, &n).chars("abc", 3).end();
//   for_write_seq_lis(blk.get(), 6, 0, it.desc(), it.addr());
//
// An item list is built once and then passed; the returned pointers stay
// valid until the builder is changed or destroyed. For a statement split
// over continuation calls, build one Items per call (each ending with
// end_call(), the last with end()).
//
// Keyword lists (OPEN, CLOSE, INQUIRE) use 4-byte entries: construct
// Items(zt::Items::kKeywords) and call key(code) (a ZR_KEY_ code) before
// each item.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "zetrun/abi.h"
#include "zetrun/types.h"

namespace zt {

// Short names for the type codes and address forms of zetrun/abi.h.
enum TypeCode : int {
  T_END = ZR_TYPE_END,            // end of the statement's items
  T_END_CALL = ZR_TYPE_END_CALL,  // end of this call's items; more follow in a continuation call
  T_INT1 = ZR_TYPE_INT1,
  T_UINT1 = ZR_TYPE_UINT1,
  T_INT2 = ZR_TYPE_INT2,
  T_UINT2 = ZR_TYPE_UINT2,
  T_INT4 = ZR_TYPE_INT4,
  T_UINT4 = ZR_TYPE_UINT4,
  T_INT8 = ZR_TYPE_INT8,
  T_UINT8 = ZR_TYPE_UINT8,
  T_LOG4B = ZR_TYPE_LOG4B,
  T_LOG1 = ZR_TYPE_LOG1,
  T_LOG2 = ZR_TYPE_LOG2,
  T_LOG4 = ZR_TYPE_LOG4,
  T_LOG8 = ZR_TYPE_LOG8,
  T_REAL4_F = ZR_TYPE_REAL4_F,
  T_REAL4 = ZR_TYPE_REAL4,
  T_COMPLEX4 = ZR_TYPE_COMPLEX4,
  T_COMPLEX4B = ZR_TYPE_COMPLEX4B,
  T_COMPLEX4_F = ZR_TYPE_COMPLEX4_F,
  T_COMPLEX8 = ZR_TYPE_COMPLEX8,
  T_COMPLEX8_D = ZR_TYPE_COMPLEX8_D,
  T_COMPLEX8_G = ZR_TYPE_COMPLEX8_G,
  T_COMPLEX8B = ZR_TYPE_COMPLEX8B,
  T_REAL8_D = ZR_TYPE_REAL8_D,
  T_REAL8_G = ZR_TYPE_REAL8_G,
  T_REAL8 = ZR_TYPE_REAL8,
  T_REAL16 = ZR_TYPE_REAL16,
  T_CHAR = ZR_TYPE_CHAR,
  T_STRUCT_BEGIN = ZR_TYPE_STRUCT_BEGIN,
  T_STRUCT_END = ZR_TYPE_STRUCT_END,
  T_VARIABLE = ZR_TYPE_VARIABLE,
  T_NONE63 = ZR_TYPE_NONE63,
};

enum AddressForm : int {
  F_VALUE = ZR_FORM_VALUE,
  F_ADDR = ZR_FORM_ADDR,
  F_LEN_ADDR = ZR_FORM_LEN_ADDR,
  F_ARRAY = ZR_FORM_ARRAY,
  F_ARRAY_LEN = ZR_FORM_ARRAY_LEN,
  F_BOUNDS = ZR_FORM_BOUNDS,
  F_BOUNDS_LEN = ZR_FORM_BOUNDS_LEN,
  F_ADDR10 = ZR_FORM_ADDR10,
};

// A statement block; its unit word holds the LUB while the statement runs.
struct StmtBlock {
  zr_word w[ZR_BLOCK_WORDS] = {};
  zr_word* get() { return w; }
  zr_word lub() const { return w[ZR_BLOCK_UNIT_WORD]; }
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
  Items& key(int code) {
    key_ = code;
    return *this;
  }

  // Form 1: value v passed in ceil(sizeof(T) / word) address-list words.
  template <class T>
  Items& value(int type, T v) {
    entry(type, ZR_FORM_VALUE);
    size_t n = (sizeof(T) + sizeof(zr_word) - 1) / sizeof(zr_word);
    zr_word w[8] = {};
    static_assert(sizeof(T) <= sizeof(w));
    std::memcpy(w, &v, sizeof(T));
    for (size_t i = 0; i < n; ++i) addr_.push_back(w[i]);
    return *this;
  }
  // Form 3 (or 10): a scalar of the type's size at p.
  Items& ref(int type, const void* p, int form = ZR_FORM_ADDR) {
    entry(type, form);
    return ptr(p);
  }
  // Form 4: CHARACTER scalar (length, address).
  Items& chars(const char* p, size_t len) {
    entry(ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR);
    addr_.push_back(static_cast<zr_word>(len));
    return ptr(p);
  }
  // Form 5: contiguous array of total bytes.
  Items& array(int type, const void* p, size_t total) {
    entry(type, ZR_FORM_ARRAY);
    addr_.push_back(static_cast<zr_word>(total));
    return ptr(p);
  }
  // Form 6: contiguous CHARACTER array (total bytes, element length).
  Items& char_array(const char* p, size_t total, size_t elem) {
    entry(ZR_TYPE_CHAR, ZR_FORM_ARRAY_LEN);
    addr_.push_back(static_cast<zr_word>(total));
    ptr(p);
    addr_.push_back(static_cast<zr_word>(elem));
    return *this;
  }
  // Form 7: array with bounds, elements of the type's size.
  Items& bounds(int type, const void* base, std::initializer_list<Dim> dims) {
    entry(type, ZR_FORM_BOUNDS);
    addr_.push_back(static_cast<zr_word>(dims.size()));
    ptr(base);
    return dim_words(dims);
  }
  // Form 8: array with bounds and explicit element length.
  Items& bounds_len(int type, const void* base, size_t elem, std::initializer_list<Dim> dims) {
    entry(type, ZR_FORM_BOUNDS_LEN);
    addr_.push_back(static_cast<zr_word>(dims.size()));
    ptr(base);
    addr_.push_back(static_cast<zr_word>(elem));
    return dim_words(dims);
  }
  // Type 60 opens a derived-type component list of `count` descriptors
  // (up to and including the matching type 61).
  Items& struct_begin(zr_word count) {
    entry(ZR_TYPE_STRUCT_BEGIN, 0);
    addr_.push_back(0);
    addr_.push_back(count);
    return *this;
  }
  Items& struct_end() {
    entry(ZR_TYPE_STRUCT_END, 0);
    return *this;
  }
  Items& end() {
    entry(ZR_TYPE_END, 0);
    return *this;
  }
  Items& end_call() {
    entry(ZR_TYPE_END_CALL, 0);
    return *this;
  }

  // Raw pieces for malformed lists.
  Items& desc_raw(int type, int form) {
    entry(type, form);
    return *this;
  }
  Items& word(zr_word w) {
    addr_.push_back(w);
    return *this;
  }
  Items& ptr(const void* p) {
    addr_.push_back(reinterpret_cast<zr_word>(p));
    return *this;
  }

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
