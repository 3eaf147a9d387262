# An empty reply aborts: the run ends with 0 and the target file is not created.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(status_command target.txt)"
enter_menu
type_bytes 0d
wait_for "the program to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
