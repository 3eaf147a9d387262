# Keys other than Enter at the continue prompt are taken and change nothing;
# Enter then goes on to the menu.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
start_pane "$(program_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"
before=$(screen -e)
read_before=$(bytes_read)

# a Z 5 blank Ctrl+C Ctrl+J Backspace Tab F1 Up Ctrl+Right F5 é
keys=(61 5a 35 20 03 0a 7f 09 1b 4f 50 1b 5b 41 1b 5b 31 3b 35 43 1b 5b 31 35 7e c3 a9)
type_bytes "${keys[@]}"
wait_for "the keys to be read" read_at_least $((read_before + ${#keys[@]}))

expect_equal "screen after ignored keys" "$(screen -e)" "$before"
expect_equal "cursor" "$(cursor)" "29,14"

type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
