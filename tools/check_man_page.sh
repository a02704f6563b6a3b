#!/bin/bash
# Checks the manual page: groff reads it without a single warning, every option that --help
# shows is described in it, and its footer names the version --version says. Prints what is
# wrong and exits 1 when something is.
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
version=$("$binary" --version)
footer=$(grep -m 1 '^\.TH ' "$page" | cut -d '"' -f 2)
[ "$footer" = "$version" ] || { echo "$page: its footer says '$footer', --version '$version'"; faults=1; }
[ $faults = 0 ] && echo "man page: groff gives no warning, every option is described, the version is $version"
exit $faults
