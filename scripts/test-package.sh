#!/usr/bin/env bash
# Checks the packages as a distribution packager and a careful user would:
#   1. two builds of the same sources in two different folders give the same
#      bytes: the Windows .zip (windows preset), built as `cpack --preset`
#      makes it;
#   2. the Debian packages, made from debian/ by dpkg-buildpackage: see
#      scripts/test-debian.sh;
#   3. the PE header of the packaged kestrune.exe asks for high-entropy ASLR
#      and DEP.
# Installs what it needs with apt-get when it is missing and this runs as
# root. Exits non-zero when any check fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

say() { printf '%s\n' "$*"; }
failures=()
check() {  # check NAME COMMAND...: runs one check and remembers how it went
  local name=$1
  shift
  if "$@"; then
    say "-- ok: $name"
  else
    say "-- FAILED: $name"
    failures+=("$name")
  fi
}

packages=(cmake ninja-build g++ gzip lintian devscripts binutils-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix)
scripts/install-packages.sh "${packages[@]}" || { say "test-package: tools are missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files of this checkout, as they are now (uncommitted changes too).
copy_sources() {  # copy_sources FOLDER
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$1"
}

# The time of the last commit, for both builds: the copies have no history.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

build_packages() {  # build_packages FOLDER: the .zip of one copy
  local folder=$1
  copy_sources "$folder" || return 1
  (
    cd "$folder" &&
      cmake --preset windows -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF >/dev/null &&
      cmake --build --preset windows >/dev/null &&
      cpack --preset windows >/dev/null
  ) >"$folder.log" 2>&1 || { cat "$folder.log"; return 1; }
}

# --- 1. two builds, two folders -------------------------------------------------
first=$work/first/kestrune
second=$work/elsewhere/a-longer-folder-name/src
say "Building the packages twice: in $first and in $second"
build_packages "$first" || { say "test-package: the first build failed" >&2; exit 1; }
build_packages "$second" || { say "test-package: the second build failed" >&2; exit 1; }
zip=$(find "$first/build/windows/packages" -name 'kestrune-*.zip' | head -1)
if [ -z "$zip" ]; then
  say "test-package: cpack made no .zip" >&2
  exit 1
fi

same_bytes() {  # same_bytes FILE: the file of the first build equals the second's
  local other=$second${1#"$first"}
  cmp "$1" "$other" && say "   $(sha256sum "$1" | cut -c1-16)...  $(basename "$1"), both builds"
}
check "the .zip is the same from both folders" same_bytes "$zip"

# --- 2. the Debian packages ----------------------------------------------------
check "the Debian packages (scripts/test-debian.sh)" scripts/test-debian.sh

# --- 3. the Windows program's PE header -------------------------------------------
check_pe_flags() {
  local unpacked=$work/zip flags
  mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$zip") || return 1
  local exe
  exe=$(find "$unpacked" -name kestrune.exe | head -1)
  flags=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n '/^DllCharacteristics/,/^[A-Z]/p' |
    awk 'NR == 1 || /^\t/' | tr -s ' \t\n' ' ')
  say "   $(basename "$exe"):$flags"
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<<"$flags" || return 1
  done
}
check "kestrune.exe: high-entropy ASLR and DEP" check_pe_flags

say ""
for item in "${failures[@]}"; do say "Failed: $item"; done
if [ ${#failures[@]} -gt 0 ]; then
  say "package: ${#failures[@]} checks failed"
  exit 1
fi
say "package: every check passed (the Debian packages, $(basename "$zip"))"
