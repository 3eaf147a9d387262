# A list file that is slow to read (here a FIFO whose writer holds back until
# told) does not keep the opening screen from showing: it is on the terminal
# while the list is still being waited for, and the full menu follows.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
mv "$WORK/kest.cfg" "$WORK/list.txt"
mkfifo "$WORK/kest.cfg"
(
  cd "$WORK"
  exec >kest.cfg  # waits for the program to open the list
  while [ ! -e go ]; do sleep 0.05; done
  cat list.txt
) &
writer=$!
trap 'kill "$writer" 2>/dev/null || true; cleanup' EXIT

start_pane "$(program_command target.txt)"
wait_for "the opening screen" row_is 8 "              Version 1.00 for Windows (32-bit)"
screen_has "$PROMPT" && fail "the continue prompt came before the list was read"
touch "$WORK/go"

enter_menu
screen_has "Work" || fail "entry 1 is missing from the menu"
screen_has "Home" || fail "entry 2 is missing from the menu"
