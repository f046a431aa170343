// The CLOSE statement, the close worker with the file dispositions, and
// closing every unit when the program ends.
#include "io/close.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/file_registry.h"
#include "core/io_hooks.h"
#include "core/item_descriptor.h"
#include "core/statement.h"
#include "core/unit_table.h"
#include "io/open_request.h"
#include "io/record_input.h"
#include "io/record_output.h"
#include "io/statement_start.h"
#include "io/unformatted_records.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "zetrun/io.h"

namespace zr {
namespace {

// Keyword code of CLOSE's STATUS= (or DISPOSE=).
constexpr int kKeyDispose = ZR_KEY_DISPOSE;

// The name a closed unit's messages show.
constexpr char kUnknownName[] = "\"Unknown\"";

// The name a closed unit's messages show when the close could not write
// what the unit had written: the failure is reported as the failed write
// it is, naming the file, though the unit's own copy of the name is gone.
thread_local char g_lost_write_name[512];

// A unit has been connected since the last close_all_units.
std::atomic<bool> g_units_opened{false};
// close_all_units is under way, at this point of the unit table (it runs
// under the exit handler's lock).
bool g_walking = false;
int32_t g_walk_cursor = kWalkStart;

bool is_std_handle(uint32_t h) {
  return h == plat::std_handle(0) || h == plat::std_handle(1) || h == plat::std_handle(2);
}

bool valid_handle(uint32_t h) { return h != plat::kNoHandle && h != plat::kInvalidHandle; }

// The print command: "PRN", the system's own name for the default printer,
// is the spooler's default destination.
bool print_file(const char* name) {
  const char* device = plat::get_env("FOR_DEFAULT_PRINT_DEVICE");
  if (!device || !*device) device = "PRN";
  const char* with_device[] = {"lp", "-d", device, "--", name, nullptr};
  const char* to_default[] = {"lp", "--", name, nullptr};
  bool prn = (device[0] == 'P' || device[0] == 'p') && (device[1] == 'R' || device[1] == 'r') &&
             (device[2] == 'N' || device[2] == 'n') && device[3] == '\0';
  int st = 0;
  return plat::run_program(prn ? to_default : with_device, true, &st);
}

// Runs the file as a command file, without waiting; with remove the file is
// deleted once the commands have succeeded.
bool submit_file(const char* name, bool remove) {
  const char* argv[] = {"/bin/sh", "--", name, nullptr};
  return plat::run_program(argv, false, nullptr, remove ? name : nullptr);
}

// A 32-bit keyword value given as a number, read at its own size.
int32_t integer_value(const Item& item) {
  switch (type_info(item.type).size) {
    case 1: return *static_cast<const int8_t*>(item.data);
    case 2: return *static_cast<const int16_t*>(item.data);
    default: {
      int32_t v;
      std::memcpy(&v, item.data, sizeof v);
      return v;
    }
  }
}

// Decodes CLOSE's keyword list; its only keyword is the disposition.
status_t decode_close_keywords(const char* desc, zr_word* values, int* disposition) {
  if (!desc) return kOk;
  for (;;) {
    Item item{};
    ArrayRecord arr{};
    int key = 0;
    status_t s = decode_keyword_item(&desc, &values, &item, &arr, &key);
    if (s) return s;
    if (item.type == TC_END || item.type == TC_END_CALL) return kOk;
    if (key == ZR_KEY_IOMSG && item.type == TC_CHAR) continue;  // filled by for_close
    if (key != kKeyDispose) return kInvalidArgument;
    if (item.type == TC_CHAR) {
      int32_t code = 0;
      s = lookup_keyword_value(Specifier::Dispose, static_cast<const char*>(item.data),
                               static_cast<size_t>(item.length), &code);
      if (s) return s;
      *disposition = code;
    } else {
      *disposition = integer_value(item);
    }
  }
}

// Leaves L reset for a new connection: only the fields that tie it to the
// unit table and to the running statement stay.
void reset_lub(LUB* L) {
  zr_word* const block = L->stmt.block;
  const uint8_t kind = L->stmt.kind;
  const StatementControl control = L->stmt.control;
  clear_held_lub(L);
  L->stmt.block = block;
  L->stmt.kind = kind;
  L->stmt.control = control;
}

}  // namespace

void note_unit_connected() { g_units_opened = true; }

namespace {

// The steps of close_worker. Each records its failure in *last, where a
// later failure replaces an earlier one.

// What the unit still owes its file (the blocked form's end byte, a line
// feed owed under FORTRAN carriage control); then it leaves the registry.
void settle_owed_output(LUB* L, status_t* last) {
  if (L->pos.flags & PS_BLOCKED_RECORD) {
    if (finish_blocked_output(L) != kOk) *last = kCloseError;
    L->pos.flags &= ~PS_BLOCKED_RECORD;
  }
  RegistryEntry* e = entry_of(L);
  if (e && L->conn.carriage_control == CC_FORTRAN && line_end_owed(e)) {
    if (!write_owed_line_feed(L)) *last = kCloseError;
    e->cr_mark = 0;
    e->open_line_mark = 0;
  }
  if (L->conn.flags & CN_FORMATTED) {
    if (e) {
      e->pending_record = 0;
      e->reposition = 0;
      // The entry may outlive this unit: it must not point to it.
      if (e->owner == L) e->owner = nullptr;
      if (e->last_writer == L) e->last_writer = nullptr;
    }
    unregister_unit(L);
  }
}

// A disposition given to CLOSE replaces those of the OPEN.
void replace_dispositions(LUB* L, int disposition, bool scratch, status_t* last) {
  L->conn.flags &= ~(CN_DISP_DELETE | CN_DISP_PRINT | CN_DISP_SUBMIT);
  const bool deleting = disposition == DISP_DELETE || disposition == DISP_PRINT_DELETE ||
                        disposition == DISP_SUBMIT_DELETE;
  if (scratch && disposition != DISP_DELETE) *last = kInconsistent;
  if (deleting) {
    if (L->conn.flags & CN_READONLY_GIVEN) *last = kInconsistent;
    else L->conn.flags |= CN_DISP_DELETE;
  }
  // A scratch file is gone once its handle is closed: there is nothing
  // left to print or run.
  if (!scratch && (disposition == DISP_PRINT || disposition == DISP_PRINT_DELETE))
    L->conn.flags |= CN_DISP_PRINT;
  if (!scratch && (disposition == DISP_SUBMIT || disposition == DISP_SUBMIT_DELETE))
    L->conn.flags |= CN_DISP_SUBMIT;
}

// The handle h of L; the process's standard handles stay open, and bytes
// read ahead from standard input are given back to the next reader.
void close_handle(LUB* L, uint32_t h, status_t* last) {
  if (valid_handle(h)) {
    if (is_std_handle(h)) {
      if (h == plat::std_handle(0) && L->pos.read_ahead_count > 0) {
        if (plat::seek_file(h, -static_cast<int64_t>(L->pos.read_ahead_count), 1) < 0) {
          L->conn.last_sys_error = plat::last_error();
          *last = kCloseError;
        }
        L->pos.read_ahead_count = 0;
      }
    } else if (!plat::close_file(h)) {
      L->conn.last_sys_error = plat::last_error();
      *last = kCloseError;
    }
  }
  L->conn.handle = plat::kNoHandle;
}

// The dispositions of the file called name, in this order: submit, print,
// delete.
void carry_out_dispositions(LUB* L, const char* name, bool scratch, status_t* last) {
  uint32_t& f3 = L->conn.flags;
  if (f3 & CN_DISP_SUBMIT) {
    const bool remove = (f3 & CN_DISP_DELETE) != 0;
    f3 &= ~CN_DISP_DELETE;
    if (!submit_file(name, remove)) {
      L->conn.last_sys_error = plat::last_error();
      *last = kCloseError;
    }
  }
  if (f3 & CN_DISP_PRINT) {
    bool modified = false;
    if (f3 & CN_DISP_DELETE) {
      f3 &= ~CN_DISP_DELETE;
      modified = true;
    }
    if (!print_file(name)) {
      L->conn.last_sys_error = plat::last_error();
      *last = kCloseError;
    } else if (modified && *last == kOk) {
      *last = kDispositionModified;
    }
  }
  if ((f3 & CN_DISP_DELETE) && !scratch) {
    if (!plat::delete_file(name)) {
      L->conn.last_sys_error = plat::last_error();
      *last = kCloseError;
    }
  }
}

// Frees the name, the buffer and the format state, and leaves L as the
// to-be-freed mark asks: disconnected, or reset for a new connection. After
// lost writes the unit's messages still name its file.
void release_connection(LUB* L, bool named, bool lost_write) {
  if (lost_write)
    std::snprintf(g_lost_write_name, sizeof g_lost_write_name, "%s", named ? L->id.file_name : "");
  char* const shown = lost_write ? g_lost_write_name : const_cast<char*>(kUnknownName);
  if (named) std::free(L->id.file_name);
  L->id.file_name = shown;
  L->id.name_length = 0;
  std::free(L->buf.start);
  L->buf.clear();
  L->pos.read_ahead = nullptr;
  L->pos.read_ahead_count = 0;
  if (L->format_block) std::free(L->format_block);
  L->format_block = L->stmt.format_state = nullptr;

  if (L->id.flags & ID_TO_BE_FREED) {
    L->conn.flags &= ~CN_CONNECTED;
  } else {
    reset_lub(L);
    if (lost_write) L->id.file_name = shown;
  }
}

}  // namespace

status_t close_worker(int disposition, LUB* L) {
  // An unknown disposition leaves the unit as it is.
  if (disposition < DISP_NONE || disposition > DISP_SUBMIT_DELETE) return kInvalidArgument;
  status_t last = kOk;
  L->modes.flags &= ~MD_PAD;

  // Records of the unit lost in the write buffer while another unit's
  // statement wrote them out: taken first, so that the writes below cannot
  // report them as a failure of their own.
  const uint32_t h = L->conn.handle;
  bool lost_write = valid_handle(h) && plat::take_write_failure(h);
  uint32_t lost_error = lost_write ? plat::last_error() : 0;

  settle_owed_output(L, &last);
  const bool scratch = (L->conn.flags & CN_SCRATCH) != 0;
  if (disposition != DISP_NONE) replace_dispositions(L, disposition, scratch, &last);

  // Whatever still waits in the write buffer goes out before the handle is
  // closed, so that a failure is told apart from one of the close itself.
  if (valid_handle(h) && !plat::flush_writes(h) && !lost_write) {
    lost_write = true;
    lost_error = plat::last_error();
  }
  close_handle(L, h, &last);

  // A scratch file's name was removed when it was opened (another file may
  // have that name now): closing the handle removed the file.
  const bool named = L->id.file_name && L->id.name_length != 0;
  if (named) carry_out_dispositions(L, L->id.file_name, scratch, &last);

  // Lost records outweigh any other failure: they are reported as the
  // failed write they are, naming the file.
  if (lost_write) {
    last = kWriteError;
    L->conn.last_sys_error = lost_error;
  }
  release_connection(L, named, lost_write);
  return last;
}

status_t close_unit(LUB* L, int how) {
  const int32_t unit = L->id.unit;
  if (how) L->id.flags |= ID_TO_BE_FREED;
  status_t s = close_worker(DISP_NONE, L);
  if (s) report_unit_failure(ACT_NONE, s, s, L);
  if (how) {
    status_t r = remove_lub(unit);
    if (r && !s) s = r;
  }
  return s;
}

void close_all_units() {
  // Cleared before the walk: a fatal report during it runs the exit
  // handler again, which must not walk the table a second time. It goes on
  // with the walk instead, from the unit after the one reported, so that
  // the units after it are closed too and their failures reported.
  int32_t& cursor = g_walk_cursor;
  if (!g_walking) {
    if (!g_units_opened.exchange(false)) return;
    g_walking = true;
    cursor = kWalkStart;
  }
  for (;;) {
    LUB* L = nullptr;
    status_t s = next_lub(&L, &cursor, SK_CLOSE);
    if (s == kRecursiveIo) continue;  // held by an unfinished statement
    if (cursor == kWalkStart) break;
    if (!L) ZR_INTERNAL_ERROR();
    const int32_t unit = L->id.unit;
    if (L->conn.flags & CN_CONNECTED) {
      L->id.flags |= ID_TO_BE_FREED;
      s = close_worker(DISP_NONE, L);
      if (s) {
        L->conn.flags &= ~CN_CONNECTED;
        if (L->conn.last_sys_error != 0) {
          report_system_error("forrtl", L->conn.last_sys_error);
          L->conn.last_sys_error = 0;
        }
        report_status(s, 2, static_cast<int>(unit),
                      L->id.file_name ? L->id.file_name : kUnknownName);
      }
    }
    if (remove_lub(unit) != kOk) ZR_INTERNAL_ERROR();
  }
  g_walking = false;
}

namespace {

// Installed at load: the failure reporter's close action and the exit
// handler close units through these.
[[gnu::constructor]] void install_closers() { install_unit_closers(close_unit, close_all_units); }

}  // namespace

}  // namespace zr

using namespace zr;

namespace {

int32_t close_statement(zr_word* block, zr_word unit_arg, uint32_t control, const char* desc,
                        zr_word* values) {
  int32_t result = 0;
  LUB* L = start_statement(Stmt::Close, {block, unit_arg, control}, &result);
  if (!L) return result;
  const int32_t unit = L->id.unit;

  // CLOSE of a unit that is not connected only forgets the unit.
  if (!(L->conn.flags & CN_CONNECTED)) {
    status_t s = remove_lub(unit);
    if (s) return report_unit_failure(ACT_RELEASE, s, s, L);
    if (block) block[1] = 0;
    return 0;
  }

  int disposition = DISP_NONE;
  status_t s = decode_close_keywords(desc, values, &disposition);
  if (s) return report_unit_failure(ACT_RELEASE, s, s, L);

  L->id.flags |= ID_TO_BE_FREED;
  s = close_worker(disposition, L);
  if (L->conn.flags & CN_CONNECTED) {
    // Refused before anything was done: the unit stays connected.
    L->id.flags &= ~ID_TO_BE_FREED;
    return report_unit_failure(ACT_RELEASE, s, s, L);
  }
  int32_t r = 0;
  if (s) r = report_unit_failure(ACT_NONE, s, s, L);
  status_t rm = remove_lub(unit);
  if (rm) return report_unit_failure(ACT_RELEASE, rm, rm, L);
  if (block) block[1] = 0;
  return r;
}

}  // namespace

// CLOSE (unit [, STATUS= | DISPOSE=] [, IOSTAT=] [, ERR=] [, IOMSG=]).
ZR_API int32_t for_close(zr_word* block, zr_word unit_arg, uint32_t control, const char* desc,
                         zr_word* values) {
  return with_iomsg(close_statement(block, unit_arg, control, desc, values),
                    keyword_iomsg(desc, values));
}
