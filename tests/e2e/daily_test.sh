#!/bin/bash
# A day's work in a real terminal, as a new user does it: three seed verses added with NEXT, the
# current review drilled and scored, the miss shown again and printed, the profile as a table
# (mono) and as a graph saved by the print-screen key (colour), and a word search of the back
# review. Screens are checked as shown, files byte for byte.
source "$(dirname "$0")/lib.sh"
kv_init "$@"

# field FILE RECORD OFFSET LENGTH: bytes of a 256-byte record, as they are.
field() {
  dd if="$1" bs=1 skip=$(( ($2 - 1) * 256 + $3 )) count="$4" 2>/dev/null
}

# trimmed FILE RECORD OFFSET LENGTH: a record field without its padding blanks.
trimmed() {
  field "$@" | sed 's/ *$//'
}

# record_bytes TOPIC REFERENCE TEXT: one 256-byte verse record, each field padded with blanks.
record_bytes() {
  printf '%-16s%-16s%-224s' "$1" "$2" "$3"
}

# expect_bytes FILE EXPECTED-FILE WHAT: the two files are byte for byte the same.
expect_bytes() {
  cmp -s "$1" "$2" && return 0
  echo "--- expected $3:" >&2
  od -c "$2" | head -40 >&2
  echo "--- found:" >&2
  od -c "$1" | head -40 >&2
  kv_fail "$3 differs from what was expected"
}

data="$KV_WORK/data"
hvr="$data/HVR.DTA"

echo "mono: three seed verses added with NEXT, each accepted with the space bar"
kv_make_data_dir "$data"
kv_start --dir "$data" --mono
kv_through_to_menu
today=${KV_DATE:0:2}/$((10#${KV_DATE:3:2}))/${KV_DATE:6:4}  # the run's date, as printed
kv_keys F1
for n in 1 2 3; do
  kv_wait_for "Enter TOPIC, and press ENTER:"
  kv_type NEXT
  kv_keys Enter
  kv_wait_for "If your entry is correct, PRESS the SPACE BAR"
  kv_expect_at 1 49 "$(trimmed "$hvr" "$n" 16 16)"
  kv_keys Space
  kv_wait_gone "If your entry is correct, PRESS the SPACE BAR"
done
kv_wait_for "Enter TOPIC, and press ENTER:"
kv_type "#"
kv_keys Enter
kv_wait_menu

# The newest verse is line 1; each seed verse keeps the padding of its record.
expected="$KV_WORK/expected"
{
  for n in 3 2 1; do
    printf '"'; field "$hvr" "$n" 0 16
    printf '","'; field "$hvr" "$n" 16 16
    printf '","'; field "$hvr" "$n" 32 224
    printf '"\r\n'
  done
  for n in 4 5 6 7 8 9 10; do printf '"","",""\r\n'; done
  printf '\032'
} >"$expected"
expect_bytes "$data/CURFILE.DTA" "$expected" "CURFILE.DTA"

echo "mono: the current review drills the oldest verse first; C, C, I records two thirds"
kv_keys F2
for n in 1 2 3; do
  kv_wait_for "THE VERSE FOR YOU TO QUOTE IS $(trimmed "$hvr" "$n" 16 16)"
  kv_expect_at 2 15 "THE VERSE FOR YOU TO QUOTE IS $(trimmed "$hvr" "$n" 16 16)"
  kv_type "For God"
  kv_wait_for "For God"
  kv_expect_at 15 1 "For God"
  kv_keys F10
  kv_wait_for "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly."
  # The verse is shown over the instructions; what was typed stays.
  kv_expect_at 1 1 "$(trimmed "$hvr" "$n" 0 16)"
  kv_expect_at 1 49 "$(trimmed "$hvr" "$n" 16 16)"
  kv_expect_at 15 1 "For God"
  if [ "$n" = 3 ]; then kv_keys i; else kv_keys c; fi
  kv_wait_gone "Please indicate if you quoted the verse"
done
kv_wait_menu
printf '.6666667\r\n\032' >"$expected"
expect_bytes "$data/MONTHCUR" "$expected" "MONTHCUR"

echo "mono: F5 shows the missed verse again and P prints it under the heading"
kv_keys F5
kv_wait_for "After reviewing verse, please hit RETURN to proceed."
kv_expect_at 18 8 "***********************************************************"
kv_expect_at 19 8 "*   After reviewing verse, please hit RETURN to proceed.  *"
kv_expect_at 20 8 '*         If you want the verse printed, hit "P".         *'
kv_expect_at 5 1 "$(trimmed "$hvr" 3 0 16)"
kv_expect_at 5 49 "$(trimmed "$hvr" 3 16 16)"
kv_keys p
# The only miss: printing it ends the list and the main menu returns.
kv_wait_menu
printer="$data/PRINTER.TXT"
[ -f "$printer" ] || kv_fail "nothing was printed to $printer"
heading="$(printf '%13s' '') THIS IS A LISTING OF THE VERSES MISSED ON $today."  # from column 14
grep -qxF -- "$heading" "$printer" || kv_fail "no heading '$heading' in PRINTER.TXT: $(cat "$printer")"
topic_line="$(field "$hvr" 3 0 16)$(printf "%32s" "")$(field "$hvr" 3 16 16)"
grep -qxF -- "$topic_line" "$printer" || kv_fail "no topic line '$topic_line' in PRINTER.TXT: $(cat "$printer")"
grep -qF -- "For the wages of sin is death" "$printer" ||
  kv_fail "the verse's text is not in PRINTER.TXT: $(cat "$printer")"

echo "mono: F4 shows the table with the day and month at 66.7"
kv_keys F4
kv_wait_for "PERFORMANCE PROFILE"
kv_expect_at 12 10 "CURRENT"
kv_expect_at 12 21 "  0.0"
kv_expect_at 12 41 " 66.7"
kv_expect_at 12 61 " 66.7"
kv_expect_at 16 61 "  0.0"
kv_keys Space
kv_wait_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
[ -s "$KV_WORK/stderr" ] && kv_fail "unexpected standard error"
kv_cleanup

kv_init "$@"
echo "colour: the profile graph, saved as SCREEN01.PNG by the print-screen key"
data="$KV_WORK/data"
kv_make_data_dir "$data"
kv_start --dir "$data" --color
kv_through_to_menu
kv_keys F4
kv_wait_for "PERFORMANCE PROFILE"
kv_expect_at 25 1 " PrtSc-print graph     SPACE BAR-exit"
kv_keys F12
kv_wait_until '[ -s "$data/SCREEN01.PNG" ] && grep -qx "SCREEN01.PNG" "$data/PRINTER.TXT" 2>/dev/null' ||
  kv_fail "F12 saved no SCREEN01.PNG, or did not print its name"
# The PNG signature, then the IHDR chunk: width and height as 4-byte big-endian numbers.
[ "$(od -An -tx1 -N8 "$data/SCREEN01.PNG" | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  kv_fail "SCREEN01.PNG is not a PNG"
size=$(od -An -tx1 -j16 -N8 "$data/SCREEN01.PNG" | tr -d ' \n')
[ "$size" = 00000140000000c8 ] || kv_fail "SCREEN01.PNG is not 320 x 200: $size"
kv_wait_for "PERFORMANCE PROFILE"  # the graph stays on the screen
kv_keys Space
kv_wait_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
kv_cleanup

kv_init "$@"
echo "mono: F9 finds SIN inside BUSINESS, folds a topic in small letters, and E ends the search"
data="$KV_WORK/data"
kv_make_data_dir "$data"
# The search covers every record the file holds when the search starts.
{
  record_bytes "FAITH" "Heb 11:1 KJV" "Now faith is the substance of things hoped for."
  record_bytes "BUSINESS" "Prov 22:29 KJV" "Seest thou a man diligent in his business?"
  record_bytes "Singing" "Ps 95:1 KJV" "O come, let us sing unto the LORD."
  record_bytes "SINNERS" "Rom 5:8 KJV" "While we were yet sinners, Christ died for us."
  record_bytes "PEACE" "John 14:27 KJV" "Peace I leave with you."
} >"$data/BACKREVW.DTA"
kv_start --dir "$data" --mono
kv_through_to_menu
kv_keys F9
kv_wait_for "Please enter the KEY WORD to search for."
kv_expect_at 5 31 "BACK REVIEW SEARCH"
kv_type sin
kv_keys Enter
kv_wait_for "SEARCH (T)opic, (R)eference, or (V)erse?"
kv_keys t
kv_wait_for "To send all verses to your printer"
kv_keys x
kv_wait_for "Hit E to END SEARCH"
kv_expect_at 1 1 "BUSINESS"
kv_expect_at 1 49 "Prov 22:29 KJV"
kv_keys Enter
kv_wait_gone "BUSINESS"
kv_wait_for "Hit E to END SEARCH"
kv_expect_at 1 1 "SINGING"
kv_keys e
kv_wait_for "is now completed."
kv_expect_at 1 28 "The Search for the word"
kv_expect_at 4 38 "SIN"
kv_expect_at 7 35 "among the"
kv_expect_at 10 37 "TOPICS"
kv_expect_at 13 31 "is now completed."
[ -e "$data/PRINTER.TXT" ] && kv_fail "the search printed without being asked: $(cat "$data/PRINTER.TXT")"
kv_keys Space
kv_wait_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
echo "PASS"
