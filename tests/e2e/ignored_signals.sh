# Signals the parent set to ignored stay ignored: SIGTERM and SIGUSR1 at the
# continue prompt change nothing and the run goes on. With SIGHUP ignored
# too, a terminal that goes away still ends the run, as SIGHUP would.
source "$(dirname "$0")/lib.sh" "$@"

RUN_PREFIX="trap '' TERM USR1 HUP;"

write_signatures
start_pane "$(recorded_run_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"
pid=$(cat "$WORK/pid")

kill -s TERM "$pid"
kill -s USR1 "$pid"
tm send-keys Enter
wait_for "the menu after the ignored signals" screen_has "$MENU_PROMPT"
kill -0 "$pid" 2>/dev/null || fail "the program ended on an ignored signal"

# The terminal goes away (its window closed): the keyboard hangs up.
tm kill-server
wait_for "the run to end with the terminal gone" test -s "$WORK/rc"
expect_equal "exit status with the terminal gone" "$(cat "$WORK/rc")" "$((128 + 1))"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
