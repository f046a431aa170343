#!/usr/bin/env bash
# Fails when the shared library exports a name that is not on the list.
set -eu
lib=$1 list=$2
extra=$(comm -23 <(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u) <(sort -u "$list"))
if [ -n "$extra" ]; then
  echo "exported but not listed:"; echo "$extra"; exit 1
fi
echo "exports ok: $(nm -D --defined-only "$lib" | wc -l) names"
