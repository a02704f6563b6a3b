#!/bin/bash
# A full disk on the real kernel: the data directory on a small tmpfs, filled up to a page or two.
# A full disk writes what fits and refuses the rest; every append it cuts short is undone, so that
# each file holds what it held before: a history file keeps its end mark (none of a score cut
# off), and --import adds all its verses or none. Mounting needs root; elsewhere the test says
# so and passes (the in-memory loops and the file size limit test cut writes short too).
source "$(dirname "$0")/lib.sh"
kv_init "$1"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: mounting a small tmpfs needs root"
  exit 0
fi
disk="$KV_WORK/disk"
data="$disk/data"
mkdir -p "$disk"
mount -t tmpfs -o size=256k tmpfs "$disk" || kv_fail "cannot mount a tmpfs on $disk"
# The program ends with the tmux server first, so that nothing holds the disk when it goes.
trap 'kv_tmux kill-server 2>/dev/null; umount "$disk" 2>/dev/null || umount -l "$disk"; kv_cleanup' EXIT
kv_make_data_dir "$data"

# leave_free PAGES: fills the disk up, then frees that many pages of 4 KB.
leave_free() {
  rm -f "$disk/filler"
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
  truncate -s "-$(($1 * 4096))" "$disk/filler"
}

# The end mark three bytes before a page boundary: the score 1, its CR LF and the new mark need
# four, and the page after it is not free.
month="$KV_WORK/MONTHCUR"
{
  for i in $(seq 1 1022); do printf '.5\r\n'; done
  printf '.25\r\n\032'
} >"$month"
[ "$(stat -c %s "$month")" = 4094 ] || kv_fail "the month file is $(stat -c %s "$month") bytes"
printf '"T","R","W"\r\n' >"$data/CURFILE.DTA"
printf '\032' >>"$data/CURFILE.DTA"
# No page free, and one (which the journal takes).
for pages in 0 1; do
  echo "a current review's score cut short where the disk ends ($pages pages free): MONTHCUR as it was"
  cp "$month" "$data/MONTHCUR"
  kv_start --dir "$data" --mono
  kv_through_to_menu
  leave_free $pages
  kv_keys F2
  kv_wait_for "THE VERSE FOR YOU TO QUOTE IS"
  kv_keys F10
  kv_wait_for "Please indicate if you quoted the verse"
  kv_keys c
  kv_expect_exit 1
  grep -q "disk full" "$KV_WORK/stderr" || kv_fail "not a full disk: $(cat "$KV_WORK/stderr")"
  cmp -s "$data/MONTHCUR" "$month" || kv_fail "MONTHCUR changed: $(tail -c 16 "$data/MONTHCUR" | od -c)"
  [ -e "$data/.kolvandra-journal" ] && kv_fail "the journal was left"
  rm -f "$disk/filler"
done

echo "--import onto a disk that fills up: nothing imported"
cp "$data/BACKREVW.DTA" "$KV_WORK/back"
{
  printf 'topic\treference\ttext\n'
  for n in $(seq 1 60); do printf 'T%s\tR%s\tThe words of verse %s.\n' "$n" "$n" "$n"; done
} >"$KV_WORK/import.tsv"
leave_free 2
"$KV_BIN" --dir "$data" --import "$KV_WORK/import.tsv" >"$KV_WORK/out" 2>"$KV_WORK/err" &&
  kv_fail "the import went on: $(cat "$KV_WORK/out")"
# The disk fills up while the checked verses wait in the scratch file, or while they are appended.
grep -q -e "BACKREVW.DTA: disk full" -e "the scratch file: No space left on device" "$KV_WORK/err" ||
  kv_fail "not a full disk: $(cat "$KV_WORK/err")"
cmp -s "$data/BACKREVW.DTA" "$KV_WORK/back" || kv_fail "BACKREVW.DTA holds a part of the import"
[ -e "$data/.kolvandra-journal" ] && kv_fail "the journal was left"
echo "ok"
