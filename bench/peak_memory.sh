#!/usr/bin/env bash
# The most memory kestrune holds at once (peak resident set, as
# /usr/bin/time reports it) for a list of many signatures: one run on a
# terminal of its own (a tmux pane) that loads the list, shows the whole
# menu and is then left with an empty reply.
# Usage: bench/peak_memory.sh path/to/kestrune [entries, default 32767]
set -euo pipefail

KESTRUNE=$(realpath "${1:?"usage: $0 path/to/kestrune [entries]"}")
ENTRIES=${2:-32767}
DEADLINE_SECONDS=120
PANE_NAME=peak_memory
source "$(dirname "$0")/../scripts/tmux-pane.sh"
[ -x /usr/bin/time ] || fail "/usr/bin/time is not installed"

# Entry i is "Signature i" with the path "i.sig"; LONG=1 makes them
# "Signature number i" and "signatures/signature-0000i.sig".
awk -v n="$ENTRIES" -v long="${LONG:-0}" 'BEGIN {
  printf "%d\r\n", n
  for (i = 1; i <= n; i++)
    if (long) printf "Signature number %d\r\nsignatures/signature-%05d.sig\r\n", i, i
    else printf "Signature %d\r\n%d.sig\r\n", i, i
}' >"$WORK/kest.cfg"

start_pane "$(printf '/usr/bin/time -f %%M -o peak %q target.txt; exec cat' "$KESTRUNE")"
wait_for "the continue prompt" screen_has "$PROMPT"
tm send-keys -H 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
tm send-keys -H 0d
wait_for "the peak" test -s "$WORK/peak"
echo "peak memory with $ENTRIES entries: $(tail -n 1 "$WORK/peak") KB"
