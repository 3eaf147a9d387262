# SIGTERM during the Enter wait ends the program by that signal and leaves
# the terminal in the modes it had before the program started.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(recorded_run_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"

kill -TERM "$(cat "$WORK/pid")"
expect_modes_restored SIGTERM

expect_equal "exit status" "$(cat "$WORK/rc")" "$((128 + 15))"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
