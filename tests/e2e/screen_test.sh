#!/bin/bash
# How the screens reach a real terminal: the colours and attributes of the cells as tmux holds
# them (capture-pane -e), in colour, in mono, with NO_COLOR and outside UTF-8; the screen shown
# while a printer FIFO is not read; the error handler's message left on a terminal that keeps
# the last screen; Ctrl-Z and SIGTSTP suspending the program under a shell's job control, and
# the whole screen drawn again at fg.
source "$(dirname "$0")/lib.sh"
CELLS="$(dirname "$0")/cells.py"

# cell ROW COLUMN: the character and attributes tmux holds at that place.
cell() {
  kv_tmux capture-pane -p -e -N -t kv | python3 "$CELLS" "$1" "$2"
}

# expect_cell ROW COLUMN EXPECTED WHAT
expect_cell() {
  local found
  found=$(cell "$1" "$2")
  [ "$found" = "$3" ] || kv_fail "$4: row $1 column $2 is '$found', expected '$3'"
}

# expect_blank ROW COLUMN BACKGROUND WHAT: a blank shows only its background.
expect_blank() {
  local found
  found=$(cell "$1" "$2")
  case "$found" in
    "  fg="*" bg=$3") return 0 ;;
  esac
  kv_fail "$4: row $1 column $2 is '$found', expected a blank on background $3"
}

# pipe_has_room FIFO: whether a write to the FIFO (held open for reading) would go in.
pipe_has_room() {
  python3 -c 'import os, select, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
room = select.poll()
room.register(fd, select.POLLOUT)
sys.exit(0 if room.poll(0) else 1)' "$1"
}

colour() {
  kv_make_data_dir "$KV_WORK/data"
  echo "colour, 16 colours: the border around the 40-column screen in the middle, the menu's colours"
  # A terminal type without background colour erase: every cell is sent, so tmux holds each one.
  KV_ENV="export TERM=tmux-256color" kv_start --dir "$KV_WORK/data" --color
  kv_through_to_menu
  expect_blank 1 20 0 "the border (black) left of the PC screen"
  expect_blank 1 61 0 "the border right of the PC screen"
  expect_blank 2 21 4 "the PC screen's blue"
  expect_cell 1 25 "K fg=14 bg=4" "the title in bright cyan on blue"
  expect_cell 3 30 "* fg=11 bg=4" "the heading in yellow"
  expect_cell 4 21 "═ fg=11 bg=4" "the rule under the heading"
  expect_blank 25 40 4 "the last row of the PC screen"
  echo "colour: the profile's graph in half blocks"
  kv_keys F4
  kv_wait_gone "F10) QUIT"
  kv_wait_until "kv_screen | grep -q '▀'" || kv_fail "the graph shows no half blocks"
  kv_keys Space
  kv_wait_menu
  kv_keys F10
  kv_expect_exit 0
  kv_expect_restored
}

mono() {
  kv_make_data_dir "$KV_WORK/data"
  echo "mono: no colour at all, bright as bold"
  KV_ENV="export TERM=tmux-256color" kv_start --dir "$KV_WORK/data" --mono
  kv_wait_for "WELCOME TO"
  expect_cell 5 30 "═ fg=- bg=- bold" "the title box in bold"
  expect_blank 1 1 - "the terminal's own background"
  kv_tmux send-keys -t kv C-c
  kv_expect_exit 130
  kv_expect_restored

  echo "NO_COLOR: mono on a colour terminal"
  KV_ENV="export TERM=tmux-256color NO_COLOR=1" kv_start --dir "$KV_WORK/data"
  kv_wait_for "WELCOME TO"
  expect_cell 5 30 "═ fg=- bg=- bold" "the title box under NO_COLOR"
  kv_keys Space
  kv_wait_gone "WELCOME TO"
  kv_keys Space
  kv_wait_for "TODAY'S DATE? (Y/N)"
  kv_tmux send-keys -t kv C-c
  kv_expect_exit 130
  kv_expect_restored

  echo "outside UTF-8: ASCII stand-ins, and the colours as in UTF-8"
  KV_ENV="export TERM=tmux-256color LANG=C LC_ALL=C" kv_start --dir "$KV_WORK/data" --color
  kv_wait_for "WELCOME TO"
  kv_screen | grep -q '[═│╒]' && kv_fail "a non-ASCII glyph was sent outside UTF-8"
  expect_cell 5 30 "= fg=10 bg=0" "the title box's stand-in"
  kv_tmux send-keys -t kv C-c
  kv_wait_gone "WELCOME TO"  # the key is taken at the next wait: the acknowledgement screen
  kv_keys Space
  kv_expect_exit 130
  kv_expect_restored
}

printer_fifo() {
  kv_make_data_dir "$KV_WORK/data"
  echo "a printer FIFO nobody reads: PRINTING . . . is on the screen while the program waits"
  mkfifo "$KV_WORK/printer"
  # Held open here at both ends and filled but for room for the heading of the list of misses
  # (about 150 bytes): the verse's first line then waits until the pipe is read.
  exec 3<>"$KV_WORK/printer"
  head -c $((65536 - 180)) /dev/zero >&3
  # Not held by the tmux server the start makes, or the FIFO would never reach its end.
  kv_start --dir "$KV_WORK/data" --mono --printer "$KV_WORK/printer" 3<&-
  kv_through_to_menu
  kv_keys F1
  kv_wait_for "Enter TOPIC, and press ENTER:"
  kv_type NEXT
  kv_keys Enter
  kv_wait_for "If your entry is correct, PRESS the SPACE BAR"
  kv_keys Space
  kv_wait_for "Enter TOPIC, and press ENTER:"
  kv_type "#"
  kv_keys Enter
  kv_wait_menu
  kv_keys F2
  kv_wait_for "THE VERSE FOR YOU TO QUOTE IS"
  kv_keys F10
  kv_wait_for "(C)orrectly or (I)ncorrectly."
  kv_keys i
  kv_wait_menu
  kv_keys F5
  kv_wait_for "If you want the verse printed, hit \"P\"."
  kv_keys p
  kv_wait_for "PRINTING . . ."
  kv_wait_until "! pipe_has_room '$KV_WORK/printer'" || kv_fail "the printer FIFO never filled"
  kv_screen | grep -qF "PRINTING . . ." || kv_fail "PRINTING . . . did not stay while the printer waits"
  # Read to its end: once the program has ended and the test's own end is closed.
  { cat "$KV_WORK/printer" | tr -d '\0' >"$KV_WORK/printed"; } 3<&- &
  kv_wait_menu
  kv_keys F10
  kv_expect_exit 0
  kv_expect_restored
  exec 3<&-
  wait
  grep -q '[A-Za-z]' "$KV_WORK/printed" || kv_fail "nothing reached the printer FIFO"
}

kept_screen() {
  echo "a terminal that keeps the last screen: the error handler's message stays after the end"
  kv_tmux -f /dev/null new-session -d -x 80 -y 25 -s kv "exec sleep infinity" ||
    kv_fail "tmux could not start a session"
  kv_tmux set-option -g alternate-screen off
  mkdir -p "$KV_WORK/xdg/kolvandra"  # an empty default data directory: BV.DTA is missing
  kv_start --mono
  kv_wait_for "WELCOME TO"
  kv_keys Space
  kv_expect_exit 1
  kv_screen | grep -qF "KOLVANDRA overlay file not found" ||
    kv_fail "the error handler's message is not on the terminal after the end"
  kv_expect_restored
}

job_control() {
  kv_make_data_dir "$KV_WORK/data"
  echo "Ctrl-Z and SIGTSTP suspend under job control; fg takes the terminal over and draws it all"
  kv_tmux -f /dev/null new-session -d -x 80 -y 25 -s kv \
    "env -i PATH='$PATH' HOME='$KV_WORK/home' TERM=screen LANG=C.UTF-8 PS1='sh\$ ' bash --norc --noprofile -i"
  kv_tmux set-option -t kv status off >/dev/null
  kv_wait_for 'sh$'
  kv_type "cd '$KV_WORK/cwd' && '$KV_BIN' --dir '$KV_WORK/data' --mono"
  kv_keys Enter
  kv_through_to_menu
  for way in key signal; do
    if [ $way = key ]; then
      kv_tmux send-keys -t kv C-z
    else
      kill -TSTP "$(kv_pid)" || kv_fail "no program to stop"
    fi
    kv_wait_for "Stopped"
    [ "$(kv_pane_flag alternate_on)" = 0 ] || kv_fail "$way: the alternate screen was left on"
    [ "$(kv_pane_flag cursor_flag)" = 1 ] || kv_fail "$way: the cursor was left hidden"
    kv_tmux send-keys -t kv clear Enter
    kv_wait_gone "Stopped"
    kv_type "stty -a >'$KV_WORK/stty'"
    kv_keys Enter
    kv_wait_until '[ -s "$KV_WORK/stty" ]'
    grep -qw -- 'icanon' "$KV_WORK/stty" && grep -qw -- 'echo' "$KV_WORK/stty" ||
      kv_fail "$way: the terminal modes while stopped: $(cat "$KV_WORK/stty")"
    rm -f "$KV_WORK/stty"
    kv_type "fg"
    kv_keys Enter
    kv_wait_for "F10) QUIT"
    kv_wait_for "* * * MAIN MENU * * *"
    kv_wait_for "K O L V A N D R A"
    [ "$(kv_pane_flag alternate_on)" = 1 ] || kv_fail "$way: fg did not take the alternate screen"
  done
  kv_keys F10
  kv_wait_until '[ "$(kv_pane_flag alternate_on)" = 0 ]'
  kv_type 'echo "status $?"'  # fg's status is the program's
  kv_keys Enter
  kv_wait_for "status 0"
}

kv_run_parts colour mono printer_fifo kept_screen job_control
