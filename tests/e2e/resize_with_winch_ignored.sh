# A parent that ignores SIGWINCH: following a resize harms no parent, so the
# run still takes the new size and repaints.
source "$(dirname "$0")/lib.sh" "$@"

RUN_PREFIX="trap '' WINCH;"
write_signatures
start_pane "$(recorded_run_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"

tm resize-window -x 40 -y 10
# The repaint at the new size shows the top rows; the terminal alone would
# have kept the prompt's row in view.
wait_for "the top rows at the new size" row_is 8 "              Version 1.00 for Windows ("
expect_equal "cursor" "$(cursor)" "29,9"

type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 0d
wait_for "the shell to record the modes after the run" test -s "$WORK/after"
# The size differs, as resized; every mode is as before.
diff <(sed 1d "$WORK/before") <(sed 1d "$WORK/after") >&2 || fail "terminal modes differ after the run"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
