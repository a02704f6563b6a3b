#!/bin/bash
# Checks the manual page: groff reads it without a single warning, and every option that
# --help shows is described in it. Prints what is wrong and exits 1 when something is.
#
#   tools/check_man_page.sh MAN_PAGE KOLVANDRA_BINARY
set -u
page=$1 binary=$2
command -v groff >/dev/null 2>&1 || { echo "groff is needed (apt-get install groff-base)"; exit 1; }
faults=0
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  faults=1
fi
for option in $("$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "${option//-/\\-}" "$page" || { echo "$page: $option is not described"; faults=1; }
done
[ $faults = 0 ] && echo "man page: groff gives no warning and every option is described"
exit $faults
