#!/bin/bash
# The journal on the real kernel, as a start finds it: an --import killed (SIGKILL, by strace) as
# its journal was to go, the data directory then moved or copied, is undone in place, on the
# directory's own files; and a journal planted in the directory changes no byte outside the
# program's own files: each hostile record refuses the run with its message, touching nothing.
source "$(dirname "$0")/lib.sh"

record() { printf '%-16s%-16s%-224s' "$1" "$2" "$3"; }

# The fixture: a data directory with five verses in the back review, and a file to import.
prepare() {
  PROGRAM=$KV_BIN
  data="$KV_WORK/data"
  kv_make_data_dir "$data"
  {
    printf '%256s' '' | tr ' ' '\0'
    for n in 1 2 3 4 5; do record "TOPIC $n" "REF $n" "The words of verse $n."; done
  } >"$data/BACKREVW.DTA"
  cp "$data/BACKREVW.DTA" "$KV_WORK/back.old"
  printf 'topic\treference\ttext\nIMPORTED\tREF 9\tThe words of verse 9.\n' >"$KV_WORK/import.tsv"
  printf 'topic\treference\ttext\n' >"$KV_WORK/header.tsv"
  touch "$data/.kolvandra.lock"
}

# An --import killed as it removes its journal: the verse is appended, the journal left.
crashed_import() {
  command -v strace >/dev/null 2>&1 || kv_fail "strace is needed (apt-get install strace)"
  local call n
  # LeakSanitizer cannot work under ptrace: a sanitized program would end with status 1.
  export ASAN_OPTIONS=detect_leaks=0
  strace -f -qq -o "$KV_WORK/trace" -e trace=unlink,unlinkat "$PROGRAM" --dir "$data" \
    --import "$KV_WORK/import.tsv" >/dev/null 2>&1 || kv_fail "the traced import failed"
  # The call that removes the journal, and how many calls of its kind come up to it.
  read -r call n < <(awk '{ call = $2; sub(/\(.*/, "", call); n = ++seen[call] }
                          /kolvandra-journal/ { print call, n; exit }' "$KV_WORK/trace")
  [ -n "${n:-}" ] || kv_fail "the import removed no journal: $(cat "$KV_WORK/trace")"
  cp "$KV_WORK/back.old" "$data/BACKREVW.DTA"
  # In a shell of its own, which says nothing of the kill.
  (strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" \
    "$PROGRAM" --dir "$data" --import "$KV_WORK/import.tsv"; exit $?) >/dev/null 2>&1
  [ -f "$data/.kolvandra-journal" ] || kv_fail "the killed import left no journal"
  cmp -s "$data/BACKREVW.DTA" "$KV_WORK/back.old" && kv_fail "the killed import appended nothing"
  return 0
}

# recovered DIR: a start that writes undoes the operation there, and DIR is as before it.
recovered() {
  "$PROGRAM" --dir "$1" --check >"$KV_WORK/check.out" 2>&1 && kv_fail "--check found nothing"
  grep -q 'the next start undoes it' "$KV_WORK/check.out" || kv_fail "--check: $(cat "$KV_WORK/check.out")"
  "$PROGRAM" --dir "$1" --import "$KV_WORK/header.tsv" >/dev/null 2>"$KV_WORK/err" ||
    kv_fail "the start after the crash failed: $(cat "$KV_WORK/err")"
  cmp -s "$1/BACKREVW.DTA" "$KV_WORK/back.old" || kv_fail "$1/BACKREVW.DTA still holds the import"
  [ ! -e "$1/.kolvandra-journal" ] || kv_fail "the journal is still in $1"
  "$PROGRAM" --dir "$1" --check >"$KV_WORK/check.out" 2>&1 || kv_fail "--check: $(cat "$KV_WORK/check.out")"
}

moved() {
  prepare
  crashed_import
  mv "$data" "$KV_WORK/moved"
  recovered "$KV_WORK/moved"
}

copied() {
  prepare
  crashed_import
  cp -a "$data" "$KV_WORK/copy"
  cp "$data/BACKREVW.DTA" "$KV_WORK/back.imported"
  recovered "$KV_WORK/copy"
  # The original, never locked by that run, is as the crash left it, its journal for its own start.
  cmp -s "$data/BACKREVW.DTA" "$KV_WORK/back.imported" || kv_fail "the original was changed"
  [ -f "$data/.kolvandra-journal" ] || kv_fail "the original's journal is gone"
  recovered "$data"
}

# journal KIND LENGTH OFFSET NAME BYTES: a journal of one record, as the program writes one.
journal() {
  python3 - "$@" >"$data/.kolvandra-journal" <<'EOF'
import sys
kind, length, offset, name, data = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].encode(), sys.argv[5].encode()
head = f"{kind} {length} {offset} 0 0 0 {len(name)} {len(data)}".encode()
h = 14695981039346656037
for c in head + name + data:
    h = ((h ^ c) * 1099511628211) & (2**64 - 1)
sys.stdout.buffer.write(b"kolvandra journal 2: undone by the next start\n" + head + b" " +
                        str(h).encode() + b"\n" + name + data + b"\n")
EOF
}

# refused WHY: a start that writes is refused with WHY, and no file anywhere changed.
refused() {
  local before after
  before=$(find "$data" "$KV_WORK/outside" -type f -exec md5sum {} + | sort)
  "$PROGRAM" --dir "$data" --import "$KV_WORK/header.tsv" >/dev/null 2>"$KV_WORK/err" &&
    kv_fail "a start on a journal that names $1 went on"
  grep -qF -- "$1" "$KV_WORK/err" || kv_fail "the refusal does not say '$1': $(cat "$KV_WORK/err")"
  after=$(find "$data" "$KV_WORK/outside" -type f -exec md5sum {} + | sort)
  [ "$before" = "$after" ] || kv_fail "a file changed: $(diff <(echo "$before") <(echo "$after"))"
  "$PROGRAM" --dir "$data" --check >"$KV_WORK/check.out" 2>&1
  grep -qF -- "the next start refuses to undo it: $1" "$KV_WORK/check.out" ||
    kv_fail "--check does not say it: $(cat "$KV_WORK/check.out")"
}

planted() {
  prepare
  mkdir -p "$KV_WORK/outside"
  printf 'not the program'"'"'s\n' >"$KV_WORK/outside/x"
  chmod 600 "$KV_WORK/outside/x"
  journal R 0 0 "../outside/x" "planted"
  refused "record 1 names ../outside/x, which is not one of the program's own files"
  journal C 0 0 "$KV_WORK/outside/x" ""
  refused "record 1 names $KV_WORK/outside/x, which is not one of the program's own files"
  journal M 0 0 "NEWFILE" ""
  refused "record 1 names NEWFILE, which is not one of the program's own files"
  journal C 1000000000000 0 "BACKREVW.DTA" ""
  refused "record 1 would grow BACKREVW.DTA from 1536 to 1000000000000 bytes"
  # A device (a FIFO here) in place of a data file is never written to.
  mv "$data/BV.DTA" "$KV_WORK/bv"
  mkfifo "$data/BV.DTA"
  journal R 0 0 "BV.DTA" "planted"
  refused "record 1 names $data/BV.DTA, which is not a regular file of the user running the program"
  rm "$data/BV.DTA"
  mv "$KV_WORK/bv" "$data/BV.DTA"
  # The journal of an earlier version held paths and mode bits: none of it is taken.
  printf 'kolvandra journal 1: undone by the next start\nR 0 3565 %s 7 123\n%s' \
    "${#data}" "$data/BV.DTA" >"$data/.kolvandra-journal"
  refused "it is not a journal this version of the program writes"
  # A journal that is a link is never followed.
  rm "$data/.kolvandra-journal"
  ln -s "$KV_WORK/outside/x" "$data/.kolvandra-journal"
  refused "it is a symbolic link"
}

kv_run_parts moved copied planted
