#!/usr/bin/env bash
# Builds every libFuzzer target (the fuzz preset: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for SECONDS (default 30),
# as many at a time as there are processors,
# starting from its seed corpus in fuzz/corpus/<target>/. The seeds are
# copied to a scratch folder first, so what a run finds never lands in the
# repository. Prints one line per target (executions, coverage, findings),
# then the summary line
#   fuzz: N targets, M findings
# and fails on any finding or when a target does not build. The input of
# each finding is kept in build/fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/checks.sh

seconds=${1:-30}
case $seconds in
  '' | *[!0-9]*)
    say "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
    ;;
esac

# True when clang can build and link a libFuzzer target.
clang_can_fuzz() {
  command -v clang++ >/dev/null || return 1
  local probe
  probe=$(mktemp -d) || return 1
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null
  local result=$?
  rm -rf "$probe"
  return $result
}

ensure_clang() {
  clang_can_fuzz && return 0
  scripts/install-packages.sh clang libclang-rt-dev && clang_can_fuzz && return 0
  say "fuzz: clang cannot build libFuzzer targets (it needs clang and libclang-rt-dev)" >&2
  return 1
}

# The last "cov:" status line of a libFuzzer log, as "cov C, features F".
coverage_of() {
  grep -E '^#[0-9]+.*cov: ' "$1" | tail -n 1 |
    sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/cov \1, features \2/'
}

executions_of() {
  sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -n 1
}

# Only the targets the build makes now are run, never one left from before.
rm -f build/fuzz/fuzz/*_fuzz
if ! scripts/ensure-tools.sh || ! ensure_clang ||
  ! cmake --preset fuzz >/dev/null ||
  ! cmake --build --preset fuzz; then
  FAIL_SUMMARY="fuzz: 0 targets, 0 findings" fail "the fuzz targets did not build"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings_dir=build/fuzz/findings
rm -rf "$findings_dir"

# run_target FUZZER: one target from its seed corpus, into its own scratch
# folder, its exit status kept in a file beside its log.
run_target() {
  local fuzzer=$1 name corpus artifacts
  name=$(basename "$fuzzer")
  corpus="$scratch/$name/corpus"
  artifacts="$scratch/$name/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$corpus/"
  else
    say "fuzz: $name has no seed corpus in fuzz/corpus/$name" >&2
  fi
  # An input that takes 30 s is a hang even on a busy machine.
  "$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$scratch/$name/log" 2>&1
  echo $? >"$scratch/$name/status"
}

fuzzers=()
for fuzzer in build/fuzz/fuzz/*_fuzz; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done

# As many targets at a time as there are processors: each one fuzzes for
# its whole time, and the leg takes a fraction of it.
processors=$(nproc 2>/dev/null || echo 1)
for fuzzer in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$processors" ]; do wait -n; done
  run_target "$fuzzer" &
done
wait

targets=0
findings=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  targets=$((targets + 1))
  artifacts="$scratch/$name/artifacts"
  log="$scratch/$name/log"
  status=$(cat "$scratch/$name/status" 2>/dev/null || echo 1)
  found=$(find "$artifacts" -type f | wc -l)
  [ "$status" -ne 0 ] && [ "$found" -eq 0 ] && found=1
  printf '%s: %s executions, %s, %s findings\n' \
    "$name" "$(executions_of "$log")" "$(coverage_of "$log")" "$found"
  if [ "$found" -ne 0 ]; then
    findings=$((findings + found))
    mkdir -p "$findings_dir/$name"
    cp -R "$artifacts/." "$findings_dir/$name/"
    cp "$log" "$findings_dir/$name/log"
    tail -n 40 "$log" >&2
    say "fuzz: the input of $name's finding is in $findings_dir/$name/" >&2
  fi
done

say "fuzz: $targets targets, $findings findings"
[ "$targets" -gt 0 ] && [ "$findings" -eq 0 ]
