#!/usr/bin/env bash
# Measures gfortran's parameter blocks from its annotated assembly of a probe
# that uses every specifier (offsets) and of one with a specifier per
# statement (presence bits), and compares them with the bridge's layout.
set -eu
gfortran=$1 table_program=$2 here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zg-layout.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gfortran" -fdec -O0 -S -fverbose-asm -o "$work/probe.s" "$here/probe.f90"
"$gfortran" -fdec -O0 -S -fverbose-asm -o "$work/bits.s" "$here/bits.f90"
"$table_program" >"$work/bridge.txt"
python3 "$here/measure.py" --check "$work/bridge.txt" "$work/probe.s" "$work/bits.s"
