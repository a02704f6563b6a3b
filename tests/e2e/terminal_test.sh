#!/bin/bash
# The machine around the program in a real terminal: an existing default data directory is never
# filled, the error handler's end (status 1, the line on standard error), the editing keys and
# UTF-8 typing of line input, the print-screen key into a printer pipe, and a hang-up (129).
source "$(dirname "$0")/lib.sh"
kv_init "$@"

echo "--help and --version"
"$KV_BIN" --help >"$KV_WORK/out" </dev/null || kv_fail "--help: status $?"
grep -q '^usage: kolvandra ' "$KV_WORK/out" || kv_fail "--help: $(cat "$KV_WORK/out")"
"$KV_BIN" --version >"$KV_WORK/out" </dev/null || kv_fail "--version: status $?"
grep -q '^kolvandra [0-9]' "$KV_WORK/out" || kv_fail "--version: $(cat "$KV_WORK/out")"

echo "an existing default data directory is used as it is: nothing is installed into it"
mkdir -p "$KV_WORK/xdg/kolvandra"
kv_start --mono
kv_wait_for "WELCOME TO"
kv_keys Space  # the acknowledgement screen reads BV.DTA
kv_expect_exit 1
kv_expect_restored
# Only the lock file is made there: the program holds it, never a data file.
[ -z "$(ls -A "$KV_WORK/xdg/kolvandra" | grep -vx '.kolvandra.lock')" ] ||
  kv_fail "the existing directory was filled: $(ls -A "$KV_WORK/xdg/kolvandra")"
grep -qx 'kolvandra: KOLVANDRA overlay file not found.  Program aborted.  BV.DTA: file not found (error 53 at location [0-9]*)' "$KV_WORK/stderr" ||
  kv_fail "standard error: $(cat "$KV_WORK/stderr")"

echo "a terminal that cannot place the cursor is refused like an unknown one, left untouched"
# Descriptions that lack cursor addressing, or say it cannot be trusted (hardcopy, generic).
cat >"$KV_WORK/types.ti" <<'EOF'
kv-nocup|a terminal without cursor addressing,
	am, cols#80, lines#25,
	bel=^G, clear=\E[H\E[2J, cr=\r, cud1=\n, cuf1=\E[C, cuu1=\E[A, home=\E[H, ind=\n,
kv-hardcopy|a printing terminal,
	hc, cols#80,
	bel=^G, cr=\r, cud1=\n, ind=\n,
kv-generic|a generic type that has cursor addressing,
	gn, cols#80, lines#25,
	bel=^G, clear=\E[H\E[2J, cr=\r, cud1=\n, cup=\E[%i%p1%d;%p2%dH, ind=\n,
EOF
tic -o "$KV_WORK/terminfo" "$KV_WORK/types.ti" || kv_fail "tic could not compile the test types"
kv_make_data_dir "$KV_WORK/data"
blind=": it cannot place the cursor"
for case in "dumb|$blind" "kv-nocup|$blind" "kv-hardcopy|$blind" "kv-generic|$blind" "unknown-xyz|"; do
  type=${case%%|*}
  expected="kolvandra: cannot use the terminal type '$type'${case#*|}"
  KV_ENV="export TERM='$type' TERMINFO='$KV_WORK/terminfo'" kv_start --dir "$KV_WORK/data" --mono
  kv_expect_exit 1
  [ "$(cat "$KV_WORK/stderr")" = "$expected" ] && [ "$(wc -l <"$KV_WORK/stderr")" = 1 ] ||
    kv_fail "TERM=$type: standard error is not the one line '$expected'"
  kv_screen | grep -q '[^[:space:]]' && kv_fail "TERM=$type: something was drawn"
  kv_expect_restored
done
kv_cleanup

kv_init "$@"
echo "line input: editing keys and UTF-8 as a terminal sends them"
kv_make_data_dir "$KV_WORK/data"
kv_start --dir "$KV_WORK/data" --mono --printer "|cat >>'$KV_WORK/printed'"
kv_count_bells
kv_through_to_menu
kv_keys F1
kv_wait_for "Enter TOPIC, and press ENTER:"
kv_type "abcdef"
kv_keys Left Left BSpace
kv_type "X"
kv_keys Home
kv_type "é"
kv_keys End
kv_type "“q” ‘s’"
kv_wait_for "éabcXef\"q\" 's'"
kv_expect_at 2 32 "éabcXef\"q\" 's'"
[ "$(kv_bells)" = 0 ] || kv_fail "typing rang the bell $(kv_bells) times"
# One at a time: tmux reports bells close together as one.
expected=0
for character in € ☺; do
  kv_type "$character"
  expected=$((expected + 1))
  kv_wait_until '[ "$(kv_bells)" -ge $expected ]'
  [ "$(kv_bells)" = $expected ] || kv_fail "typing '$character' did not ring the bell once: $(kv_bells)"
done
kv_expect_at 2 32 "éabcXef\"q\" 's'  ▌STOP"

echo "print screen on a text screen: 25 lines into the printer pipe"
kv_keys F12
kv_wait_until '[ "$(wc -l <"$KV_WORK/printed" 2>/dev/null)" = 25 ]'
[ "$(wc -l <"$KV_WORK/printed")" = 25 ] || kv_fail "printed: $(cat "$KV_WORK/printed")"
sed -n 2p "$KV_WORK/printed" | grep -qx "Enter TOPIC, and press ENTER:  éabcXef\"q\" 's' *▌STOP" ||
  kv_fail "printed row 2: $(sed -n 2p "$KV_WORK/printed")"
kv_keys Escape
# The answer cleared: a letter sent before Esc is taken would make Alt with it.
kv_expect_at 2 32 "$(printf '%16s' '')▌STOP"
kv_type "ok"
kv_expect_at 2 32 "ok "

echo "a hang-up ends with 129 and the terminal restored"
kill -HUP "$(kv_pid)" || kv_fail "no program to signal"
kv_expect_exit 129
kv_expect_restored
echo "PASS"
