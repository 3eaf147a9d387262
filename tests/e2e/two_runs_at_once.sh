# Two runs of the program on the same target, answered at the same moment,
# both append their whole block: the second waits while the first writes.
# Repeated, since a single pair may not meet.
source "$(dirname "$0")/lib.sh" "$@"
need_tmux

ROUNDS=5
write_signatures
BLOCK='----\r\nJane\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n'

for round in $(seq "$ROUNDS"); do
  rm -f "$WORK/target.txt" "$WORK"/rc-*
  for run in a b; do
    start_session "$run" \
      "$(printf '%q target.txt; echo $? > rc-%s; exec cat' "$KESTRUNE" "$run")"
  done
  for run in a b; do
    wait_for "run $run's prompt" pane_has "$run" "$PROMPT"
    tm send-keys -t "$run" -H 0d
    wait_for "run $run's menu" pane_has "$run" "$MENU_PROMPT"
  done
  # One tmux command types both replies, so they arrive together.
  tm send-keys -t a -H 32 0d \; send-keys -t b -H 32 0d
  wait_for "both runs to end" test -s "$WORK/rc-a" -a -s "$WORK/rc-b"
  expect_equal "round $round: exit status of a" "$(cat "$WORK/rc-a")" "0"
  expect_equal "round $round: exit status of b" "$(cat "$WORK/rc-b")" "0"
  expect_equal "round $round: target file" "$(od -c <"$WORK/target.txt")" \
    "$(printf -- "$BLOCK$BLOCK" | od -c)"
  # The server goes with its last session; the next round must not reach it
  # while it is still going.
  stop_server
done
