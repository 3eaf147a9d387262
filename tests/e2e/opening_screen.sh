# The opening screen fills the terminal in white on blue, with the continue
# prompt on row 14 and the cursor waiting behind it.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(program_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"

expect_equal "row 14" "$(row 14)" "$PROMPT"
expect_equal "version line" "$(row 8)" "              Version 1.00 for Windows (32-bit)"
expect_equal "cursor" "$(cursor)" "29,14"
expect_equal "cursor shown" "$(tm display -p '#{cursor_flag}')" "1"
# Every cell in bright white (97) on blue (44): one colour change, at the start.
colours=$(screen -e -N | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\033' | tr '\n' ' ')
expect_equal "colours" "$colours" "[44m [97m "
expect_equal "row 14 colours" "$(screen -e -S 14 -E 14)" $'\e[97m\e[44m'"$PROMPT"
