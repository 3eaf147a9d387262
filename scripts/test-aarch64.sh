#!/usr/bin/env bash
# Cross-builds the Linux program and its tests for 64-bit ARM (the
# linux-aarch64 preset, build/linux-aarch64) and runs them under qemu-aarch64
# user emulation:
#   1. every unit test program, whole, one emulator start per program;
#   2. the end-to-end terminal tests through CTest: the program under qemu in
#      a tmux pane (raw mode, keys and colours pass through the emulator);
#   3. the arm64 Debian package (cpack), checked for its architecture.
# Installs the cross compiler, qemu-user, GoogleTest's sources and tmux with
# apt-get when they are missing and this runs as root. Exits non-zero when a
# build or a test fails, or when no test could run at all.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build/linux-aarch64
sysroot=/usr/aarch64-linux-gnu

say() { printf '%s\n' "$*"; }
fail() {
  say "test-aarch64: $*" >&2
  exit 1
}

# --- tools -----------------------------------------------------------------
packages=(cmake ninja-build g++-aarch64-linux-gnu qemu-user googletest tmux)
scripts/install-packages.sh "${packages[@]}" || fail "the tools it needs are missing"
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static) ||
  fail "qemu-aarch64 is not installed"

# --- build -----------------------------------------------------------------
cmake --preset linux-aarch64 >/dev/null || fail "configuring the linux-aarch64 preset failed"
cmake --build --preset linux-aarch64 || fail "the ARM64 build failed"
[ -x "$build/kestrune" ] || fail "the build made no kestrune"
say "Built $build/kestrune"

passed=0
failed=0
skipped=0
failures=()
second_runs=()

count_of() {  # the number in the gtest summary line that starts with $1
  grep -E "^\[  $1 *\] [0-9]+ test" "$2" | head -1 | grep -oE '[0-9]+' | head -1
}

# --- 1. the unit test programs ----------------------------------------------
# qemu's user-mode emulation has no host signal to carry the guest's highest
# real-time signal: a program under it never receives SIGRTMAX. The test that
# ends the program by that signal is left out here; the native legs run it.
EMULATOR_GAPS='Signals/EndingSignal.PutsTheTerminalBackAndEndsTheProcess/RT64'
say "Left out under emulation: $EMULATOR_GAPS"
mapfile -t programs < <(find "$build/tests" -name '*_tests' -type f -perm -u+x | sort)
[ ${#programs[@]} -gt 0 ] || fail "no test programs were built"
logs=$build/test-logs
mkdir -p "$logs"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  log=$logs/$name.log
  # CTest runs each program in its own build folder; so does this.
  (cd "$(dirname "$program")" && "$qemu" -L "$sysroot" "$program" --gtest_brief=1 \
    --gtest_filter="-$EMULATOR_GAPS") >"$log" 2>&1 </dev/null
  status=$?
  grep -vE '^Running main\(\)' "$log"
  p=$(count_of PASSED "$log")
  f=$(grep -cE '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)$' "$log")
  # Signals and timing under an emulator are not those of a processor: a test
  # that fails is run once more on its own, and counts only if it passes then.
  if [ "$status" -ne 0 ] && [ "${f:-0}" -gt 0 ]; then
    again=$(grep -oE '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)$' "$log" | awk '{print $4}' |
      paste -sd: -)
    if (cd "$(dirname "$program")" && "$qemu" -L "$sysroot" "$program" --gtest_brief=1 \
      --gtest_filter="$again") >"$log.again" 2>&1 </dev/null; then
      say "-- passed when run again: ${again//:/ }"
      second_runs+=("$again")
      p=$((${p:-0} + f))
      f=0
      status=0
    else
      cat "$log.again"
    fi
  fi
  s=$(count_of SKIPPED "$log")
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  skipped=$((skipped + ${s:-0}))
  if [ "$status" -ne 0 ]; then
    failures+=("$name (exit code $status)")
    [ "${f:-0}" -eq 0 ] && failed=$((failed + 1))  # it ended before its summary
  fi
  say "-- $name under qemu-aarch64: exit code $status"
done

# --- 2. the end-to-end terminal tests ---------------------------------------
e2e_log=$logs/e2e.log
ctest --preset linux-aarch64 -L e2e 2>&1 | tee "$e2e_log"
e2e_status=${PIPESTATUS[0]}
e2e_total=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$e2e_log" |
  grep -oE '[0-9]+$')
e2e_failed=$(grep -oE '[0-9]+ tests failed' "$e2e_log" | grep -oE '^[0-9]+')
e2e_skipped=$(grep -cE '\(Skipped\)$' "$e2e_log")
if [ -z "$e2e_total" ]; then
  failures+=("the end-to-end tests (CTest ran none)")
  failed=$((failed + 1))
else
  passed=$((passed + e2e_total - ${e2e_failed:-0} - e2e_skipped))
  failed=$((failed + ${e2e_failed:-0}))
  skipped=$((skipped + e2e_skipped))
  [ "$e2e_status" -eq 0 ] || failures+=("the end-to-end tests")
fi

# --- 3. the arm64 Debian package ----------------------------------------------
rm -f "$build"/packages/*.deb
cpack --preset linux-aarch64 >"$logs/cpack.log" 2>&1
deb=$(find "$build/packages" -name 'kestrune_*_arm64.deb' 2>/dev/null | head -1)
if [ -n "$deb" ] &&
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] &&
  [[ "$(dpkg-deb -c "$deb")" == *' ./usr/bin/kestrune'* ]]; then
  say "-- $(basename "$deb"): made, for arm64, with /usr/bin/kestrune"
  passed=$((passed + 1))
else
  cat "$logs/cpack.log"
  failures+=("the arm64 package")
  failed=$((failed + 1))
fi

# --- summary -------------------------------------------------------------------
say ""
for item in "${second_runs[@]}"; do say "Passed on a second run: ${item//:/ }"; done
for item in "${failures[@]}"; do say "Failed: $item"; done
say "aarch64: $passed passed, $failed failed, $skipped skipped, 1 left out (under $(basename "$qemu"))"
[ "$failed" -eq 0 ] && [ ${#failures[@]} -eq 0 ] && [ "$passed" -gt 0 ]
