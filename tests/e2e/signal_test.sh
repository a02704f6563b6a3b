#!/bin/bash
# Every signal that ends the program leaves the terminal restored and the status 128 + the
# signal's number. SIGINT is noted and ends the program at its next key wait; the others restore
# the terminal in their handler and end the program by their default action (those that dump
# core still try to: the run writes no core file).
source "$(dirname "$0")/lib.sh"

# signals NAME...: each signal sent to the program at the main menu.
signals() {
  local name number
  kv_make_data_dir "$KV_WORK/data"
  for name in "$@"; do
    number=$(kill -l "$name") || kv_fail "no signal $name here"
    echo "SIG$name at the main menu: status $((128 + number)), the terminal restored"
    kv_start --dir "$KV_WORK/data" --mono
    kv_through_to_menu
    kill -s "$name" "$(kv_pid)" || kv_fail "no program to signal"
    kv_expect_exit $((128 + number))
    kv_expect_restored
  done
}

noted() { signals INT; }
core_dumping() { signals QUIT ILL ABRT FPE SEGV BUS TRAP XCPU; }
terminating() { signals USR1 USR2 ALRM VTALRM PWR; }
real_time() { signals RTMIN RTMIN+5 RTMAX; }

kv_run_parts noted core_dumping terminating real_time
