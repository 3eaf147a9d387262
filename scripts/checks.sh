# Sourced by the package scripts: a list of named checks, each run once,
# counted, and named again at the end when it failed.
#   check NAME COMMAND...   runs COMMAND; "-- ok: NAME" or "-- FAILED: NAME"
# After the checks, $passed counts those that passed and ${failures[@]}
# names those that failed.

say() { printf '%s\n' "$*"; }
passed=0
failures=()

check() {  # check NAME COMMAND...: runs one check and remembers how it went
  local name=$1
  shift
  if "$@"; then
    say "-- ok: $name"
    passed=$((passed + 1))
  else
    say "-- FAILED: $name"
    failures+=("$name")
  fi
}
