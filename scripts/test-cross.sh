#!/usr/bin/env bash
# Usage: scripts/test-cross.sh aarch64|armhf|s390x
# Cross-builds the Linux program and its tests for another processor with
# Debian's cross toolchain (the linux-ARCH preset, build/linux-ARCH) and runs
# them under qemu user emulation:
#   aarch64  64-bit ARM, under qemu-aarch64
#   armhf    32-bit ARM with hardware floating point, under qemu-arm
#   s390x    64-bit IBM Z, big-endian, under qemu-s390x
# It runs
#   1. every unit test program, whole, one emulator start per program;
#   2. the end-to-end terminal tests through CTest: the program under qemu in
#      a tmux pane (raw mode, keys and colours pass through the emulator).
# Installs the cross compiler, qemu-user, GoogleTest's sources, tmux and
# inotify-tools through scripts/install-packages.sh. A test that fails counts
# as failed, under the emulator as anywhere. Exits non-zero when a build or a
# test fails, or when no test could run at all. The Debian packages of these
# processors are made by the package leg (scripts/test-debian.sh).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
arch=${1:-}

say() { printf '%s\n' "$*"; }
fail() {
  say "test-cross: $*" >&2
  exit 1
}

# What the emulator cannot carry, per processor. qemu's user-mode emulation
# has no host signal for the guest's highest real-time signal: a program
# under it never receives SIGRTMAX. Nor does it carry the two real-time
# signals the C library keeps for itself (32 and 33) reliably: a child ended
# by one of them now and then never ends. The tests that end the program by
# those signals are left out; the native legs run them.
ending=Signals/EndingSignal.PutsTheTerminalBackAndEndsTheProcess
signal_gaps="$ending/RT64:$ending/RT32:$ending/RT33"
# The emulator also now and then dies of SIGSEGV itself, before the guest's
# handler runs, when another process sends it one of the signals a faulting
# instruction raises: on a busy machine in 3 of 11 runs of the ending-signal
# cases under qemu-s390x and in 1 of 8 under qemu-aarch64. Those are left
# out too; the native legs run them.
fault_gaps="$ending/SEGV:$ending/BUS:$ending/ILL:$ending/FPE:$ending/TRAP"
gaps=$signal_gaps:$fault_gaps
case $arch in
  aarch64)
    triplet=aarch64-linux-gnu qemu_name=qemu-aarch64 ;;
  armhf)
    triplet=arm-linux-gnueabihf qemu_name=qemu-arm ;;
  s390x)
    triplet=s390x-linux-gnu qemu_name=qemu-s390x ;;
  *) fail "usage: scripts/test-cross.sh aarch64|armhf|s390x" ;;
esac
preset=linux-$arch
build=$root/build/$preset
sysroot=/usr/$triplet

# --- tools -----------------------------------------------------------------
packages=(cmake ninja-build "g++-$triplet" qemu-user googletest tmux inotify-tools)
scripts/install-packages.sh "${packages[@]}" || fail "the tools it needs are missing"
qemu=$(command -v "$qemu_name" || command -v "$qemu_name-static") ||
  fail "$qemu_name is not installed"

# --- build -----------------------------------------------------------------
cmake --preset "$preset" >/dev/null || fail "configuring the $preset preset failed"
cmake --build --preset "$preset" || fail "the $arch build failed"
[ -x "$build/kestrune" ] || fail "the build made no kestrune"
say "Built $build/kestrune"

source scripts/test-logs.sh

# --- 1. the unit test programs ----------------------------------------------
say "Left out under emulation: $gaps"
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
    --gtest_filter="-$gaps") >"$log" 2>&1 </dev/null
  status=$?
  record_test_program "$name" "$log" "$status"
  say "-- $name under $qemu_name: exit code $status"
done

# --- 2. the end-to-end terminal tests ---------------------------------------
e2e_log=$logs/e2e.log
ctest --preset "$preset" -L e2e 2>&1 | tee "$e2e_log"
record_ctest_log "the end-to-end tests" "$e2e_log" "${PIPESTATUS[0]}"

left_out=$(tr ':' '\n' <<<"$gaps" | grep -c .)
print_summary "$arch" "$left_out left out (under $(basename "$qemu"))"
