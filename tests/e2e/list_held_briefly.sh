# A list file that another process holds locked at start-up is waited for:
# released as soon as the program has tried to open it, the menu lists every
# signature.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
# The other process holds the lock for as long as the file "held" exists
# (the test's clean-up removes it too); -o keeps the lock out of its child,
# so it ends with flock itself.
flock -o -x "$WORK/kest.cfg" sh -c 'touch "$1"; while [ -e "$1" ]; do sleep 0.05; done' \
  sh "$WORK/held" &
holder=$!
wait_for "the lock on the list file" file_exists held
watch_next_open kest.cfg
start_pane "$(status_command target.txt)"
wait_for "the program to try the list file" was_opened kest.cfg
rm "$WORK/held"
wait "$holder"
enter_menu

screen | grep -qE '^ +1 +Work$' || fail "no menu row for entry 1"
screen | grep -qE '^ +2 +Home$' || fail "no menu row for entry 2"
type_bytes 0d
wait_for "the program to end" test -s "$WORK/rc"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
