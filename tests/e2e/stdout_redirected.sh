# With standard output redirected to a file the screens still appear (through
# standard error) and the file receives nothing.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(printf '%q target.txt > out.txt; echo $? > rc; exec cat' "$KESTRUNE")"
wait_for "the continue prompt" screen_has "$PROMPT"
type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 0d
wait_for "the program to end" file_exists rc
wait_for "the exit status" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
[ -e "$WORK/out.txt" ] && [ ! -s "$WORK/out.txt" ] || fail "standard output received bytes"
