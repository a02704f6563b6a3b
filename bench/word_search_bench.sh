#!/bin/bash
# The word search over a back review file of 1,000,000 records (256 MB, in the page cache), run
# by the real program through a pseudo-terminal, side by side with the reference scan over the
# same file; and the program's peak memory for 10,000 and 1,000,000 records.
#
# Usage: bench/word_search_bench.sh [ROUNDS]     (default 5)
# Environment: BUILD_DIR (default build: the optimised tree of `make build`), REFSCAN_SRC
# (default bench/refscan.c), KEY_WORD (default QUEST: it matches no text), OLD_BIN (a kolvandra
# built from an earlier tree, run in the same rounds, over data directories of its own).
# Large files go to bench/out/ (git-ignored); they are kept for the next run.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-5}
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
REFSCAN_SRC=${REFSCAN_SRC:-$ROOT/bench/refscan.c}
KEY_WORD=${KEY_WORD:-QUEST}
OUT=$ROOT/bench/out/word_search
mkdir -p "$OUT"

echo "building $BUILD_DIR/kolvandra (Release) and the reference scan" >&2
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j4 --target kolvandra >/dev/null
gcc -O2 -o "$OUT/refscan" "$REFSCAN_SRC"

# make_data DIR RECORDS: a data directory as installed, last run today, with a back review
# file of RECORDS records.
make_data() {
  local dir=$1 records=$2 file=$OUT/backrevw-$2.dta
  if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" != $((records * 256)) ]; then
    echo "writing $file" >&2
    python3 "$ROOT/bench/make_backrevw.py" "$records" "$file"
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$BUILD_DIR"/data/* "$dir"/
  sed -i "1s/^\"[^\"]*\",\"[^\"]*\",\"[^\"]*\"/$(date +'"%Y","%m","%d"')/" "$dir/PREVDATA"
  ln -f "$file" "$dir/BACKREVW.DTA"
  cat "$file" >/dev/null  # into the page cache
}

# refscan_seconds FILE: the wall time of one reference scan.
refscan_seconds() {
  local start=$EPOCHREALTIME matches
  matches=$("$OUT/refscan" "$1" "$KEY_WORD")
  [ "$matches" = 0 ] || { echo "the key word matches $matches texts" >&2; exit 1; }
  echo "$EPOCHREALTIME - $start" | bc -l
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

make_data "$OUT/data-10000" 10000
make_data "$OUT/data-1000000" 1000000
if [ -n "${OLD_BIN:-}" ]; then
  make_data "$OUT/old-data-10000" 10000
  make_data "$OUT/old-data-1000000" 1000000
fi
big=$OUT/backrevw-1000000.dta

# search BINARY DATA_DIR: one search by the program, "seconds peak_kB".
search() { python3 "$ROOT/bench/search_driver.py" "$1" "$2" "$KEY_WORD"; }

program_times=() refscan_times=() peaks_big=() peaks_small=()
old_times=() old_peaks_big=() old_peaks_small=()
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= ROUNDS; round++)); do
  refscan_times+=("$(refscan_seconds "$big")")
  read -r seconds peak < <(search "$BUILD_DIR/kolvandra" "$OUT/data-1000000")
  program_times+=("$seconds")
  peaks_big+=("$peak")
  read -r _ peak < <(search "$BUILD_DIR/kolvandra" "$OUT/data-10000")
  peaks_small+=("$peak")
  line=$(printf 'round %d: refscan %.3f s, program %.3f s' "$round" "${refscan_times[-1]}" "$seconds")
  if [ -n "${OLD_BIN:-}" ]; then
    read -r seconds peak < <(search "$OLD_BIN" "$OUT/old-data-1000000")
    old_times+=("$seconds")
    old_peaks_big+=("$peak")
    read -r _ peak < <(search "$OLD_BIN" "$OUT/old-data-10000")
    old_peaks_small+=("$peak")
    line+=$(printf ', old program %.3f s' "$seconds")
  fi
  echo "$line"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

ref=$(printf '%s\n' "${refscan_times[@]}" | median)
prog=$(printf '%s\n' "${program_times[@]}" | median)
ratio=$(echo "$prog / $ref" | bc -l)
printf 'median over %d rounds, 1,000,000 records: refscan %.3f s, program %.3f s, ratio %.2f (goal 0.5, limit 2)\n' \
  "$ROUNDS" "$ref" "$prog" "$ratio"
echo "program peak memory (VmHWM, kB): 10,000 records: ${peaks_small[*]}; 1,000,000 records: ${peaks_big[*]}"
if [ -n "${OLD_BIN:-}" ]; then
  old=$(printf '%s\n' "${old_times[@]}" | median)
  printf 'old program (%s): %.3f s, ratio %.2f\n' "$OLD_BIN" "$old" "$(echo "$old / $ref" | bc -l)"
  echo "old program peak memory (VmHWM, kB): 10,000 records: ${old_peaks_small[*]}; 1,000,000 records: ${old_peaks_big[*]}"
fi
awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }' || { echo "FAIL: the search takes more than twice the reference scan" >&2; exit 1; }
