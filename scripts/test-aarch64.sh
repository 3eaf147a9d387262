#!/usr/bin/env bash
# Cross-builds the Linux program and its tests for 64-bit ARM (the
# linux-aarch64 preset, build/linux-aarch64) and runs them under qemu-aarch64
# user emulation:
#   1. every unit test program, whole, one emulator start per program;
#   2. the end-to-end terminal tests through CTest: the program under qemu in
#      a tmux pane (raw mode, keys and colours pass through the emulator);
#   3. the arm64 Debian package (cpack), checked for its architecture.
# Installs the cross compiler, qemu-user, GoogleTest's sources, tmux and
# inotify-tools through scripts/install-packages.sh. A test that fails counts
# as failed, under the emulator as anywhere. Exits non-zero when a build or a
# test fails, or when no test could run at all.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
build=$root/build/linux-aarch64
sysroot=/usr/aarch64-linux-gnu

say() { printf '%s\n' "$*"; }
fail() {
  say "test-aarch64: $*" >&2
  exit 1
}

# --- tools -----------------------------------------------------------------
packages=(cmake ninja-build g++-aarch64-linux-gnu qemu-user googletest tmux inotify-tools)
scripts/install-packages.sh "${packages[@]}" || fail "the tools it needs are missing"
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static) ||
  fail "qemu-aarch64 is not installed"

# --- build -----------------------------------------------------------------
cmake --preset linux-aarch64 >/dev/null || fail "configuring the linux-aarch64 preset failed"
cmake --build --preset linux-aarch64 || fail "the ARM64 build failed"
[ -x "$build/kestrune" ] || fail "the build made no kestrune"
say "Built $build/kestrune"

source scripts/test-logs.sh

# --- 1. the unit test programs ----------------------------------------------
# qemu's user-mode emulation has no host signal to carry the guest's highest
# real-time signal: a program under it never receives SIGRTMAX. Nor does it
# carry the two real-time signals the C library keeps for itself (32 and 33)
# reliably: a child ended by one of them now and then never ends. The tests
# that end the program by those signals are left out here; the native legs
# run them.
ending=Signals/EndingSignal.PutsTheTerminalBackAndEndsTheProcess
EMULATOR_GAPS="$ending/RT64:$ending/RT32:$ending/RT33"
say "Left out under emulation: $EMULATOR_GAPS"
mapfile -t programs < <(find "$build/tests" -name '*_tests' -type f -perm -u+x | sort)
[ ${#programs[@]} -gt 0 ] || fail "no test programs were built"
logs=$build/test-logs
mkdir -p "$logs"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  log=$logs/$name.log
  # CTest runs each program in its own build folder; so does this.
  # A program that hangs fails the leg instead of holding it up for ever.
  (cd "$(dirname "$program")" && timeout 900 "$qemu" -L "$sysroot" "$program" --gtest_brief=1 \
    --gtest_filter="-$EMULATOR_GAPS") >"$log" 2>&1 </dev/null
  status=$?
  record_test_program "$name" "$log" "$status"
  say "-- $name under qemu-aarch64: exit code $status"
done

# --- 2. the end-to-end terminal tests ---------------------------------------
e2e_log=$logs/e2e.log
ctest --preset linux-aarch64 -L e2e 2>&1 | tee "$e2e_log"
record_ctest_log "the end-to-end tests" "$e2e_log" "${PIPESTATUS[0]}"

# --- 3. the arm64 Debian package ----------------------------------------------
rm -f "$build"/packages/*.deb
cpack --preset linux-aarch64 >"$logs/cpack.log" 2>&1
deb=$(find "$build/packages" -name 'kestrune_*_arm64.deb' 2>/dev/null | head -1)
if [ -n "$deb" ] &&
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] &&
  [[ "$(dpkg-deb -c "$deb")" == *' ./usr/bin/kestrune'* ]]; then
  say "-- $(basename "$deb"): made, for arm64, with /usr/bin/kestrune"
  record_check "the arm64 package" 0
else
  cat "$logs/cpack.log"
  record_check "the arm64 package" 1
fi

print_summary aarch64 "3 left out (under $(basename "$qemu"))"
