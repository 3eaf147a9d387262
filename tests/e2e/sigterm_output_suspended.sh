# SIGTERM while the terminal's output is suspended (flow control, as Ctrl+S
# gives): every write to it would wait until output resumes. The run must
# still end at once by the signal, with the terminal's modes put back; the
# restore sequence that cannot be written is dropped.
source "$(dirname "$0")/lib.sh" "$@"
command -v python3 >/dev/null || { echo "python3 is not installed: test skipped"; exit "$SKIPPED"; }

# Suspends (off) or resumes (on) output on the pane's terminal.
flow() {
  python3 -c 'import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
termios.tcflow(fd, termios.TCOOFF if sys.argv[2] == "off" else termios.TCOON)' \
    "$(tm display -p '#{pane_tty}')" "$1"
}

write_signatures
start_pane "$(recorded_run_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"
pid=$(cat "$WORK/pid")

flow off
started=$(date +%s%N)
kill -TERM "$pid"
wait_for "the run to end with output suspended" process_gone "$pid"
ended=$(date +%s%N)
echo "ended $(((ended - started) / 1000000)) ms after SIGTERM with output suspended"
flow on

expect_modes_restored "SIGTERM with output suspended"
expect_equal "exit status" "$(cat "$WORK/rc")" "$((128 + 15))"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
