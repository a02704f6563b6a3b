# Helpers for the end-to-end tests: the real binary in a detached tmux session of 80 x 25.
#
#   source "$(dirname "$0")/lib.sh"
#   kv_init "$1"                    # the binary; fails (never skips) without tmux
#   kv_make_data_dir "$KV_WORK/data" # the build tree's data files, last run today
#   kv_start --dir "$KV_WORK/data" --mono
#   kv_wait_for "WELCOME TO"; kv_keys Space; ...; kv_keys F10
#   kv_expect_exit 0; kv_expect_restored
#
# Each test runs on a tmux server of its own (its own socket), which kv_cleanup ends on exit.

set -u

# The script's arguments: the binary, and for a script in parts (kv_run_parts) the part to run.
KV_BINARY_ARG=${1:-}
KV_PART=${2:-}

# Seconds to wait for a text or the end of the program: a bound for a run that has gone wrong,
# never a pause; the sanitized program on two loaded cores can take seconds for one screen.
KV_TIMEOUT=${KV_TIMEOUT:-30}

kv_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${KV_SOCKET:-}" ] && kv_tmux has-session -t kv 2>/dev/null; then
    echo "--- the pane:" >&2
    kv_tmux capture-pane -p -t kv >&2 || true
    echo "---" >&2
  fi
  if [ -s "${KV_WORK:-/nonexistent}/stderr" ]; then
    echo "--- the program's standard error:" >&2
    cat "$KV_WORK/stderr" >&2
  fi
  exit 1
}

kv_tmux() {
  LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L "$KV_SOCKET" "$@"
}

kv_cleanup() {
  if [ -n "${KV_SOCKET:-}" ]; then tmux -L "$KV_SOCKET" kill-server 2>/dev/null || true; fi
  if [ -n "${KV_WORK:-}" ]; then rm -rf "$KV_WORK"; fi
}

# kv_init BINARY: checks the tools, makes the work directory ($KV_WORK, with an empty current
# directory $KV_WORK/cwd and an empty home $KV_WORK/home) and arranges the cleanup.
kv_init() {
  command -v tmux >/dev/null 2>&1 || kv_fail "tmux is needed for the end-to-end tests (apt-get install tmux)"
  [ $# -ge 1 ] && [ -x "$1" ] || kv_fail "no program to test: '${1:-}'"
  KV_BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  KV_DATA_SOURCE=$(dirname "$KV_BIN")/data
  [ -f "$KV_DATA_SOURCE/PREVDATA" ] || kv_fail "no data files in $KV_DATA_SOURCE"
  KV_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kolvandra-e2e.XXXXXX")
  KV_SOCKET="kolvandra-e2e-$$-$RANDOM"
  mkdir -p "$KV_WORK/cwd" "$KV_WORK/home"
  trap kv_cleanup EXIT
}

# kv_today_prevdata FILE: sets the last run in PREVDATA to today, so no missed days are asked.
kv_today_prevdata() {
  local today
  today=$(date +'"%Y","%m","%d"')
  sed -i "1s/^\"[^\"]*\",\"[^\"]*\",\"[^\"]*\"/$today/" "$1"
}

# kv_make_data_dir DIR: a data directory with the files installed with the program.
kv_make_data_dir() {
  mkdir -p "$1"
  cp "$KV_DATA_SOURCE"/* "$1"/
  kv_today_prevdata "$1/PREVDATA"
}

# kv_start ARGS...: starts the program with ARGS in the session, from $KV_WORK/cwd, with HOME
# and XDG_DATA_HOME inside $KV_WORK, in a terminal of $KV_COLUMNS x $KV_LINES (default 80 x 25),
# and no core file written. Its exit status lands in $KV_WORK/status, the terminal modes after it
# in $KV_WORK/stty; the pane then stays open for inspection. Called again, it starts the program
# anew in the same pane, cleared, on the same tmux server.
kv_start() {
  local args="" a
  for a in "$@"; do args="$args '$(printf %s "$a" | sed "s/'/'\\\\''/g")'"; done
  cat >"$KV_WORK/run.sh" <<EOF
cd '$KV_WORK/cwd'
ulimit -c 0
export HOME='$KV_WORK/home' XDG_DATA_HOME='$KV_WORK/xdg' LANG=C.UTF-8 LC_ALL=C.UTF-8
unset KOLVANDRA_DIR KOLVANDRA_DISPLAY KOLVANDRA_PRINTER KOLVANDRA_COMPARE NO_COLOR
${KV_ENV:-}
'$KV_BIN' $args 2>'$KV_WORK/stderr'
echo \$? >'$KV_WORK/status.tmp'
stty -a >'$KV_WORK/stty' 2>&1
mv '$KV_WORK/status.tmp' '$KV_WORK/status'
exec sleep infinity
EOF
  rm -f "$KV_WORK/status" "$KV_WORK/stty"
  if kv_tmux has-session -t kv 2>/dev/null; then
    kv_tmux respawn-pane -k -t kv "sh '$KV_WORK/run.sh'" || kv_fail "tmux could not restart the pane"
    return 0
  fi
  kv_tmux -f /dev/null new-session -d -x "${KV_COLUMNS:-80}" -y "${KV_LINES:-25}" -s kv \
    "sh '$KV_WORK/run.sh'" ||
    kv_fail "tmux could not start a session"
  kv_tmux set-option -t kv status off >/dev/null
}

kv_screen() {
  kv_tmux capture-pane -p -t kv
}

# kv_keys KEY...: tmux key names (Enter, Space, F10, Escape) or literal texts. Esc followed at
# once by a letter is Alt with that letter: after Escape, wait for what it does before the next
# key.
kv_keys() {
  local key
  for key in "$@"; do
    kv_tmux send-keys -t kv "$key"
  done
}

# kv_pid: the process id of the program running in the session.
kv_pid() {
  pgrep -P "$(kv_pane_flag pane_pid)" -x kolvandra
}

# kv_type TEXT: the characters of TEXT, none of them taken as a key name.
kv_type() {
  kv_tmux send-keys -t kv -l -- "$1"
}

# kv_lines TEXT...: each TEXT typed (kv_type) and ended with Enter, as a line input takes it.
kv_lines() {
  local line
  for line in "$@"; do
    kv_type "$line"
    kv_keys Enter
  done
}

# kv_count_bells: tmux counts the bells of the session from now on, in the server itself;
# kv_bells prints the count. A bell is counted before tmux answers the next command after showing
# what followed it; bells close together are counted as one.
kv_count_bells() {
  kv_tmux set-option -g monitor-bell on
  kv_tmux set-option -g bell-action any
  kv_tmux set-option -g @bells 0
  kv_tmux set-hook -g alert-bell 'set-option -gF @bells "#{e|+:#{@bells},1}"'
}
kv_bells() {
  kv_tmux show-options -gv @bells
}

# kv_wait_until CONDITION: evaluates the shell text CONDITION every 0.1 s until it holds, for up
# to $KV_TIMEOUT s; fails (status 1) when it never does, and leaves saying what is wrong to the
# caller.
kv_wait_until() {
  local limit=$(( KV_TIMEOUT * 10 )) i=0
  while [ $i -lt $limit ]; do
    if eval "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# kv_wait_for TEXT [SECONDS]: waits until the pane shows TEXT.
kv_wait_for() {
  local limit=$(( ${2:-$KV_TIMEOUT} * 10 )) i=0
  while [ $i -lt $limit ]; do
    if kv_screen | grep -qF -- "$1"; then return 0; fi
    [ -f "$KV_WORK/status" ] && kv_fail "the program ended (status $(cat "$KV_WORK/status")) before showing '$1'"
    sleep 0.1
    i=$((i + 1))
  done
  kv_fail "'$1' did not appear within ${2:-$KV_TIMEOUT} s"
}

# kv_wait_gone TEXT [SECONDS]: waits until the pane no longer shows TEXT.
kv_wait_gone() {
  local limit=$(( ${2:-$KV_TIMEOUT} * 10 )) i=0
  while [ $i -lt $limit ]; do
    if ! kv_screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  kv_fail "'$1' was still shown after ${2:-$KV_TIMEOUT} s"
}

# kv_expect_at ROW COLUMN TEXT: the pane shows TEXT from that row and column (counted from 1)
# within $KV_TIMEOUT s; keys sent just before may still be on their way.
kv_expect_at() {
  local line limit=$(( KV_TIMEOUT * 10 )) i=0
  while :; do
    line=$(kv_screen | sed -n "${1}p")
    # Columns count characters, not bytes.
    line=$(printf '%s' "$line" | LC_ALL=C.UTF-8 cut -c"$2"-)
    case "$line" in
      "$3"*) return 0 ;;
    esac
    i=$((i + 1))
    [ $i -lt $limit ] || break
    sleep 0.1
  done
  kv_fail "row $1 from column $2 shows '$line', expected '$3'"
}

# kv_expect_exit STATUS: waits for the program to end and checks its exit status.
kv_expect_exit() {
  local limit=$(( KV_TIMEOUT * 10 )) i=0
  while [ ! -f "$KV_WORK/status" ]; do
    [ $i -lt $limit ] || kv_fail "the program did not end within $KV_TIMEOUT s"
    sleep 0.1
    i=$((i + 1))
  done
  local status
  status=$(cat "$KV_WORK/status")
  [ "$status" = "$1" ] || kv_fail "exit status $status, expected $1"
}

# kv_pane_flag FORMAT: a tmux format of the pane, e.g. alternate_on or cursor_flag.
kv_pane_flag() {
  kv_tmux display-message -p -t kv "#{$1}"
}

# kv_expect_restored: after the end, the normal screen, the cursor shown, echo and line mode on.
kv_expect_restored() {
  [ "$(kv_pane_flag alternate_on)" = 0 ] || kv_fail "the terminal was left on the alternate screen"
  [ "$(kv_pane_flag cursor_flag)" = 1 ] || kv_fail "the cursor was left hidden"
  grep -qw -- '-icanon' "$KV_WORK/stty" && kv_fail "line mode was left off: $(cat "$KV_WORK/stty")"
  grep -qw -- '-echo' "$KV_WORK/stty" && kv_fail "echo was left off: $(cat "$KV_WORK/stty")"
  grep -qw -- 'icanon' "$KV_WORK/stty" || kv_fail "no terminal modes recorded: $(cat "$KV_WORK/stty")"
  return 0
}

# kv_through_to_menu: from the title screen to the main menu, answering the date question
# with Y and the last-day question with N; returns once the menu takes function keys.
kv_through_to_menu() {
  kv_wait_for "WELCOME TO"
  kv_keys Space
  kv_wait_gone "WELCOME TO"
  kv_wait_for "Press any key to continue"
  kv_from_acknowledgement_to_menu
}

# kv_from_acknowledgement_to_menu: the same from the acknowledgement screen on, for a test that
# looks at that screen first.
kv_from_acknowledgement_to_menu() {
  kv_keys Space
  kv_wait_for "TODAY'S DATE? (Y/N)"
  kv_shown_date
  kv_keys y
  kv_wait_for "(L)AST DAY OF THE MONTH."
  kv_keys n
  kv_wait_menu
}

# kv_wait_menu: waits until the main menu is drawn; its function keys are on before its lines
# are drawn, so a key sent now is taken.
kv_wait_menu() {
  kv_wait_for "F10) QUIT"
}

# kv_shown_date: the date the program asks about ("IS MM-DD-YYYY TODAY'S DATE?") into $KV_DATE,
# the date of the run even when the test runs across midnight.
kv_shown_date() {
  KV_DATE=$(kv_screen | sed -n "s/.*IS \([0-9][0-9]-[0-9][0-9]-[0-9]\{4\}\) TODAY'S DATE.*/\1/p")
  [ -n "$KV_DATE" ] || kv_fail "no date shown in the date question"
}

# kv_run_parts PART...: a script in parts, each a shell function of it: runs the part the
# script's second argument names, else every part in turn, each in a work directory of its own.
# CMakeLists.txt reads this line (the script's last) and makes each part a ctest test.
kv_run_parts() {
  local part
  if [ -n "$KV_PART" ]; then
    case " $* " in
      *" $KV_PART "*) set -- "$KV_PART" ;;
      *) kv_fail "no part '$KV_PART' in: $*" ;;
    esac
  fi
  for part in "$@"; do
    echo "part $part"
    kv_init "$KV_BINARY_ARG"
    "$part"
    kv_cleanup
  done
  echo "PASS"
}
