#!/bin/bash
# Checks the layers of the code against the list the build writes (build*/layers.txt: a folder,
# then the folders of the layers its library links): each folder includes only itself and the
# layers it links, directly or through them; only the system parts of the console (console/env,
# console/terminal) include POSIX, curses or terminfo headers, and only bible/sword the SWORD
# library's (the headers it installs in /usr/include/sword). Above the console a layer calls its
# operations (console/pc, console/dos) alone; only the console's own folders and the program's
# entry (launcher/, which makes the machine and the terminal) reach the machine
# (console/pc/machine.h, console/pc/backend.h) and the file layer's calls
# (console/dos/file_calls.h, console/dos/dos_names.h). main.cc, tools/, bench/ and tests/ are held
# to it too: the tests of a layer include only that layer, what it links and tests/support. A
# folder of sources the list does not know is refused, and doc/design.md's table of the layers
# must be the list. Prints every fault and exits 1 when there is one.
#
#   tools/check_layers.sh SOURCE_DIR LAYERS_FILE
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
list=${2:-}
[ -f "$list" ] || { echo "no list of the layers: '$list' (the build writes build*/layers.txt)"; exit 2; }

declare -A links=()
layers=""
while IFS= read -r line; do
  folder=${line%%:*}
  links[$folder]=${line#*: }
  layers="$layers $folder"
done <"$list"
# What a layer sees: the layers it links and all they link in turn.
seen_by() {
  local all="" todo="${links[$1]}" next
  while [ -n "${todo// /}" ]; do
    read -r next todo <<<"$todo"
    [[ " $all " == *" $next "* ]] && continue
    all="$all $next"
    todo="$todo ${links[$next]}"
  done
  echo "$all"
}
declare -A allowed=()
for layer in $layers; do allowed[$layer]=$(seen_by "$layer"); done

# Above the console, a layer calls its operations (console/pc, console/dos); the host's Env only
# where it is handed over (the data tools); the entry makes them all.
declare -A console_parts=()
for layer in $layers; do
  case $layer in
    console/* | launcher) ;;
    datatools) console_parts[$layer]="console/env console/pc console/dos" ;;
    *) console_parts[$layer]="console/pc console/dos" ;;
  esac
done
# What stands beside the program: main.cc calls the entry; the tools and benchmarks; the tests,
# a folder a layer, and those that run the whole program (with tests/support, which does too).
declare -A beside=(
  [.]="launcher"
  [tools]="console/pc common bible bible/sword datatools"
  [bench]="$layers tests/support"
  [tests/reliability]="$layers tests/support tests/datatools"
  [tests/fuzz]="$layers tests/support"
  [tests/soak]="$layers tests/support tests/fuzz"
  [tests/support]="$layers"
)
# The tests of a layer: that layer and what it sees.
for layer in $layers; do beside[tests/$layer]="${allowed[$layer]} $layer tests/support"; done
beside[tests/datatools]="${beside[tests/datatools]} tests/datatools bible/sword"
# The tests of the Bibles read them through the SWORD library's side too, which nothing of the
# program includes (the entry loads it by its file's name).
beside[tests/bible]="${beside[tests/bible]} bible/sword"
for folder in "${!beside[@]}"; do allowed[$folder]=${beside[$folder]}; done
# The headers through which code touches the host: POSIX, curses and terminfo, the GNU option
# parser, and the C and C++ library's clock, signals, time and file system.
system_headers='^((unistd|fcntl|dirent|poll|spawn|termios|pwd|signal|time|curses|ncurses|term|langinfo|getopt|dlfcn|sys/[a-z_]+)\.h|ctime|csignal|filesystem)$'
machine_headers='console/(pc/(machine|backend)|dos/(file_calls|dos_names|disk))\.h'

faults=0
fault() {
  echo "$*"
  faults=$((faults + 1))
}

# Every folder of sources is one the list knows.
while IFS= read -r folder; do
  [ -n "${allowed[$folder]+known}" ] ||
    fault "$folder: a folder of sources the layers do not know (a library of CMakeLists.txt)"
done < <(find . -path ./.git -prune -o -path './build*' -prune -o \( -name '*.cc' -o -name '*.h' \) \
  -printf '%h\n' | sed 's|^\./||; s|^\.$|.|' | sort -u)

for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      if [[ $line =~ ^#include\ \"([^\"]+)/[^/\"]+\.h\" ]]; then
        included=${BASH_REMATCH[1]}
        [ -d "${included%%/*}" ] || continue  # a library's own header in quotes: gtest/gtest.h
        [[ " $folder ${allowed[$folder]} " == *" $included "* ]] ||
          fault "$file: $line (a folder $folder may not include)"
        if [[ -n ${console_parts[$folder]+above} && $included == console/* &&
              " ${console_parts[$folder]} " != *" $included "* ]]; then
          fault "$file: $line (above the console, only its operations: ${console_parts[$folder]})"
        fi
        # Tests and benchmarks may look into the machine; main.cc and the layers above may not.
        if [[ $folder != console/* && $folder != launcher &&
              ($folder = . || -z ${beside[$folder]+beside}) && $line =~ $machine_headers ]]; then
          fault "$file: $line (only the console and the entry reach the machine)"
        fi
      elif [[ $line =~ ^#include\ \<([^\>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        if [[ $header =~ $system_headers ]] && [ -z "${beside[$folder]+beside}" ] &&
           [ "$folder" != console/env ] && [ "$folder" != console/terminal ]; then
          fault "$file: $line (a system header outside console/env and console/terminal)"
        fi
        if [[ $header == sword/* || -e /usr/include/sword/$header ]] && [ "$folder" != bible/sword ]; then
          fault "$file: $line (a SWORD header outside bible/sword)"
        fi
      fi
    done <"$file"
  done
done

# doc/design.md draws the layers as the build links them: a row of its table a layer,
# "| folder | the folders it links |", in the order of the list.
documented=$(sed -n 's/^| `\([a-z/]*\)` |\(.*\)|$/\1:\2/p' doc/design.md | tr -d '`' | tr -s ' ' | sed 's/ *$//')
built=$(tr -s ' ' <"$list" | sed 's/ *$//')
if [ "$documented" != "$built" ]; then
  fault "doc/design.md: its table of the layers is not the build's (CMakeLists.txt):"
  diff <(echo "$documented") <(echo "$built") | sed 's/^/  /'
fi

[ $faults = 0 ] || exit 1
echo "layers: every include goes down"
