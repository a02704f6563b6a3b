#!/bin/bash
# Times the development loop from fresh clones of this repository (its committed HEAD): the first
# screen of `make run`, then each phase of `make test` (its recipe's commands, in order), in wall
# and CPU seconds (user + system, child processes included). Packages must be installed.
#
#   tools/time_loop.sh [CPUS [JOBS]]   # CPUS: a taskset list such as 0,1 (default: all)
#
# JOBS defaults to the number of CPUs the run may use, as `make` does (ctest: three a CPU, as
# `make test` runs it). Prints a Markdown table.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
pin=()
if [ -n "${1:-}" ]; then pin=(taskset -c "$1"); fi
jobs=${2:-$("${pin[@]}" nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvandra-loop.XXXXXX")
socket="kolvandra-loop-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/xdg"  # the program's first run stays in here
mkdir -p "$HOME"

# row NAME TIME-FILE: the last line of the file holds the figures (a failed command's status
# comes before).
row() {
  tail -n 1 "$2" | awk -v name="$1" '{ printf "| %s | %.1f | %.1f |\n", name, $1, $2 + $3 }'
}

# phase NAME COMMAND...: runs COMMAND in the test clone and prints its row.
phase() {
  local name=$1
  shift
  (cd "$work/test" && /usr/bin/time -f "%e %U %S" -o "$work/time" "${pin[@]}" "$@") \
    >"$work/log" 2>&1 || { tail -n 40 "$work/log"; exit 1; }
  row "$name" "$work/time"
}

echo "CPUs: ${1:-all} ($("${pin[@]}" nproc)), jobs: $jobs, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| phase | wall s | CPU s |"
echo "|---|---|---|"

# make run: from the command to the title screen, in a terminal of its own.
git clone -q "$source_dir" "$work/run"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work/run' && /usr/bin/time -f '%e %U %S' -o '$work/run.time' ${pin[*]} make run JOBS=$jobs"
start=$(date +%s.%N)
until tmux -L "$socket" capture-pane -p | grep -q "WELCOME TO"; do
  tmux -L "$socket" has-session 2>/dev/null || { echo "make run ended before its first screen"; exit 1; }
  sleep 0.1
done
screen=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { print end - start }')
tmux -L "$socket" send-keys C-c  # the program ends (130), and with it make and time
until [ -s "$work/run.time" ]; do sleep 0.1; done
tail -n 1 "$work/run.time" |
  awk -v wall="$screen" '{ printf "| make run to the first screen | %.1f | %.1f |\n", wall, $2 + $3 }'

# make test, phase by phase, in another fresh clone.
git clone -q "$source_dir" "$work/test"
phase "make setup" make setup
phase "make format" make format
phase "configure build-asan" cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DKOLVANDRA_SANITIZE=ON -DKOLVANDRA_WERROR=ON
phase "build build-asan: program and tests" cmake --build build-asan -j "$jobs" --target tests
phase "ctest build-asan: the whole suite" sh -c "cd build-asan && ctest -j $((jobs * 3)) --output-on-failure"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
