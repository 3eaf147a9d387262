# A target file that another process holds locked for the whole run stays
# unchanged, and the run ends within a few seconds with 1. Its standard
# error is the terminal: the line that says why stands in the top-left cell
# of the cleared screen, and nothing else is left there.
source "$(dirname "$0")/lib.sh" "$@"

MOST_SECONDS=10  # the program waits about 2 s; the rest is room for a busy machine

write_signatures
printf 'Dear Sir,\r\n' >"$WORK/target.txt"
start_pane "$(status_command target.txt)"
enter_menu

hold_file_exclusively "$WORK/target.txt"
start=$(date +%s%N)
type_bytes 32 0d
wait_for "the program to end" test -s "$WORK/rc"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
let_go_of_file

expect_equal "exit status" "$(cat "$WORK/rc")" "1"
expect_equal "row 0" "$(row 0)" "kestrune: target.txt: held by another program; nothing was appended"
[ -z "$(screen | tail -n +2 | tr -d ' \n')" ] || fail "more than the one line on the screen"
expect_equal "cursor" "$(cursor)" "0,1"
expect_equal "target file" "$(od -c <"$WORK/target.txt")" "$(printf 'Dear Sir,\r\n' | od -c)"
((elapsed_ms < MOST_SECONDS * 1000)) || fail "the run took $elapsed_ms ms to give up"
echo "the run gave up after $elapsed_ms ms"
