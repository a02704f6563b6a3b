#!/bin/bash
# The data directory with the real binary: a --dir that does not exist yet or is empty is set up
# as on a first run, one with files but no PREVDATA says how to begin a new one; one program at a
# time (a second copy and a data tool are refused while one runs, naming its process), nine starts
# leave seven backups, the newest holding the files as they were before the last start; the data
# tools on hand-made directories; a standard-error line that repeats PREVDATA shows its bytes as
# text; no HOME.
source "$(dirname "$0")/lib.sh"
kv_init "$@"
data="$KV_WORK/data"
kv_make_data_dir "$data"

echo "--dir naming a directory that does not exist yet, or an empty one, is set up as on a first run"
mkdir "$KV_WORK/empty" "$KV_WORK/elsewhere"
"$KV_BIN" --dir "$KV_WORK/empty" --check >/dev/null 2>&1  # finds no PREVDATA, leaves its lock file
ln -s elsewhere "$KV_WORK/link"  # filled where it leads; the link stays
for new in "$KV_WORK/new/sub" "$KV_WORK/empty" "$KV_WORK/link"; do
  kv_start --dir "$new" --mono
  kv_through_to_menu
  kv_keys F10
  kv_expect_exit 0
  [ -s "$KV_WORK/stderr" ] && kv_fail "$new: unexpected standard error"
  for f in PREVDATA CURFILE.DTA BV.DTA BACKREVW.DTA HVR.DTA; do
    cmp -s "$KV_DATA_SOURCE/$f" "$new/$f" || [ "$f" = PREVDATA ] || kv_fail "$new: $f not installed"
  done
  head -c 17 "$new/PREVDATA" | grep -qF "$(date +'"%Y","%m","%d"')" ||
    kv_fail "$new: PREVDATA does not carry today: $(head -c 40 "$new/PREVDATA")"
  ls -A "$(dirname "$new")" | grep -q kolvandra-new && kv_fail "$new: a temporary directory was left"
done
[ -L "$KV_WORK/link" ] && [ -f "$KV_WORK/elsewhere/PREVDATA" ] || kv_fail "the link was replaced"

echo "a directory with files but no PREVDATA is left as it is and says how to begin a new one"
mkdir -p "$KV_WORK/notes" "$KV_WORK/lost"
echo "my notes" >"$KV_WORK/notes/notes.txt"
cp "$KV_DATA_SOURCE"/* "$KV_WORK/lost/" && rm "$KV_WORK/lost/PREVDATA"
for case in "notes BV.DTA 1020" "lost PREVDATA 1060"; do
  set -- $case
  kv_start --dir "$KV_WORK/$1" --mono
  kv_wait_for "WELCOME TO"
  kv_keys Space
  [ "$1" = lost ] && kv_wait_for "Press any key to continue" && kv_keys Space
  kv_expect_exit 1
  [ "$(cat "$KV_WORK/stderr")" = "kolvandra: KOLVANDRA overlay file not found.  Program aborted.  $2: file not found (error 53 at location $3); $KV_WORK/$1 has no PREVDATA; to begin a new data directory, name one that does not exist yet" ] ||
    kv_fail "$1: standard error: $(cat "$KV_WORK/stderr")"
  [ -e "$KV_WORK/$1/PREVDATA" ] && kv_fail "$1: PREVDATA was made"
done
[ "$(cat "$KV_WORK/notes/notes.txt")" = "my notes" ] || kv_fail "the notes were changed"

echo "a second copy and a data tool are refused while the program runs"
kv_start --dir "$data" --mono
kv_wait_for "WELCOME TO"
pid=$(kv_pid) || kv_fail "no program running"
for second in "--mono" "--check" "--export -"; do
  # shellcheck disable=SC2086
  "$KV_BIN" --dir "$data" $second </dev/null >"$KV_WORK/out" 2>"$KV_WORK/err"
  status=$?
  [ "$status" = 1 ] || kv_fail "a second copy ($second): status $status"
  [ "$(cat "$KV_WORK/err")" = "kolvandra: the data directory $data is in use by process $pid" ] ||
    kv_fail "a second copy ($second): $(cat "$KV_WORK/err")"
  [ -s "$KV_WORK/out" ] && kv_fail "a second copy ($second) wrote: $(cat "$KV_WORK/out")"
done
# The lock is the data directory's, whatever name leads to it.
(cd "$data" && "$KV_BIN" --check >/dev/null 2>&1) && kv_fail "a second copy in the directory itself ran"
kill -KILL "$pid"
kv_expect_exit 137
echo "a copy ended by SIGKILL leaves nothing locked"
"$KV_BIN" --dir "$data" --check >"$KV_WORK/out" 2>&1 || kv_fail "after SIGKILL: $(cat "$KV_WORK/out")"
grep -qx "all data files are sound" "$KV_WORK/out" || kv_fail "--check: $(cat "$KV_WORK/out")"

echo "nine starts leave seven backups, the newest holding the files before the last start"
rm -rf "$data/backups"
for start in 1 2 3 4 5 6 7 8 9; do
  printf '.%s\r\n\032' "$start" >"$data/MONTHCUR"  # a change before each start
  if [ "$start" = 9 ]; then
    rm -rf "$KV_WORK/before" && cp -a "$data" "$KV_WORK/before" && rm -rf "$KV_WORK/before/backups"
  fi
  kv_start --dir "$data" --mono
  kv_through_to_menu  # only a start that reaches the main menu removes the oldest backups
  kill -TERM "$(kv_pid)"
  kv_expect_exit 143
done
count=$(find "$data/backups" -mindepth 1 -maxdepth 1 | wc -l)
[ "$count" = 7 ] || kv_fail "$count backups: $(ls -A "$data/backups")"
ls "$data/backups" | grep -qvE '^[0-9]{8}-[0-9]{6}(-[0-9]+)?$' && kv_fail "names: $(ls "$data/backups")"
newest=$(ls "$data/backups" | sort -t- -k1,2 -k3n | tail -1)
diff -r -x .kolvandra.lock "$KV_WORK/before" "$data/backups/$newest" >"$KV_WORK/diff" ||
  kv_fail "the newest backup $newest differs from the files before the last start: $(cat "$KV_WORK/diff")"

echo "failed starts and a refused import push out no backup; a file unchanged is linked"
oldest=$(ls "$data/backups" | sort -t- -k1,2 -k3n | head -1)
for start in 1 2 3 4 5 6 7; do
  TERM=dumb "$KV_BIN" --dir "$data" >/dev/null 2>&1 && kv_fail "TERM=dumb started"
  printf 'no header\n' | "$KV_BIN" --dir "$data" --import - >/dev/null 2>&1 &&
    kv_fail "a bad import was taken"
done
[ -d "$data/backups/$oldest" ] || kv_fail "the oldest backup $oldest went: $(ls "$data/backups")"
set -- $(ls "$data/backups" | sort -t- -k1,2 -k3n | tail -2)
[ "$(stat -c %i "$data/backups/$1/HVR.DTA")" = "$(stat -c %i "$data/backups/$2/HVR.DTA")" ] ||
  kv_fail "HVR.DTA, unchanged, was copied again"

echo "the data tools on a hand-made directory"
printf 'topic\treference\ttext\treview\nLove\tJohn 3:16 KJV\tFor God so loved the world, \342\200\234that\342\200\235\tback\n' >"$KV_WORK/in.tsv"
printf 'topic,reference,text\r\nT,R,X\r\n,R,X\r\nT,,"open\r\n' >"$KV_WORK/bad.csv"
cp "$data/BACKREVW.DTA" "$KV_WORK/backrevw.before"
"$KV_BIN" --dir "$data" --import "$KV_WORK/bad.csv" >"$KV_WORK/out" 2>"$KV_WORK/err"
[ $? = 1 ] || kv_fail "a refused import: status not 1"
cmp -s "$data/BACKREVW.DTA" "$KV_WORK/backrevw.before" || kv_fail "a refused import wrote"
[ "$(cat "$KV_WORK/err")" = "kolvandra: $KV_WORK/bad.csv:3: the topic is empty
kolvandra: $KV_WORK/bad.csv:4: a quoted field is not closed
kolvandra: nothing imported: 2 lines refused" ] || kv_fail "refusals: $(cat "$KV_WORK/err")"
"$KV_BIN" --dir "$data" --import "$KV_WORK/in.tsv" >"$KV_WORK/out" 2>"$KV_WORK/err" ||
  kv_fail "import: $(cat "$KV_WORK/err")"
[ "$(cat "$KV_WORK/out")" = "1 verse added to BACKREVW.DTA" ] || kv_fail "import said: $(cat "$KV_WORK/out")"
"$KV_BIN" --dir "$data" --export "$KV_WORK/out.csv" >/dev/null 2>"$KV_WORK/err" ||
  kv_fail "export: $(cat "$KV_WORK/err")"
[ "$(cat "$KV_WORK/out.csv")" = "$(printf 'topic,reference,text,review\r\nLove,John 3:16 KJV,"For God so loved the world, '"'"'that'"'"'",back\r')" ] ||
  kv_fail "export: $(cat -A "$KV_WORK/out.csv")"
# Onto a pipe by its name, and onto a process substitution: written straight through, the verses
# alone, as standard output gets them.
"$KV_BIN" --dir "$data" --export - >"$KV_WORK/out.tsv" 2>"$KV_WORK/err" ||
  kv_fail "export -: $(cat "$KV_WORK/err")"
"$KV_BIN" --dir "$data" --export /dev/stdout 2>"$KV_WORK/err" | cat >"$KV_WORK/piped.tsv"
[ "${PIPESTATUS[0]}" = 0 ] || kv_fail "export /dev/stdout | cat: $(cat "$KV_WORK/err")"
cmp -s "$KV_WORK/piped.tsv" "$KV_WORK/out.tsv" || kv_fail "export /dev/stdout: $(cat -A "$KV_WORK/piped.tsv")"
"$KV_BIN" --dir "$data" --export >(cat >"$KV_WORK/substituted.tsv") >"$KV_WORK/out" 2>"$KV_WORK/err" ||
  kv_fail "export >(...): $(cat "$KV_WORK/err")"
kv_wait_until 'cmp -s "$KV_WORK/substituted.tsv" "$KV_WORK/out.tsv"' ||
  kv_fail "export >(...): $(cat -A "$KV_WORK/substituted.tsv")"
[ -s "$KV_WORK/out" ] && kv_fail "export >(...) said on standard output: $(cat "$KV_WORK/out")"
printf 'abc\r\n\032' >"$data/YEARCUR"
truncate -s 300 "$data/BACKREVW.DTA"
"$KV_BIN" --dir "$data" --check >"$KV_WORK/out" 2>&1
[ $? = 1 ] || kv_fail "--check of damaged files: status not 1"
[ "$(cat "$KV_WORK/out")" = 'BACKREVW.DTA: length 300 is not a multiple of 256: record 2 is cut short at 44 bytes
YEARCUR: line 1: "abc" is not a number' ] || kv_fail "--check: $(cat "$KV_WORK/out")"
"$KV_BIN" --dir "$data" --export - >/dev/full 2>"$KV_WORK/err" && kv_fail "export to a full disk: status 0"
grep -q "cannot write to standard output" "$KV_WORK/err" || kv_fail "export to /dev/full: $(cat "$KV_WORK/err")"
"$KV_BIN" --help >/dev/full 2>/dev/null && kv_fail "--help >/dev/full: status 0"

echo "a standard-error line shows the bytes of PREVDATA as text"
kv_make_data_dir "$KV_WORK/evil"
printf '"2026","01","01",1,"\033]2;PWNED\007",5,14,11,15,1\r\n\032' >"$KV_WORK/evil/PREVDATA"
kv_today_prevdata "$KV_WORK/evil/PREVDATA"
kv_start --dir "$KV_WORK/evil" --mono
kv_wait_for "WELCOME TO"
kv_keys Space
kv_wait_for "Press any key to continue"
kv_keys Space
kv_expect_exit 1
kv_expect_restored
grep -qF 'kolvandra: \x1B]2;PWNED\x07: bad file name' "$KV_WORK/stderr" ||
  kv_fail "standard error: $(cat -v "$KV_WORK/stderr")"
grep -q $'[\001-\010\016-\037\177]' "$KV_WORK/stderr" && kv_fail "a control byte on standard error"

echo "a start refused for its terminal makes no data directory"
(cd "$KV_WORK/cwd" && env -u KOLVANDRA_DIR XDG_DATA_HOME="$KV_WORK/xdg" TERM=dumb "$KV_BIN" \
  >"$KV_WORK/out" 2>"$KV_WORK/err") && kv_fail "TERM=dumb started"
[ -e "$KV_WORK/xdg" ] && kv_fail "TERM=dumb made $(find "$KV_WORK/xdg")"
grep -qE "cannot place the cursor|must be a terminal" "$KV_WORK/err" || kv_fail "TERM=dumb said: $(cat "$KV_WORK/err")"

echo "no HOME: the home directory of the password database"
home=$(getent passwd "$(id -u)" | cut -d: -f6)
(cd "$KV_WORK/cwd" && env -u HOME -u XDG_DATA_HOME -u KOLVANDRA_DIR "$KV_BIN" --check \
  >"$KV_WORK/out" 2>"$KV_WORK/err")
grep -q "use --dir DIR or set KOLVANDRA_DIR" "$KV_WORK/err" && kv_fail "no home found: $(cat "$KV_WORK/err")"
if [ ! -e "$home/.local/share/kolvandra" ]; then
  [ "$(cat "$KV_WORK/err")" = "kolvandra: no data directory $home/.local/share/kolvandra (the program's first run makes it)" ] ||
    kv_fail "without HOME: $(cat "$KV_WORK/err")"
fi
echo "PASS"
