# SIGTERM during the Enter wait ends the program by that signal and leaves
# the terminal in the modes it had before the program started.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(printf 'stty -a > before; %q target.txt & echo $! > pid; wait $!; echo $? > rc; stty -a > after; exec cat' "$KESTRUNE")"
wait_for "the continue prompt" screen_has "$PROMPT"

kill -TERM "$(cat "$WORK/pid")"
wait_for "the shell to record the modes after the run" file_exists after
wait_for "the modes to be written" test -s "$WORK/after"

expect_equal "exit status" "$(cat "$WORK/rc")" "$((128 + 15))"
diff "$WORK/before" "$WORK/after" >&2 || fail "terminal modes differ after SIGTERM"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
