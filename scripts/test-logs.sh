# shellcheck shell=bash
# Sourced by the cross-build legs (scripts/test-windows.sh and
# scripts/test-cross.sh): one tally of passed, failed and skipped tests
# over GoogleTest programs run with --gtest_brief=1, CTest runs and single
# checks, and the summary line that ends each leg. A test that failed counts
# as failed: nothing is run again.

passed=0
failed=0
skipped=0
failures=()

# The number in the GoogleTest summary line "[  WORD  ] N tests" of LOG.
gtest_count() {
  grep -E "^\[  $2 *\] [0-9]+ test" "$1" | head -1 | grep -oE '[0-9]+' | head -1
}

# A brief GoogleTest run prints one line per failed test.
gtest_failed_count() {
  grep -cE '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)$' "$1"
}

# record_test_program NAME LOG STATUS: shows LOG and adds its counts. A
# program that ended without its summary counts as one failed test.
record_test_program() {
  local name=$1 log=$2 status=$3 p f s
  grep -vE '^Running main\(\)' "$log"
  p=$(gtest_count "$log" PASSED)
  f=$(gtest_failed_count "$log")
  s=$(gtest_count "$log" SKIPPED)
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  skipped=$((skipped + ${s:-0}))
  if [ "$status" -ne 0 ]; then
    failures+=("$name (exit code $status)")
    [ "${f:-0}" -eq 0 ] && failed=$((failed + 1))
  fi
  return 0
}

# record_ctest_log WHAT LOG STATUS: adds the counts of a CTest run.
record_ctest_log() {
  local what=$1 log=$2 status=$3 total failed_here skipped_here
  total=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | grep -oE '[0-9]+$')
  if [ -z "$total" ]; then
    failures+=("$what (CTest ran none)")
    failed=$((failed + 1))
    return 0
  fi
  failed_here=$(grep -oE '[0-9]+ tests failed' "$log" | grep -oE '^[0-9]+')
  skipped_here=$(grep -cE '\(Skipped\)$' "$log")
  passed=$((passed + total - ${failed_here:-0} - skipped_here))
  failed=$((failed + ${failed_here:-0}))
  skipped=$((skipped + skipped_here))
  [ "$status" -eq 0 ] || failures+=("$what")
  return 0
}

# record_check WHAT STATUS: one check of the leg's own, passed when STATUS is 0.
record_check() {
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failures+=("$1")
    failed=$((failed + 1))
  fi
}

# print_summary LEG [NOTE]: the failures, then "LEG: P passed, F failed,
# S skipped[, NOTE]"; true when nothing failed and something passed.
print_summary() {
  local item
  printf '\n'
  for item in "${failures[@]}"; do printf 'Failed: %s\n' "$item"; done
  printf '%s: %s passed, %s failed, %s skipped%s\n' "$1" "$passed" "$failed" "$skipped" \
    "${2:+, $2}"
  [ "$failed" -eq 0 ] && [ ${#failures[@]} -eq 0 ] && [ "$passed" -gt 0 ]
}
