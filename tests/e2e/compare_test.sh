#!/bin/bash
# The comparison in a real terminal (--compare, KOLVANDRA_COMPARE=1): at the grading screen the
# verse's words the typing missed are marked in reverse video (80 columns) and row 12 counts the
# words typed. Without it every screen is as ever: the rest of the suite runs without it.
source "$(dirname "$0")/lib.sh"
CELLS="$(dirname "$0")/cells.py"

# cell ROW COLUMN: the cell as cells.py prints it.
cell() {
  kv_tmux capture-pane -p -e -N -t kv | python3 "$CELLS" "$1" "$2"
}

# drill ARGS...: the program on a data directory of one verse, to its grading screen with
# "God is" typed.
drill() {
  kv_make_data_dir "$KV_WORK/data"
  printf '"LOVE","1 John 4:8","God is love."\r\n\032' >"$KV_WORK/data/CURFILE.DTA"
  kv_start --dir "$KV_WORK/data" --mono "$@"
  kv_through_to_menu
  kv_keys F2
  kv_wait_for "THE VERSE FOR YOU TO QUOTE IS"
  kv_type "God is"
  kv_wait_for "God is"
  kv_keys F10
  kv_wait_for "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly."
}

on() {
  drill --compare
  kv_expect_at 12 1 "2 of 3 words"
  # "love." stands on row 3 from column 8: marked; "God" before it is not.
  cell 3 8 | grep -q reverse || kv_fail "the missed word is not marked: $(cell 3 8)"
  cell 3 1 | grep -q reverse && kv_fail "a word typed is marked: $(cell 3 1)"
  kv_keys c
  kv_wait_menu
  kv_keys F10
  kv_expect_exit 0
  kv_expect_restored
}

variable() {
  KV_ENV="export KOLVANDRA_COMPARE=1" drill
  kv_expect_at 12 1 "2 of 3 words"
  kv_keys c
  kv_wait_menu
  kv_keys F10
  kv_expect_exit 0
}

kv_run_parts on variable
