#!/bin/bash
# A printer command in a real run: one that fails is reported when its pipe is closed at the end
# of the run (status 1, the line on standard error, with the last line the command said there),
# one the shell cannot start loses its lines, counted on standard error at the normal end.
source "$(dirname "$0")/lib.sh"
kv_init "$@"

echo "a command that fails ends the run with status 1 once its pipe is closed"
kv_make_data_dir "$KV_WORK/data"
kv_start --dir "$KV_WORK/data" --mono --printer "|cat >>'$KV_WORK/printed'; exit 3"
kv_through_to_menu
kv_keys F12  # the menu as 25 lines into the pipe; the command reads them and waits for more
kv_wait_until '[ "$(wc -l 2>/dev/null <"$KV_WORK/printed")" = 25 ]'
[ "$(wc -l <"$KV_WORK/printed")" = 25 ] || kv_fail "printed: $(cat "$KV_WORK/printed")"
kv_keys F10
kv_expect_exit 1
kv_expect_restored
grep -qx "kolvandra: |cat >>'$KV_WORK/printed'; exit 3: device fault; cat >>'$KV_WORK/printed'; exit 3: ended with status 3 (error 25 at location [0-9]*)" "$KV_WORK/stderr" ||
  kv_fail "standard error: $(cat "$KV_WORK/stderr")"
kv_cleanup

kv_init "$@"
echo "a command the shell cannot find: the lines are lost and the run goes on"
kv_make_data_dir "$KV_WORK/data"
kv_start --dir "$KV_WORK/data" --mono --printer "|no_such_command"
kv_through_to_menu
kv_keys F1
kv_wait_for "Enter TOPIC, and press ENTER:"
kv_keys F12
# Keys are taken in turn: what is typed after F12 shows once the screen has gone to the shell.
kv_type "QZX"
kv_wait_for "QZX"
# The shell has ended before the second screen is printed, whether or not the program has looked
# (it waits for it when it writes the next line, and starts it afresh for the line after).
pid=$(kv_pid) || kv_fail "no program running"
kv_wait_until '! ps -o stat= --ppid "$pid" | grep -qv "^Z"' ||
  kv_fail "the printer command did not end: $(ps -o pid=,stat=,args= --ppid "$pid")"
kv_keys F12
kv_keys BSpace BSpace BSpace
kv_type "#"
kv_keys Enter
kv_wait_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
# At the end, standard error counts the lines lost (two screens of 25) and says why.
[ "$(cat "$KV_WORK/stderr")" = 'kolvandra: 50 printed lines were lost: no_such_command: cannot be started (status 127), saying "sh: 1: no_such_command: not found"' ] ||
  kv_fail "standard error: $(cat "$KV_WORK/stderr")"
kv_cleanup

kv_init "$@"
echo "what a failing command says on its standard error is on the program's, never on the screen"
kv_make_data_dir "$KV_WORK/data"
kv_start --dir "$KV_WORK/data" --mono --printer "|cat >/dev/null; echo 'lp: Error - no default destination' >&2; exit 1"
kv_through_to_menu
kv_keys F12
kv_keys F10
kv_expect_exit 1
kv_expect_restored
kv_screen | grep -q "no default destination" && kv_fail "the command wrote on the screen"
grep -qx "kolvandra: |cat >/dev/null; echo 'lp: Error - no default destination' >&2; exit 1: device fault; .*: ended with status 1, saying \"lp: Error - no default destination\" (error 25 at location [0-9]*)" "$KV_WORK/stderr" ||
  kv_fail "standard error: $(cat "$KV_WORK/stderr")"
echo "PASS"
