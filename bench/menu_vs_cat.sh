#!/usr/bin/env bash
# The time from the Enter at the continue prompt to the menu of the largest
# list (32,767 entries) on the screen, as a ratio to the time `cat` needs to
# show the same list, each in the same terminal: a tmux pane of 80 x 25.
#
# kestrune runs under strace, which stops it only at its reads and writes
# (none happen while the menu is drawn): the time is from the read that
# takes the Enter to the end of the write that sends the menu's screen.
# `cat` is timed by the shell in the pane, from before its start to its end,
# on a file holding the rows the menu shows. The rounds alternate between
# the two; the medians make the ratio.
# Usage: bench/menu_vs_cat.sh path/to/kestrune [rounds, default 5]
set -euo pipefail

KESTRUNE=$(realpath "${1:?"usage: $0 path/to/kestrune [rounds]"}")
ROUNDS=${2:-5}
COUNT=32767
DEADLINE_SECONDS=60
PANE_NAME=menu_vs_cat
source "$(dirname "$0")/../scripts/tmux-pane.sh"
"$(dirname "$0")/../scripts/install-packages.sh" tmux strace

# The list file, and the rows its menu shows: the number from column 14,
# the description from column 28.
awk -v n=$COUNT 'BEGIN {
  printf "%d\r\n", n
  for (i = 1; i <= n; ++i) printf "Signature number %d\r\n%d.sig\r\n", i, i
}' >"$WORK/kest.cfg"
awk -v n=$COUNT 'BEGIN {
  for (i = 1; i <= n; ++i) printf "%14s%-14s%s\n", "", " " i " ", "Signature number " i
}' >"$WORK/menu.txt"

start_pane

# Seconds from the read of the Enter to the end of the next screen write.
menu_seconds() {
  awk '
    / read\(/ && /"\\r"/ && !start { start = $1; next }
    start && / write\(/ {
      duration = $NF; gsub(/[<>]/, "", duration)
      printf "%.6f\n", $1 + duration - start
      exit
    }' "$1"
}

program_round() {
  local round=$1
  rm -f "$WORK/target.txt"
  tm send-keys "clear; strace -ttt -T -e trace=read,write -o trace.$round $KESTRUNE target.txt" Enter
  wait_for "the continue prompt" screen_has "$PROMPT"
  tm send-keys Enter
  wait_for "the menu" screen_has "$MENU_PROMPT"
  tm send-keys Enter
  sleep 0.3
  menu_seconds "$WORK/trace.$round"
}

cat_round() {
  local round=$1
  tm send-keys "clear; s=\$EPOCHREALTIME; cat menu.txt; e=\$EPOCHREALTIME; echo \"\$s \$e\" > cat.$round" Enter
  wait_for "the time of cat" test -s "$WORK/cat.$round"
  awk '{ printf "%.6f\n", $2 - $1 }' "$WORK/cat.$round"
}

tm send-keys "exec bash --norc --noprofile" Enter
sleep 0.3
program_times=()
cat_times=()
for ((round = 1; round <= ROUNDS; ++round)); do
  program_times+=("$(program_round "$round")")
  cat_times+=("$(cat_round "$round")")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
program=$(median "${program_times[@]}")
cat_time=$(median "${cat_times[@]}")
echo "menu of $COUNT entries, Enter to menu: ${program_times[*]} s (median $program s)"
echo "cat of the same rows:                  ${cat_times[*]} s (median $cat_time s)"
awk -v p="$program" -v c="$cat_time" 'BEGIN { printf "ratio: %.3fx cat\n", p / c }'
