#!/usr/bin/env bash
# Builds the library and runs the demo program.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/native" >/dev/null
cmake --build "$top/build/native" -j "$(nproc)" --target demo
cd "$top/build/native" && ./demo
