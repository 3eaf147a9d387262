# Runs that read the same signature file share it: one run copies it whole
# while another program reads it, and two runs copying one large file at the
# same moment both append the whole block.
DEADLINE_SECONDS=120
source "$(dirname "$0")/lib.sh" "$@"
need_tmux

TAGLINE='* Kestrune/Win32 v1.00 Alpha *'
printf '1\r\nBig\r\nbig.sig\r\n' >"$WORK/kest.cfg"
# 24 MB in lines of 120 bytes, each numbered so that a lost or doubled line shows.
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "%08d %0110d\r\n", i, 0 }' >"$WORK/big.sig"
{ printf -- '----\r\n'; cat "$WORK/big.sig"; printf ' \r\n%s\r\n' "$TAGLINE"; } >"$WORK/block"

# Starts a run on `target` in a session of its own, named after the target.
start_run() {
  start_session "$1" \
    "$(printf '%q %s.txt; echo $? > rc-%s; exec cat' "$KESTRUNE" "$1" "$1")"
  wait_for "run $1's prompt" pane_has "$1" "$PROMPT"
  tm send-keys -t "$1" -H 0d
  wait_for "run $1's menu" pane_has "$1" "$MENU_PROMPT"
}

expect_whole_block() {
  wait_for "run $1 to end" test -s "$WORK/rc-$1"
  expect_equal "exit status of $1" "$(cat "$WORK/rc-$1")" "0"
  cmp "$WORK/block" "$WORK/$1.txt" >&2 || fail "$1.txt does not hold the whole block"
}

# Another program holds the signature file for reading, as long as the run
# lasts: the run reads it all the same, at once.
hold_for_reading "$WORK/big.sig"
start_run held
tm send-keys -t held -H 31 0d
expect_whole_block held
stop_holding

# Two runs answered by one tmux command, so they copy at the same moment.
start_run a
start_run b
tm send-keys -t a -H 31 0d \; send-keys -t b -H 31 0d
expect_whole_block a
expect_whole_block b
