// Keyword lists of OPEN and CLOSE for the connection and close tests.
#pragma once
#include <deque>
#include <string>
#include "support/support.h"
#include "zetrun.h"

namespace ct {

// Keyword codes.
enum : int {
  K_ACCESS = ZR_KEY_ACCESS,
  K_CARRIAGECONTROL = ZR_KEY_CARRIAGECONTROL,
  K_DEFAULTFILE = ZR_KEY_DEFAULTFILE,
  K_DISPOSE = ZR_KEY_DISPOSE,
  K_FILE = ZR_KEY_FILE,
  K_FORM = ZR_KEY_FORM,
  K_READONLY = ZR_KEY_READONLY,
  K_RECL = ZR_KEY_RECL,
  K_RECORDTYPE = ZR_KEY_RECORDTYPE,
  K_SHARED = ZR_KEY_SHARED,
  K_STATUS = ZR_KEY_STATUS,
  K_CONVERT = ZR_KEY_CONVERT,
  K_USEROPEN = ZR_KEY_USEROPEN,
  K_ACTION = ZR_KEY_ACTION,
  K_POSITION = ZR_KEY_POSITION,
  K_SHARE = ZR_KEY_SHARE,
};

// With this flag a failing call returns its error number; with flags 0 it prints the message and
// ends the process.
constexpr uint32_t kIostat = ZR_CF_ERR_RETURN;
constexpr uint32_t kCompat = ZR_CF_COMPAT;
constexpr uint32_t kNamePrompt = ZR_CF_NAME_PROMPT;

// One OPEN or CLOSE keyword list; values live as long as the list.
class Keys {
 public:
  // Keeps its own copy because items_ is given the address of the characters and callers pass
  // temporaries. A deque leaves earlier elements in place as it grows, so addresses already handed
  // out stay valid.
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
  // Hands over p itself, not a copy, so what it points to must outlive the call that uses the
  // list.
  Keys& address(int key, const void* p) {
    items_.key(key).ref(zt::T_INT4, p);
    return *this;
  }
  // Terminates the list first, so keywords have to be added before this call.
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
// The status goes out under K_DISPOSE, not K_STATUS.
inline int32_t close_unit(int32_t unit, const std::string& status) {
  return Keys().text(K_DISPOSE, status).close(unit);
}

}  // namespace ct
