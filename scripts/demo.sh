#!/usr/bin/env bash
# Builds the library and the demo program quietly (in build/demo, without the
# tests) and runs the demo: its output is all that is printed. A failing
# build shows its log.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" demo
b="$top/build/demo"
mkdir -p "$b"
log="$b/build.log"
if ! { cmake -S "$top" -B "$b" -DBUILD_TESTING=OFF &&
       cmake --build "$b" -j "$(nproc)" --target demo; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "the demo did not build (log: $log)" >&2
  exit 1
fi
cd "$b" && ./demo
