#!/usr/bin/env bash
# What kestrune costs while it waits for the user: at the continue prompt
# (the Enter wait) and at the menu's selection prompt (the reply), each
# measured over a few seconds on a terminal of its own (a tmux pane): the
# processor time as a percentage of one core, and how often the process woke
# up (context switches per second: each time it slept and ran again).
# Usage: bench/idle_cpu.sh path/to/kestrune [seconds per wait, default 10]
set -euo pipefail

KESTRUNE=$(realpath "${1:?"usage: $0 path/to/kestrune [seconds]"}")
SECONDS_PER_WAIT=${2:-10}
PANE_NAME=idle_cpu
source "$(dirname "$0")/../scripts/tmux-pane.sh"

# Processor time the process has used, in nanoseconds: the scheduler's own
# count where the kernel keeps one, else user plus system time in clock ticks.
cpu_nanoseconds() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ print $1 }' "/proc/$1/schedstat"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}

# Times the process was switched out, by its own sleep or by the scheduler:
# every one of them is followed by a wake-up.
context_switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n }' "/proc/$1/status"
}

# Percentage of one core the process used and its wake-ups per second, over
# SECONDS_PER_WAIT seconds.
measure() {
  local pid=$1 before after switches_before switches_after start end
  switches_before=$(context_switches "$pid")
  before=$(cpu_nanoseconds "$pid")
  start=$(date +%s%N)
  sleep "$SECONDS_PER_WAIT"
  after=$(cpu_nanoseconds "$pid")
  switches_after=$(context_switches "$pid")
  end=$(date +%s%N)
  awk -v used=$((after - before)) -v wall=$((end - start)) \
    -v woke=$((switches_after - switches_before)) \
    'BEGIN { printf "%.3f%% of a core, %.1f wake-ups/s", 100 * used / wall, woke * 1e9 / wall }'
}

printf '2\r\nWork\r\nwork.sig\r\nHome\r\nhome.sig\r\n' >"$WORK/kest.cfg"
printf 'Jane Doe\r\n' >"$WORK/work.sig"
start_pane "$(printf 'echo $$ > pid; exec %q target.txt' "$KESTRUNE")"
wait_for "the continue prompt" screen_has "$PROMPT"
pid=$(cat "$WORK/pid")

enter_wait=$(measure "$pid")
tm send-keys Enter
wait_for "the menu" screen_has "$MENU_PROMPT"
reply=$(measure "$pid")
tm send-keys Enter

echo "enter wait:   ${enter_wait} over ${SECONDS_PER_WAIT} s"
echo "reply prompt: ${reply} over ${SECONDS_PER_WAIT} s"
