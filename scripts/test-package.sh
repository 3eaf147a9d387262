#!/usr/bin/env bash
# Checks the release set as a distribution packager and a careful user would:
#   1. scripts/make-release.sh builds the release set: the source package,
#      the amd64, arm64, armhf and s390x .debs and the two Windows .zips
#      (windows-release and windows32-release, as `cpack --preset` makes
#      them), and SHA256SUMS; `sha256sum -c SHA256SUMS` passes;
#   2. a second build of the source package, the amd64 .deb and the .zips,
#      in a folder of another name and without the tests, gives the same
#      bytes: the release set's SHA256SUMS holds for it too;
#   3. the Debian packages: see scripts/test-debian.sh;
#   4. each .zip holds the program, the user's guide, the licence and the
#      example list, its texts with CR LF line ends; its kestrune.exe asks
#      for ASLR (high-entropy on 64-bit) and DEP, imports only DLLs of
#      Windows itself, has no symbols, no link time and no assertions, and
#      has the stack protector linked in;
#   5. the 64-bit .zip's guide works as written: unpacked into the folder it
#      names, its Command Prompt lines run by Wine's cmd start the program,
#      and Enter, 1, Enter append the first signature to test.txt; its
#      PowerShell lines are those but for `cd /d` and `.\`.
# Installs what it needs with apt-get when it is missing and this runs as
# root. Exits non-zero when any check fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)

source scripts/checks.sh

packages=(lintian devscripts binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 unzip git tmux
  wine wine64)
scripts/install-packages.sh "${packages[@]}" || { say "test-package: tools are missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -S Version)
native=$(dpkg --print-architecture)

# --- 1. the release set -------------------------------------------------------------
release=$work/release
say "Building the release set in $release (scripts/make-release.sh)"
start=$SECONDS
scripts/make-release.sh -k "$work/first" "$release" ||
  { say "test-package: the release set could not be built" >&2; exit 1; }
say "   $((SECONDS - start)) s in all"
checksums_hold() {
  (cd "$release" && sha256sum -c SHA256SUMS) | sed 's/^/   /'
  [ "${PIPESTATUS[0]}" -eq 0 ]
}
check "sha256sum -c SHA256SUMS in the release folder" checksums_hold

# --- 2. a second build, elsewhere ---------------------------------------------------
# From the very sources of the first build (its copy, committed at the same
# time), so that nothing changed in the checkout meanwhile counts.
second=$work/elsewhere/a-longer-folder-name
say "Building the source package, the $native .deb and the .zips again in $second"
DEB_BUILD_OPTIONS=nocheck "$work/first/kestrune-$version/scripts/make-release.sh" -a "$native" \
  -k "$second" "$second/release" || { say "test-package: the second build failed" >&2; exit 1; }
same_bytes() {  # every file of the second build has the release set's checksum
  local report files
  report=$(cd "$second/release" && sha256sum -c --ignore-missing "$release/SHA256SUMS")
  say "$report" | sed 's/^/   second build: /'
  files=$(find "$second/release" -type f ! -name SHA256SUMS | wc -l)
  [ "$(grep -c ': OK$' <<<"$report")" -eq "$files" ] && [ "$files" -eq 5 ]
}
check "the second build gives the same bytes" same_bytes

# --- 3. the Debian packages ----------------------------------------------------
check "the Debian packages (scripts/test-debian.sh)" scripts/test-debian.sh "$release" "$work/first"

# --- 4. the Windows .zips ----------------------------------------------------------
zip=$release/kestrune-$version-windows-x86_64.zip
zip32=$release/kestrune-$version-windows-i686.zip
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


# --- 5. the guide's own command lines under Wine -------------------------------------
# guide_lines GUIDE HEADING: the command lines of the guide (indented by two
# blanks) that follow HEADING, without their CR.
guide_lines() {
  tr -d '\r' <"$1" | awk -v heading="$2" '
    $0 == heading { found = 1; next }
    found && /^  / { print substr($0, 3); lines++; next }
    found && lines > 0 { exit }'
}

# run_guide ZIP: unpacks ZIP into C:\Kestrune of a Wine prefix of this leg's
# own, runs the guide's Command Prompt lines with Wine's cmd in a terminal
# (tmux), types Enter, 1, Enter and looks at test.txt.
run_guide() (
  PANE_NAME=guide DEADLINE_SECONDS=120
  source scripts/tmux-pane.sh
  fail() {
    say "   $*"
    screen 2>/dev/null | sed 's/^/   | /'
    exit 1
  }
  export WINEPREFIX=$root/build/package/wine-prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES='mscoree,mshtml='
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64) || fail "wine64 is not installed"
  export WINELOADER=$wine
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "   creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX" && "$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot could not create $WINEPREFIX"
  fi
  local unpacked=$WINEPREFIX/drive_c/Kestrune guide commands powershell folder
  rm -rf "$unpacked" && mkdir -p "$unpacked" && unzip -q "$1" -d "$unpacked" || fail "unzip failed"
  guide=$unpacked/$(basename "$1" .zip)/README.txt
  mapfile -t commands < <(guide_lines "$guide" 'In Command Prompt, type:')
  mapfile -t powershell < <(guide_lines "$guide" 'In PowerShell, type:')
  say "   Command Prompt: $(printf '%s; ' "${commands[@]}")"
  say "   PowerShell:     $(printf '%s; ' "${powershell[@]}")"
  [ ${#commands[@]} -eq 2 ] || fail "the guide gives ${#commands[@]} Command Prompt lines, not 2"
  [ "$(printf '%s\n' "${powershell[@]}" | sed 's|^cd |cd /d |; s|^\.\\||')" = \
    "$(printf '%s\n' "${commands[@]}")" ] || fail "the PowerShell lines differ from Command Prompt's"
  folder=$unpacked/${commands[0]#'cd /d C:\Kestrune\'}
  [ -d "$folder" ] || fail "the guide names a folder the .zip does not hold: ${commands[0]}"
  start_pane "$(printf '%q cmd /c %q; echo $? > rc; exec cat' "$wine" \
    "${commands[0]} && ${commands[1]}")"
  wait_for "the opening screen" screen_has "$PROMPT"
  tm send-keys Enter
  wait_for "the menu" screen_has "$MENU_PROMPT"
  tm send-keys 1 Enter
  wait_for "the program to end" test -s "$WORK/rc"
  [ "$(cat "$WORK/rc")" = 0 ] || fail "exit status $(cat "$WORK/rc")"
  {
    printf -- '----\r\n'
    cat "$folder/plain.sig"
    printf ' \r\n* Kestrune/Win32 v1.00 Alpha *\r\n'
  } >"$WORK/expected"
  cmp "$folder/test.txt" "$WORK/expected" || fail "test.txt holds: $(od -c <"$folder/test.txt")"
  say "   Enter, 1, Enter: exit status 0, the first signature appended to test.txt"
)
check "the 64-bit guide's Command Prompt lines under Wine" run_guide "$zip"

say ""
for item in "${failures[@]}"; do say "Failed: $item"; done
if [ ${#failures[@]} -gt 0 ]; then
  say "package: ${#failures[@]} checks failed"
  exit 1
fi
say "package: every check passed (the Debian packages, $(basename "$zip"), $(basename "$zip32"))"
