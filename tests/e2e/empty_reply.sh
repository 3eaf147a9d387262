# An empty reply aborts: the run ends with 0 and the target file is not created.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(printf '%q target.txt; echo $? > rc; exec cat' "$KESTRUNE")"
wait_for "the continue prompt" screen_has "$PROMPT"
type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 0d
wait_for "the program to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
