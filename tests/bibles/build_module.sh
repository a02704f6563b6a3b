#!/bin/bash
# Builds one of the tests' Bible modules into a module folder with SWORD's own tools: the
# configuration NAME.conf, and its text NAME.osis (an OSIS document, for osis2mod) or NAME.imp
# (entries as the module stores them, for imp2vs), compressed as the Debian modules are.
#
#   build_module.sh CONF SOURCE FOLDER
set -euo pipefail
conf=$1 source=$2 folder=$3
data=$(sed -n 's|^DataPath=\./||p' "$conf")
[ -n "$data" ] || { echo "$conf: no DataPath" >&2; exit 1; }
versification=$(sed -n 's|^Versification=||p' "$conf")
log="$folder/$(basename "$conf" .conf).log"
rm -rf "${folder:?}/$data"
mkdir -p "$folder/$data" "$folder/mods.d"
case $source in
  *.osis) osis2mod "$folder/$data" "$source" -z z -v "${versification:-KJV}" >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; } ;;
  *.imp) imp2vs "$source" -z z -v "${versification:-KJV}" -o "$folder/$data" >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; } ;;
  *) echo "$source: neither .osis nor .imp" >&2; exit 1 ;;
esac
# The configuration last: the module is listed only once its files are whole.
cp "$conf" "$folder/mods.d/"
