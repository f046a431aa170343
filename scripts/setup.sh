#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, only when
# missing. With "demo", only what the demo needs (cmake and a C++ compiler),
# and the package tools' output is shown only when they fail.
# Usage: scripts/setup.sh [demo]
set -eu
case "${1:-all}" in
  demo) pkgs=(cmake make g++) quiet=1 ;;
  all)  pkgs=(cmake make g++ g++-multilib libgtest-dev libbenchmark-dev gfortran binutils pkgconf python3 python3-numpy) quiet=0 ;;
  *) echo "usage: $0 [demo]" >&2; exit 2 ;;
esac
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in "${pkgs[@]}"; do
  have "$p" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
install() {
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
}
if [ "$quiet" -eq 0 ]; then
  install
else
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! install >"$log" 2>&1; then
    cat "$log" >&2
    echo "installing ${need[*]} failed" >&2
    exit 1
  fi
fi
