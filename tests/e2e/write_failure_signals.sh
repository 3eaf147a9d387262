# SIGPIPE and SIGXFSZ do not end the run: a failed write is an error like
# any other. Sent at the continue prompt they change nothing; a target that
# reaches the file-size limit takes what fits, and the run ends with 1, the
# terminal as it was found and the line that says why at its top left.
source "$(dirname "$0")/lib.sh" "$@"

LIMIT=100
write_signatures
head -c "$((LIMIT - 10))" /dev/zero | tr '\0' 'x' >"$WORK/target.txt"
RUN_PREFIX="prlimit --fsize=$LIMIT"
start_pane "$(recorded_run_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"

kill -s PIPE "$(cat "$WORK/pid")"
kill -s XFSZ "$(cat "$WORK/pid")"
type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 31 0d  # entry 1: its block is longer than the 10 bytes left
expect_modes_restored "a write past the file-size limit"

expect_equal "exit status" "$(cat "$WORK/rc")" "1"
expect_equal "row 0" "$(row 0)" "kestrune: target.txt: could not be written; the block is incomplete"
expect_equal "target size" "$(stat -c %s "$WORK/target.txt")" "$LIMIT"
