#!/bin/bash
# Verses by reference from the installed King James module, as a user who has never typed one
# fills the current review from the shell and drills it: --bibles, --lookup, --add, a refused
# --add that changes nothing, and F2 on the verse added.
source "$(dirname "$0")/lib.sh"
kv_init "$@"

data="$KV_WORK/data"
kv_make_data_dir "$data"
# The tools run as kv_start runs the program: a home of the test's own, no variables of ours.
tool() {
  (cd "$KV_WORK/cwd" && HOME="$KV_WORK/home" XDG_DATA_HOME="$KV_WORK/xdg" \
    env -u KOLVANDRA_DIR -u KOLVANDRA_BIBLE "$KV_BIN" "$@" >"$KV_WORK/out" 2>"$KV_WORK/err")
}
expect_out() {
  [ "$(cat "$KV_WORK/out")" = "$1" ] || kv_fail "standard output '$(cat "$KV_WORK/out")', expected '$1'"
}
expect_err() {
  [ "$(cat "$KV_WORK/err")" = "$1" ] || kv_fail "standard error '$(cat "$KV_WORK/err")', expected '$1'"
}
faith="Now faith is the substance of things hoped for, the evidence of things not seen."

echo "--bibles and --lookup read the installed module and no data directory"
tool --bibles || kv_fail "--bibles: status $?"
expect_out "$(printf 'KJV\tengKJV2006eb\tKing James Version')"
tool --lookup "hebrews 11:1" || kv_fail "--lookup: status $?"
expect_out "$(printf 'Heb 11:1 KJV\t%s' "$faith")"
[ -e "$KV_WORK/xdg" ] && kv_fail "--lookup made a data directory"

echo "a module path without modules: no Bible, and the package to install"
mkdir -p "$KV_WORK/no-bibles/mods.d"
SWORD_PATH="$KV_WORK/no-bibles" tool --lookup "Heb 11:1"
[ $? = 1 ] || kv_fail "--lookup without a Bible: not status 1"
expect_err "kolvandra: Heb 11:1: no Bible is installed: install one, for example with sudo apt-get install sword-text-kjv"

echo "--add puts the verse in the current review, after a backup"
tool --dir "$data" --add "Heb 11:1" --topic FAITH || kv_fail "--add: status $? ($(cat "$KV_WORK/err"))"
expect_out "added Heb 11:1 KJV (FAITH) to CURFILE.DTA"
head -c 200 "$data/CURFILE.DTA" | grep -qF "\"FAITH\",\"Heb 11:1 KJV\",\"$faith\"" ||
  kv_fail "CURFILE.DTA does not begin with the verse: $(head -c 200 "$data/CURFILE.DTA")"
[ "$(ls "$data/backups" | wc -l)" = 1 ] || kv_fail "no backup before --add"

echo "a refused --add: status 1, one line naming the reference, no file changed"
before=$(cd "$data" && find . -type f | sort | xargs md5sum)
tool --dir "$data" --add "John 99:1"
[ $? = 1 ] || kv_fail "--add John 99:1: not status 1"
expect_err "kolvandra: John 99:1: names no verse: John has chapters 1 to 21"
[ "$(cd "$data" && find . -type f | sort | xargs md5sum)" = "$before" ] ||
  kv_fail "a refused --add changed the data directory"

echo "F2 drills the verse added"
kv_start --dir "$data" --mono
kv_through_to_menu
kv_keys F2
kv_wait_for "THE VERSE FOR YOU TO QUOTE IS Heb 11:1 KJV"
kv_type "Now faith"
kv_keys F10
kv_wait_for "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly."
kv_expect_at 1 1 "FAITH"
kv_expect_at 3 1 "Now faith is the substance of things hoped for, the evidence of things not"
kv_expect_at 4 1 "seen."
kv_keys c
kv_wait_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
printf '1\r\n\032' | cmp -s - "$data/MONTHCUR" || kv_fail "MONTHCUR: $(od -c "$data/MONTHCUR")"
echo "PASS"
