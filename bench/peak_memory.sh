#!/usr/bin/env bash
# The most memory kestrune holds at once (peak resident set, as
# /usr/bin/time reports it) for a list of many signatures: one run on a
# terminal of its own (a tmux pane) that loads the list, shows the whole
# menu and is then left with an empty reply.
# Usage: bench/peak_memory.sh path/to/kestrune [entries, default 32767]
set -euo pipefail

KESTRUNE=$(realpath "${1:?"usage: $0 path/to/kestrune [entries]"}")
ENTRIES=${2:-32767}
WORK=$(mktemp -d)
SOCKET="kestrune-memory-$$"
export TMUX_TMPDIR="$WORK"
unset TMUX

command -v tmux >/dev/null || { echo "peak_memory: tmux is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "peak_memory: /usr/bin/time is not installed" >&2; exit 1; }
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

wait_for() {
  local deadline=$((SECONDS + 120))
  until "$@"; do
    ((SECONDS < deadline)) || { echo "peak_memory: timed out" >&2; exit 1; }
    sleep 0.05
  done
}
screen_has() { tm capture-pane -p | grep -qF -- "$1"; }

# Entry i is "Signature i" with the path "i.sig"; LONG=1 makes them
# "Signature number i" and "signatures/signature-0000i.sig".
awk -v n="$ENTRIES" -v long="${LONG:-0}" 'BEGIN {
  printf "%d\r\n", n
  for (i = 1; i <= n; i++)
    if (long) printf "Signature number %d\r\nsignatures/signature-%05d.sig\r\n", i, i
    else printf "Signature %d\r\n%d.sig\r\n", i, i
}' >"$WORK/kest.cfg"

tm new-session -d -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e TERM=xterm-256color \
  "$(printf '/usr/bin/time -f %%M -o peak %q target.txt; exec cat' "$KESTRUNE")"
wait_for screen_has '.: prEss EntEr tO cOntInUE :.'
tm send-keys -H 0d
wait_for screen_has 'Selection (Enter = Abort):'
tm send-keys -H 0d
wait_for test -s "$WORK/peak"
echo "peak memory with $ENTRIES entries: $(tail -n 1 "$WORK/peak") KB"
