#!/usr/bin/env bash
# Fails when the shared library exports a name that is not on the list.
set -eu
lib=$1 list=$2
# The version node shows up as an absolute symbol of its own name.
names=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}')
extra=$(comm -23 <(echo "$names" | sed 's/@.*//' | sort -u) <(sort -u "$list"))
if [ -n "$extra" ]; then
  echo "exported but not listed:"; echo "$extra"; exit 1
fi
echo "exports ok: $(echo "$names" | wc -l) names"
