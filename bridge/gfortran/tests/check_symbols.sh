#!/usr/bin/env bash
# Fails when the installed libgfortran has an I/O entry point that the bridge
# does not define (carry out or refuse): such a call would reach the other
# run-time's unit table. The I/O set: statements, transfers, namelist, the
# conversion and record-marker settings, and the extension routines on units.
set -eu
libgfortran=$1 bridge=$2
pattern='^_gfortran_(st_|transfer_|set_convert$|set_record_marker$|set_max_subrecord_length$|(fget|fput|fgetc|fputc)(_i[1248]_sub)?$|flush_i[48]$|fnum_i[48]$|fseek_sub$|ftell(_i[1248]_sub)?$|fstat_i[48](_sub)?$|isatty_l[48]$|ttynam(_sub)?$)'
names() { nm -D --defined-only "$1" | awk '{print $3}' | sed 's/@.*//' | sort -u; }
io=$(names "$libgfortran" | grep -E "$pattern")
missing=$(comm -23 <(echo "$io") <(names "$bridge"))
if [ -n "$missing" ]; then
  echo "I/O entry points of $libgfortran that the bridge does not define:"; echo "$missing"; exit 1
fi
echo "all $(echo "$io" | wc -l) I/O entry points of libgfortran are defined by the bridge"
