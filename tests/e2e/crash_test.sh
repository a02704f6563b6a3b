#!/bin/bash
# A crash on the real kernel: strace kills the program (SIGKILL, which nothing can catch) as it
# enters one system call of an operation that writes, on a real file system; the program is then
# started again, and the files must each hold what they held before the operation or after it:
# nothing lost, nothing twice, no month counted twice, and --check finds them sound.
#
#   crash_test.sh BINARY [PART]   the operations that change more than one file (F1 accepting
#                                 the eleventh verse, a month and year fold, --import of 30 lines,
#                                 a start that writes zeros for missed days), killed at every call
#                                 of theirs that changes or flushes a file (of a run of writes to
#                                 one file the first and the last)
#   crash_test.sh BINARY --all    every operation that writes (operations.sh), killed at every
#                                 call of the whole run that can change a file (make crash)
#
# Every kill point is tried; those that broke the files are listed, and the test then fails.
# The program runs in tmux (tests/e2e/lib.sh) under strace; a data tool runs without a terminal.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/operations.sh"
ALL=${2:-}
# The calls that can change a file. The terminal's write(2) is left out of the program's runs:
# how many frames it draws depends on when the keys arrive, and no data file is written with it.
CALLS=openat,pwrite64,ftruncate,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,mkdir,rmdir,fchmod,link,linkat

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
# kill_points), each run followed by the restart and the checks; false when a point broke them.
sweep() {
  local name=$1 drive=$2 check=$3 files=$4 window=${5:-op} calls=$CALLS
  [[ $drive == tool_* ]] && calls=$CALLS,write
  fresh_data "$drive"
  RUN="$name, traced"
  run_operation "$drive" -y -o "$KV_WORK/trace" -e trace="$calls"
  restart
  "$check"
  local points=0 broken=0 call n
  while read -r call n; do
    fresh_data "$drive"
    RUN="$name, killed before $call #$n"
    run_operation "$drive" -o /dev/null -e trace="$calls" -e inject="$call":signal=KILL:when="$n"
    # In a subshell, whose failure ends this point only.
    (restart; "$check") || broken=$((broken + 1))
    points=$((points + 1))
  done < <(kill_points "$KV_WORK/trace" "$window" "$files")
  [ $points -gt 0 ] || kv_fail "$name: no kill point found"
  if [ $broken -gt 0 ]; then
    echo "FAIL: $name: $broken of $points kill points broke the files (above)" >&2
    return 1
  fi
  echo "$name: killed at $points points, each time nothing lost, nothing twice"
}

if [ "$ALL" = --all ]; then
  kv_init "$1"
  begin
  status=0
  sweep_all() { sweep "$@" all || status=1; }
  each_operation sweep_all
  [ $status = 0 ] || kv_fail "some operations broke the files (above)"
  echo "PASS"
  exit 0
fi

# The operations that change more than one file, a part each, so that ctest runs them side by
# side.
push() { begin; sweep "F1 accepting the eleventh verse" drive_push check_push "$verse_files" || exit 1; }
fold() { begin; sweep "a month and year fold" drive_year_fold check_year_fold '(MONTH|YEAR)CUR' || exit 1; }
import() { begin; sweep "--import of 30 lines" tool_import check_import BACKREVW || exit 1; }
zeros() {
  begin
  sweep "a start after missed days, two zeros asked for" drive_zeros check_zeros \
    '(MONTH(CUR|BAK)|PREVDATA)' || exit 1
}

kv_run_parts push fold import zeros
