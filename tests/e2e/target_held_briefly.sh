# A target file that another process holds locked when the reply comes is
# waited for: nothing is written while the lock is held, and once it is
# released (as soon as the program has tried to open the file) the whole
# block is appended.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
printf 'Dear Sir,\r\n' >"$WORK/target.txt"
start_pane "$(status_command target.txt)"
enter_menu

hold_file_exclusively "$WORK/target.txt"
watch_next_open target.txt
type_bytes 32 0d
wait_for "the program to try the target" was_opened target.txt
[ ! -e "$WORK/rc" ] || fail "the run ended while the target was held"
expect_equal "target while held" "$(od -c <"$WORK/target.txt")" "$(printf 'Dear Sir,\r\n' | od -c)"
let_go_of_file
wait_for "the program to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
expected=$(printf 'Dear Sir,\r\n----\r\nJane\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)
expect_equal "target file" "$(od -c <"$WORK/target.txt")" "$expected"
