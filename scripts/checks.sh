# shellcheck shell=bash
# Sourced by the scripts of the legs: one way to say things, to give up, and
# to run a list of named checks, each run once, timed, counted, and named
# again at the end when it failed.
#   say TEXT...             prints one line
#   fail TEXT...            "NAME: TEXT" on standard error, then exit 1
#   check NAME COMMAND...   runs COMMAND; "-- ok: NAME" or "-- FAILED: NAME"
#   copy_sources FOLDER     the checkout's files, committed anew in FOLDER
# NAME in fail's line is $SCRIPT_NAME, or else the script's file name
# without .sh; a script whose output must end with its summary line even when
# it gives up sets that line in $FAIL_SUMMARY. After the checks, $passed
# counts those that passed, ${failures[@]} names those that failed and
# ${checked[@]} says of each "NAME ok (S s)" or "NAME FAILED (S s)".
# Sourcing it again keeps the counts.

say() { printf '%s\n' "$*"; }

fail() {
  say "${SCRIPT_NAME:-$(basename "$0" .sh)}: $*" >&2
  [ -z "${FAIL_SUMMARY:-}" ] || say "$FAIL_SUMMARY"
  exit 1
}

: "${passed:=0}"
[ -n "${failures+set}" ] || failures=()
[ -n "${checked+set}" ] || checked=()

check() {  # check NAME COMMAND...: runs one check and remembers how it went
  local name=$1 start=$SECONDS
  shift
  if "$@"; then
    say "-- ok: $name"
    passed=$((passed + 1))
    checked+=("$name ok ($((SECONDS - start)) s)")
  else
    say "-- FAILED: $name"
    failures+=("$name")
    checked+=("$name FAILED ($((SECONDS - start)) s)")
  fi
}

# copy_sources FOLDER: the files of this checkout as they are now
# (uncommitted changes too) in FOLDER, committed there at the time of the
# checkout's last commit, so a build that is not told the time takes it
# from there as from the checkout. Run from the checkout's top folder.
copy_sources() {
  local epoch
  epoch=$(git log -1 --format=%ct) || return 1
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$1" || return 1
  (
    cd "$1" && git -c init.defaultBranch=main init -q && git add -A &&
      GIT_AUTHOR_DATE=@$epoch GIT_COMMITTER_DATE=@$epoch \
        git -c user.name=kestrune -c user.email=kestrune@example.org -c commit.gpgsign=false \
        commit -qm sources
  )
}
