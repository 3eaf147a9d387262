#!/usr/bin/env bash
# The cost of a whole aborted run of kestrune (start, Enter at the continue
# prompt, Enter at the selection prompt) against /bin/true, both started the
# same way on a pseudo-terminal of their own with the two Enters already typed
# ahead, in the folder of examples/ (so the list file is read and the menu
# drawn). Runs alternate between the programs; the figure is the median time
# of a run from fork to the end of the process, as a ratio to /bin/true's.
# Usage: bench/startup.sh [PROGRAM|PACKAGE.deb]... [-n RUNS]
#   default PROGRAM: the packaged program of build/release/packages, else
#   build/release/kestrune; RUNS: 300 per program. Give two programs to set
#   an old build beside a new one in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=300
programs=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ${#programs[@]} -eq 0 ]; then
  # A plain build has no packages folder: that is no failure, only the fallback.
  deb=$({ find build/release/packages -name 'kestrune_*.deb' 2>/dev/null || true; } | head -1)
  programs=("${deb:-build/release/kestrune}")
fi
resolved=()
for program in "${programs[@]}"; do
  if [[ $program == *.deb ]]; then
    folder=$work/deb${#resolved[@]}
    dpkg-deb -x "$program" "$folder"
    resolved+=("$folder/usr/bin/kestrune")
  else
    resolved+=("$(realpath "$program")")
  fi
done

c++ -O2 -std=c++20 -o "$work/startup_driver" bench/startup_driver.cpp
mkdir "$work/run"
cp "$root"/examples/* "$work/run/"
cd "$work/run"
say_lines() { printf '%s\n' "$@"; }
say_lines "startup: $runs runs each, on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$work/startup_driver" "$runs" '\r\r' /bin/true "${resolved[@]}"
[ ! -e target.txt ] || { echo "startup: a run appended to the target" >&2; exit 1; }
