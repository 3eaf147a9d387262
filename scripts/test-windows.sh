#!/usr/bin/env bash
# Usage: scripts/test-windows.sh [x86_64|i686]
# Cross-builds the Windows program with mingw-w64, 64-bit (x86_64, the
# default) or 32-bit (i686), and runs it under Wine of the same width:
#   1. every test program of the Debug build (the windows or windows32
#      preset) through CTest, each whole and with a console of its own
#      (scripts/wine-console.sh, CTest's emulator for these presets);
#   2. the program as packaged (windows-release or windows32-release)
#      without a console: it must refuse to start (exit 255), but tell its
#      usage for /? and --help and its version for --version (exit 0);
#   3. the same program on a terminal (a tmux pane of scripts/tmux-pane.sh)
#      on the example signatures, with CR LF line ends as the .zip holds
#      them: Enter, then entry 1, must append the signature block, in CR LF,
#      to a copy of the message.
# Installs the cross compiler and Wine through scripts/install-packages.sh
# (for i686, after adding Debian's i386 architecture). Needs no terminal and
# no standard input of its own: CI runs it without either. Exits non-zero
# when a build or a check fails, or when a test skipped itself (the console
# tests must run here); on a machine that runs no 32-bit x86 program the
# i686 tests are all skipped, and the leg says so. Ends with "windows: ..." or "windows32: ...".
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)

source scripts/checks.sh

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

# Debian's `wine` starts 32-bit Wine whenever it is installed, so each width
# calls its own loader (/usr/lib/wine/wine64 or /usr/lib/wine/wine), and
# CTest runs the test programs under it too.
wine=/usr/lib/wine/$loader
[ -x "$wine" ] || wine=$(command -v "$loader" || command -v wine) || fail "Wine is not installed"

# --- build -----------------------------------------------------------------
cmake --preset "$preset" -DKESTRUNE_WINE="$wine" >/dev/null ||
  fail "configuring the $preset preset failed"
cmake --preset "$preset-release" >/dev/null || fail "configuring the $preset-release preset failed"
for name in "$preset" "$preset-release"; do
  cmake --build --preset "$name" || fail "the $name build failed"
done
[ -f "$release/kestrune.exe" ] || fail "the build made no kestrune.exe"
say "Built $build (tests) and $release/kestrune.exe"

# --- Wine --------------------------------------------------------------------
# A prefix of our own, no debug chatter, no Mono or Gecko installers.
export WINEPREFIX=$build/wine-prefix WINEARCH=$wine_arch WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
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

# --- 1. the test programs --------------------------------------------------
grep -q "^KESTRUNE_WINE:FILEPATH=$wine$" "$build/CMakeCache.txt" ||
  fail "the $preset build does not run its tests under $wine"
grep -q '^KESTRUNE_SCRIPT_COMMAND:FILEPATH=/' "$build/CMakeCache.txt" ||
  fail "the $preset build gives its tests no console (no 'script' command)"
log=$build/ctest.log
ctest --preset "$preset" 2>&1 | tee "$log"
record_ctest_run "$log" "${PIPESTATUS[0]}" "$build/Testing/Temporary/LastTest.log"
if [ "$skipped" -gt 0 ]; then
  failures+=("$skipped tests skipped themselves (see the [  SKIPPED ] lines above)")
fi

# --- 2. kestrune.exe without a console ---------------------------------------
# The scratch folder is the one of the terminal's panes, gone on exit.
PANE_NAME=test-windows-$leg DEADLINE_SECONDS=60
source scripts/tmux-pane.sh
scratch=$WORK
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
# Run in a subshell, where a wait that times out ends only the check.
whole_run() {
  local dir=$scratch/examples
  mkdir "$dir" || fail "could not make $dir"
  local file
  for file in examples/*; do sed 's/$/\r/' "$file" >"$dir/$(basename "$file")"; done
  start_pane "cd '$dir' && '$wine' '$release/kestrune.exe' message.txt; echo \"EXIT=\$?\"; sleep 60"
  wait_for "the opening screen" screen_has "$PROMPT"
  tm send-keys Enter
  wait_for "the menu" screen_has "$MENU_PROMPT"
  tm send-keys 1
  tm send-keys Enter
  wait_for "the program's end" screen_has 'EXIT='
  screen_has 'EXIT=0' || fail "exit code not 0"
  local expected
  expected=$(
    sed 's/$/\r/' examples/message.txt
    printf -- '----\r\n'
    sed 's/$/\r/' examples/plain.sig
    printf ' \r\n* Kestrune/Win32 v1.00 Alpha *\r\n'
  )
  [ "$(cat "$dir/message.txt")" = "$expected" ] || fail "message.txt is not as expected"
}
if (whole_run); then
  say "-- kestrune.exe on a terminal: Enter, 1, Enter appended the first signature, in CR LF"
  record_check "kestrune.exe on a terminal" 0
else
  screen 2>/dev/null | sed 's/^/   | /'
  record_check "kestrune.exe on a terminal" 1
fi

print_summary "$leg"
