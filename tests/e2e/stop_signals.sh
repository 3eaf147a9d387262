# SIGTSTP, SIGTTIN and SIGTTOU at the continue prompt stop the program with
# the terminal put back as it was found; continued (fg), it takes the
# terminal again in raw mode, draws its screen anew and finishes its run.
# The program runs as a foreground job of a shell with job control, so its
# process group is not orphaned and a stop really stops it.
source "$(dirname "$0")/lib.sh" "$@"

# The job's own pid in pid; the modes before, while stopped and after; the
# status at the stop and at the end. A shell with job control hands some stop
# signals to its jobs ignored, and an ignored signal stays ignored: the job
# starts with their default actions.
cat >"$WORK/job.sh" <<JOB
set -m
stty -a > before
env --default-signal=TSTP,TTIN,TTOU sh -c 'echo \$\$ > pid; exec "\$0" "\$@"' $(printf '%q' "$KESTRUNE") target.txt
echo \$? > stopped_rc
stty -a > stopped
fg > /dev/null
echo \$? > rc
stty -a > after
exec cat
JOB

tty_is_raw() {
  local modes
  modes=$(stty -a -F "$(tm display -p '#{pane_tty}')")
  [[ $modes == *-icanon* && $modes == *-echo\ * ]]
}

write_signatures
for name in TSTP TTIN TTOU; do
  number=$(kill -l "$name")
  rm -f "$WORK"/{before,stopped,stopped_rc,after,pid,rc}
  start_pane "bash job.sh"
  wait_for "the continue prompt before SIG$name" screen_has "$PROMPT"

  kill -s "$name" "$(cat "$WORK/pid")"
  wait_for "the shell to see the stop by SIG$name" test -s "$WORK/stopped"
  expect_equal "status at the stop by SIG$name" "$(cat "$WORK/stopped_rc")" "$((128 + number))"
  diff "$WORK/before" "$WORK/stopped" >&2 || fail "terminal modes differ while stopped by SIG$name"

  # Continued: raw again, and the screen drawn anew over the shell's report.
  wait_for "raw mode after SIG$name and fg" tty_is_raw
  wait_for "the screen drawn anew after SIG$name" row_is 14 "$PROMPT"
  wait_for "the shell's report painted over after SIG$name" row_is 15 ""
  tm send-keys Enter
  wait_for "the menu after SIG$name" screen_has "$MENU_PROMPT"
  tm send-keys Enter
  wait_for "the end of the run after SIG$name" test -s "$WORK/after"
  expect_equal "exit status after SIG$name" "$(cat "$WORK/rc")" 0
  diff "$WORK/before" "$WORK/after" >&2 || fail "terminal modes differ after the run (SIG$name)"
  stop_server
done
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
