#!/usr/bin/env bash
# Usage: scripts/test-windows.sh [x86_64|i686]
# Cross-builds the Windows program with mingw-w64, 64-bit (x86_64, the
# default) or 32-bit (i686), and runs it under Wine of the same width:
#   1. every test program of the Debug build (the windows or windows32
#      preset), inside a pseudo-terminal so that Wine gives the console
#      tests a console;
#   2. the program as packaged (windows-release or windows32-release)
#      without a console: it must refuse to start (exit 255), but tell its
#      usage for /? and --help and its version for --version (exit 0);
#   3. the same program on a terminal (tmux) on the example signatures, with
#      CR LF line ends as the .zip holds them: Enter, then entry 1, must
#      append the signature block, in CR LF, to a copy of the message.
# Installs the cross compiler and Wine through scripts/install-packages.sh
# (for i686, after adding Debian's i386 architecture). Needs no terminal and
# no standard input of its own: CI runs it without either. Exits non-zero
# when a build or a check fails, or when a test skipped itself (the console
# tests must run here); on a machine that runs no 32-bit x86 program the
# i686 tests are all skipped, and the leg says so. Ends with "windows: ..." or "windows32: ...".
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)

say() { printf '%s\n' "$*"; }
fail() {
  say "test-windows: $*" >&2
  exit 1
}

# --- the width --------------------------------------------------------------
packages=(cmake ninja-build googletest tmux bsdutils wine)
case ${1:-x86_64} in
  x86_64)
    leg=windows preset=windows wine_arch=win64 loader=wine64
    packages+=(g++-mingw-w64-x86-64-posix wine64)
    ;;
  i686)
    leg=windows32 preset=windows32 wine_arch=win32 loader=wine
    packages+=(g++-mingw-w64-i686-posix wine32:i386)
    ;;
  *) fail "unknown processor '$1' (x86_64 or i686)" ;;
esac
build=$root/build/$preset
release=$root/build/$preset-release

# --- tools -----------------------------------------------------------------
# 32-bit Wine is a package of Debian's i386 architecture.
if [ "$wine_arch" = win32 ] && [ "$(id -u)" -eq 0 ] &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386 || fail "could not add the i386 architecture"
fi
scripts/install-packages.sh "${packages[@]}" || fail "the tools it needs are missing"

# --- build -----------------------------------------------------------------
for name in "$preset" "$preset-release"; do
  cmake --preset "$name" >/dev/null || fail "configuring the $name preset failed"
  cmake --build --preset "$name" || fail "the $name build failed"
done
[ -f "$release/kestrune.exe" ] || fail "the build made no kestrune.exe"
say "Built $build (tests) and $release/kestrune.exe"

# --- Wine --------------------------------------------------------------------
# A prefix of our own, no debug chatter, no Mono or Gecko installers.
export WINEPREFIX=$build/wine-prefix WINEARCH=$wine_arch WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
# Debian's `wine` starts 32-bit Wine whenever it is installed, so each width
# calls its own loader (/usr/lib/wine/wine64 or /usr/lib/wine/wine).
wine=/usr/lib/wine/$loader
[ -x "$wine" ] || wine=$(command -v "$loader" || command -v wine) || fail "Wine is not installed"
export WINELOADER=$wine

source scripts/test-logs.sh

mapfile -t programs < <(find "$build/tests" -name '*_tests.exe' | sort)
[ ${#programs[@]} -gt 0 ] || fail "no test programs were built"
# Some kernels run no 32-bit x86 program at all (as on some virtual
# machines): 32-bit Wine cannot start there, so nothing of this width can
# run. The leg then says so and counts every test as skipped, without
# failing: the build above still proves the 32-bit program and its tests
# compile, and the package leg checks the 32-bit .zip. Any other reason
# Wine does not start is a failure.
if ! wine_start=$("$wine" --version 2>&1); then
  say "-- $wine does not start here: $(tail -1 <<<"$wine_start")"
  skipped=$((${#programs[@]} + 3))
  if [ "$wine_arch" = win32 ] && grep -q 'Exec format error' <<<"$wine_start"; then
    say "-- this machine's kernel runs no 32-bit x86 program: the $leg tests are skipped"
    print_summary "$leg"
    exit 0
  fi
  failures+=("Wine does not run on this machine: nothing was tested")
  print_summary "$leg"
  exit 1
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "Creating the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot could not create the Wine prefix"
fi

# Wine makes a console only for a program started on a terminal. `script`
# gives each test program a pseudo-terminal of its own, whether or not this
# script has one; its input is a pipe that stays silent, since a closed
# input would reach the console as a stray key.
command -v script >/dev/null || fail "no 'script' command to give Wine a terminal"
exec 3< <(sleep 3600)
silent_input=$!
trap 'kill "$silent_input" 2>/dev/null' EXIT

run_test_program() {
  local program=$1 log=$2
  script -qec "'$wine' '$program' --gtest_brief=1 >'$log' 2>&1" /dev/null <&3 >/dev/null
}

# --- 1. the test programs --------------------------------------------------
logs=$build/test-logs
mkdir -p "$logs"
for program in "${programs[@]}"; do
  name=$(basename "$program" .exe)
  log=$logs/$name.log
  run_test_program "$program" "$log"
  status=$?
  record_test_program "$name" "$log" "$status"
  say "-- $name: exit code $status"
done
if [ "$skipped" -gt 0 ]; then
  failures+=("$skipped tests skipped themselves (see the [  SKIPPED ] lines above)")
fi

# --- 2. kestrune.exe without a console ---------------------------------------
scratch=$(mktemp -d)
trap 'kill "${silent_input:-}" 2>/dev/null; rm -rf "$scratch"' EXIT
(cd "$scratch" && "$wine" "$release/kestrune.exe" target.txt </dev/null >stdout.txt 2>stderr.txt)
status=$?
if [ "$status" -eq 255 ] && grep -q 'kestrune: no console to read keys from' "$scratch/stderr.txt" &&
  [ ! -e "$scratch/target.txt" ]; then
  say "-- kestrune.exe without a console: refused to start with exit code 255, as it should"
  record_check "kestrune.exe without a console" 0
else
  say "-- kestrune.exe without a console: exit code $status, stderr: $(cat "$scratch/stderr.txt")"
  record_check "kestrune.exe without a console" 1
fi

# The usage and the version need no console: each is told on standard
# output, in CR LF lines, with nothing on standard error and no file made.
tells_information() {  # tells_information FIRST-LINE ARGUMENT
  local run=$scratch/information
  rm -rf "$run" && mkdir "$run" || return 1
  (cd "$run" && "$wine" "$release/kestrune.exe" "$2" </dev/null >../info-out.txt 2>../info-err.txt)
  local status=$?
  [ "$status" -eq 0 ] || { say "   $2: exit code $status"; return 1; }
  [ "$(head -n 1 "$scratch/info-out.txt")" = "$1"$'\r' ] || { say "   $2: told $(head -n 1 "$scratch/info-out.txt")"; return 1; }
  ! LC_ALL=C grep -qv $'\r$' "$scratch/info-out.txt" || { say "   $2: a line without CR LF"; return 1; }
  [ ! -s "$scratch/info-err.txt" ] || { say "   $2: stderr: $(cat "$scratch/info-err.txt")"; return 1; }
  [ -z "$(ls -A "$run")" ] || { say "   $2: made $(ls -A "$run")"; return 1; }
}
version=$(sed -n 's/^project(kestrune VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if tells_information 'Usage: kestrune FILE' '/?' && tells_information 'Usage: kestrune FILE' --help &&
  tells_information "kestrune $version" --version; then
  say "-- kestrune.exe /?, --help and --version without a console: told on standard output, exit code 0"
  record_check "kestrune.exe /?, --help and --version" 0
else
  record_check "kestrune.exe /?, --help and --version" 1
fi

# --- 3. kestrune.exe on a terminal ---------------------------------------------
session=kestrune-$leg-$$
screen_shows() {  # waits up to $2 seconds for the tmux screen to show $1
  local deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    tmux capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  return 1
}
whole_run() {
  local dir=$scratch/examples
  mkdir "$dir" || return 1
  local file
  for file in examples/*; do sed 's/$/\r/' "$file" >"$dir/$(basename "$file")"; done
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "cd '$dir' && '$wine' '$release/kestrune.exe' message.txt; echo \"EXIT=\$?\"; sleep 60" ||
    return 1
  screen_shows 'prEss EntEr tO cOntInUE' 60 || { say "   the opening screen never showed"; return 1; }
  tmux send-keys -t "$session" Enter
  screen_shows 'Selection (Enter = Abort):' 30 || { say "   the menu never showed"; return 1; }
  tmux send-keys -t "$session" 1
  tmux send-keys -t "$session" Enter
  screen_shows 'EXIT=' 30 || { say "   the program never ended"; return 1; }
  tmux capture-pane -p -t "$session" | grep -qF 'EXIT=0' || { say "   exit code not 0"; return 1; }
  local expected
  expected=$(
    sed 's/$/\r/' examples/message.txt
    printf -- '----\r\n'
    sed 's/$/\r/' examples/plain.sig
    printf ' \r\n* Kestrune/Win32 v1.00 Alpha *\r\n'
  )
  [ "$(cat "$dir/message.txt")" = "$expected" ] || { say "   message.txt is not as expected"; return 1; }
}
if whole_run; then
  say "-- kestrune.exe on a terminal: Enter, 1, Enter appended the first signature, in CR LF"
  record_check "kestrune.exe on a terminal" 0
else
  tmux capture-pane -p -t "$session" 2>/dev/null | sed 's/^/   | /'
  record_check "kestrune.exe on a terminal" 1
fi
tmux kill-session -t "$session" 2>/dev/null

print_summary "$leg"
