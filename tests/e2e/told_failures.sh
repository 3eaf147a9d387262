# After the run has closed down, each failure the user can act on is told on
# standard error in one line, and the exit status says whether the block
# chosen was appended whole: a clean run tells nothing and ends with 0; a
# target in a missing folder or a missing signature file ends with 1; a
# missing kest.cfg with an empty reply ends with 0 after its line. The
# screens and the terminal modes are as before.
source "$(dirname "$0")/lib.sh" "$@"

# Runs the program on `target` with standard error into err, types Enter at
# the continue prompt and then the keys given (hex) and Enter at the menu,
# and waits for the run to end with the terminal as found.
run_case() {
  local what=$1 target=$2
  shift 2
  rm -f "$WORK"/{rc,err,before,after}
  start_pane "$(printf 'stty -a > before; %q %s 2> err; echo $? > rc; stty -a > after; exec cat' \
    "$KESTRUNE" "$target")"
  enter_menu
  type_bytes "$@" 0d
  expect_modes_restored "$what"
  [ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank at the end ($what)"
  expect_equal "cursor ($what)" "$(cursor)" "0,0"
  stop_server
}

told() { cat "$WORK/err"; }
BLOCK_END=' \r\n* Kestrune/Win32 v1.00 Alpha *\r\n'  # a printf format

write_signatures
printf 'Dear Sir,\r\n' >"$WORK/target.txt"
run_case "a clean run" target.txt 32
expect_equal "exit status of a clean run" "$(cat "$WORK/rc")" "0"
[ ! -s "$WORK/err" ] || fail "a clean run wrote to standard error: $(told)"
expect_equal "target of a clean run" "$(od -c <"$WORK/target.txt")" \
  "$(printf "Dear Sir,\r\n----\r\nJane\r\n$BLOCK_END" | od -c)"

run_case "a target in a missing folder" nowhere/target.txt 31
expect_equal "exit status, missing folder" "$(cat "$WORK/rc")" "1"
expect_equal "told, missing folder" "$(told)" \
  "kestrune: nowhere/target.txt: no such folder; nothing was appended"
[ ! -e "$WORK/nowhere" ] || fail "the missing folder was created"

rm "$WORK/home.sig"
printf 'Dear Sir,\r\n' >"$WORK/target.txt"
run_case "a missing signature file" target.txt 32
expect_equal "exit status, missing signature" "$(cat "$WORK/rc")" "1"
expect_equal "told, missing signature" "$(told)" \
  "kestrune: home.sig: no such file; the block was appended without its lines"
expect_equal "target, missing signature" "$(od -c <"$WORK/target.txt")" \
  "$(printf "Dear Sir,\r\n----\r\n$BLOCK_END" | od -c)"

rm "$WORK/kest.cfg" "$WORK/target.txt"
run_case "a missing kest.cfg and an empty reply" target.txt
expect_equal "exit status, missing list" "$(cat "$WORK/rc")" "0"
expect_equal "told, missing list" "$(told)" "kestrune: kest.cfg: no such file; the menu is empty"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
