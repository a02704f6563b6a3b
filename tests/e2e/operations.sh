# The operations that write, for the tests that cut them short on the real kernel (crash_test.sh
# kills the program, power_loss_test.sh replays what a power loss leaves): the fixture each starts
# from, how each is driven to its end, and what must hold of the files after the next start.
#
#   source "$(dirname "$0")/lib.sh"; source "$(dirname "$0")/operations.sh"
#   kv_init BINARY; begin
#   fresh_data DRIVE; run_operation DRIVE STRACE-OPTIONS...; restart; CHECK
#   each_operation CALLBACK    # CALLBACK NAME DRIVE CHECK FILES for every operation that writes
#
# A program operation (drive_*) runs in tmux; a data tool (tool_*) runs without a terminal.

command -v strace >/dev/null 2>&1 || kv_fail "strace is needed (apt-get install strace)"
STRACE=$(command -v strace)

# --- Files

record() { printf '%-16s%-16s%-224s' "$1" "$2" "$3"; }
line() { printf '"%s","%s","%s"\r\n' "$1" "$2" "$3"; }
history() { printf '%s\r\n' "$@"; printf '\032'; }

# The fixture: ten verses in the current review, five in the back review, two months of scores.
make_fixture() {
  kv_make_data_dir "$fixture"
  {
    for n in 1 2 3 4 5 6 7 8 9 10; do line "TOPIC $n" "REF $n" "The words of verse $n."; done
    printf '\032'
  } >"$fixture/CURFILE.DTA"
  {
    printf '%256s' '' | tr ' ' '\0'
    for n in 11 12 13 14 15; do record "TOPIC $n" "REF $n" "The words of verse $n."; done
  } >"$fixture/BACKREVW.DTA"
  history .5 1 >"$fixture/MONTHCUR"
  history .75 .5 >"$fixture/YEARCUR"
  history .6 .8 >"$fixture/MONTHBAK"
  history .7 >"$fixture/YEARBAK"
  {
    printf 'topic\treference\ttext\n'
    for n in $(seq 101 130); do printf 'IMPORTED %s\tREF %s\tThe words of verse %s.\n' "$n" "$n" "$n"; done
  } >"$KV_WORK/import.tsv"
}

# fresh_data [DRIVE]: the data directory as the fixture, then as the setup of the operation DRIVE
# names makes it, if it has one (setup_NAME).
fresh_data() {
  rm -rf "$data"
  cp -a "$fixture" "$data"
  if [ $# = 1 ] && declare -F "setup_${1#*_}" >/dev/null; then "setup_${1#*_}"; fi
}

# count FILE NEEDLE-FILE: how many times the bytes of NEEDLE-FILE stand in FILE.
count() {
  python3 -c 'import sys; print(open(sys.argv[1],"rb").read().count(open(sys.argv[2],"rb").read()))' "$1" "$2"
}

# same FILE EXPECTED...: FILE holds exactly the bytes of one of the EXPECTED files; a missing
# FILE is the same as an empty history file (the program's start makes it so).
same() {
  local file=$1 e
  shift
  [ -e "$file" ] || file="$KV_WORK/expected/empty"
  for e in "$@"; do cmp -s "$file" "$e" && return 0; done
  return 1
}

# --- Driving the program

# shown TEXT: waits until the pane shows TEXT; false once the program has ended.
shown() {
  local i=0
  while [ $i -lt 500 ]; do
    [ -f "$KV_WORK/status" ] && return 1
    kv_screen | grep -qF -- "$1" && return 0
    sleep 0.02
    i=$((i + 1))
  done
  kv_fail "'$1' did not appear"
}

# to_date_question: from the title screen to the question whether the date is today's.
to_date_question() {
  shown "WELCOME TO" || return 1
  kv_keys Space
  shown "Press any key to continue" || return 1
  kv_keys Space
  shown "TODAY'S DATE? (Y/N)"
}

# last_day ANSWERS...: the last-day questions answered with ANSWERS (n: not the last day of the
# month; l n: the month's; l y: the year's too), to the main menu.
last_day() {
  shown "(L)AST DAY OF THE MONTH." || return 1
  kv_keys "$1"
  if [ "$1" = l ]; then
    shown "last day of the year" || return 1
    kv_keys "$2"
  fi
  shown "F10) QUIT"  # the menu takes function keys once drawn
}

# to_menu ANSWERS...: from the title screen to the main menu on today's date, the last-day
# questions answered with ANSWERS (see last_day).
to_menu() {
  to_date_question || return 1
  kv_keys y
  last_day "$@"
}

quit() {
  kv_keys F10
  kv_wait_until '[ -f "$KV_WORK/status" ]' || kv_fail "the program did not end"
}

# The operations: each drives the program from its start to its end.
drive_push() {
  to_menu n || return
  kv_keys F1
  shown "Enter TOPIC, and press ENTER:" || return
  kv_lines "NEW TOPIC" "NEW REF" "The new words."
  shown "If your entry is correct, PRESS the SPACE BAR" || return
  kv_keys Space
  shown "Enter TOPIC, and press ENTER:" || return
  kv_type "#"
  kv_keys Enter
  shown "F10) QUIT" || return
  quit
}

# A current review recorded, one verse graded correct and the next stopped, on a day declared
# the last of the month ($1 n) or of the year too ($1 y).
drive_review() {
  local key=$1 year=$2
  to_menu l "$year" || return
  kv_keys "$key"
  shown "THE VERSE FOR YOU TO QUOTE IS" || return
  kv_keys F10
  shown "Please indicate if you quoted the verse" || return
  kv_keys c
  shown "THE VERSE FOR YOU TO QUOTE IS" || return
  kv_type "#"
  kv_keys Enter
  shown "F10) QUIT" || return
  quit
}
drive_year_fold() { drive_review F2 y; }
drive_month_fold() { drive_review F3 n; }
# The current review with room: no verse is pushed out.
setup_verse_added() { printf '\032' >"$data/CURFILE.DTA"; }
drive_verse_added() { drive_push; }
drive_settings() {
  to_menu n || return
  kv_keys F7
  shown "DO YOU WISH TO CHANGE THESE PARAMETERS? (Y/N)" || return
  kv_type "Y1999"
  kv_keys Enter
  kv_type "L5"
  kv_keys Enter Enter
  shown "F10) QUIT" || return
  quit
}
# The start after missed days: the last run on the 1st, the date typed as the 5th (of the year in
# PREVDATA, so that the run is the same on any day), two zeros asked for the three days missed.
setup_zeros() { sed -i '1s/^\("[^"]*"\),"[^"]*","[^"]*"/\1,"01","01"/' "$data/PREVDATA"; }
drive_zeros() {
  to_date_question || return
  kv_keys n
  shown "PLEASE ENTER THE MONTH AND DAY (MM-DD)." || return
  kv_lines 01-05
  shown "Do you choose to have a ZERO figured in on any of the days you missed?" || return
  kv_keys y
  shown "day(s) you missed do you want a ZERO?" || return
  kv_lines 2
  last_day n || return
  quit
}

# run_program DRIVE STRACE-OPTIONS...: the program on the data directory under strace.
run_program() {
  local drive=$1
  shift
  KV_BIN=$STRACE
  kv_start -f -qq "$@" "$PROGRAM" --dir "$data" --mono
  KV_BIN=$PROGRAM
  "$drive"
  kv_wait_until '[ -f "$KV_WORK/status" ]' || kv_fail "the program did not end"
}

# The data tools, each in a shell of its own, which says nothing of a kill. --add reads the King
# James module installed with the Bible library (the Makefile's sword-text-kjv) and no other.
tool_import() {
  ("$STRACE" -f -qq "$@" "$PROGRAM" --dir "$data" --import "$KV_WORK/import.tsv"; exit $?) >/dev/null 2>&1
}
tool_add() {
  [ -f /usr/share/sword/mods.d/engKJV2006eb.conf ] || kv_fail "--add needs sword-text-kjv (apt-get install sword-text-kjv)"
  (HOME="$KV_WORK/home" SWORD_PATH=/usr/share/sword "$STRACE" -f -qq "$@" env -u KOLVANDRA_BIBLE \
    "$PROGRAM" --dir "$data" --add "Heb 11:1" --topic FAITH; exit $?) >/dev/null 2>&1
}

# run_operation DRIVE STRACE-OPTIONS...: the operation DRIVE names under strace with the options,
# to its end.
run_operation() {
  local drive=$1
  shift
  case $drive in
    tool_*) "$drive" "$@" ;;
    *) run_program "$drive" "$@" ;;
  esac
}

# --- The checks after a restart

# The start after the cut, as a data tool that writes starts: it undoes what the cut left half
# done. Then nothing of the program's scratch files is left, and --check finds every file sound.
restart() {
  "$PROGRAM" --dir "$data" --import "$header" >/dev/null 2>"$KV_WORK/restart.err" ||
    fail "the start after it failed: $(cat "$KV_WORK/restart.err")"
  ls -A "$data" | grep -q '^\.kolvandra-\(journal\|tmp-\)' && fail "left behind: $(ls -A "$data")"
  "$PROGRAM" --dir "$data" --check >"$KV_WORK/check.out" 2>&1 || fail "--check: $(cat "$KV_WORK/check.out")"
}

fail() { kv_fail "$RUN: $*"; }

expected_files() {
  local e="$KV_WORK/expected"
  mkdir -p "$e"
  record "TOPIC 10" "REF 10" "The words of verse 10." >"$e/pushed.rec"
  line "TOPIC 10" "REF 10" "The words of verse 10." >"$e/pushed.line"
  cp "$fixture/BACKREVW.DTA" "$e/back.old"
  { cat "$fixture/BACKREVW.DTA" "$e/pushed.rec"; } >"$e/back.new"
  current_with "NEW TOPIC" "NEW REF" "The new words." >"$e/current.new"
  current_with FAITH "Heb 11:1 KJV" \
    "Now faith is the substance of things hoped for, the evidence of things not seen." >"$e/current.added"
  {
    cat "$fixture/BACKREVW.DTA"
    for n in $(seq 101 130); do record "IMPORTED $n" "REF $n" "The words of verse $n."; done
  } >"$e/back.imported"
  printf '\032' >"$e/empty"
  history .5 1 1 >"$e/month.scored"
  history .75 .5 .8333333 >"$e/year.folded"
  history .6 .8 1 >"$e/monthbak.scored"
  history .7 .8 >"$e/yearbak.folded"
  history .5 1 0 0 >"$e/month.zeros"
  history .6 .8 0 0 >"$e/monthbak.zeros"
}

# current_with TOPIC REFERENCE TEXT: the fixture's current review with a verse put first, the
# tenth pushed out.
current_with() {
  line "$1" "$2" "$3"
  for n in 1 2 3 4 5 6 7 8 9; do line "TOPIC $n" "REF $n" "The words of verse $n."; done
  printf '\032'
}

# The verse pushed out is once in the current or the back review; each file old or new (the new
# current review $1).
check_pushed() {
  local e="$KV_WORK/expected"
  same "$data/CURFILE.DTA" "$fixture/CURFILE.DTA" "$1" ||
    fail "CURFILE.DTA is neither old nor new: $(od -c "$data/CURFILE.DTA" | head -3)"
  same "$data/BACKREVW.DTA" "$e/back.old" "$e/back.new" || fail "BACKREVW.DTA is neither old nor new"
  local times=$(($(count "$data/CURFILE.DTA" "$e/pushed.line") + $(count "$data/BACKREVW.DTA" "$e/pushed.rec")))
  [ "$times" = 1 ] || fail "the pushed verse is $times times in CURFILE.DTA and BACKREVW.DTA"
}
check_push() { check_pushed "$KV_WORK/expected/current.new"; }
check_add() { check_pushed "$KV_WORK/expected/current.added"; }

check_verse_added() {
  local e="$KV_WORK/expected"
  same "$data/BACKREVW.DTA" "$e/back.old" || fail "BACKREVW.DTA changed"
}

# A month's scores are in the month file or folded into the year file, never both; at the year's
# end the year file may be gone with them.
check_fold() {
  local e="$KV_WORK/expected" month=$1 year=$2 old_month=$3 old_year=$4 scored=$5 folded=$6
  if same "$data/$year" "$old_year"; then
    same "$data/$month" "$old_month" "$scored" || fail "$month is neither old nor scored: $(od -c "$data/$month")"
  elif same "$data/$year" "$folded" "$e/empty"; then
    same "$data/$month" "$e/empty" || fail "$month is still there, and counted in $year too: $(od -c "$data/$month")"
  else
    fail "$year is neither old nor folded: $(od -c "$data/$year")"
  fi
}
check_year_fold() { check_fold MONTHCUR YEARCUR "$fixture/MONTHCUR" "$fixture/YEARCUR" "$KV_WORK/expected/month.scored" "$KV_WORK/expected/year.folded"; }
check_month_fold() { check_fold MONTHBAK YEARBAK "$fixture/MONTHBAK" "$fixture/YEARBAK" "$KV_WORK/expected/monthbak.scored" "$KV_WORK/expected/yearbak.folded"; }
check_settings() { :; }

# All 30 verses or none; run again, the import adds them once.
check_import() {
  local e="$KV_WORK/expected"
  same "$data/BACKREVW.DTA" "$e/back.old" "$e/back.imported" || fail "BACKREVW.DTA holds a part of the import"
  if same "$data/BACKREVW.DTA" "$e/back.old"; then
    "$PROGRAM" --dir "$data" --import "$KV_WORK/import.tsv" >/dev/null 2>&1 || fail "the import run again failed"
  fi
  same "$data/BACKREVW.DTA" "$e/back.imported" || fail "the import run again holds a verse twice"
}

# The zeros are in both month files and the last run is the 5th, or none is and the last run is
# still the 1st (the next start offers them again): never counted where the next start counts
# them once more.
check_zeros() {
  local e="$KV_WORK/expected" year run
  year=$(head -n 1 "$fixture/PREVDATA" | cut -d, -f1)
  run=$(head -n 1 "$data/PREVDATA" | cut -d, -f1-3)
  local old_run="$year,\"01\",\"01\"" new_run="$year,\"01\",\"05\""
  if same "$data/MONTHCUR" "$fixture/MONTHCUR" && same "$data/MONTHBAK" "$fixture/MONTHBAK"; then
    [ "$run" = "$old_run" ] || fail "no zeros, and the last run is $run: the zeros asked for are lost"
  elif same "$data/MONTHCUR" "$e/month.zeros" && same "$data/MONTHBAK" "$e/monthbak.zeros"; then
    [ "$run" = "$new_run" ] || fail "the zeros are in, and the last run is still $run: the next start counts them again"
  else
    fail "the month files hold the zeros in part: MONTHCUR $(od -An -c "$data/MONTHCUR" | tr -s ' '), MONTHBAK $(od -An -c "$data/MONTHBAK" | tr -s ' ')"
  fi
}

# --- The operations

# The files of a work directory (kv_init makes one for each part): the data directory, the
# fixture it starts from each time and the files expected after the operation.
begin() {
  PROGRAM=$KV_BIN
  data="$KV_WORK/data"
  fixture="$KV_WORK/fixture"
  header="$KV_WORK/header.tsv"
  printf 'topic\treference\ttext\n' >"$header"
  make_fixture
  expected_files
}
verse_files='(BACKREVW|CURFILE)\.DTA'

# each_operation CALLBACK: CALLBACK NAME DRIVE CHECK FILES for each operation that writes, FILES
# a regular expression of the files the operation is about.
each_operation() {
  "$1" "F1 accepting the eleventh verse" drive_push check_push "$verse_files"
  "$1" "F1 accepting a verse" drive_verse_added check_verse_added "$verse_files"
  "$1" "a current review on the year's last day" drive_year_fold check_year_fold YEARCUR
  "$1" "a back review on the month's last day" drive_month_fold check_month_fold YEARBAK
  "$1" "F7 settings" drive_settings check_settings PREVDATA
  "$1" "--import of 30 lines" tool_import check_import BACKREVW
  "$1" "--add of a verse to a full current review" tool_add check_add "$verse_files"
  "$1" "a start after missed days, two zeros asked for" drive_zeros check_zeros '(MONTH(CUR|BAK)|PREVDATA)'
}
