#!/usr/bin/env bash
# Checks the packages as a distribution packager and a careful user would:
#   1. two builds of the same sources in two different folders give the same
#      bytes: the two Windows .zips (windows-release and windows32-release),
#      each built as `cpack --preset` makes it, without SOURCE_DATE_EPOCH,
#      from the time of the last commit;
#   2. the Debian packages, made from debian/ by dpkg-buildpackage: see
#      scripts/test-debian.sh;
#   3. each .zip holds the program, the user's guide, the licence and the
#      example list, its texts with CR LF line ends; its kestrune.exe asks
#      for ASLR (high-entropy on 64-bit) and DEP, imports only DLLs of
#      Windows itself, has no symbols, no link time and no assertions, and
#      has the stack protector linked in.
# Installs what it needs with apt-get when it is missing and this runs as
# root. Exits non-zero when any check fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

source scripts/checks.sh

packages=(cmake ninja-build g++ gzip lintian devscripts binutils-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 g++-mingw-w64-i686-posix zip unzip git)
scripts/install-packages.sh "${packages[@]}" || { say "test-package: tools are missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The time of the last commit, for both builds.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# The files of this checkout, as they are now (uncommitted changes too),
# committed at the time of the last commit: a build that is not told the
# time takes it from there.
copy_sources() {  # copy_sources FOLDER
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$1" || return 1
  (
    cd "$1" && git -c init.defaultBranch=main init -q && git add -A &&
      GIT_AUTHOR_DATE=@$SOURCE_DATE_EPOCH GIT_COMMITTER_DATE=@$SOURCE_DATE_EPOCH \
        git -c user.name=kestrune -c user.email=kestrune@example.org -c commit.gpgsign=false \
        commit -qm sources
  )
}

# package_preset PRESET: configures and builds PRESET, then packs it. The
# .zips are made without SOURCE_DATE_EPOCH, as a user would make them.
package_preset() {
  local preset=$1 environment=()
  [[ $preset == windows* ]] && environment=(-u SOURCE_DATE_EPOCH)
  env "${environment[@]}" cmake --preset "$preset" -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF \
    >/dev/null &&
    cmake --build --preset "$preset" >/dev/null &&
    env "${environment[@]}" cpack --preset "$preset" >/dev/null
}

build_packages() {  # build_packages FOLDER: the .zip of one copy
  local folder=$1
  copy_sources "$folder" || return 1
  (
    cd "$folder" &&
      for preset in windows-release windows32-release; do
        package_preset $preset || return 1
      done
  ) >"$folder.log" 2>&1 || { cat "$folder.log"; return 1; }
}

# --- 1. two builds, two folders -------------------------------------------------
first=$work/first/kestrune
second=$work/elsewhere/a-longer-folder-name/src
say "Building the packages twice: in $first and in $second"
build_packages "$first" || { say "test-package: the first build failed" >&2; exit 1; }
build_packages "$second" || { say "test-package: the second build failed" >&2; exit 1; }
zip=$(find "$first/build/windows-release/packages" -name 'kestrune-*-x86_64.zip' | head -1)
zip32=$(find "$first/build/windows32-release/packages" -name 'kestrune-*-i686.zip' | head -1)
if [ -z "$zip" ] || [ -z "$zip32" ]; then
  say "test-package: cpack did not make both .zips" >&2
  exit 1
fi

same_bytes() {  # same_bytes FILE: the file of the first build equals the second's
  local other=$second${1#"$first"}
  cmp "$1" "$other" && say "   $(sha256sum "$1" | cut -c1-16)...  $(basename "$1"), both builds"
}
check "the 64-bit .zip is the same from both folders" same_bytes "$zip"
check "the 32-bit .zip is the same from both folders" same_bytes "$zip32"

# --- 2. the Debian packages ----------------------------------------------------
check "the Debian packages (scripts/test-debian.sh)" scripts/test-debian.sh

# --- 3. the Windows .zips ----------------------------------------------------------
zip_files=(LICENSE.txt README.txt kest.cfg kestrune.exe plain.sig quote.sig work.sig)
zip_texts=(LICENSE.txt README.txt kest.cfg plain.sig quote.sig work.sig)
# The DLLs every Windows has; anything else would have to come with the
# program.
system_dlls='^(kernel32|msvcrt|advapi32|user32|ole32)\.dll$'

crlf_only() {  # crlf_only FILE: every line of FILE, the last one too, ends in CR LF
  ! LC_ALL=C grep -qv $'\r$' "$1" && [ -z "$(tail -c1 "$1" | tr -d '\n')" ]
}

# check_zip ZIP PROCESSOR FLAGS...: the .zip's listing and texts, and the PE
# header, imports and contents of its kestrune.exe.
check_zip() {
  local zip=$1 processor=$2
  shift 2
  local unpacked=$work/zip-$processor top listing dump flags dlls file texts
  top=$(basename "$zip" .zip)
  mkdir -p "$unpacked" && unzip -q "$zip" -d "$unpacked" || return 1
  zipinfo "$zip" | sed 's/^/   /'
  listing=$(cd "$unpacked" && find . -type f | sed "s|^\./$top/||" | LC_ALL=C sort | tr '\n' ' ')
  [ "$listing" = "${zip_files[*]} " ] || { say "   unexpected files: $listing"; return 1; }
  for file in "${zip_texts[@]}"; do
    crlf_only "$unpacked/$top/$file" || { say "   $file has a line without CR LF"; return 1; }
  done
  file=$unpacked/$top/kestrune.exe
  dump=$(TZ=UTC0 "$processor-w64-mingw32-objdump" -p "$file") || return 1
  flags=$(sed -n '/^DllCharacteristics/,/^[A-Z]/p' <<<"$dump" | awk 'NR == 1 || /^\t/' |
    tr -s ' \t\n' ' ')
  dlls=$(grep -oP 'DLL Name: \K\S+' <<<"$dump" | tr '\n' ' ')
  say "   $processor kestrune.exe:$flags"
  say "   $(grep -E '^(Magic|Time/Date)' <<<"$dump" | tr -s '\t ' ' ' | tr '\n' ';') imports: $dlls"
  for flag in "$@"; do grep -qw "$flag" <<<"$flags" || { say "   no $flag"; return 1; }; done
  for dll in $dlls; do
    grep -qiE "$system_dlls" <<<"$dll" || { say "   imports $dll, not a DLL of Windows"; return 1; }
  done
  grep -qE '^Time/Date\s+Thu Jan  1 00:00:00 1970' <<<"$dump" || { say "   a link time is stamped"; return 1; }
  "$processor-w64-mingw32-objdump" -t "$file" | grep -q 'no symbols' || { say "   not stripped"; return 1; }
  # Read whole, since grep -q stops early and pipefail would take the
  # broken pipe for a failure.
  texts=$(strings "$file")
  # An assertion keeps the name of its source file; the release build has none.
  ! grep -qE 'src/[a-z_/]+\.(cpp|h)$' <<<"$texts" || { say "   assertions are compiled in"; return 1; }
  grep -q 'stack smashing detected' <<<"$texts" || { say "   no stack protector"; return 1; }
}
check "the 64-bit .zip and its kestrune.exe" check_zip "$zip" x86_64 HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT
# A 32-bit program has no high-entropy form of ASLR.
check "the 32-bit .zip and its kestrune.exe" check_zip "$zip32" i686 DYNAMIC_BASE NX_COMPAT

say ""
for item in "${failures[@]}"; do say "Failed: $item"; done
if [ ${#failures[@]} -gt 0 ]; then
  say "package: ${#failures[@]} checks failed"
  exit 1
fi
say "package: every check passed (the Debian packages, $(basename "$zip"), $(basename "$zip32"))"
