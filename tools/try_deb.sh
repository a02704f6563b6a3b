#!/bin/bash
# Tries the Debian package on this machine as its user would (run as root, by hand; it installs
# and removes the package): make deb, lintian (installed first if missing: a hardening tag is a
# failure), the manual page in the package, dpkg -i, the installed kolvandra with a fresh HOME,
# dpkg -r. Stops at the first step that fails.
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
make --no-print-directory setup PACKAGES=lintian
deb=$(ls build/kolvandra_*_*.deb)
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
echo "== lintian --pedantic -I"
tags=$(lintian --pedantic -I "$deb" 2>&1) || { echo "$tags"; exit 1; }
echo "$tags"
if grep -q 'hardening-' <<<"$tags"; then
  echo "the program is not built hardened"
  exit 1
fi
# The page read from the package itself: a root without man (a minimal one) can check it too.
echo "== the manual page"
page=./usr/share/man/man1/kolvandra.1.gz
warnings=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "$page" | zcat | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
echo "$page: groff reads it without a warning"
echo "== dpkg -i"
dpkg -i "$deb"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
echo "== the installed program"
command -v kolvandra
kolvandra --version
if command -v man >/dev/null 2>&1; then man -w kolvandra; fi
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
