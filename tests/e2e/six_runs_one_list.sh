# Six runs starting at once on one large list file, while another program
# reads it too, all load it whole: readers share it, so none is shut out.
DEADLINE_SECONDS=180
source "$(dirname "$0")/lib.sh" "$@"
need_tmux

RUNS=6
ENTRIES=30000
# 10 MB: short descriptions, long paths.
awk -v n="$ENTRIES" 'BEGIN {
  printf "%d\r\n", n
  for (i = 1; i <= n; i++) printf "Entry %d\r\n%0330d.sig\r\n", i, i
}' >"$WORK/kest.cfg"
(($(stat -c %s "$WORK/kest.cfg") >= 10000000)) || fail "the list file is under 10 MB"

# Another program reads the list all the while, as a seventh run would.
hold_for_reading "$WORK/kest.cfg"

for run in $(seq "$RUNS"); do
  start_session "run$run" \
    "$(printf '%q target%s.txt; echo $? > rc-%s; exec cat' "$KESTRUNE" "$run" "$run")"
done
for run in $(seq "$RUNS"); do
  wait_for "run $run's prompt" pane_has "run$run" "$PROMPT"
  tm send-keys -t "run$run" -H 0d
done
for run in $(seq "$RUNS"); do
  wait_for "run $run's menu" pane_has "run$run" "$MENU_PROMPT"
  # The last entry stands right above the blank row and the prompt.
  tail=$(tm capture-pane -p -t "run$run" | grep -v '^$' | tail -2)
  expect_equal "run $run: the end of its menu" "$tail" \
    "$(printf '%15s%d%8sEntry %d\n%s' '' "$ENTRIES" '' "$ENTRIES" "$MENU_PROMPT")"
  tm send-keys -t "run$run" -H 0d
  wait_for "run $run to end" test -s "$WORK/rc-$run"
  expect_equal "run $run: exit status" "$(cat "$WORK/rc-$run")" "0"
done
