#!/bin/bash
# Verses by reference from the tests' own Bibles (the module folder the build makes from
# tests/bibles, named by SWORD_PATH), as a user who has never typed one fills the current review
# from the shell and drills it: --bibles, --lookup, --add, a refused --add that changes nothing,
# and F2 on the verse added. Then the verses the Debian modules hold in a form the library's own
# rendering got wrong, a damaged module, and the places the modules are looked for in.
source "$(dirname "$0")/lib.sh"
kv_init "$@"

export SWORD_PATH=${SWORD_PATH:-$(dirname "$KV_BIN")/bibles}
[ -e "$SWORD_PATH/mods.d/kjv.conf" ] ||
  kv_fail "no test Bibles in $SWORD_PATH (the build's target test_bibles makes them)"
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

# A module of the folder under another name, as another Bible installed elsewhere.
stray_module() {
  mkdir -p "$1/mods.d" "$1/modules/texts/ztext"
  cp -r "$SWORD_PATH/modules/texts/ztext/plain" "$1/modules/texts/ztext/"
  sed 's/^\[Plain\]$/[Stray]/; s/^Abbreviation=.*/Abbreviation=STRAY/' \
    "$SWORD_PATH/mods.d/plain.conf" >"$1/mods.d/stray.conf"
}

echo "--bibles lists SWORD_PATH's modules alone, not those of ~/.sword or the current directory"
stray_module "$KV_WORK/home/.sword"
stray_module "$KV_WORK/cwd"
tool --bibles || kv_fail "--bibles: status $?"
expect_out "$(printf '%s\n' \
  $'Adjacent\tAdjacent\tWord elements with nothing between them' \
  $'Gbf\tGbf\tGBF markup' \
  $'Glossary\tGlossary\tA glossary in the entry of the last verse' \
  $'Lemmas\tLemmas\tStrong\'s numbers in every form' \
  $'WEB\tMissing\tA verse the Bible leaves out' \
  $'Notes\tNotes\tNotes and cross-references' \
  $'Plain\tPlain\tPlain text' \
  $'Quotes\tQuotes\tQuotations that begin where another ends' \
  $'Tei\tTei\tTEI markup' \
  $'Thml\tThml\tThML markup' \
  $'Titles\tTitles\tTitles, headings and speakers inside verses' \
  $'KJV\tengKJV2006eb\tKing James Version')"

echo "--lookup reads the King James Version and no data directory"
tool --lookup "hebrews 11:1" || kv_fail "--lookup: status $?"
expect_out "$(printf 'Heb 11:1 KJV\t%s' "$faith")"
[ -e "$KV_WORK/xdg" ] && kv_fail "--lookup made a data directory"

echo "the verses' words, where the library's rendering kept numbers and ran words together"
while IFS='|' read -r bible reference line; do
  tool --lookup "$reference" --bible "$bible" || kv_fail "--lookup $reference --bible $bible: status $?"
  expect_out "$line"
done <<'EOF'
Lemmas|Heb 13:8|Heb 13:8 Lemmas	Jesucristo es el mismo ayer, y hoy, y por los siglos.
Adjacent|Gen 1:1|Gen 1:1 Adjacent	In the beginning, God created the heavens and the earth.
Quotes|John 3:16|John 3:16 Quotes	For God so loved the world, that he gave his only born Son, that whoever believes in him should not perish, but have eternal life.
Glossary|Rev 22:21|Rev 22:21	The grace of the Lord Jesus Christ be with all the saints. Amen.
EOF

echo "a verse the Bible leaves out: said so, not called damage"
tool --lookup "Acts 8:37" --bible WEB
[ $? = 1 ] || kv_fail "--lookup Acts 8:37: not status 1"
expect_err "kolvandra: WEB has no text for Acts 8:37"

echo "a damaged module: one line, none of the library's own"
damaged="$KV_WORK/damaged"
mkdir -p "$damaged/mods.d" "$damaged/modules/texts/ztext"
cp "$SWORD_PATH/mods.d/kjv.conf" "$damaged/mods.d/"
cp -r "$SWORD_PATH/modules/texts/ztext/kjv" "$damaged/modules/texts/ztext/"
truncate -s 100 "$damaged/modules/texts/ztext/kjv/nt.bzz"
SWORD_PATH="$damaged" tool --lookup "Heb 11:1"
[ $? = 1 ] || kv_fail "--lookup in a damaged module: not status 1"
expect_err "kolvandra: Heb 11:1: cannot be read from engKJV2006eb: its files are damaged"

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
