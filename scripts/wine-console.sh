#!/usr/bin/env bash
# Usage: scripts/wine-console.sh WINE PROGRAM [ARGUMENT...]
# Runs a Windows program under the Wine loader WINE with a console of its
# own, whether or not this script has a terminal: the emulator CTest puts in
# front of the Windows test programs (cmake/mingw-w64.cmake). Wine makes a
# console only for a program started on a terminal, so `script` gives the
# program a pseudo-terminal; its input there is a pipe that stays silent,
# since a closed input would reach the console as a stray key. What the
# program writes goes to this script's standard output, and its exit code is
# this script's.
set -uo pipefail

output=$(mktemp) || exit 1
exec 3< <(exec sleep 3600)
silent_input=$!
trap 'kill "$silent_input" 2>/dev/null; rm -f "$output"' EXIT

script -qec "$(printf '%q ' "$@") >$(printf '%q' "$output") 2>&1" /dev/null <&3 >/dev/null
status=$?
cat "$output"
exit "$status"
