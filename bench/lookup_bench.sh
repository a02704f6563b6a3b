#!/bin/bash
# The cost of one look-up: `kolvandra --lookup REFERENCE` against `diatheke -b MODULE -k
# REFERENCE` (the SWORD library's own command-line reader), the same references in the same
# run, each process started afresh, the two taking turns.
#
# Usage: bench/lookup_bench.sh [ROUNDS]     (default 20)
# Environment: BUILD_DIR (default build: the optimised tree of `make build`), MODULE (default
# engKJV2006eb, the King James module of sword-text-kjv).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-20}
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
MODULE=${MODULE:-engKJV2006eb}
command -v diatheke >/dev/null || { echo "diatheke is needed (make bench installs it)" >&2; exit 1; }

echo "building $BUILD_DIR/kolvandra (Release)" >&2
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j4 --target kolvandra >/dev/null

# seconds COMMAND...: the wall time of one run, its output discarded; a failure ends the bench.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  echo "$EPOCHREALTIME - $start" | bc -l
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "| reference | kolvandra --lookup ms (median) | diatheke ms (median) |"
echo "|---|---|---|"
for reference in "Heb 11:1" "1 Cor 13:4-5" "Ps 23:1-3" "Gen 1:31-2:1"; do
  # Both once first, so that the module's files are in the page cache for both.
  seconds diatheke -b "$MODULE" -k "$reference" >/dev/null
  ours=() theirs=()
  for ((round = 1; round <= ROUNDS; round++)); do
    ours+=("$(seconds env KOLVANDRA_BIBLE="$MODULE" "$BUILD_DIR/kolvandra" --lookup "$reference")")
    theirs+=("$(seconds diatheke -b "$MODULE" -k "$reference")")
  done
  printf '| %s | %.2f | %.2f |\n' "$reference" \
    "$(printf '%s\n' "${ours[@]}" | median | awk '{ print $1 * 1000 }')" \
    "$(printf '%s\n' "${theirs[@]}" | median | awk '{ print $1 * 1000 }')"
done
