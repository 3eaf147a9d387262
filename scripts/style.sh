#!/usr/bin/env bash
# The style leg: every tracked C++ file must be as clang-format makes it
# (.clang-format), and the dev build's sources (src/, tests/, bench/) must
# pass clang-tidy's checks (.clang-tidy) as compiled there
# (build/dev/compile_commands.json, configured when missing). Uses the
# clang-format and clang-tidy of one LLVM major version, installed through
# scripts/install-packages.sh, since another version formats differently.
# Prints each problem, then
#   style: N files checked, M problems
# and fails on any problem, or when the tools are missing or of another
# version.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

LLVM_MAJOR=14
format=clang-format-$LLVM_MAJOR
tidy=clang-tidy-$LLVM_MAJOR

source scripts/checks.sh
FAIL_SUMMARY="style: 0 files checked, 1 problems"

# True when `tool --version` names LLVM_MAJOR as its major version.
is_pinned_version() {
  "$1" --version 2>/dev/null | grep -qE "version $LLVM_MAJOR\.[0-9]+"
}

scripts/install-packages.sh "$format" "$tidy" ||
  fail "$format and $tidy are needed (Debian packages $format, $tidy)"
for tool in "$format" "$tidy"; do
  command -v "$tool" >/dev/null || fail "$tool is not on PATH"
  is_pinned_version "$tool" ||
    fail "$tool is not LLVM $LLVM_MAJOR: $("$tool" --version | grep version)"
done

if [ ! -f build/dev/compile_commands.json ]; then
  cmake --preset dev >/dev/null || fail "configuring the dev preset failed"
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || fail "no tracked C++ files"
report=$(mktemp)
trap 'rm -f "$report"' EXIT

# clang-format: one warning per place that would change.
"$format" --dry-run -Werror "${files[@]}" 2>>"$report"

# clang-tidy: every tracked source file the dev build compiles. A header's
# problem is reported from each file that includes it: counted once.
mapfile -t compiled < <(
  python3 - <<'PY'
import json, os
with open("build/dev/compile_commands.json") as commands:
    entries = json.load(commands)
for entry in entries:
    print(os.path.relpath(os.path.join(entry["directory"], entry["file"])))
PY
)
tidy_files=()
for file in "${compiled[@]}"; do
  case $file in src/* | tests/* | bench/*) ;; *) continue ;; esac
  git ls-files --error-unmatch -- "$file" >/dev/null 2>&1 && tidy_files+=("$file")
done
printf '%s\n' "${tidy_files[@]}" | sort -u |
  xargs -r -P "$(nproc)" -n 1 "$tidy" -p build/dev --quiet 2>/dev/null |
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u >>"$report"

problems=$(grep -cE '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$report")
grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$report" | sort -u
say "style: ${#files[@]} files checked, $problems problems"
[ "$problems" -eq 0 ]
