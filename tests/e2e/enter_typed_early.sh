# An Enter typed while the shell is still starting the program (the terminal
# still in cooked mode, which turns CR into LF) counts: the menu comes up
# without another key. Once the program has the terminal, LF is Ctrl+J and
# does not end the Enter wait (see keys_ignored_at_prompt).
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
# The program starts only when told to, so the Enter is surely typed before.
start_pane "$(printf 'while [ ! -e go ]; do sleep 0.05; done; exec %q target.txt' "$KESTRUNE")"
wait_for "the shell to start" cursor_is "0,0"
type_bytes 0d
wait_for "the terminal to echo the Enter" cursor_is "0,1"
touch "$WORK/go"

wait_for "the menu, with no further key" screen_has "$MENU_PROMPT"
