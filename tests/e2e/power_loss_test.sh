#!/bin/bash
# A power loss on the real kernel: a crash keeps the page cache, a power loss drops what was not
# flushed. The operation runs once under strace, which records each call on a file with the bytes
# written; power_loss.py builds from that record every state the disk may hold after a power
# loss at each call (writes not yet flushed dropped, kept alone or cut; changes of names not yet
# flushed with their directory undone), and each is made in the data directory in turn, the
# program started on it, and the files checked as after a crash (operations.sh): nothing lost,
# nothing twice, no month counted twice, and --check finds them sound.
#
#   power_loss_test.sh BINARY [PART]   the operations that change more than one file (F1
#                                      accepting the eleventh verse, --import of 30 lines, a
#                                      start that writes zeros for missed days): $KV_SAMPLE states
#                                      of each (default 24), chosen evenly among those in which
#                                      the operation is half done
#   power_loss_test.sh BINARY --all    every state of every operation that writes (make crash)
#
# Every state is tried; those that broke the files are listed, and the test then fails. Nothing
# is timed: the states come from the record, not from running the operation again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/operations.sh"
REPLAYER="$(dirname "$0")/power_loss.py"
ALL=${2:-}
# Every call that can change a file or a name, or that the replayer needs to follow descriptors.
CALLS=open,openat,creat,close,dup,dup2,dup3,fcntl,lseek,write,pwrite64,writev,pwritev,pwritev2
CALLS+=,ftruncate,truncate,fallocate,fsync,fdatasync,sync,syncfs,sync_file_range,fchmod
CALLS+=,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat
CALLS+=,sendfile,copy_file_range

# replay NAME DRIVE CHECK [SAMPLE]: the operation once traced, then each state a power loss may
# leave of it (SAMPLE of them, or all), each followed by the restart and the checks; false when a
# state broke them.
replay() {
  local name=$1 drive=$2 check=$3 sample=${4:-} index label states=0 broken=0
  fresh_data "$drive"
  rm -rf "$KV_WORK/before"
  cp -a "$data" "$KV_WORK/before"
  RUN="$name, traced"
  run_operation "$drive" -y -xx -s 1048576 -o "$KV_WORK/trace" -e trace="$CALLS"
  restart
  "$check"
  python3 "$REPLAYER" plan "$KV_WORK/trace" "$data" "$KV_WORK/before" "$KV_WORK/plan" \
    ${sample:+--sample "$sample"} >"$KV_WORK/plan.out" || kv_fail "$name: the replayer failed"
  # The states on descriptor 3, so that nothing a check runs reads them from its input.
  while IFS=$'\t' read -r index label <&3; do
    python3 "$REPLAYER" apply "$KV_WORK/plan" "$index" "$data" || kv_fail "$name: the replayer failed"
    RUN="$name, power lost $label"
    # In a subshell, whose failure ends this state only.
    (restart; "$check") || broken=$((broken + 1))
    states=$((states + 1))
  done 3<"$KV_WORK/plan/states"
  [ $states -gt 0 ] || kv_fail "$name: no state found"
  if [ $broken -gt 0 ]; then
    echo "FAIL: $name: $broken of $states states broke the files (above); $(cat "$KV_WORK/plan.out")" >&2
    return 1
  fi
  echo "$name: $(cat "$KV_WORK/plan.out"), each time nothing lost, nothing twice"
}

if [ "$ALL" = --all ]; then
  kv_init "$1"
  begin
  status=0
  replay_all() { replay "$1" "$2" "$3" || status=1; }
  each_operation replay_all
  [ $status = 0 ] || kv_fail "some operations broke the files (above)"
  echo "PASS"
  exit 0
fi

# The operations that change more than one file, a part each, so that ctest runs them side by
# side.
SAMPLE=${KV_SAMPLE:-24}
push() { begin; replay "F1 accepting the eleventh verse" drive_push check_push "$SAMPLE" || exit 1; }
import() { begin; replay "--import of 30 lines" tool_import check_import "$SAMPLE" || exit 1; }
zeros() {
  begin
  replay "a start after missed days, two zeros asked for" drive_zeros check_zeros "$SAMPLE" || exit 1
}

kv_run_parts push import zeros
