#!/usr/bin/env bash
# Usage: scripts/test-debian.sh [RELEASE WORK]
# Checks the Debian packages of a release set as a distribution would.
# RELEASE is the set's folder and WORK the folder scripts/make-release.sh
# built it in (its -k), as scripts/test-package.sh hands them over; without
# them it builds a set of its own first. scripts/test-package.sh checks that
# two builds give the same bytes.
#   1. the version in debian/changelog is the one of project() in CMakeLists.txt;
#   2. each .deb says its own architecture;
#   3. lintian on the .dsc, the .changes and every .deb: no error, no warning;
#   4. every architecture's program is compiled with the protections of the
#      release build (cmake/hardening.cmake) that Debian's own flags lack;
#      hardening-check and readelf -n of the amd64 program and of the
#      release preset's, side by side: the package lacks none that the
#      release build has;
#   5. the package builds leave no file that git does not ignore in the
#      sources they were made from;
#   6. installing the amd64 .deb (with apt-get, which waits for the dpkg
#      lock) puts the program, its manual, the user's README and the
#      examples in place; the installed-package test
#      (debian/tests/installed-program) passes on it; removing it leaves
#      nothing behind (as root only);
#   7. autopkgtest runs the same test with its null runner on the .deb, which
#      is then removed again (as root only);
#   8. the packaged program, which has no sanitizer, survives a signature
#      line far larger than the memory it may use (a terminal test).
# Installs what it needs with apt-get when it is missing and this runs as
# root. Exits non-zero when any check fails; ends with
# "debian: N checks passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

source scripts/checks.sh

packages=(cmake ninja-build g++ dpkg-dev lintian devscripts binutils tmux autopkgtest)
scripts/install-packages.sh "${packages[@]}" || { say "test-debian: tools are missing" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $# in
  2) release=$(realpath "$1") built=$(realpath "$2") ;;
  0)
    release=$scratch/release built=$scratch/build
    scripts/make-release.sh -k "$built" "$release" ||
      { say "test-debian: the release set could not be built" >&2; exit 1; }
    ;;
  *) say "usage: scripts/test-debian.sh [RELEASE WORK]" >&2; exit 1 ;;
esac

version=$(dpkg-parsechangelog -S Version)
native=$(dpkg --print-architecture)
sources=$built/kestrune-$version
deb=$release/kestrune_${version}_$native.deb
mapfile -t debs < <(find "$release" -name "kestrune_${version}_*.deb" | LC_ALL=C sort)
[ -f "$deb" ] || { say "test-debian: $release holds no $native .deb" >&2; exit 1; }

# --- 1. one version -----------------------------------------------------------
same_version() {
  local project
  project=$(sed -nE 's/^project\(kestrune VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
  say "   project() $project, debian/changelog $version"
  [ -n "$project" ] && [ "$project" = "$version" ]
}
check "debian/changelog has the version of CMakeLists.txt" same_version
grep -E '^[0-9]+% tests passed|tests failed out of' "$built/$native.log" | sed 's/^/   dh_auto_test: /'

# --- 2. the architectures ----------------------------------------------------------
for one in "${debs[@]}"; do
  arch=$(basename "$one" .deb)
  arch=${arch##*_}
  say "   $(basename "$one"): $(dpkg-deb -f "$one" Architecture), $(dpkg-deb -f "$one" Depends)"
  check "the $arch .deb is for $arch" test "$(dpkg-deb -f "$one" Architecture 2>/dev/null)" = "$arch"
done

# --- 3. lintian -------------------------------------------------------------------------
run_lintian() {
  local report
  report=$(lintian --display-level '>=info' "$built/kestrune_$version.dsc" \
    "$built/kestrune_${version}_$native.changes" "${debs[@]}" 2>/dev/null)
  [ -n "$report" ] && say "$report"
  say "   lintian $(lintian --version | awk '{print $2}') on the .dsc, the .changes and ${#debs[@]} .debs:" \
    "$(grep -c '^E:' <<<"$report") errors, $(grep -c '^W:' <<<"$report") warnings"
  ! grep -qE '^[EW]:' <<<"$report"
}
check "lintian: no error, no warning" run_lintian

# --- 4. the release build's protections ---------------------------------------------------
# What cmake/hardening.cmake gives each architecture's program beyond the
# flags of Debian 12's dpkg-buildflags; debian/rules adds them.
declare -A extra_flags=(
  [amd64]="-fstack-clash-protection -fcf-protection"
  [arm64]="-fstack-clash-protection -mbranch-protection=standard"
  [armhf]="-fstack-clash-protection"
  [s390x]="-fstack-clash-protection")
compiled_with_extra_flags() {  # compiled_with_extra_flags ARCH: every compile line has them
  local arch=$1 lines flag
  lines=$(grep -E ' -c [^ ]+\.cpp$' "$built/$arch.log")
  [ -n "$lines" ] || { say "   no compile line in $built/$arch.log"; return 1; }
  for flag in ${extra_flags[$arch]}; do
    ! grep -vqF -- " $flag " <<<"$lines" || { say "   a compile line lacks $flag"; return 1; }
  done
  say "   $arch: $(wc -l <<<"$lines") compile lines, each with ${extra_flags[$arch]}"
}
for one in "${debs[@]}"; do
  arch=$(basename "$one" .deb)
  arch=${arch##*_}
  [ -n "${extra_flags[$arch]:-}" ] &&
    check "the $arch program is compiled with ${extra_flags[$arch]}" compiled_with_extra_flags "$arch"
done

# side_by_side LEFT RIGHT: two texts in two columns, line by line.
side_by_side() {
  paste -d '\t' <(say "$1" | expand) <(say "$2" | expand) | awk -F '\t' '{ printf "   %-92s| %s\n", $1, $2 }'
}

# The release preset's program, built from the same sources.
release_program=$sources/build/release/kestrune
build_release_program() {
  (
    cd "$sources" &&
      cmake --preset release -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF &&
      cmake --build --preset release --target kestrune
  ) >"$scratch/release.log" 2>&1 || { tail -20 "$scratch/release.log"; return 1; }
}

# hardening-check of the two programs. The release build's protections are
# all in the package; three lines say no for both, and are taken for what
# they are:
#   Fortify Source: every C library call that has a checked variant either
#     has a size the compiler proves safe (no check needed) or a destination
#     of unknown size (no check possible), so no checked call is linked;
#   Stack clash: no function has a frame of a page or more, so no probe is
#     needed (every object is compiled with the probes: see above);
#   Control flow integrity: the linker marks a program for CET only when
#     every object in it has the marks, and Debian 12's C start files have
#     none; our code has the CET instructions (endbr64, counted below).
check_hardening() {
  local packaged=$scratch/unpacked/usr/bin/kestrune deb_report release_report line missing=0
  deb_report=$(hardening-check "$packaged" | tail -n +2)
  release_report=$(hardening-check "$release_program" | tail -n +2)
  side_by_side "hardening-check: the .deb's /usr/bin/kestrune"$'\n'"$deb_report" \
    "the release preset's build/release/kestrune"$'\n'"$release_report"
  while IFS= read -r line; do
    [[ $line == *": yes"* ]] || continue
    grep -qF -- "${line%%:*}: yes" <<<"$deb_report" || { say "   the .deb lacks${line%%:*}"; missing=1; }
  done <<<"$release_report"
  side_by_side "endbr64 instructions: $(objdump -d "$packaged" | grep -c endbr64)" \
    "endbr64 instructions: $(objdump -d "$release_program" | grep -c endbr64)"
  [ "$missing" -eq 0 ] &&
    ! grep -vE '^(.*: yes$|.*: yes \(|.*Fortify Source functions: no, only unprotected functions found!$|.*Stack clash protection: unknown, no -fstack-clash-protection instructions found$|.*Control flow integrity: no, not found!$)' <<<"$deb_report" | grep -q .
}
# readelf -n of the two programs: the same notes, but for the build id and
# where the C++ runtime's probes lie in each.
check_notes() {
  local packaged=$scratch/unpacked/usr/bin/kestrune deb_notes release_notes
  deb_notes=$(readelf -n "$packaged")
  release_notes=$(readelf -n "$release_program")
  side_by_side "readelf -n: the .deb's /usr/bin/kestrune"$'\n'"$deb_notes" \
    "the release preset's build/release/kestrune"$'\n'"$release_notes"
  [ "$(grep -vE 'Build ID|Location:' <<<"$deb_notes")" = \
    "$(grep -vE 'Build ID|Location:' <<<"$release_notes")" ]
}
if [ "$native" = amd64 ] && dpkg-deb -x "$deb" "$scratch/unpacked" && build_release_program; then
  check "hardening-check: the .deb has every protection of the release build" check_hardening
  check "readelf -n: the .deb's notes are the release build's" check_notes
else
  failures+=("hardening-check and readelf -n (the amd64 .deb and the release program)")
fi

# --- 5. no untracked file --------------------------------------------------------------
nothing_untracked() {
  local status
  status=$(git -C "$sources" status --short) || return 1
  [ -z "$status" ] || { say "$status" | sed 's/^/   /'; return 1; }
  say "   git status --short in $sources after the builds: empty"
}
check "the package builds leave no file that git does not ignore" nothing_untracked

# --- 6. and 7. install, test and remove ------------------------------------------------------
# Everything under the folders the package touches, and dpkg's own record.
snapshot() {
  find /usr/bin /usr/share/doc /usr/share/man /usr/share/lintian /var/lib/dpkg/info \
    -path /usr/share/man/index.db -prune -o -print 2>/dev/null | sort
  dpkg-query -W -f='${Package} ${Status}\n' kestrune 2>/dev/null
}
# Another package manager holding the dpkg lock is waited for, as in
# scripts/install-packages.sh.
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=${KESTRUNE_DPKG_LOCK_WAIT:-600}" \
    -y -qq "$@" >/dev/null
}
# removed_as_before BEFORE: removes the package; nothing differs from BEFORE.
removed_as_before() {
  local after
  apt_get remove kestrune || return 1
  after=$(snapshot)
  [ "$1" = "$after" ] || { diff <(say "$1") <(say "$after"); return 1; }
}
install_test_and_remove() {
  local before wanted missing=0 result=0
  before=$(snapshot)
  apt_get install --no-install-recommends "$deb" || return 1
  dpkg-query -W -f='${Status}\n' kestrune | grep -q 'install ok installed' || return 1
  say "   dpkg -L kestrune:"
  dpkg -L kestrune | sed 's/^/     /'
  for wanted in /usr/bin/kestrune /usr/share/man/man1/kestrune.1.gz /usr/share/doc/kestrune/README \
    /usr/share/doc/kestrune/examples/kest.cfg /usr/share/doc/kestrune/examples/plain.sig \
    /usr/share/doc/kestrune/examples/message.txt /usr/share/doc/kestrune/copyright; do
    [ -e "$wanted" ] || { say "   missing: $wanted"; missing=1; }
  done
  say "   debian/tests/installed-program:"
  (cd "$sources" && debian/tests/installed-program) 2>&1 | sed 's/^/     /'
  result=${PIPESTATUS[0]}
  say "   debian/tests/installed-program: exit status $result"
  removed_as_before "$before" || return 1
  [ "$missing" -eq 0 ] && [ "$result" -eq 0 ] || return 1
  say "   installed (program, manual, README, examples), tested, then removed: nothing left behind"
}
# autopkgtest on this machine (its null runner): it installs the .deb and
# the test's dependencies, runs debian/tests from the source package, and
# leaves the package installed.
run_autopkgtest() {
  local before result=0
  before=$(snapshot)
  autopkgtest "$release/kestrune_$version.dsc" "$deb" -- null >"$scratch/autopkgtest.log" 2>&1 ||
    result=$?
  # Its own lines from the test's start to the summary's end.
  awk '/^autopkgtest \[/ && summary { exit }
    /: test installed-program: \[/ { shown = 1 }
    /@@@@ summary/ { summary = 1 }
    shown { print "   " $0 }' "$scratch/autopkgtest.log"
  say "   autopkgtest: exit status $result"
  removed_as_before "$before" || return 1
  [ "$result" -eq 0 ]
}
if dpkg-query -W -f='${Status}' kestrune 2>/dev/null | grep -q 'ok installed'; then
  say "-- skipped: install, test and remove, and autopkgtest (kestrune is already installed here)"
elif [ "$(id -u)" -ne 0 ]; then
  say "-- skipped: install, test and remove, and autopkgtest (they need root)"
else
  check "installing, the installed-package test and removing leave nothing behind" \
    install_test_and_remove
  check "autopkgtest ... -- null: the installed-package test" run_autopkgtest
fi

# --- 8. lack of memory on the packaged program ------------------------------------------
# The sanitized builds reserve more address space than any limit allows, so
# only a build without them can show it.
check_memory_limit() {
  local result=0 program=$scratch/unpacked/usr/bin/kestrune
  [ -x "$program" ] || dpkg-deb -x "$deb" "$scratch/unpacked" || return 1
  bash tests/e2e/huge_line_memory_limit.sh "$program" || result=$?
  [ "$result" -eq 77 ] && say "   (skipped: $(command -v tmux >/dev/null || echo 'no tmux'))"
  [ "$result" -eq 0 ] || [ "$result" -eq 77 ]
}
check "a 100 MB signature line under a 64 MiB address-space limit" check_memory_limit

say ""
for item in "${failures[@]}"; do say "Failed: $item"; done
say "debian: $passed checks passed, ${#failures[@]} failed ($(for one in "${debs[@]}"; do basename "$one"; done | tr '\n' ' ' | sed 's/ $//'))"
[ ${#failures[@]} -eq 0 ]
