#!/usr/bin/env bash
# Builds one program with plain gfortran and with the zetrun-gfortran
# wrapper, runs each in its own directory and requires the files the two
# leave there to be the same bytes.
set -eu
gfortran=$1 wrapper=$2 src=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/zg-same.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/gfortran" "$work/zetrun"
"$gfortran" -O1 -o "$work/gfortran.exe" "$src"
"$wrapper" -O1 -o "$work/zetrun.exe" "$src"
(cd "$work/gfortran" && ../gfortran.exe)
(cd "$work/zetrun" && ../zetrun.exe)
status=0
for f in "$work"/gfortran/*; do
  name=$(basename "$f")
  if ! cmp "$f" "$work/zetrun/$name"; then
    echo "$name differs; gfortran:"; od -An -c "$f"; echo "zetrun:"; od -An -c "$work/zetrun/$name" || true
    status=1
  fi
done
[ "$(ls "$work/gfortran")" = "$(ls "$work/zetrun")" ] || { echo "different files written"; status=1; }
[ -n "$(ls "$work/gfortran")" ] || { echo "no file written"; status=1; }
exit $status
