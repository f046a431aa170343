// Keyword lists of OPEN and CLOSE for the connection and close tests.
#pragma once
#include <deque>
#include <string>
#include "support/support.h"
#include "zetrun.h"

namespace ct {

// Keyword codes.
enum : int {
  K_ACCESS = 2, K_CARRIAGECONTROL = 8, K_DEFAULTFILE = 10, K_DISPOSE = 12, K_FILE = 13,
  K_FORM = 15, K_READONLY = 20, K_RECL = 21, K_RECORDTYPE = 23, K_SHARED = 25, K_STATUS = 26,
  K_CONVERT = 52, K_USEROPEN = 57, K_ACTION = 58, K_POSITION = 61, K_SHARE = 68,
};

constexpr uint32_t kIostat = 1u;           // control-flag bit 0
constexpr uint32_t kCompat = 1u << 27;     // compatibility option
constexpr uint32_t kNamePrompt = 1u << 28; // name-prompt option

// One OPEN or CLOSE keyword list; values live as long as the list.
class Keys {
 public:
  Keys& text(int key, const std::string& v) {
    const std::string& s = texts_.emplace_back(v);
    items_.key(key).chars(s.data(), s.size());
    return *this;
  }
  Keys& num(int key, int32_t v) {
    const int32_t& n = nums_.emplace_back(v);
    items_.key(key).ref(zt::T_INT4, &n);
    return *this;
  }
  Keys& address(int key, const void* p) {
    items_.key(key).ref(zt::T_INT4, p);
    return *this;
  }
  int32_t open(int32_t unit, uint32_t flags = kIostat) {
    items_.end();
    zt::StmtBlock blk;
    return for_open(blk.get(), unit, flags, items_.desc(), items_.addr());
  }
  int32_t close(int32_t unit, uint32_t flags = kIostat) {
    items_.end();
    zt::StmtBlock blk;
    return for_close(blk.get(), unit, flags, items_.desc(), items_.addr());
  }

 private:
  zt::Items items_{zt::Items::kKeywords};
  std::deque<std::string> texts_;
  std::deque<int32_t> nums_;
};

// OPEN (unit, FILE=name) with IOSTAT=.
inline int32_t open_file(int32_t unit, const std::string& name) {
  return Keys().text(K_FILE, name).open(unit);
}
inline int32_t close_unit(int32_t unit) { return Keys().close(unit); }
inline int32_t close_unit(int32_t unit, const std::string& status) {
  return Keys().text(K_DISPOSE, status).close(unit);
}

}  // namespace ct
