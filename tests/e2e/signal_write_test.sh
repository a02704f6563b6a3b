#!/bin/bash
# SIGINT, SIGTERM and SIGHUP while the program writes: during a long F9 print-all to a printer
# file and during the push of an eleventh verse. Each ends the program with 128 + the signal's
# number at its next key wait, never between two writes of one step: the terminal restored, the
# printer's file of whole lines, the data files whole (the pushed verse in CURFILE.DTA or the
# back review file).
source "$(dirname "$0")/lib.sh"
kv_init "$@"

data="$KV_WORK/data"
# The print-all runs until its end before the program reaches a key wait; give it time.
KV_TIMEOUT=${KV_END_TIMEOUT:-120}

# record_bytes TOPIC REFERENCE TEXT: one 256-byte verse record, each field padded with blanks.
record_bytes() {
  printf '%-16s%-16s%-224s' "$1" "$2" "$3"
}

# The back review of 3000 verses, every one of which the search finds.
kv_make_data_dir "$data"
for i in $(seq 3000); do
  record_bytes "TOPIC $i" "REF $i" "The words of verse number $i, long enough to take two lines when it is laid out for the printer, with a few more words to make it so."
done >"$data/BACKREVW.DTA"

for name in INT TERM HUP; do
  number=$(kill -l "$name")
  echo "SIG$name during a print-all of the word search: status $((128 + number)), lines whole"
  rm -f "$KV_WORK/printed"
  kv_start --dir "$data" --mono --printer "$KV_WORK/printed"
  KV_TIMEOUT=30 kv_through_to_menu
  cp -r "$data" "$KV_WORK/before"
  kv_keys F9
  KV_TIMEOUT=30 kv_wait_for "Please enter the KEY WORD to search for."
  kv_type "VERSE"
  kv_keys Enter
  KV_TIMEOUT=30 kv_wait_for "SEARCH (T)opic, (R)eference, or (V)erse?"
  kv_keys v
  KV_TIMEOUT=30 kv_wait_for "please hit \`P'."
  kv_keys p
  KV_TIMEOUT=30 kv_wait_until '[ "$(wc -l <"$KV_WORK/printed" 2>/dev/null || echo 0)" -ge 20 ]'
  [ "$(wc -l <"$KV_WORK/printed")" -ge 20 ] || kv_fail "the print-all did not start"
  kill -s "$name" "$(kv_pid)" || kv_fail "no program to signal"
  at_signal=$(wc -l <"$KV_WORK/printed")
  kv_expect_exit $((128 + number))
  echo "  $at_signal lines printed when the signal came, $(wc -l <"$KV_WORK/printed") at the end"
  kv_expect_restored
  [ "$(tail -c 1 "$KV_WORK/printed" | od -An -c | tr -d ' ')" = '\n' ] ||
    kv_fail "the printer's file ends in a cut line"
  diff -r "$data" "$KV_WORK/before" >/dev/null || kv_fail "a data file changed during the search"
  rm -rf "$KV_WORK/before"
done

# Ten current verses; the eleventh pushes the oldest to the end of the back review file.
kv_make_data_dir "$data"
{
  for i in $(seq 10); do printf '"TOPIC %d","REF %d","The words of verse %d."\r\n' "$i" "$i" "$i"; done
  printf '\032'
} >"$data/CURFILE.DTA"
{
  printf '"NEW TOPIC","NEW REF","The new words."\r\n'
  for i in $(seq 9); do printf '"TOPIC %d","REF %d","The words of verse %d."\r\n' "$i" "$i" "$i"; done
  printf '\032'
} >"$KV_WORK/curfile.after"
cp "$data/CURFILE.DTA" "$KV_WORK/curfile.before"
cp "$data/BACKREVW.DTA" "$KV_WORK/back.before"
{
  cat "$data/BACKREVW.DTA"
  record_bytes "TOPIC 10" "REF 10" "The words of verse 10."
} >"$KV_WORK/back.after"

for name in INT TERM HUP; do
  number=$(kill -l "$name")
  echo "SIG$name as the eleventh verse is accepted: status $((128 + number)), the verse kept"
  cp "$KV_WORK/curfile.before" "$data/CURFILE.DTA"
  cp "$KV_WORK/back.before" "$data/BACKREVW.DTA"
  kv_start --dir "$data" --mono
  KV_TIMEOUT=30 kv_through_to_menu
  kv_keys F1
  KV_TIMEOUT=30 kv_wait_for "Enter TOPIC, and press ENTER:"
  kv_lines "NEW TOPIC" "NEW REF" "The new words."
  KV_TIMEOUT=30 kv_wait_for "If your entry is correct, PRESS the SPACE BAR"
  kv_keys Space
  kill -s "$name" "$(kv_pid)" || kv_fail "no program to signal"
  kv_expect_exit $((128 + number))
  kv_expect_restored
  if cmp -s "$data/CURFILE.DTA" "$KV_WORK/curfile.after"; then
    cmp -s "$data/BACKREVW.DTA" "$KV_WORK/back.after" ||
      kv_fail "the verse pushed out of CURFILE.DTA is not at the end of BACKREVW.DTA"
  else
    cmp -s "$data/CURFILE.DTA" "$KV_WORK/curfile.before" || kv_fail "CURFILE.DTA is cut"
    cmp -s "$data/BACKREVW.DTA" "$KV_WORK/back.before" ||
      cmp -s "$data/BACKREVW.DTA" "$KV_WORK/back.after" || kv_fail "BACKREVW.DTA is cut"
  fi
  ls -a "$data" | grep -q '^\.kolvandra-tmp-' && kv_fail "a temporary file was left behind"
done
echo "PASS"
