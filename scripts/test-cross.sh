#!/usr/bin/env bash
# Usage: scripts/test-cross.sh aarch64|armhf|s390x
# Cross-builds the Linux program and its tests for another processor with
# Debian's cross toolchain (the linux-ARCH preset, build/linux-ARCH) and runs
# them under qemu user emulation:
#   aarch64  64-bit ARM, under qemu-aarch64
#   armhf    32-bit ARM with hardware floating point, under qemu-arm
#   s390x    64-bit IBM Z, big-endian, under qemu-s390x
# CTest runs, with qemu in front of each (CMAKE_CROSSCOMPILING_EMULATOR,
# set by the toolchain file):
#   1. every unit test program, whole, one emulator start per program;
#   2. the end-to-end terminal tests: the program under qemu in a tmux pane
#      (raw mode, keys and colours pass through the emulator).
# Installs the cross compiler, qemu-user, GoogleTest's sources, tmux and
# inotify-tools through scripts/install-packages.sh. A test that fails counts
# as failed, under the emulator as anywhere. Exits non-zero when a build or a
# test fails, or when no test could run at all. The Debian packages of these
# processors are made by the package leg (scripts/test-debian.sh).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
arch=${1:-}

source scripts/checks.sh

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

# --- the tests -------------------------------------------------------------
grep -q "^KESTRUNE_CROSS_EMULATOR:FILEPATH=$qemu$" "$build/CMakeCache.txt" ||
  fail "the $preset build does not run its tests under $qemu"
say "Left out under emulation: $gaps"
log=$build/ctest.log
# GoogleTest takes the left-out tests from the environment, under qemu too.
GTEST_FILTER="-$gaps" ctest --preset "$preset" 2>&1 | tee "$log"
record_ctest_run "$log" "${PIPESTATUS[0]}" "$build/Testing/Temporary/LastTest.log"

left_out=$(tr ':' '\n' <<<"$gaps" | grep -c .)
print_summary "$arch" "$left_out left out (under $(basename "$qemu"))"
