#!/usr/bin/env bash
# Fails when the demo program does not print exactly the block that the
# README shows after the line ending in "`scripts/demo.sh` prints:".
set -eu
demo=$1 readme=$2
want=$(mktemp) got=$(mktemp) dir=$(mktemp -d)
trap 'rm -rf "$want" "$got" "$dir"' EXIT
awk '/`scripts\/demo.sh` prints:$/ { seen = 1; next }
     seen && /^```/ { if (inside) exit; inside = 1; next }
     inside' "$readme" > "$want"
if [ ! -s "$want" ]; then
  echo "no demo block in $readme"; exit 1
fi
(cd "$dir" && "$demo") > "$got"
if ! diff -u "$want" "$got"; then
  echo "the demo's output differs from the README block (- README, + demo)"; exit 1
fi
echo "demo output matches the README"
