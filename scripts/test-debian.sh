#!/usr/bin/env bash
# Builds and checks the Debian packages as a distribution would make them,
# from the source package in debian/:
#   1. the version in debian/changelog is the one of project() in CMakeLists.txt;
#   2. dpkg-buildpackage -us -uc makes the source package (.dsc) and the
#      amd64 .deb, the tests running in dh_auto_test, in two different
#      folders; the two .debs are the same bytes;
#   3. dpkg-buildpackage -a ARCH -Pcross,nocheck -b cross-builds the armhf,
#      arm64 and s390x .debs; each says its own architecture;
#   4. lintian on the .dsc, the .changes and every .deb: no error, no warning;
#   5. hardening-check on the amd64 program;
#   6. installing the amd64 .deb and removing it again (with apt-get, which
#      waits for the dpkg lock) put the program, its manual and the examples
#      in place and leave nothing behind (as root only);
#   7. the packaged program, which has no sanitizer, survives a signature
#      line far larger than the memory it may use (a terminal test).
# Installs what it needs with apt-get when it is missing and this runs as
# root. Exits non-zero when any check fails; ends with
# "debian: N checks passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

source scripts/checks.sh

cross_arches=(armhf arm64 s390x)
packages=(cmake ninja-build g++ dpkg-dev debhelper fakeroot libgtest-dev lintian devscripts)
for arch in "${cross_arches[@]}"; do packages+=("crossbuild-essential-$arch"); done
scripts/install-packages.sh "${packages[@]}" || { say "test-debian: tools are missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files of this checkout, as they are now (uncommitted changes too).
copy_sources() {  # copy_sources FOLDER
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$1"
}

# build_debian FOLDER LOG ARGS...: dpkg-buildpackage in FOLDER; its files
# land in FOLDER's parent.
build_debian() {
  local folder=$1 log=$2
  shift 2
  (cd "$folder" && dpkg-buildpackage -us -uc "$@") >"$log" 2>&1 || { tail -40 "$log"; return 1; }
}

# --- 1. one version -----------------------------------------------------------
same_version() {
  local project debian
  project=$(sed -nE 's/^project\(kestrune VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
  debian=$(dpkg-parsechangelog -S Version)
  say "   project() $project, debian/changelog $debian"
  [ -n "$project" ] && [ "$project" = "$debian" ]
}
check "debian/changelog has the version of CMakeLists.txt" same_version
version=$(dpkg-parsechangelog -S Version)

# --- 2. the source package and the amd64 .deb, twice ------------------------------
first=$work/first/kestrune
second=$work/elsewhere/a-longer-folder-name/kestrune
copy_sources "$first" && copy_sources "$second" || { say "test-debian: copying failed" >&2; exit 1; }
native=$(dpkg --print-architecture)
say "Building the source package and the $native .deb in $first (with the tests)"
start=$SECONDS
build_debian "$first" "$work/first.log" || { say "test-debian: dpkg-buildpackage failed" >&2; exit 1; }
say "   $((SECONDS - start)) s"
grep -E '^[0-9]+% tests passed|tests failed out of' "$work/first.log" | sed 's/^/   dh_auto_test: /'
say "Building the $native .deb again in $second"
start=$SECONDS
DEB_BUILD_OPTIONS=nocheck build_debian "$second" "$work/second.log" -b ||
  { say "test-debian: the second dpkg-buildpackage failed" >&2; exit 1; }
say "   $((SECONDS - start)) s"
deb=$work/first/kestrune_${version}_$native.deb
dsc=$work/first/kestrune_$version.dsc
changes=$work/first/kestrune_${version}_$native.changes
same_bytes() {
  cmp "$deb" "$work/elsewhere/a-longer-folder-name/$(basename "$deb")" &&
    say "   $(sha256sum "$deb" | cut -c1-16)...  $(basename "$deb"), both folders"
}
check "the $native .deb is the same from both folders" same_bytes

# --- 3. the cross-built .debs ---------------------------------------------------------
debs=("$deb")
for arch in "${cross_arches[@]}"; do
  say "Cross-building the $arch .deb"
  start=$SECONDS
  cross_deb=$work/first/kestrune_${version}_$arch.deb
  if build_debian "$first" "$work/$arch.log" -a "$arch" -Pcross,nocheck -b; then
    say "   $((SECONDS - start)) s"
    debs+=("$cross_deb")
    check "the $arch .deb is for $arch" \
      test "$(dpkg-deb -f "$cross_deb" Architecture 2>/dev/null)" = "$arch"
  else
    failures+=("the $arch cross build")
  fi
done
for one in "${debs[@]}"; do
  say "   $(basename "$one"): $(dpkg-deb -f "$one" Architecture), $(dpkg-deb -f "$one" Depends)"
done

# --- 4. lintian -------------------------------------------------------------------------
run_lintian() {
  local report
  report=$(lintian --display-level '>=info' "$dsc" "$changes" "${debs[@]}" 2>/dev/null)
  [ -n "$report" ] && say "$report"
  say "   lintian $(lintian --version | awk '{print $2}') on the .dsc, the .changes and ${#debs[@]} .debs:" \
    "$(grep -c '^E:' <<<"$report") errors, $(grep -c '^W:' <<<"$report") warnings"
  ! grep -qE '^[EW]:' <<<"$report"
}
check "lintian: no error, no warning" run_lintian

# --- 5. hardening-check ---------------------------------------------------------------
# The distribution's flags decide the protections. Three lines cannot say yes
# for this program with them, and are taken for what they are:
#   Fortify Source: every C library call that has a checked variant either
#     has a size the compiler proves safe (no check needed) or a destination
#     of unknown size (no check possible), so no checked call is linked;
#   Stack clash: no function has a frame of a page or more, so no probe is
#     needed;
#   Control flow integrity: Debian 12's flags do not ask for it.
check_hardening() {
  local unpacked=$work/unpacked report
  dpkg-deb -x "$deb" "$unpacked" || return 1
  report=$(hardening-check "$unpacked/usr/bin/kestrune")
  say "$report"
  ! grep -vE '^(/|.*: yes$|.*: yes \(|.*Fortify Source functions: no, only unprotected functions found!$|.*Stack clash protection: unknown, no -fstack-clash-protection instructions found$|.*Control flow integrity: no, not found!$)' <<<"$report" | grep -q .
}
check "hardening-check: every protection Debian's flags ask for" check_hardening

# --- 6. install and remove ----------------------------------------------------------------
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
install_and_remove() {
  local before after
  before=$(snapshot)
  apt_get install --no-install-recommends "$(realpath "$deb")" || return 1
  dpkg-query -W -f='${Status}\n' kestrune | grep -q 'install ok installed' || return 1
  local wanted missing=0
  for wanted in /usr/bin/kestrune /usr/share/man/man1/kestrune.1.gz \
    /usr/share/doc/kestrune/examples/kest.cfg /usr/share/doc/kestrune/examples/plain.sig \
    /usr/share/doc/kestrune/copyright; do
    [ -e "$wanted" ] || { say "   missing: $wanted"; missing=1; }
  done
  apt_get remove kestrune || return 1
  [ "$missing" -eq 0 ] || return 1
  after=$(snapshot)
  if [ "$before" != "$after" ]; then
    diff <(say "$before") <(say "$after")
    return 1
  fi
  say "   installed (program, manual, examples), then removed: nothing left behind"
}
if dpkg-query -W -f='${Status}' kestrune 2>/dev/null | grep -q 'ok installed'; then
  say "-- skipped: install and remove (kestrune is already installed here)"
elif [ "$(id -u)" -ne 0 ]; then
  say "-- skipped: install and remove (needs root)"
else
  check "installing and removing leave nothing behind" install_and_remove
fi

# --- 7. lack of memory on the packaged program ------------------------------------------
# The sanitized builds reserve more address space than any limit allows, so
# only a build without them can show it.
check_memory_limit() {
  local result=0 program=$work/unpacked/usr/bin/kestrune
  [ -x "$program" ] || dpkg-deb -x "$deb" "$work/unpacked" || return 1
  bash tests/e2e/huge_line_memory_limit.sh "$program" || result=$?
  [ "$result" -eq 77 ] && say "   (skipped: $(command -v tmux >/dev/null || echo 'no tmux'))"
  [ "$result" -eq 0 ] || [ "$result" -eq 77 ]
}
check "a 100 MB signature line under a 64 MiB address-space limit" check_memory_limit

say ""
for item in "${failures[@]}"; do say "Failed: $item"; done
say "debian: $passed checks passed, ${#failures[@]} failed ($(for one in "${debs[@]}"; do basename "$one"; done | tr '\n' ' ' | sed 's/ $//'))"
[ ${#failures[@]} -eq 0 ]
