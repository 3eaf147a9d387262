# With standard output redirected to a file the screens still appear (through
# standard error) and the file receives nothing.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(status_command target.txt '>' out.txt)"
enter_menu
type_bytes 0d
wait_for "the program to end" file_exists rc
wait_for "the exit status" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
[ -e "$WORK/out.txt" ] && [ ! -s "$WORK/out.txt" ] || fail "standard output received bytes"
