#!/bin/bash
# Tries the Debian package on this machine as its user would (run as root, by hand; it installs
# and removes the package): make deb, lintian when it is installed, dpkg -i, the installed
# kolvandra with a fresh HOME, dpkg -r. Stops at the first step that fails.
#
#   tools/try_deb.sh
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "run as root: it installs the package"; exit 1; }
if dpkg-query -W -f='${Status}' kolvandra 2>/dev/null | grep -q 'install ok installed'; then
  echo "kolvandra is installed already; remove it first (dpkg -r kolvandra)"
  exit 1
fi
make deb
deb=$(ls build/kolvandra_*_*.deb)
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
if command -v lintian >/dev/null 2>&1; then
  echo "== lintian"
  lintian "$deb"
else
  echo "== lintian is not installed (apt-get install lintian)"
fi
echo "== dpkg -i"
dpkg -i "$deb"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
echo "== the installed program"
command -v kolvandra
kolvandra --version
man -w kolvandra
printf 'topic\treference\ttext\nLove\tJohn 3:16 KJV\tFor God so loved the world\n' |
  env -u XDG_DATA_HOME HOME="$home" kolvandra --import -
env -u XDG_DATA_HOME HOME="$home" kolvandra --check
env -u XDG_DATA_HOME HOME="$home" kolvandra --export -
echo "== dpkg -r"
dpkg -r kolvandra
hash -r
if command -v kolvandra >/dev/null 2>&1; then
  echo "kolvandra is still there after dpkg -r"
  exit 1
fi
echo "== the package installs, runs and goes"
