#!/usr/bin/env bash
# Installs a built tree into a fresh prefix and builds and runs, against that
# prefix only, the three kinds of program that adopt the library: C through
# pkg-config, C++ through find_package(zetrun), and Fortran through the
# module zetrun (compiled once by hand from pkg-config's fortran_module and
# once with zetrun_add_fortran_module).
# Usage: tests/installed/run.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "installed consumers: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
lib=$prefix/lib
version=$(sed -n 's/^#define ZETRUN_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/zetrun/version.h")
major=${version%%.*}

# The library, its soname link and the development link; every exported name
# in the version node of the soname.
[ "$(readlink "$lib/libzetrun.so")" = "libzetrun.so.$major" ] || fail "libzetrun.so link"
[ "$(readlink "$lib/libzetrun.so.$major")" = "libzetrun.so.$version" ] || fail "soname link"
soname=$(readelf -d "$lib/libzetrun.so.$version" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = "libzetrun.so.$major" ] || fail "soname is '$soname'"
outside=$(nm -D --defined-only "$lib/libzetrun.so.$version" | awk '$2 != "A" {print $3}' |
  grep -v "@@ZETRUN_$major\$" || true)
[ -z "$outside" ] || fail "exported outside ZETRUN_$major: $(echo "$outside" | head -3)"
# Nothing installed points back into the source or build tree.
if grep -rIl -e "$top" -e "$build" "$prefix" >/dev/null; then
  fail "installed files name the source or build tree: $(grep -rIl -e "$top" -e "$build" "$prefix")"
fi

# Runs a consumer: it must use the installed library and print the line.
check_run() {
  local exe=$1 expected=$2 out
  readelf -d "$exe" | grep -q "Shared library: \[libzetrun.so.$major\]" || fail "$exe: no NEEDED libzetrun.so.$major"
  ldd "$exe" | grep -q "libzetrun.so.$major => $lib/" || fail "$exe: not the installed library"
  out=$(cd "$work" && "$exe") || fail "$exe exited with $?"
  [ "$out" = "$expected" ] || fail "$exe printed '$out', expected '$expected'"
  echo "  $(basename "$exe"): $out"
}

export PKG_CONFIG_LIBDIR=$lib/pkgconfig PKG_CONFIG_PATH=
rpath="-Wl,-rpath,$(pkg-config --variable=libdir zetrun)"

# C through pkg-config.
cc -std=c99 -Wall -Werror $(pkg-config --cflags zetrun) "$here/consumer.c" \
  $(pkg-config --libs zetrun) "$rpath" -o "$work/c_consumer"
check_run "$work/c_consumer" "C $version [    3.141593]"

# Fortran through pkg-config's fortran_module.
mkdir "$work/f"
(cd "$work/f" && gfortran "$(pkg-config --variable=fortran_module zetrun)" "$here/consumer.f90" \
  $(pkg-config --libs zetrun) "$rpath" -o "$work/fortran_pkgconfig")
check_run "$work/fortran_pkgconfig" "Fortran $version [      -2.500]"

# C++ and Fortran through find_package(zetrun).
cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_RPATH="$lib" >/dev/null
cmake --build "$work/cmake" -j 4 >/dev/null
check_run "$work/cmake/cxx_consumer" "C++ $version [   -0042]"
check_run "$work/cmake/fortran_consumer" "Fortran $version [      -2.500]"
echo "installed consumers: ok"
