#!/usr/bin/env bash
# Fails when a source file includes a header of a folder that is not below
# its own. Each library folder has a layer; a file may include the headers
# of its own folder and of folders on lower layers, and the public headers
# (zetrun/...) anywhere. Two folders on one layer know nothing of each
# other. The bridge and the public headers see only the public headers; the
# tools sit on top of the library. A relative include (../) would hide the
# folder it reaches: it is refused everywhere.
# Usage: check_layers.sh [ROOT]   (default: the tree this script is in)
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# folder layer; -1: public headers only.
layers='
platform 0
cvt 0
core 1
services 2
io 3
intrinsics 3
transfer 4
portlib 4
tools 5
bridge -1
include -1
'

cd "$root"
folders=$(echo "$layers" | awk 'NF { print $1 }')
# shellcheck disable=SC2086
found=$(find $folders -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) 2>/dev/null |
  sort | xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*/' || true)
bad=$(echo "$found" | awk -v layers="$layers" '
  BEGIN {
    n = split(layers, row, "\n")
    for (i = 1; i <= n; ++i) if (split(row[i], f, " ") == 2) layer[f[1]] = f[2]
  }
  NF {
    split($0, at, ":")
    file = at[1]; line = at[2]
    split(file, part, "/"); from = part[1]
    path = $0; sub(/^[^<"]*[<"]/, "", path); sub(/[>"].*$/, "", path)
    split(path, p, "/"); to = p[1]
    if (path ~ /(^|\/)\.\.\//) {
      print file ":" line ": relative include \"" path "\""
    } else if (to == "zetrun" || !(to in layer) || to == from) {
      next
    } else if (layer[from] < 0) {
      print file ":" line ": " from "/ includes \"" path "\": only the public headers (zetrun/) are open to it"
    } else if (layer[to] >= layer[from]) {
      print file ":" line ": " from "/ includes \"" path "\": " to "/ is not below " from "/"
    }
  }')
if [ -n "$bad" ]; then
  echo "$bad"
  exit 1
fi
echo "layers ok: $(echo "$found" | grep -c . || true) includes by folder checked"
