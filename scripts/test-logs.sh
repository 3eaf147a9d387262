# shellcheck shell=bash
# Sourced by the cross-build legs (scripts/test-windows.sh and
# scripts/test-cross.sh): one tally of passed, failed and skipped tests over
# a CTest run and the leg's own checks, and the summary line that ends each
# leg. A test that failed counts as failed: nothing is run again.

passed=0
failed=0
skipped=0
failures=()

# The CTest results of LOG (what `ctest` printed), one line per test: its
# name, its result (Passed, Skipped, or what went wrong), and, from
# OUTPUTS (Testing/Temporary/LastTest.log, every test's output), whether it
# is a GoogleTest program and how many of its tests passed, failed and
# skipped themselves. The programs' lines may end in CR LF (Windows).
ctest_results() {
  awk '
    { sub(/\r$/, "") }
    FNR == NR && /^[0-9]+\/[0-9]+ Test: / { name = $3; next }
    FNR == NR && /^\[==========\] [0-9]+ tests? from .* ran\./ { program[name] = 1; next }
    FNR == NR && /^\[  PASSED  \] [0-9]+ tests?\./ { passes[name] = $4; next }
    FNR == NR && /^\[  SKIPPED \] [0-9]+ tests?,/ { skips[name] = $4; next }
    FNR == NR && /^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)$/ { fails[name]++; next }
    FNR == NR { next }
    match($0, /Test +#[0-9]+: [^ ]+ /) {
      split(substr($0, RSTART, RLENGTH), words, " ")
      result = $(NF - 2)
      gsub(/[.*]/, "", result)
      test = words[3]
      print test, result, program[test] + 0, passes[test] + 0, fails[test] + 0, skips[test] + 0
    }' "$2" "$1"
}

# record_ctest_run LOG STATUS OUTPUTS: adds the counts of one CTest run
# whose printout is LOG and exit status STATUS. A test program run whole
# counts its GoogleTest tests; any other test (a terminal test) counts as
# one. A program that failed without a failed test counts as one failed
# test.
record_ctest_run() {
  local log=$1 status=$2 outputs=$3 name result program p f s
  if ! grep -qE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log"; then
    failures+=("CTest ran no test")
    failed=$((failed + 1))
    return 0
  fi
  while read -r name result program p f s; do
    if [ "$program" -eq 1 ]; then
      passed=$((passed + p))
      failed=$((failed + f))
      skipped=$((skipped + s))
      [ "$result" = Passed ] || [ "$result" = Skipped ] && continue
      failures+=("$name ($result)")
      [ "$f" -eq 0 ] && failed=$((failed + 1))
      continue
    fi
    case $result in
      Passed) passed=$((passed + 1)) ;;
      Skipped) skipped=$((skipped + 1)) ;;
      *)
        failures+=("$name ($result)")
        failed=$((failed + 1))
        ;;
    esac
  done < <(ctest_results "$log" "$outputs")
  [ "$status" -eq 0 ] || [ ${#failures[@]} -gt 0 ] || failures+=("CTest (exit code $status)")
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
