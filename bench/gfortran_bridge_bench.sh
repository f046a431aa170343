#!/usr/bin/env bash
# Builds bench/gfortran_bridge_bench.f90 with plain gfortran and with
# zetrun-gfortran (-O2 both) and runs the two in the same job, in a scratch
# directory; prints each statement's times and the ratio zetrun / gfortran.
# Usage: bench/gfortran_bridge_bench.sh BUILD_DIR   (ZG_BENCH_RUNS, ZG_BENCH_MB)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zg-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
gfortran -O2 -o plain "$here/gfortran_bridge_bench.f90"
"$build/bin/zetrun-gfortran" -O2 -o bridged "$here/gfortran_bridge_bench.f90"
./plain >plain.txt
./bridged >bridged.txt
printf '%-45s %10s %10s %7s\n' statement zetrun gfortran ratio
paste -d';' bridged.txt plain.txt | awk -F';' '{printf "%-45s %8.1f ms %8.1f ms %7.2f\n", $1, $2, $4, $2 / $4}'
