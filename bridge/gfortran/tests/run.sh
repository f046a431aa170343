#!/usr/bin/env bash
# Runs one bridge test program in a fresh directory. Without an expectation
# file the program must exit 0 (it checks itself); with one, its exit status
# and standard error must be exactly as written there (first line: the
# status; the rest: standard error, with @DIR@ for the run directory and
# @SRC@ for the test sources). Line ends are compared as LF.
set -u
exe=$1 expect=$2 src=$(dirname "$2")
dir=$(mktemp -d "${TMPDIR:-/tmp}/zg.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$exe" >stdout 2>stderr </dev/null
status=$?
if [ ! -f "$expect" ]; then
  if [ $status -ne 0 ]; then
    echo "exit status $status"; cat stdout stderr; exit 1
  fi
  exit 0
fi
want_status=$(head -n1 "$expect")
tail -n +2 "$expect" | sed "s|@DIR@|$dir|g; s|@SRC@|$src|g" >want_stderr
tr -d '\r' <stderr >got_stderr
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"; cat stdout stderr; exit 1
fi
if ! cmp -s got_stderr want_stderr; then
  echo "standard error differs:"; diff want_stderr got_stderr; exit 1
fi
