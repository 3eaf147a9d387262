# --help and --version, alone, from a shell without a terminal: the usage or
# the version on standard output, status 0, nothing on standard error and no
# file made. Any other tail names the target: ./--help is a file. A standard
# output that takes nothing gives status 1 and says so.
source "$(dirname "$0")/lib.sh" "$@"

VERSION=$(sed -n 's/^project(kestrune VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$VERSION" ] || fail "no version in CMakeLists.txt"

# Runs the program in an empty folder of its own, without a controlling
# terminal, on `args`; leaves its status in $status and what it wrote in
# out and err, beside it.
run_detached() {
  rm -rf "$WORK/run" && mkdir "$WORK/run"
  status=0
  (cd "$WORK/run" && setsid -w "$KESTRUNE" "$@" </dev/null >../out 2>../err) || status=$?
}
# A run of run_detached that told its text and nothing else.
expect_told() {
  expect_equal "$1: exit status" "$status" "0"
  [ ! -s "$WORK/err" ] || fail "$1: standard error holds $(cat "$WORK/err")"
  [ -z "$(ls -A "$WORK/run")" ] || fail "$1: made $(ls -A "$WORK/run")"
  [ "$(tail -c 1 "$WORK/out" | od -An -c | tr -d ' ')" == '\n' ] || fail "$1: no final LF"
  echo "kestrune $1 (status $status):"
  cat "$WORK/out"
}

run_detached --version
expect_told --version
expect_equal "--version: standard output" "$(cat "$WORK/out")" "kestrune $VERSION"

run_detached --help
expect_told --help
expect_equal "--help: first line" "$(head -n 1 "$WORK/out")" "Usage: kestrune FILE"
for named in kest.cfg "Exit status: 0" "kestrune --version" "man kestrune"; do
  grep -qF -- "$named" "$WORK/out" || fail "--help does not name $named"
done

# The exact tail only: anything more, or less, is a path.
for args in "./--help" "--help x" "--version " "-h" "--HELP"; do
  run_detached "$args"
  expect_equal "$args: exit status" "$status" "255"
  [ ! -s "$WORK/out" ] || fail "$args: told $(cat "$WORK/out")"
done

if [ -w /dev/full ]; then
  status=0
  setsid -w "$KESTRUNE" --help </dev/null >/dev/full 2>"$WORK/err" || status=$?
  expect_equal "--help into a full disk: exit status" "$status" "1"
  expect_equal "--help into a full disk: told" "$(cat "$WORK/err")" \
    "kestrune: standard output could not be written"
fi

# On a terminal, ./--help is the target like any other path.
need_tmux
printf '1\nShort\nshort.sig\n' >"$WORK/kest.cfg"
printf 'S.\n' >"$WORK/short.sig"
start_pane "$(printf '%q ./--help; echo $? > rc; exec cat' "$KESTRUNE")"
enter_menu
type_bytes 31 0d
wait_for "the run to end" test -s "$WORK/rc"
expect_equal "./--help: exit status" "$(cat "$WORK/rc")" "0"
expect_equal "./--help: the file" "$(od -c <"$WORK/--help")" \
  "$(printf -- '----\nS.\n \n* Kestrune/Win32 v1.00 Alpha *\n' | od -c)"
