// The format interpreter.
#include "transfer/format_interpreter.h"

#include <cstring>

#include "io/record_output.h"
#include "transfer/compiled_format.h"

namespace zr::fmt {
namespace {

constexpr uint32_t kSignModes = FS_SP | FS_SS | FS_S;
constexpr uint32_t kBlankModes = FS_BN | FS_BZ;
constexpr int32_t kMaxValue = 32767;
// The group counter of an unlimited group.
constexpr int32_t kUnlimitedCount = -1;

// The value of one variable-expression reference.
int32_t eval(const FormatState* fs, const VarRef& r) {
  const zr_word* t = fs->var_table;
  if (!t) return 0;
  if (r.form == ZR_FMT_VARREF_ADDR) return *reinterpret_cast<const int32_t*>(t[r.index]);
  if (r.form == ZR_FMT_VARREF_ROUTINE) {
    auto routine = reinterpret_cast<VarExprRoutine>(t[r.index]);
    return routine(t[r.index + 1]);
  }
  return 0;
}

// Evaluates the flagged fields of an entry and checks their ranges. The
// entry's d field is only a carrier of 8 bits: a variable d comes back in
// *d with its 16.
status_t eval_variables(const FormatState* fs, Entry& en, int16_t* d) {
  bool check = !(fs->flags & FS_NO_RANGE_ERRORS);
  if (en.var_flags & VX_REPEAT) {
    int32_t v = eval(fs, en.var[0]);
    int32_t lo = (en.code == EC_X || en.code == EC_TL || en.code == EC_TR) ? 0 : 1;
    if (check && (v < lo || v > kMaxValue)) return kVarExprRange;
    en.repeat = v;
  }
  if (en.var_flags & VX_W) {
    int32_t v = eval(fs, en.var[1]);
    if (check && en.code != EC_P && (v < 0 || v > kMaxValue)) return kVarExprRange;
    en.w = v;
  }
  if (en.var_flags & VX_D) {
    int32_t v = eval(fs, en.var[2]);
    if (check && (v < 0 || v > kMaxValue)) return kVarExprRange;
    en.d = uint8_t(v);
    *d = int16_t(v);
  }
  if (en.var_flags & VX_E) {
    int32_t v = eval(fs, en.var[3]);
    if (check && (v < 0 || v > 255)) return kVarExprRange;
    en.e = uint8_t(v);
  }
  return kOk;
}

// The descriptor of a data edit entry.
EditDescriptor data_descriptor(const FormatState* fs, const Entry& en, int16_t d) {
  EditDescriptor ed{};
  ed.code = en.code;
  ed.repeat = en.repeat;
  ed.w = en.w;
  ed.d = d;
  ed.e = en.e;
  ed.scale = fs->scale;
  ed.modes = fs->flags & FS_EDITING_MODES;
  switch (en.code) {
    // Without a width the minimum is one digit.
    case EC_I:
    case EC_L:
    case EC_O:
    case EC_Z:
    case EC_B:
    case EC_IW:
    case EC_OW:
    case EC_ZW:
    case EC_BW: ed.d = 1; break;
  }
  return ed;
}

// The descriptor of the other entries the transfer handles.
EditDescriptor control_descriptor(uint8_t code, int32_t repeat, int32_t w) {
  EditDescriptor ed{};
  ed.code = code;
  ed.repeat = repeat;
  ed.w = w;
  return ed;
}

// End of the record's data on input (the delivered record ends at
// buffer_end).
char* data_end(const LUB* L) { return L->buf.end; }

}  // namespace

void begin_format(LUB* L, const uint8_t* compiled) {
  FormatState* fs = L->stmt.format_state;
  *fs = FormatState{};
  fs->lub = L;
  fs->format_start = compiled;
  fs->current = compiled;
}

status_t grow_output_record(LUB* L, int64_t k) {
  if (k < 512) k = 512;
  if (k > int64_t(UINT32_MAX) - L->buf.capacity) return kRecordOverflow;
  // The growth blanks the buffer from the current position on; text placed
  // beyond it before a move back (TL, T) must survive, so the growth starts
  // at the furthest byte written.
  char* keep = L->buf.current;
  char* from = L->buf.high_water && L->buf.high_water > keep ? L->buf.high_water : keep;
  if (from > L->buf.end) from = L->buf.end;
  ptrdiff_t at = keep - L->buf.start;
  L->buf.move_to(from);
  status_t s = grow_record_buffer(L, uint32_t(k));
  L->buf.move_to(L->buf.start + at);
  return s == kOk ? kOk : kRecordOverflow;
}

status_t move_forward(LUB* L, int64_t n) {
  FormatState* fs = L->stmt.format_state;
  if (n <= 0) return kOk;
  if (fs->excess_mode) {
    // Past the data end the position stays there and the rest is counted.
    int64_t room = data_end(L) - L->buf.current;
    if (L->pos.record_excess > 0 || n > room) {
      if (room < 0) room = 0;
      L->pos.record_excess += uint32_t(n - room);
      L->buf.skip(room);
    } else {
      L->buf.skip(n);
    }
    return kOk;
  }
  if (L->buf.current + n >= L->buf.end) {
    status_t s = grow_output_record(L, (L->buf.current + n) - L->buf.end + 1);
    if (s != kOk && L->buf.current + n > L->buf.end) return s;
  }
  L->buf.skip(n);
  return kOk;
}

status_t move_to_column(LUB* L, int64_t column) {
  FormatState* fs = L->stmt.format_state;
  L->buf.note_high_water();
  int64_t offset = column > 0 ? column - 1 : 0;
  if (fs->excess_mode) {
    L->pos.record_excess = 0;
    int64_t room = data_end(L) - L->buf.record_start;
    if (offset > room) {
      L->pos.record_excess = uint32_t(offset - room);
      L->buf.move_to(data_end(L));
    } else {
      L->buf.move_to(L->buf.record_start + offset);
    }
    return kOk;
  }
  L->buf.move_to(L->buf.record_start);
  return move_forward(L, offset);
}

void move_back(LUB* L, int64_t n) {
  FormatState* fs = L->stmt.format_state;
  L->buf.note_high_water();
  if (fs->excess_mode && L->pos.record_excess) {
    uint32_t k = n < int64_t(L->pos.record_excess) ? uint32_t(n) : L->pos.record_excess;
    L->pos.record_excess -= k;
    n -= k;
  }
  if (n > L->buf.position()) n = L->buf.position();
  L->buf.back(n);
}

bool revert_to_only_descriptor(FormatState* fs, const uint8_t* entry, int32_t* repeat) {
  // The format end has set the position back to the format's start.
  const uint8_t* start = fs->current;
  if (!fs->held || fs->held_descriptor.code != EC_FORMAT_END || fs->depth != 0 ||
      fs->reversion != 0 || start != fs->format_start || !(fs->flags & FS_DATA_REACHED))
    return false;
  Entry en;
  if (!decode_entry(start, en) || en.code != EC_FORMAT_START || start + en.size != entry)
    return false;
  Entry data;
  if (!decode_entry(entry, data) || !is_data_code(data.code) ||
      (data.var_flags & (VX_REPEAT | VX_W | VX_D | VX_E)))
    return false;
  const uint8_t* after = entry + data.size;
  if (!decode_entry(after, en) || en.code != EC_FORMAT_END) return false;
  // What the format start and the data entry leave: the data reached
  // again, the position past the entry.
  fs->current = after;
  fs->flags = (fs->flags | FS_DATA_REACHED) & ~FS_TERMINAL_SCAN;
  fs->last_code = data.code;
  *repeat = data.repeat;
  return true;
}

status_t next_descriptor(LUB* L, EditDescriptor* ed) {
  FormatState* fs = L->stmt.format_state;
  // The transfer has tested the data-reached flag at the format end it was
  // given; counting starts again from the reversion point.
  if (fs->last_code == EC_FORMAT_END) fs->flags &= ~FS_DATA_REACHED;
  for (;;) {
    const uint8_t* here = fs->current;
    Entry en;
    if (!decode_entry(here, en) || en.code == EC_INVALID ||
        (en.code >= EC_COUNT && !is_later_code(en.code)))
      return kFormatSyntax;
    int16_t d = en.d;
    if (en.var_flags & (VX_REPEAT | VX_W | VX_D | VX_E)) {
      bool first = !(fs->flags & FS_VARIABLE_SEEN);
      fs->flags |= FS_VARIABLE_SEEN;
      if ((fs->flags & FS_TERMINAL_SCAN) && (first || is_data_code(en.code))) {
        *ed = control_descriptor(EC_INVALID, 0, 0);  // resumed by the next call
        fs->last_code = EC_INVALID;
        return kOk;
      }
      if (status_t s = eval_variables(fs, en, &d)) return s;
    }
    fs->current = here + en.size;
    int32_t offset = int32_t(here - fs->format_start);
    switch (en.code) {
      case EC_FORMAT_START:
        fs->flags &= ~FS_DATA_REACHED;
        fs->reversion = 0;
        fs->format_start = here;
        // The later opcodes (from 100) lie past the short ones.
        if (fs->current[0] == EC_FORMAT_END ||
            (fs->current[0] >= kFirstShortOpcode && fs->current[0] <= kLastShortOpcode &&
             kShortOpcodes[fs->current[0] - kFirstShortOpcode].code == EC_FORMAT_END))
          fs->flags |= FS_EMPTY_FORMAT;
        continue;
      case EC_FORMAT_END:
        fs->depth = 0;
        fs->current = fs->format_start + fs->reversion;
        *ed = control_descriptor(EC_FORMAT_END, 0, 0);
        fs->last_code = EC_FORMAT_END;
        fs->flags &= ~FS_TERMINAL_SCAN;
        return kOk;
      case EC_GROUP_START: {
        if (fs->depth >= kMaxGroupDepth) return kFormatSyntax;
        ++fs->depth;
        if (fs->depth == 1) fs->reversion = offset;
        fs->group_loop[fs->depth - 1] = int32_t(fs->current - fs->format_start);
        fs->group_count[fs->depth - 1] = en.repeat;
        continue;
      }
      case EC_UNLIMITED: {
        // Repeated for as long as items remain: the transfer ends the
        // statement at the next data descriptor (or ":") without an item.
        if (fs->depth >= kMaxGroupDepth) return kFormatSyntax;
        ++fs->depth;
        if (fs->depth == 1) fs->reversion = offset;
        fs->group_loop[fs->depth - 1] = int32_t(fs->current - fs->format_start);
        fs->group_count[fs->depth - 1] = kUnlimitedCount;
        fs->flags &= ~FS_DATA_REACHED;
        continue;
      }
      case EC_GROUP_END:
        if (fs->depth <= 0) return kFormatSyntax;
        if (fs->group_count[fs->depth - 1] == kUnlimitedCount) {
          // A round without a data descriptor would never end.
          if (!(fs->flags & FS_DATA_REACHED)) return kInfiniteLoop;
          fs->flags &= ~FS_DATA_REACHED;
          fs->current = fs->format_start + fs->group_loop[fs->depth - 1];
          continue;
        }
        if (fs->group_count[fs->depth - 1] <= 1) {
          --fs->depth;
        } else {
          --fs->group_count[fs->depth - 1];
          fs->current = fs->format_start + fs->group_loop[fs->depth - 1];
        }
        continue;
      case EC_BN:
      case EC_BZ:
        fs->flags = (fs->flags & ~kBlankModes) | (en.code == EC_BN ? FS_BN : FS_BZ);
        continue;
      case EC_SP:
      case EC_SS:
      case EC_S:
        fs->flags = (fs->flags & ~kSignModes) | (en.code == EC_SP   ? FS_SP
                                                 : en.code == EC_SS ? FS_SS
                                                                    : FS_S);
        continue;
      case EC_DC:
      case EC_DP:
        fs->flags = (fs->flags & ~FS_DECIMAL_COMMA) | (en.code == EC_DC ? FS_DECIMAL_COMMA : 0);
        continue;
      case EC_RU:
      case EC_RD:
      case EC_RZ:
      case EC_RN:
      case EC_RC:
      case EC_RP: {
        static constexpr RoundMode kModes[] = {ROUND_UP,      ROUND_DOWN,       ROUND_ZERO,
                                               ROUND_NEAREST, ROUND_COMPATIBLE, ROUND_PROCESSOR};
        fs->flags = (fs->flags & ~FS_ROUND_MASK) |
                    (uint32_t(kModes[en.code - EC_RU]) << FS_ROUND_SHIFT);
        continue;
      }
      case EC_P:
        if (en.w < -128 || en.w > 127) return kFormatSyntax;
        fs->scale = int8_t(en.w);
        continue;
      case EC_X:
        if (status_t s = move_forward(L, en.repeat)) return s;
        continue;
      case EC_TR:
        if (status_t s = move_forward(L, en.w)) return s;
        continue;
      case EC_T:
        if (status_t s = move_to_column(L, en.w)) return s;
        continue;
      case EC_TL: move_back(L, en.w); continue;
      case EC_LITERAL:
        *ed = control_descriptor(EC_LITERAL, 1, en.length);
        ed->literal = en.text;
        break;
      case EC_Q:
      case EC_DOLLAR:
      case EC_COLON:
      case EC_SLASH: *ed = control_descriptor(en.code, en.repeat, en.w); break;
      default:
        fs->flags |= FS_DATA_REACHED;
        *ed = data_descriptor(fs, en, d);
        if (!(en.var_flags & (VX_REPEAT | VX_W | VX_D | VX_E))) ed->entry = here;
        break;
    }
    fs->last_code = ed->code;
    fs->flags &= ~FS_TERMINAL_SCAN;
    return kOk;
  }
}

}  // namespace zr::fmt
