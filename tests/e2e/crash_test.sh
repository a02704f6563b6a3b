#!/bin/bash
# A crash on the real kernel: strace kills the program (SIGKILL, which nothing can catch) as it
# enters one system call of an operation that writes, on a real file system; the program is then
# started again, and the files must each hold what they held before the operation or after it:
# nothing lost, nothing twice, no month counted twice, and --check finds them sound.
#
#   crash_test.sh BINARY [PART]   the three operations that change more than one file (F1
#                                 accepting the eleventh verse, a month and year fold, --import of
#                                 30 lines), killed at every call of theirs that changes or
#                                 flushes a file (of a run of writes to one file the first and the
#                                 last)
#   crash_test.sh BINARY --all    every operation that writes, killed at every call of the whole
#                                 run that can change a file (make crash)
#
# The program runs in tmux (tests/e2e/lib.sh) under strace; a data tool runs without a terminal.
source "$(dirname "$0")/lib.sh"
ALL=${2:-}
command -v strace >/dev/null 2>&1 || kv_fail "strace is needed for the crash test (apt-get install strace)"
STRACE=$(command -v strace)
# The calls that can change a file. The terminal's write(2) is left out of the program's runs:
# how many frames it draws depends on when the keys arrive, and no data file is written with it.
CALLS=openat,pwrite64,ftruncate,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,mkdir,rmdir,fchmod,link,linkat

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

fresh_data() {
  rm -rf "$data"
  cp -a "$fixture" "$data"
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

# to_menu ANSWERS...: from the title screen to the main menu, the last-day questions answered
# with ANSWERS (n: not the last day of the month; l n: the month's; l y: the year's too).
to_menu() {
  shown "WELCOME TO" || return 1
  kv_keys Space
  shown "Press any key to continue" || return 1
  kv_keys Space
  shown "TODAY'S DATE? (Y/N)" || return 1
  kv_keys y
  shown "(L)AST DAY OF THE MONTH." || return 1
  kv_keys "$1"
  if [ "$1" = l ]; then
    shown "last day of the year" || return 1
    kv_keys "$2"
  fi
  shown "F10) QUIT" || return 1  # the menu takes function keys once drawn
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

drive_import() {
  # In a shell of its own, which says nothing of the kill.
  ("$STRACE" -f -qq "$@" "$PROGRAM" --dir "$data" --import "$KV_WORK/import.tsv"; exit $?) >/dev/null 2>&1
}

# --- The checks after a restart

# The start after the crash, as a data tool that writes starts: it undoes what the crash cut
# short. Then nothing of the program's scratch files is left, and --check finds every file sound.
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
  {
    line "NEW TOPIC" "NEW REF" "The new words."
    for n in 1 2 3 4 5 6 7 8 9; do line "TOPIC $n" "REF $n" "The words of verse $n."; done
    printf '\032'
  } >"$e/current.new"
  {
    cat "$fixture/BACKREVW.DTA"
    for n in $(seq 101 130); do record "IMPORTED $n" "REF $n" "The words of verse $n."; done
  } >"$e/back.imported"
  printf '\032' >"$e/empty"
  history .5 1 1 >"$e/month.scored"
  history .75 .5 .8333333 >"$e/year.folded"
  history .6 .8 1 >"$e/monthbak.scored"
  history .7 .8 >"$e/yearbak.folded"
}

# The verse pushed out is once in the current or the back review; each file old or new.
check_push() {
  local e="$KV_WORK/expected"
  same "$data/CURFILE.DTA" "$fixture/CURFILE.DTA" "$e/current.new" ||
    fail "CURFILE.DTA is neither old nor new: $(od -c "$data/CURFILE.DTA" | head -3)"
  same "$data/BACKREVW.DTA" "$e/back.old" "$e/back.new" || fail "BACKREVW.DTA is neither old nor new"
  local times=$(($(count "$data/CURFILE.DTA" "$e/pushed.line") + $(count "$data/BACKREVW.DTA" "$e/pushed.rec")))
  [ "$times" = 1 ] || fail "the pushed verse is $times times in CURFILE.DTA and BACKREVW.DTA"
}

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

# --- The sweep

# kill_points TRACE WINDOW FILES: "call n" for each kill point of the traced run: with WINDOW=op
# the calls from the first that changes one of FILES (a regular expression; backups aside) or the
# journal to the last (the operation), each that changes or flushes a file, of a run of writes to one file only
# the first and the last; with WINDOW=all every call.
kill_points() {
  awk -v window="$2" -v files="($3|\\.kolvandra-journal)" '
    {
      if (!match($0, /^[0-9]+ +[a-z0-9_]+\(/)) next
      call = $2; sub(/\(.*/, "", call)
      n = ++seen[call]
      # The file: the descriptor'"'"'s path for a call on one, else the first path named.
      if (call ~ /^(pwrite64|write|fsync|fdatasync|ftruncate|fchmod)$/) match($0, /<[^>]*>/)
      else match($0, /"[^"]*"/)
      target = substr($0, RSTART + 1, RLENGTH - 2)
      k++; calls[k] = call; number[k] = n; file[k] = target; text[k] = $0
      changes = call != "openat" || $0 ~ /O_CREAT/
      if (changes && target ~ files && target !~ /\/backups\//) { if (!first) first = k; last = k }
    }
    END {
      if (window == "all") { for (i = 1; i <= k; i++) print calls[i], number[i]; exit }
      # The directory flush after the journal goes belongs to the operation; so does the deletion
      # of a year file after a year fold.
      while (last < k && (calls[last + 1] ~ /^(fsync|unlink|unlinkat)$/ ||
                          (calls[last + 1] == "openat" && text[last + 1] !~ /O_CREAT/))) last++
      for (i = first; i <= last; i++) {
        if (calls[i] == "openat" && text[i] !~ /O_CREAT/) continue
        if (calls[i] == "pwrite64" && i > first && calls[i - 1] == "pwrite64" && file[i - 1] == file[i] &&
            i < last && calls[i + 1] == "pwrite64" && file[i + 1] == file[i]) continue
        print calls[i], number[i]
      }
    }' "$1"
}

# sweep NAME DRIVE CHECK FILES [WINDOW]: the operation once traced, then killed at each point (see
# kill_points), each run followed by the restart and the checks.
sweep() {
  local name=$1 drive=$2 check=$3 files=$4 window=${5:-op} runner=run_program setup=${2/drive_/setup_}
  [ "$drive" = drive_import ] && runner=""
  declare -F "$setup" >/dev/null || setup=:
  fresh_data
  "$setup"
  RUN="$name, traced"
  if [ -n "$runner" ]; then
    run_program "$drive" -y -o "$KV_WORK/trace" -e trace=$CALLS
  else
    drive_import -y -o "$KV_WORK/trace" -e trace=$CALLS,write
  fi
  restart
  "$check"
  local points=0 call n
  while read -r call n; do
    fresh_data
    "$setup"
    RUN="$name, killed before $call #$n"
    if [ -n "$runner" ]; then
      run_program "$drive" -o /dev/null -e trace=$CALLS -e inject="$call":signal=KILL:when="$n"
    else
      drive_import -o /dev/null -e trace=$CALLS,write -e inject="$call":signal=KILL:when="$n"
    fi
    restart
    "$check"
    points=$((points + 1))
  done < <(kill_points "$KV_WORK/trace" "$window" "$files")
  [ $points -gt 0 ] || kv_fail "$name: no kill point found"
  echo "$name: killed at $points points, each time nothing lost, nothing twice"
}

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

if [ "$ALL" = --all ]; then
  kv_init "$1"
  begin
  sweep "F1 accepting the eleventh verse" drive_push check_push "$verse_files" all
  sweep "F1 accepting a verse" drive_verse_added check_verse_added "$verse_files" all
  sweep "a current review on the year's last day" drive_year_fold check_year_fold YEARCUR all
  sweep "a back review on the month's last day" drive_month_fold check_month_fold YEARBAK all
  sweep "F7 settings" drive_settings check_settings PREVDATA all
  sweep "--import of 30 lines" drive_import check_import BACKREVW all
  echo "PASS"
  exit 0
fi

# The three operations, a part each, so that ctest runs them side by side.
push() { begin; sweep "F1 accepting the eleventh verse" drive_push check_push "$verse_files"; }
fold() { begin; sweep "a month and year fold" drive_year_fold check_year_fold '(MONTH|YEAR)CUR'; }
import() { begin; sweep "--import of 30 lines" drive_import check_import BACKREVW; }

kv_run_parts push fold import
