# Sourced by the package scripts: a list of named checks, each run once,
# counted, and named again at the end when it failed.
#   check NAME COMMAND...   runs COMMAND; "-- ok: NAME" or "-- FAILED: NAME"
# After the checks, $passed counts those that passed and ${failures[@]}
# names those that failed.
#   copy_sources FOLDER     the checkout's files, committed anew in FOLDER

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
