#!/bin/bash
# Checks that a binary is built hardened, as lintian asks of a package: a position-independent
# executable, relocations read-only (RELRO) and bound at start (BIND_NOW), the stack protector,
# and, with --fortified, the C library's checked calls (_FORTIFY_SOURCE). Prints what is missing
# and exits 1 when something is.
#
#   tools/check_hardening.sh BINARY [--fortified]
set -u
binary=$1 fortified=${2:-}
command -v readelf >/dev/null 2>&1 || { echo "readelf is needed (apt-get install binutils)"; exit 1; }
faults=0
missing() { echo "$binary: $1"; faults=1; }
readelf -h "$binary" | grep -q 'Type: *DYN' || missing "not a position-independent executable"
readelf -lW "$binary" | grep -q 'GNU_RELRO' || missing "no read-only relocations (-z relro)"
readelf -dW "$binary" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' ||
  missing "relocations not bound at start (-z now)"
symbols=$(readelf --dyn-syms -W "$binary")
grep -q ' __stack_chk_fail' <<<"$symbols" || missing "no stack protector"
if [ "$fortified" = --fortified ]; then
  grep -Eq ' __[a-z]+_chk(@|$)' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
    missing "no checked C library calls (_FORTIFY_SOURCE)"
fi
[ $faults = 0 ] && echo "hardening: PIE, RELRO, BIND_NOW, stack protector${fortified:+, fortified calls}"
exit $faults
