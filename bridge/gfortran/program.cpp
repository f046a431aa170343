// Settings that main() makes under the compiler's options, and the GNU
// extension routines that reach a unit.
#include "bridge/gfortran/codes.h"
#include "bridge/gfortran/entry.h"
#include "bridge/gfortran/statement.h"
#include "zetrun.h"

// -fconvert=: 1 swap, 2 big-endian, 3 little-endian. The machine is
// little-endian, so swapping and big-endian are the same files.
ZG_ENTRY(set_convert)(int conversion) {
  zg::set_default_conversion(conversion == 1 || conversion == 2 ? zg::ctl::kBigEndian : 0);
}

// zetrun's VARIABLE records carry 4-byte length words and span long
// records its own way.
ZG_ENTRY(set_record_marker)(int bytes) {
  if (bytes != 4) zg::refuse_call("-frecord-marker=8");
}
ZG_ENTRY(set_max_subrecord_length)(int) { zg::refuse_call("-fmax-subrecord-length="); }

// FLUSH (unit): the unit's buffered output goes to the file. Without a
// unit gfortran flushes every unit, which zetrun cannot be asked to do.
ZG_ENTRY(flush_i4)(const int32_t* unit) {
  if (unit == nullptr) zg::refuse_call("FLUSH without a unit");
  zg::flush_unit(*unit);
}
ZG_ENTRY(flush_i8)(const int64_t* unit) {
  if (unit == nullptr) zg::refuse_call("FLUSH without a unit");
  zg::flush_unit(static_cast<int32_t>(*unit));
}

// Extension routines that reach into the other run-time's unit table.
#define ZG_REFUSED(name, what) \
  ZG_ENTRY(name)() { zg::refuse_call(what); }
ZG_REFUSED(fget, "FGET")
ZG_REFUSED(fget_i1_sub, "FGET")
ZG_REFUSED(fget_i2_sub, "FGET")
ZG_REFUSED(fget_i4_sub, "FGET")
ZG_REFUSED(fget_i8_sub, "FGET")
ZG_REFUSED(fgetc, "FGETC")
ZG_REFUSED(fgetc_i1_sub, "FGETC")
ZG_REFUSED(fgetc_i2_sub, "FGETC")
ZG_REFUSED(fgetc_i4_sub, "FGETC")
ZG_REFUSED(fgetc_i8_sub, "FGETC")
ZG_REFUSED(fput, "FPUT")
ZG_REFUSED(fput_i1_sub, "FPUT")
ZG_REFUSED(fput_i2_sub, "FPUT")
ZG_REFUSED(fput_i4_sub, "FPUT")
ZG_REFUSED(fput_i8_sub, "FPUT")
ZG_REFUSED(fputc, "FPUTC")
ZG_REFUSED(fputc_i1_sub, "FPUTC")
ZG_REFUSED(fputc_i2_sub, "FPUTC")
ZG_REFUSED(fputc_i4_sub, "FPUTC")
ZG_REFUSED(fputc_i8_sub, "FPUTC")
ZG_REFUSED(fnum_i4, "FNUM")
ZG_REFUSED(fnum_i8, "FNUM")
ZG_REFUSED(fseek_sub, "FSEEK")
ZG_REFUSED(ftell, "FTELL")
ZG_REFUSED(ftell_i1_sub, "FTELL")
ZG_REFUSED(ftell_i2_sub, "FTELL")
ZG_REFUSED(ftell_i4_sub, "FTELL")
ZG_REFUSED(ftell_i8_sub, "FTELL")
ZG_REFUSED(fstat_i4, "FSTAT")
ZG_REFUSED(fstat_i4_sub, "FSTAT")
ZG_REFUSED(fstat_i8, "FSTAT")
ZG_REFUSED(fstat_i8_sub, "FSTAT")
ZG_REFUSED(isatty_l4, "ISATTY")
ZG_REFUSED(isatty_l8, "ISATTY")
ZG_REFUSED(ttynam, "TTYNAM")
ZG_REFUSED(ttynam_sub, "TTYNAM")
