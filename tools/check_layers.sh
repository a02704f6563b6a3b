#!/bin/bash
# Checks the layers of the code: each folder includes only the folders below it, and only the
# system parts of the console (console/env, console/terminal) include POSIX, curses or terminfo
# headers, and only bible/ the SWORD library's (the headers it installs in /usr/include/sword).
# Only the console's own folders reach the machine (console/pc/machine.h) and the file layer's
# calls (console/dos/file_calls.h); the layers above call the console's operations.
# Prints every offending include and exits 1 when there is one.
#
#   tools/check_layers.sh [SOURCE_DIR]
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2

# What each folder may include, besides the C++ library and itself.
declare -A allowed=(
  [console/env]=""
  [console/pc]="console/env"
  [console/dos]="console/env console/pc"
  [console/terminal]="console/env console/pc"
  [console/launcher]="console/env console/pc console/dos console/terminal"
  [bible]="console/env console/pc console/dos"
  [shell/common]="console/pc console/dos"
  [verses/common]="console/pc console/dos shell/common"
  [records]="console/pc console/dos shell/common verses/common"
  [verses]="console/pc console/dos shell/common verses/common records"
  [params]="console/pc console/dos shell/common verses/common"
  [shell]="console/pc console/dos shell/common verses/common records verses params"
  [datatools]="console/env console/pc console/dos shell/common verses/common records bible"
)
system_headers='^(unistd|fcntl|dirent|poll|spawn|termios|pwd|signal|curses|ncurses|term|langinfo|sys/[a-z_]+)\.h$'

faults=0
for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      if [[ $line =~ ^#include\ \"([^\"]+)/[^/\"]+\.h\" ]]; then
        included=${BASH_REMATCH[1]}
        ok=0
        for layer in "$folder" ${allowed[$folder]}; do
          [ "$included" = "$layer" ] && ok=1
        done
        if [ $ok = 0 ]; then
          echo "$file: $line (a folder $folder may not include)"
          faults=$((faults + 1))
        fi
        if [[ $folder != console/* && $line =~ console/(pc/machine|dos/file_calls)\.h ]]; then
          echo "$file: $line (only the console reaches the machine)"
          faults=$((faults + 1))
        fi
      elif [[ $line =~ ^#include\ \<([^\>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        if [[ $header =~ $system_headers ]] && [ "$folder" != console/env ] &&
           [ "$folder" != console/terminal ]; then
          echo "$file: $line (a system header outside console/env and console/terminal)"
          faults=$((faults + 1))
        fi
        if [[ $header == sword/* || -e /usr/include/sword/$header ]] && [ "$folder" != bible ]; then
          echo "$file: $line (a SWORD header outside bible)"
          faults=$((faults + 1))
        fi
      fi
    done <"$file"
  done
done
[ $faults = 0 ] || exit 1
echo "layers: every include goes down"
