#!/usr/bin/env bash
# Builds the library and runs every test in four configurations:
# native x86_64 (with the benchmarks built, not run), i386 (-m32), x86_64
# under AddressSanitizer + UBSan and x86_64 under ThreadSanitizer, each
# failing on any compiler warning; the native build is then installed into a
# temporary prefix and three programs (C, C++, Fortran) are built and run
# against the installed copy only.
# Usage: scripts/test.sh [native|m32|asan|tsan ...]   (default: all four)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)
configs=("$@"); [ ${#configs[@]} -eq 0 ] && configs=(native m32 asan tsan)
status=0
for c in "${configs[@]}"; do
  case $c in
    native) flags=(-DZR_BENCH=ON) ;;
    m32)    flags=(-DZR_M32=ON) ;;
    asan)   flags=(-DZR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    tsan)   flags=(-DZR_TSAN=ON) ;;
    *) echo "unknown configuration $c"; exit 2 ;;
  esac
  b="$top/build/$c"
  echo "=== configuration $c ==="
  # A warning fails the build here; users' builds only show it.
  cmake -S "$top" -B "$b" -DZR_WERROR=ON "${flags[@]}" >/dev/null
  cmake --build "$b" -j "$jobs"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
  # The fatal-path tests fault, trap and abort on purpose, and the library
  # ends the program from its fault handler: the sanitizer leaves those
  # signals to the library and does not count that as a report.
  export TSAN_OPTIONS="handle_segv=0 handle_sigbus=0 handle_sigill=0 handle_sigfpe=0 \
handle_abort=0 report_signal_unsafe=0 allocator_may_return_null=1 second_deadlock_stack=1 \
suppressions=$top/tests/tsan.supp"
  if ! (cd "$b" && ctest -j "$jobs" --output-on-failure --timeout 600); then status=1; fi
  # The native build is also installed and used as a Linux user would.
  if [ "$c" = native ] && ! "$top/tests/installed/run.sh" "$b"; then status=1; fi
done
exit $status
