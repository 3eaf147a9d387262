#!/usr/bin/env bash
# Builds and runs every test on every platform the program supports, one leg
# after another, and fails when any leg fails:
#   linux    the dev preset (AddressSanitizer and UndefinedBehaviorSanitizer),
#            every unit test and the terminal tests, through CTest; shows the
#            tail of each message the mail-client test postponed; then the
#            release program under a signal at every system call of a run
#            (the signal sweep, a CTest test of the release preset)
#   windows  the 64-bit mingw-w64 cross build, its tests under Wine
#            (scripts/test-windows.sh)
#   windows32  the 32-bit (i686) mingw-w64 cross build, its tests under
#            32-bit Wine (scripts/test-windows.sh i686)
#   aarch64  the 64-bit ARM cross build, its tests under qemu-aarch64
#   armhf    the 32-bit ARM cross build, its tests under qemu-arm
#   s390x    the big-endian IBM Z cross build, its tests under qemu-s390x
#            (all three: scripts/test-cross.sh ARCH)
#   fuzz     every libFuzzer target from its seed corpus, 30 s each
#            (scripts/fuzz.sh)
#   style    clang-format and clang-tidy over the tracked C++ files
#            (scripts/style.sh)
#   package  the two .zips built twice in two folders and compared, what each
#            holds and its program's PE flags and imports
#            (scripts/test-package.sh); the Debian source package, its amd64
#            .deb built twice and compared, the armhf, arm64 and s390x .debs
#            cross-built, lintian, hardening-check, dpkg -i / -r
#            (scripts/test-debian.sh, run from it)
# Each leg installs what it needs when it is missing, and prints its own
# summary; the last line sums them up.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

source scripts/checks.sh

# run_leg NAME COMMAND...: one leg under its heading, a check like any other.
run_leg() {
  printf '\n=== %s ===\n' "$1"
  check "$@"
}

linux_leg() {
  scripts/ensure-tools.sh &&
    cmake --preset dev &&
    cmake --build --preset dev &&
    ctest --preset dev &&
    grep -h 'allocation and fault sweep:' build/dev/Testing/Temporary/LastTest.log &&
    { grep -h '^mail client:' build/dev/Testing/Temporary/LastTest.log ||
      echo 'mail client: test skipped'; } &&
    cmake --preset release &&
    cmake --build --preset release --target kestrune &&
    ctest --preset release -L signal_sweep &&
    grep -h -A3 'signal sweep:' build/release/Testing/Temporary/LastTest.log
}

run_leg linux linux_leg
run_leg windows scripts/test-windows.sh
run_leg windows32 scripts/test-windows.sh i686
run_leg aarch64 scripts/test-cross.sh aarch64
run_leg armhf scripts/test-cross.sh armhf
run_leg s390x scripts/test-cross.sh s390x
run_leg fuzz scripts/fuzz.sh 30
run_leg style scripts/style.sh
run_leg package scripts/test-package.sh

printf '\n=== summary ===\n'
printf '%s\n' "${checked[@]}"
if [ ${#failures[@]} -gt 0 ]; then
  say "test: failed legs: ${failures[*]}"
  exit 1
fi
say "test: every leg passed"
