# A terminal resized to 3000 x 3000 under an address-space limit of 64 MB:
# its picture does not fit, so the run keeps the size it had and goes on
# drawing within it; it never aborts, and ends normally.
source "$(dirname "$0")/lib.sh" "$@"

if [ -n "${KESTRUNE_E2E_EMULATED:-}" ] || LC_ALL=C grep -qa __asan_init "$KESTRUNE"; then
  echo "needs a build without sanitizers, run natively: test skipped"
  exit "$SKIPPED"
fi
command -v prlimit >/dev/null || { echo "prlimit is not installed: test skipped"; exit "$SKIPPED"; }

write_signatures
RUN_PREFIX="prlimit --as=$((64 * 1024 * 1024)) --"
start_pane "$(recorded_run_command target.txt)"
wait_for "the continue prompt" screen_has "$PROMPT"

tm resize-window -x 3000 -y 3000
wait_for "the terminal at 3000 columns" test "$(tm display -p '#{pane_width}')" -eq 3000
# The program has taken the resize once the repaint it owes has come: the
# prompt is drawn again in its cell of the kept size.
type_bytes 0d
DEADLINE_SECONDS=60 wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 0d
DEADLINE_SECONDS=60 wait_for "the program to end" test -s "$WORK/rc"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
wait_for "the shell to record the modes after the run" test -s "$WORK/after"
diff <(sed 1d "$WORK/before") <(sed 1d "$WORK/after") >&2 || fail "terminal modes differ after the run"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
