#!/usr/bin/env bash
# Usage: scripts/make-release.sh [-a ARCH]... [-k WORK] [FOLDER]
# Builds the release set into FOLDER (default out/release) from the files of
# this checkout as they are now, uncommitted changes too:
#   kestrune_V.dsc, kestrune_V.tar.xz  the source package
#   kestrune_V_ARCH.deb                the Debian package of each ARCH (-a,
#                                      default amd64, arm64, armhf and s390x):
#                                      the machine's own architecture built
#                                      with its tests in dh_auto_test (unless
#                                      DEB_BUILD_OPTIONS says nocheck), every
#                                      other one cross-built
#   kestrune-V-windows-x86_64.zip      the 64-bit and 32-bit Windows programs,
#   kestrune-V-windows-i686.zip        as `cpack --preset` makes them
#   SHA256SUMS                         their checksums, for
#                                      `sha256sum -c SHA256SUMS`
# The same sources give the same bytes in any folder and on any day: the
# Debian files take every date from debian/changelog, the .zips from the
# checkout's last commit. The sources are copied to WORK/kestrune-V and built
# there; WORK (default: a scratch folder, removed at the end) keeps each
# build's log (ARCH.log, windows-release.log, windows32-release.log) and
# dpkg-buildpackage's .changes and .buildinfo files. FOLDER must be empty or
# hold an earlier release set, which is replaced.
# Installs the tools it needs when they are missing and this runs as root.
# Exits non-zero when a build fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

source scripts/checks.sh

arches=()
work=
while getopts 'a:k:' option; do
  case $option in
    a) arches+=("$OPTARG") ;;
    k) work=$OPTARG ;;
    *) fail "usage: scripts/make-release.sh [-a ARCH]... [-k WORK] [FOLDER]" ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || fail "usage: scripts/make-release.sh [-a ARCH]... [-k WORK] [FOLDER]"
[ ${#arches[@]} -gt 0 ] || arches=(amd64 arm64 armhf s390x)
folder=${1:-out/release}

native=$(dpkg --print-architecture)
packages=(cmake ninja-build g++ dpkg-dev debhelper fakeroot libgtest-dev git zip
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix)
for arch in "${arches[@]}"; do
  [ "$arch" = "$native" ] || packages+=("crossbuild-essential-$arch")
done
scripts/install-packages.sh "${packages[@]}" || fail "tools are missing"

# The dates come from debian/changelog and the last commit, never from the
# caller's environment.
unset SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -S Version) || fail "debian/changelog cannot be read"

# --- the folders -----------------------------------------------------------------
mkdir -p "$folder" || fail "cannot make $folder"
[ -z "$(find "$folder" -mindepth 1 -maxdepth 1 \
  \( ! -type f -o ! \( -name 'kestrune[_-]*' -o -name SHA256SUMS \) \))" ] ||
  fail "$folder holds more than an earlier release set"
find "$folder" -mindepth 1 -maxdepth 1 -type f -delete
folder=$(realpath "$folder")
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work" && work=$(realpath "$work") || fail "cannot make $work"
# dpkg-source names the source package's top folder after the folder it is
# made from, so every build copies the sources to a folder of this name.
sources=$work/kestrune-$version
[ ! -e "$sources" ] || fail "$sources is there already"
copy_sources "$sources" || fail "copying the sources to $sources failed"

# build LOG COMMAND...: runs COMMAND in the copy of the sources, its output in
# WORK/LOG, and says how long it took.
build() {
  local log=$work/$1 start=$SECONDS
  shift
  (cd "$sources" && "$@") >"$log" 2>&1 || { tail -40 "$log" >&2; return 1; }
  say "   $((SECONDS - start)) s"
}

# package_preset PRESET: configures and builds PRESET and packs it, without
# SOURCE_DATE_EPOCH, as a user makes a .zip.
package_preset() {
  env -u SOURCE_DATE_EPOCH cmake --preset "$1" -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF &&
    cmake --build --preset "$1" &&
    env -u SOURCE_DATE_EPOCH cpack --preset "$1"
}

# --- the Debian packages ----------------------------------------------------------------
# The source package is made first, from the untouched copy: the .zips'
# build folder would end up in it.
files=("kestrune_$version.dsc" "kestrune_$version.tar.xz")
if [[ " ${arches[*]} " == *" $native "* ]]; then
  say "Building the source package and the $native .deb in $sources"
  build "$native.log" dpkg-buildpackage -us -uc || fail "dpkg-buildpackage failed"
else
  say "Building the source package in $sources"
  build source.log dpkg-buildpackage -us -uc -S || fail "dpkg-buildpackage -S failed"
fi
for arch in "${arches[@]}"; do
  files+=("kestrune_${version}_$arch.deb")
  [ "$arch" = "$native" ] && continue
  say "Cross-building the $arch .deb"
  build "$arch.log" dpkg-buildpackage -us -uc -a "$arch" -Pcross,nocheck -b ||
    fail "the $arch cross build failed"
done
for file in "${files[@]}"; do
  cp "$work/$file" "$folder/" || fail "the build made no $file"
done

# --- the Windows .zips ---------------------------------------------------------------
for preset in windows-release windows32-release; do
  say "Building and packing the $preset preset"
  build "$preset.log" package_preset "$preset" || fail "the $preset .zip failed"
done
for zip in "$sources"/build/windows{,32}-release/packages/kestrune-"$version"-windows-*.zip; do
  [ -f "$zip" ] || fail "cpack made no .zip"
  cp "$zip" "$folder/" && files+=("$(basename "$zip")")
done
[ ${#files[@]} -eq $((${#arches[@]} + 4)) ] || fail "cpack did not make both .zips"

# --- the checksums ------------------------------------------------------------------
(cd "$folder" && mapfile -t sorted < <(printf '%s\n' "${files[@]}" | LC_ALL=C sort) &&
  sha256sum -- "${sorted[@]}" >SHA256SUMS) || fail "sha256sum failed"
say "The release set of kestrune $version in $folder:"
(cd "$folder" && ls -l --time-style=+ -- * | sed 's/^/   /')
