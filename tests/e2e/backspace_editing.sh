# Backspace takes back the last typed character of the reply, on the screen
# and in the selection.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(status_command target.txt)"
enter_menu

type_bytes 32 31
wait_for "the reply 21" screen_has "$MENU_PROMPT 21"
type_bytes 7f 7f
wait_for "the reply taken back" row_is 14 "$MENU_PROMPT"
expect_equal "cursor after Backspace" "$(cursor)" "27,14"
type_bytes 31 0d
wait_for "the program to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
expected=$(printf -- '----\r\nJane Doe\r\nACME Corp, Floor 3\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)
expect_equal "target file" "$(od -c <"$WORK/target.txt")" "$expected"
