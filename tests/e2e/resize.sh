# A resized terminal is repainted at its new size: the top-left part of the
# screen is kept and the cursor pulled into it.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(status_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"

tm resize-window -x 100 -y 30
wait_for "30 rows" rows_are 30
wait_for "the cursor still behind the prompt" cursor_is "29,14"
expect_equal "row 14" "$(row 14)" "$PROMPT"
# New cells are blank in the terminal's own colours.
expect_equal "new row colours" "$(screen -e -S 27 -E 27)" ""

tm resize-window -x 40 -y 10
# The terminal itself would keep the cursor's row in view; the repaint shows the top rows.
wait_for "the top rows at the new size" row_is 8 "              Version 1.00 for Windows ("
expect_equal "prompt gone below" "$(screen | grep -cF 'prEss' || true)" "0"
expect_equal "cursor" "$(cursor)" "29,9"

type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 0d
wait_for "the program to end" test -s "$WORK/rc"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
