# A signal at every system call of a whole run: the program appends a
# signature on a terminal of its own while strace delivers SIGTERM, SIGHUP
# or SIGTSTP on entering one call of the run, one run per call and signal
# (a stopped run is continued with SIGCONT). After each run the terminal's
# modes are as before it, the cursor is shown and lines wrap again; the run
# ended by its signal or normally (a stopped one always normally); the target
# is as it was, whole, or the start of the block. Prints one line
# "signal sweep: N runs, B broken" and the runs per signal.
#
# The calls are those of a reference run, from the program's first call to
# its exit (whose call delivers no signal). The start-up reads and sets, and
# the close-down puts back, the action of every signal: over 180 calls in
# stretches that hold nothing else (the reading of the parent's actions with
# the first settings; the settings of signals 32 and 33, each between two
# changes of the signal mask; the rest of the settings; the close-down's
# putting back). Of each such stretch of rt_sigaction calls the first, the
# middle and the last stand for the rest.
source "$(dirname "$0")/lib.sh" "$@"
# Skipped, in the line the linux leg looks for, without the tools.
skip_sweep() {
  echo "signal sweep: skipped: $1"
  exit "$SKIPPED"
}
command -v tmux >/dev/null || skip_sweep "tmux is not installed"
command -v strace >/dev/null || skip_sweep "strace is not installed"
strace -o /dev/null true 2>/dev/null || skip_sweep "strace cannot trace here"

SIGNALS=(TERM HUP TSTP)
JOBS=${KESTRUNE_SWEEP_JOBS:-$(nproc)}

write_signatures
OLD_TARGET=$'Dear Sir,\r\n'
BLOCK=$'----\r\nJane\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n'

# The run, in a job-control shell so that a stop really stops it (its job's
# group is not orphaned): the modes before and after, the program's pid and
# its status (strace ends as the program did). Arguments: the strace
# options that deliver the signal; none for the reference run.
cat >"$WORK/job.sh" <<JOB
set -m
stty -a > before
strace -o trace -qq "\$@" sh -c 'echo \$\$ > pid; exec "\$0" "\$@"' $(printf '%q' "$KESTRUNE") target.txt
echo \$? > rc
stty -a > after
exec cat
JOB

# A run's own folder, with the files of a run.
new_run_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$WORK"/{kest.cfg,work.sig,home.sig} "$1"/
  printf '%s' "$OLD_TARGET" >"$1/target.txt"
}

pane_tty() { tm display -p -t "$1" '#{pane_tty}'; }
tty_is_raw() {
  local modes
  modes=$(stty -a -F "$(pane_tty "$1")")
  [[ $modes == *-icanon* && $modes == *-echo\ * ]]
}
# The program sleeps waiting for a key, with its terminal raw, and shows `text`:
# a key typed now reaches it in raw mode.
waits_for_key_at() {
  local session=$1 dir=$2 text=$3 pid state
  pid=$(cat "$dir/pid" 2>/dev/null) || return 1
  state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1) || return 1
  [ "$state" == S ] && pane_has "$session" "$text" && tty_is_raw "$session"
}
stops_seen() {
  local count
  count=$(grep -c -- '--- stopped by' "$1/trace" 2>/dev/null) || true
  echo "${count:-0}"
}

# Runs the program in session `session` and folder `dir` with `strace
# options`, typing Enter at the continue prompt and 2 Enter at the menu, and
# continuing it after each stop once the terminal has been checked. Prints
# what broke, if anything.
drive_run() {
  local session=$1 dir=$2
  shift 2
  new_run_folder "$dir"
  tm new-session -d -s "$session" -x 80 -y 25 -c "$dir" -e LANG=C.UTF-8 \
    -e TERM=xterm-256color "bash $(printf '%q ' "$WORK/job.sh" "$@")"
  local entered='' replied='' continued=0 stops
  local deadline=$((SECONDS + DEADLINE_SECONDS))
  until [ -s "$dir/rc" ]; do
    if ((SECONDS >= deadline)); then
      echo "no end within $DEADLINE_SECONDS s"
      tm capture-pane -p -t "$session" | sed 's/^/  | /'
      return
    fi
    stops=$(stops_seen "$dir")
    if ((stops > continued)); then
      [ "$(stty -a -F "$(pane_tty "$session")")" == "$(cat "$dir/before")" ] ||
        echo "terminal modes changed while stopped"
      kill -CONT "$(cat "$dir/pid")"
      continued=$stops
    elif [ -z "$entered" ] && waits_for_key_at "$session" "$dir" "$PROMPT"; then
      tm send-keys -t "$session" -H 0d
      entered=1
    elif [ -z "$replied" ] && waits_for_key_at "$session" "$dir" "$MENU_PROMPT"; then
      tm send-keys -t "$session" -H 32 0d
      replied=1
    else
      sleep 0.05
    fi
  done
  until [ -s "$dir/after" ]; do
    ((SECONDS < deadline)) || { echo "no modes recorded after the run"; return; }
    sleep 0.05
  done
  diff "$dir/before" "$dir/after" >/dev/null || echo "terminal modes changed"
  [ "$(tm display -p -t "$session" '#{cursor_flag}#{wrap_flag}')" == 11 ] ||
    echo "cursor hidden or lines not wrapped"
}

# Checks the end of a run that had `signal` delivered: its status, its
# target. Prints what broke.
check_outcome() {
  local signal=$1 dir=$2 rc target
  grep -q -- "^--- SIG$signal " "$dir/trace" || echo "the signal never came"
  rc=$(cat "$dir/rc")
  target=$(cat "$dir/target.txt"; echo .)
  target=${target%.}
  if [ "$signal" == TSTP ]; then
    [ "$rc" == 0 ] || echo "status $rc after a stop"
    [ "$target" == "$OLD_TARGET$BLOCK" ] || echo "target not whole after a stop"
    return
  fi
  [ "$rc" == 0 ] || [ "$rc" == $((128 + $(kill -l "$signal"))) ] || echo "status $rc"
  local appended=${target#"$OLD_TARGET"}
  [ "$target" == "$OLD_TARGET$appended" ] && [ "${BLOCK:0:${#appended}}" == "$appended" ] ||
    echo "target neither as it was, whole, nor the start of the block"
}

# A session that lives through the whole sweep: without it the server would
# end whenever no run has a session, and a run starting just then be lost.
start_session keeper cat

# ---- the reference run: every call, in order ----
error=$(drive_run reference "$WORK/reference")
[ -z "$error" ] || fail "the reference run: $error"
[ "$(cat "$WORK/reference/rc")" == 0 ] || fail "the reference run ended with $(cat "$WORK/reference/rc")"
tm kill-session -t reference

# One line per call from the program's start: its name and which call of
# that name it is, counted from the start of the trace, as strace counts.
awk -v start="execve(\"$KESTRUNE\"" '
  /^(---|\+\+\+)/ { next }
  { name = $0; sub(/\(.*/, "", name); nth = ++seen[name] }
  index($0, start) == 1 { started = 1; next }
  started && name != "exit_group" { print name, nth }
' "$WORK/reference/trace" >"$WORK/calls"
awk '
  function flush(  middle) {
    if (count == 0) return
    middle = int((count + 1) / 2)
    print stretch[1]; if (middle > 1) print stretch[middle]; if (count > 1) print stretch[count]
    count = 0
  }
  $1 == "rt_sigaction" { stretch[++count] = $0; next }
  { flush(); print }
  END { flush() }
' "$WORK/calls" >"$WORK/points"
[ -s "$WORK/points" ] || fail "no call of the program in the reference trace"

# ---- one run per point and signal, JOBS at a time ----
for signal in "${SIGNALS[@]}"; do
  while read -r call nth; do echo "$signal $call $nth"; done <"$WORK/points"
done >"$WORK/runs"

sweep_worker() {
  local worker=$1 index=0 signal call nth error
  while read -r signal call nth; do
    index=$((index + 1))
    ((index % JOBS == worker)) || continue
    local dir="$WORK/run$worker"
    error=$(drive_run "run$worker" "$dir" -e "inject=$call:signal=SIG$signal:when=$nth") || true
    [ -n "$error" ] || error=$(check_outcome "$signal" "$dir") || true
    tm kill-session -t "run$worker" 2>/dev/null || true
    error=${error//$'\n'/; }
    if [ -n "$error" ]; then
      printf 'broken: SIG%s at %s #%s: %s\n' "$signal" "$call" "$nth" "$error" >>"$WORK/broken"
    fi
    echo "$signal" >>"$WORK/done"
  done <"$WORK/runs"
}

workers=()
for ((worker = 0; worker < JOBS; worker++)); do
  sweep_worker "$worker" &
  workers+=($!)
done
for pid in "${workers[@]}"; do wait "$pid"; done
touch "$WORK/done"

runs=$(wc -l <"$WORK/done")
broken=0
[ ! -s "$WORK/broken" ] || broken=$(grep -c '^broken:' "$WORK/broken")
[ ! -s "$WORK/broken" ] || cat "$WORK/broken" >&2
echo "signal sweep: $runs runs, $broken broken"
for signal in "${SIGNALS[@]}"; do
  printf '  SIG%s: %s runs\n' "$signal" "$(grep -cx "$signal" "$WORK/done")"
done
[ "$runs" == "$(wc -l <"$WORK/runs")" ] || fail "only $runs of $(wc -l <"$WORK/runs") runs were made"
((broken == 0)) || fail "$broken runs left something broken"
