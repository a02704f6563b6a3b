#!/bin/bash
# Checks the layers of the code: each folder includes only the folders below it, and only the
# system parts of the console (console/env, console/terminal) include POSIX, curses or terminfo
# headers, and only bible/ the SWORD library's (the headers it installs in /usr/include/sword).
# Only the console's own folders reach the machine (console/pc/machine.h) and the file layer's
# calls (console/dos/file_calls.h); the layers above call the console's operations.
# The program's main.cc, tools/, bench/ and tests/ are held to it too: the tests of a layer
# include only that layer, the layers below and tests/support. A folder of sources the table does
# not know is refused. Prints every offending include and exits 1 when there is one.
#
#   tools/check_layers.sh [SOURCE_DIR]
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2

# The layers in one stack, from the bottom: each may include the layers below it, besides the
# C++ library and itself (the build links them so).
stack="console/env console/pc console/dos console/terminal console/launcher bible common records verses params shell datatools"
console_layers="console/env console/pc console/dos console/terminal console/launcher"
declare -A allowed=()
below=""
for layer in $stack; do
  allowed[$layer]=$below
  below="$below $layer"
done
program_layers=$stack
# Above the console, a layer calls its operations (console/pc, console/dos), never the terminal
# or the launcher; the host's Env only where it is handed over (the data tools).
declare -A console_parts=([datatools]="console/env console/pc console/dos")
for layer in bible common records verses params shell; do console_parts[$layer]="console/pc console/dos"; done
# What stands beside the program: main.cc joins every layer; the tools and benchmarks; the tests,
# a folder a layer, and those that run the whole program (with tests/support, which does too).
declare -A beside=(
  [.]="$program_layers"
  [tools]="console/pc common"
  [bench]="$program_layers tests/support"
  [tests/reliability]="$program_layers tests/support tests/datatools"
  [tests/fuzz]="$program_layers tests/support"
  [tests/soak]="$program_layers tests/support tests/fuzz"
  [tests/support]="$program_layers"
)
# The tests of a layer: that layer and the layers below it.
for layer in $stack; do beside[tests/$layer]="${allowed[$layer]} $layer tests/support"; done
beside[tests/datatools]="${beside[tests/datatools]} tests/datatools"
for folder in "${!beside[@]}"; do allowed[$folder]=${beside[$folder]}; done
# The headers through which code touches the host: POSIX, curses and terminfo, and the C and C++
# library's clock, signals, time and file system.
system_headers='^((unistd|fcntl|dirent|poll|spawn|termios|pwd|signal|time|curses|ncurses|term|langinfo|sys/[a-z_]+)\.h|ctime|csignal|filesystem)$'

faults=0
# Every folder of sources is one the table knows.
while IFS= read -r folder; do
  if [ -z "${allowed[$folder]+known}" ]; then
    echo "$folder: a folder of sources the layers do not know (add it to tools/check_layers.sh)"
    faults=$((faults + 1))
  fi
done < <(find . -path ./.git -prune -o -path './build*' -prune -o \( -name '*.cc' -o -name '*.h' \) \
  -printf '%h\n' | sed 's|^\./||; s|^\.$|.|' | sort -u)

for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      if [[ $line =~ ^#include\ \"([^\"]+)/[^/\"]+\.h\" ]]; then
        included=${BASH_REMATCH[1]}
        [ -d "${included%%/*}" ] || continue  # a library's own header in quotes: gtest/gtest.h
        ok=0
        for layer in "$folder" ${allowed[$folder]}; do
          [ "$included" = "$layer" ] && ok=1
        done
        if [ $ok = 0 ]; then
          echo "$file: $line (a folder $folder may not include)"
          faults=$((faults + 1))
        fi
        if [[ -n ${console_parts[$folder]+above} && $included == console/* &&
              " ${console_parts[$folder]} " != *" $included "* ]]; then
          echo "$file: $line (above the console, only its operations: ${console_parts[$folder]})"
          faults=$((faults + 1))
        fi
        # Tests and benchmarks may look into the machine; main.cc and the layers above may not.
        if [[ $folder != console/* && ($folder = . || -z ${beside[$folder]+beside}) &&
              $line =~ console/(pc/machine|dos/file_calls)\.h ]]; then
          echo "$file: $line (only the console reaches the machine)"
          faults=$((faults + 1))
        fi
      elif [[ $line =~ ^#include\ \<([^\>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        if [[ $header =~ $system_headers ]] && [ -z "${beside[$folder]+beside}" ] &&
           [ "$folder" != console/env ] && [ "$folder" != console/terminal ]; then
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
