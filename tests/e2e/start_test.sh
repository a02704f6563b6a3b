#!/bin/bash
# Start-up in a real terminal: the first run makes the data directory, the screens lead to the
# main menu, F10 ends with status 0 and leaves the terminal as it was; a data file holding an
# escape sequence shows its glyphs, never the sequence itself.
source "$(dirname "$0")/lib.sh"
kv_init "$@"

echo "first run: the default data directory is made and filled"
kv_start --mono
kv_wait_for "WELCOME TO"
kv_expect_at 1 34 "WELCOME TO"
kv_expect_at 5 28 "╒════════════════════╕"
[ "$(kv_pane_flag alternate_on)" = 1 ] || kv_fail "the program does not use the alternate screen"
kv_through_to_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
dir="$KV_WORK/xdg/kolvandra"
for f in PREVDATA CURFILE.DTA BV.DTA BACKREVW.DTA HVR.DTA; do
  [ -f "$dir/$f" ] || kv_fail "the first run did not install $f"
done
ls -a "$KV_WORK/xdg" | grep -q kolvandra-new && kv_fail "a temporary directory was left behind"
head -c 17 "$dir/PREVDATA" | grep -qF "\"${KV_DATE:6:4}\",\"${KV_DATE:0:2}\",\"${KV_DATE:3:2}\"" ||
  kv_fail "PREVDATA does not carry today: $(head -c 40 "$dir/PREVDATA")"
[ -s "$KV_WORK/stderr" ] && kv_fail "unexpected standard error"
kv_cleanup

kv_init "$@"
echo "an escape sequence in BV.DTA is shown as glyphs"
kv_make_data_dir "$KV_WORK/data"
printf '"\033[2J\033]0;owned\007 HELLO"\r\n\032' >"$KV_WORK/data/BV.DTA"
kv_start --dir "$KV_WORK/data" --mono
kv_wait_for "WELCOME TO"
kv_keys Space
kv_wait_for "←[2J←]0;owned HELLO"  # the bell rings, as a printed 7 does
kv_keys Space
kv_wait_for "TODAY'S DATE? (Y/N)"
kv_keys C-c
kv_expect_exit 130
kv_expect_restored
[ "$(kv_tmux display-message -p -t kv '#{pane_title}')" = owned ] && kv_fail "the data file set the title"
kv_cleanup

kv_init "$@"
echo "colour: the 40-column screen in the middle; a small terminal asks to be enlarged"
kv_make_data_dir "$KV_WORK/data"
kv_start --dir "$KV_WORK/data" --color
kv_wait_for "WELCOME TO"
kv_expect_at 2 35 "WELCOME TO"
kv_expect_at 5 29 "╒════════════════════╕"
kv_through_to_menu
kv_expect_at 3 30 "* * * MAIN MENU * * *"
kv_tmux resize-window -t kv -x 70 -y 20
kv_wait_for "at least 80 x 25"
# A key typed while the screen cannot be seen is refused as any refused key is, with the bell:
# F10 would end the program.
kv_count_bells
kv_keys F10
kv_wait_until '[ "$(kv_bells)" -ge 1 ]' || kv_fail "a key on the shrunk screen rang no bell"
kv_tmux resize-window -t kv -x 80 -y 25
kv_wait_for "* * * MAIN MENU * * *"
kv_expect_at 3 30 "* * * MAIN MENU * * *"
[ -f "$KV_WORK/status" ] && kv_fail "the key typed on the shrunk screen was taken"

echo "SIGTERM at the main menu ends with 143"
kill -TERM "$(kv_pid)" || kv_fail "no program to signal"
kv_expect_exit 143
kv_expect_restored

echo "colour: started in a small terminal, then enlarged: the border colour all round"
kv_cleanup
kv_init "$@"
kv_make_data_dir "$KV_WORK/data"
KV_COLUMNS=60 KV_LINES=20 kv_start --dir "$KV_WORK/data" --color
kv_count_bells
kv_wait_for "at least 80 x 25"
# Not taken while the screen cannot be seen: the bell says so. Only then is the terminal
# enlarged, or the key could be read after it and taken.
kv_keys Space
kv_wait_until '[ "$(kv_bells)" -ge 1 ]' || kv_fail "a key on the too-small screen rang no bell"
kv_tmux resize-window -t kv -x 100 -y 30
kv_wait_for "WELCOME TO"
kv_expect_at 4 45 "WELCOME TO"
kv_tmux capture-pane -e -p -t kv | grep -q $'\e\\[49m' &&
  kv_fail "cells in the terminal's default colours: $(kv_tmux capture-pane -e -p -t kv | cat -v)"
kv_keys C-c
kv_expect_exit 130
kv_expect_restored

echo "a bad command line ends with 2 and the usage line"
"$KV_BIN" --mono --no-such-option 2>"$KV_WORK/usage" </dev/null
status=$?
[ "$status" = 2 ] || kv_fail "bad command line: status $status"
grep -q '^usage: kolvandra ' "$KV_WORK/usage" || kv_fail "no usage line: $(cat "$KV_WORK/usage")"
echo "PASS"
