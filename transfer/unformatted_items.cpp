// Runs of values converted for CONVERT=, and the connection check shared by
// unformatted sequential READ and WRITE.
#include "transfer/unformatted_items.h"

#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"
#include "core/statement.h"
#include "io/open.h"
#include "io/open_request.h"
#include "io/unformatted_records.h"

namespace zr {

namespace {

// Converts runs of values between memory and record representation, and prepares the unit for
// unformatted sequential statements. A run is first offered to plain byte reversal, which takes it
// whole or leaves it untouched; otherwise each piece goes through the item conversion, where a
// failure does not stop the loop. The connection functions work apart from this: one obtains a
// connected unit but does not judge an existing connection, so its caller has to run the check
// separately.
void warn_conversion() { report_status(kConversionFailed, 0); }

// Byte reversal of count values of 2, 4 or 8 bytes, the whole work of
// BIG_ENDIAN on integers and IEEE reals; src and dest may be the same.
template <class T, T (*Swap)(T)>
void swap_run(const char* src, char* dest, zr_word count) {
  for (zr_word i = 0; i < count; ++i) {
    T v;
    // Copying through v needs no alignment of src or dest, and loading the whole value before
    // storing it is what makes reversal in place work.
    std::memcpy(&v, src + i * sizeof(T), sizeof(T));
    v = Swap(v);
    std::memcpy(dest + i * sizeof(T), &v, sizeof(T));
  }
}

uint16_t swap16(uint16_t v) { return __builtin_bswap16(v); }
uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t swap64(uint64_t v) { return __builtin_bswap64(v); }

// True when the run was reversed here.
bool reverse_only(const ItemConversion& c, const char* src, char* dest, zr_word count,
                  uint32_t piece) {
  if (c.routine != nullptr || !c.reverse) return false;
  switch (piece) {
    case 2: swap_run<uint16_t, swap16>(src, dest, count); return true;
    case 4: swap_run<uint32_t, swap32>(src, dest, count); return true;
    case 8: swap_run<uint64_t, swap64>(src, dest, count); return true;
    // Nothing has been written to dest here, so the caller still converts piece by piece; 16-byte
    // pieces take this way.
    default: return false;
  }
}

}  // namespace

void convert_run_output(const ItemConversion& c, const char* src, char* dest, zr_word count,
                        uint32_t piece) {
  if (reverse_only(c, src, dest, count, piece)) return;
  for (zr_word i = 0; i < count; ++i) {
    if (convert_item_output(c, src + i * piece, dest + i * piece, piece) != CONVERT_NORMAL)
      warn_conversion();
  }
}

void convert_run_input(const ItemConversion& c, char* p, zr_word count, uint32_t piece) {
  if (reverse_only(c, p, p, count, piece)) return;
  for (zr_word i = 0; i < count; ++i) {
    if (convert_item_input(c, p + i * piece, piece) != CONVERT_NORMAL) warn_conversion();
  }
}

status_t check_unformatted_sequential(const LUB* L, status_t* iostat) {
  *iostat = kMixedAccess;
  // Tested before the form, so a unit both direct and formatted reports the access mismatch;
  // *iostat is set even when kOk is returned.
  if ((L->conn.flags & CN_DIRECT) && !(L->conn.options & OPT_COMPAT_RECORDS))
    return kSequentialToDirect;
  if (L->conn.flags & CN_FORMATTED) return kUnformattedToFormatted;
  return kOk;
}

LUB* begin_unformatted_sequential(zr_word* block, zr_word unit, uint32_t flags, int kind,
                                  int32_t open_status, int32_t* result) {
  *result = 0;
  LUB* L = begin_statement(block, unit, flags, kind, result);
  if (!L) return nullptr;
  L->unf_flags = 0;
  // A unit already connected keeps its access and form, whatever they are.
  if (!(L->conn.flags & CN_CONNECTED)) {
    record_connection_options(L, flags, true);
    status_t s = implicit_open(L, ACC_SEQUENTIAL, open_status, FORM_UNFORMATTED);
    if (s != kOk) {
      *result = report_unit_failure(ACT_RESET, s, s, L);
      return nullptr;
    }
  }
  return L;
}

}  // namespace zr
