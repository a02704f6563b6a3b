#!/bin/bash
# Data files holding escape sequences a terminal obeys (a window title set with OSC 0 and OSC 2):
# the acknowledgement and the drill show them as glyphs, and the window title stays as it was.
source "$(dirname "$0")/lib.sh"
kv_init "$@"

title() {
  kv_pane_flag pane_title
}

# The pane's title does change when a program in it sends the sequence itself: the check below
# would notice a sequence that got through.
echo "the terminal takes a title from OSC 0"
kv_tmux -f /dev/null new-session -d -x 80 -y 25 -s kv "printf '\\033]0;PROBE\\007'; exec sleep infinity" ||
  kv_fail "tmux could not start a session"
kv_wait_until '[ "$(title)" = PROBE ]'
[ "$(title)" = PROBE ] || kv_fail "tmux did not take the title from OSC 0: '$(title)'"
kv_tmux select-pane -t kv -T "kolvandra-e2e"
[ "$(title)" = kolvandra-e2e ] || kv_fail "the title could not be set: '$(title)'"

echo "BV.DTA and CURFILE.DTA holding title sequences: glyphs on the screen, the title unchanged"
data="$KV_WORK/data"
kv_make_data_dir "$data"
printf '"KJV \033]0;PWNED\007 SET"\r\n\032' >"$data/BV.DTA"
{
  printf '"TOPIC \033]0;PWNED1\007","REF \033]2;PWNED2\033\\","WORDS \033]0;PWNED3\007 END"\r\n'
  for i in $(seq 9); do printf '"","",""\r\n'; done
  printf '\032'
} >"$data/CURFILE.DTA"
cp "$data/CURFILE.DTA" "$KV_WORK/curfile.before"
kv_start --dir "$data" --mono
kv_wait_for "WELCOME TO"
kv_keys Space
kv_wait_for "KJV ←]0;PWNED SET"  # BEL beeps; ESC is drawn as its arrow
[ "$(title)" = kolvandra-e2e ] || kv_fail "the acknowledgement set the title: '$(title)'"
kv_from_acknowledgement_to_menu
kv_keys F2
kv_wait_for "THE VERSE FOR YOU TO QUOTE IS REF ←]2;PWNED2←\\"
kv_keys F10
kv_wait_for "TOPIC ←]0;PWNED1"
kv_wait_for "WORDS ←]0;PWNED3 END"
[ "$(title)" = kolvandra-e2e ] || kv_fail "the drill set the title: '$(title)'"
kv_keys c
kv_wait_menu
kv_keys F10
kv_expect_exit 0
kv_expect_restored
[ "$(title)" = kolvandra-e2e ] || kv_fail "the run set the title: '$(title)'"
cmp -s "$data/CURFILE.DTA" "$KV_WORK/curfile.before" || kv_fail "CURFILE.DTA changed"
echo "PASS"
