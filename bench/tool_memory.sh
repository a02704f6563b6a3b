#!/bin/bash
# Peak memory of the data tools over large files, beside cat and Python's csv module doing the
# same reading or writing, in the same run: --check over a back review file of 1,000,000 records
# (256 MB) and history files of 200 MB (one of score lines, one of a single line); --export of
# those verses; --import of the export into an installed directory, and of a file of one 400 MB
# line (refused).
#
# Usage: bench/tool_memory.sh      Environment: BUILD_DIR (default build, the Release tree),
# OLD_BIN (a kolvandra built from an earlier tree, measured beside the current one).
# Large files go to bench/out/tool_memory (git-ignored) and are kept for the next run.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
OUT=$ROOT/bench/out/tool_memory
BIN=$BUILD_DIR/kolvandra
mkdir -p "$OUT"

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j4 --target kolvandra >/dev/null

# The large files, made once.
back=$OUT/backrevw-1000000.dta
scores=$OUT/monthcur-200mb
line=$OUT/monthbak-200mb
long_import=$OUT/one-line-400mb.tsv
[ -f "$back" ] || python3 "$ROOT/bench/make_backrevw.py" 1000000 "$back"
[ -f "$scores" ] || python3 - "$scores" <<'EOF'
import sys
with open(sys.argv[1], "wb") as out:
    block = b".5\r\n.6666667\r\n1\r\n0\r\n" * 4096
    for _ in range(200 * 1024 * 1024 // len(block)):
        out.write(block)
    out.write(b"\x1a")
EOF
[ -f "$line" ] || python3 - "$line" <<'EOF'
import sys
with open(sys.argv[1], "wb") as out:
    for _ in range(200):
        out.write(b"1" * (1024 * 1024))
    out.write(b"\r\n\x1a")
EOF
[ -f "$long_import" ] || python3 - "$long_import" <<'EOF'
import sys
with open(sys.argv[1], "wb") as out:
    out.write(b"topic\treference\ttext\nT\tR\t")
    for _ in range(400):
        out.write(b"x" * (1024 * 1024))
    out.write(b"\n")
EOF

# installed DIR: a data directory as installed, last run today.
installed() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$BUILD_DIR"/data/* "$1"/
  sed -i "1s/^\"[^\"]*\",\"[^\"]*\",\"[^\"]*\"/$(date +'"%Y","%m","%d"')/" "$1/PREVDATA"
}
big=$OUT/data
installed "$big"
ln -f "$back" "$big/BACKREVW.DTA"
ln -f "$scores" "$big/MONTHCUR"
ln -f "$line" "$big/MONTHBAK"
cat "$back" "$scores" "$line" "$long_import" >/dev/null # into the page cache

# measure NAME COMMAND...: the command's peak resident memory (kB) and wall time.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%M %e" -o "$OUT/time" "$@" >/dev/null 2>"$OUT/err" || true
  read -r kb seconds < <(tail -1 "$OUT/time")
  printf '| %s | %s kB | %s s |\n' "$name" "$kb" "$seconds"
}

python_export='
import csv, sys
with open(sys.argv[1], "rb") as records, open(sys.argv[2], "w", newline="") as out:
    writer = csv.writer(out)
    while record := records.read(256):
        writer.writerow([record[:16].decode("cp437").rstrip(), record[16:32].decode("cp437").rstrip(),
                         record[32:].decode("cp437").rstrip(), "back"])
'
python_read='
import csv, sys
csv.field_size_limit(sys.maxsize)
with open(sys.argv[1], newline="") as f:
    sum(1 for _ in csv.reader(f))
'

tools() { # BIN LABEL
  local bin=$1 label=$2 fresh=$OUT/fresh
  measure "$label --check" "$bin" --dir "$big" --check
  measure "$label --export FILE.csv" "$bin" --dir "$big" --export "$OUT/verses.csv"
  measure "$label --export - (tab-separated)" "$bin" --dir "$big" --export -
  installed "$fresh"
  measure "$label --import FILE.csv (1,000,000 verses)" "$bin" --dir "$fresh" --import "$OUT/verses.csv"
  installed "$fresh"
  measure "$label --import, one line of 400 MB (refused)" "$bin" --dir "$fresh" --import "$long_import"
  rm -rf "$fresh"
}

echo "| what | peak memory | time |"
echo "|---|---|---|"
measure "cat of the three files --check reads" cat "$back" "$scores" "$line"
tools "$BIN" kolvandra
measure "cat FILE.csv" cat "$OUT/verses.csv"
measure "python3 csv.writer of the back review" python3 -c "$python_export" "$back" "$OUT/python.csv"
measure "python3 csv.reader of FILE.csv" python3 -c "$python_read" "$OUT/verses.csv"
measure "python3 csv.reader, one line of 400 MB (field_size_limit raised)" python3 -c "$python_read" "$long_import"
if [ -n "${OLD_BIN:-}" ]; then tools "$OLD_BIN" "before:"; fi
