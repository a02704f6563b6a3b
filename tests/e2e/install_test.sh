#!/bin/bash
# Installed as a new user would: `cmake --install` into a fresh prefix, and the installed binary
# started with a fresh HOME makes its data directory from the files under that prefix (never the
# build tree's, never a configured directory), also once the prefix has been moved; the manual
# page is installed and renders.
source "$(dirname "$0")/lib.sh"
kv_init "$@"
build=$(dirname "$KV_BIN")
prefix="$KV_WORK/prefix"

echo "cmake --install into a fresh prefix"
cmake --install "$build" --prefix "$prefix" >"$KV_WORK/install.log" 2>&1 ||
  kv_fail "cmake --install failed: $(cat "$KV_WORK/install.log")"
for f in bin/kolvandra share/kolvandra/PREVDATA share/kolvandra/CURFILE.DTA \
  share/kolvandra/BACKREVW.DTA share/kolvandra/HVR.DTA share/kolvandra/BV.DTA \
  share/man/man1/kolvandra.1.gz share/doc/kolvandra/README.md share/doc/kolvandra/copyright \
  lib/kolvandra/modules/kolvandra-sword.so; do
  [ -f "$prefix/$f" ] || kv_fail "not installed: $f"
done
# The installed data files are the ones it must take: marked so that no other copy can pass.
printf '"INSTALLED UNDER THE PREFIX"\r\n\032' >"$prefix/share/kolvandra/BV.DTA"

echo "the manual page renders"
zcat "$prefix/share/man/man1/kolvandra.1.gz" | groff -man -Tutf8 -ww -P-cbou 2>"$KV_WORK/groff.err" >"$KV_WORK/page"
[ -s "$KV_WORK/groff.err" ] && kv_fail "groff warned: $(cat "$KV_WORK/groff.err")"
grep -q "Restoring a backup" "$KV_WORK/page" || kv_fail "the page has no backup section"
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/kolvandra.1.gz" 2>&1 | grep -q "^SYNOPSIS" ||
    kv_fail "man -l does not show the page"
fi

# The installed program reads the Bibles (the tests' own: SWORD_PATH) through its module,
# found under the prefix beside it, the build tree's out of its reach.
lookup_installed() {
  local out
  out=$(env -u XDG_DATA_HOME HOME="$KV_WORK/home" "$1" --lookup "hebrews 11:1" 2>&1) ||
    kv_fail "--lookup of the installed program: $out"
  case "$out" in
    "Heb 11:1 KJV"*) ;;
    *) kv_fail "--lookup of the installed program gave: $out" ;;
  esac
}

# Started as a user without XDG_DATA_HOME: the data directory is made in ~/.local/share.
start_installed() {
  KV_BIN="$1"
  KV_ENV="unset XDG_DATA_HOME" kv_start --mono
  kv_wait_for "WELCOME TO"
  kv_keys Space
  kv_wait_for "INSTALLED UNDER THE PREFIX"
  kv_from_acknowledgement_to_menu
  kv_keys F10
  kv_expect_exit 0
  kv_expect_restored
  [ -s "$KV_WORK/stderr" ] && kv_fail "unexpected standard error: $(cat "$KV_WORK/stderr")"
  cmp -s "$KV_WORK/home/.local/share/kolvandra/BV.DTA" "$prefix/share/kolvandra/BV.DTA" ||
    kv_fail "the data directory was not made from the prefix's files"
  return 0
}

echo "the installed binary starts with a fresh HOME, and looks a verse up"
start_installed "$prefix/bin/kolvandra"
lookup_installed "$prefix/bin/kolvandra"

echo "the prefix moved elsewhere: it still finds its files"
rm -rf "$KV_WORK/home"
mkdir -p "$KV_WORK/home"
mv "$prefix" "$KV_WORK/moved"
prefix="$KV_WORK/moved"
start_installed "$prefix/bin/kolvandra"
lookup_installed "$prefix/bin/kolvandra"
echo "PASS"
