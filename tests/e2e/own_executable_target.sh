# A target that is the running program's own file cannot be written while
# this very run uses it: the append fails at once, without the wait meant
# for a file another program holds for a moment, the file is unchanged and
# the run ends with 1 and a line that says why.
source "$(dirname "$0")/lib.sh" "$@"
if [ -n "${KESTRUNE_E2E_EMULATED:-}" ]; then
  # Under a user-mode emulator the program's file is only read, never run,
  # so the OS would let it be written.
  echo "the program's file is not busy under an emulator: test skipped"
  exit "$SKIPPED"
fi

write_signatures
cp "$KESTRUNE" "$WORK/own"
start_pane 'stty -a > before; ./own own & echo $! > pid; wait $!; echo $? > rc; stty -a > after; exec cat'
enter_menu
type_bytes 31
wait_for "the reply on the screen" screen_has "$MENU_PROMPT 1"
pid=$(cat "$WORK/pid")
type_bytes 0d

# A run that waits for the file sleeps in the OS for two seconds: it would be
# seen sleeping in most of these looks.
sleeping=0
until [ -s "$WORK/after" ]; do
  [ "$(cat "/proc/$pid/wchan" 2>/dev/null || true)" == hrtimer_nanosleep ] && ((++sleeping))
  ((sleeping < 10)) || fail "the run waits for its own file"
  sleep 0.05
done

expect_modes_restored "the run"
expect_equal "exit status" "$(cat "$WORK/rc")" "1"
cmp "$KESTRUNE" "$WORK/own" >&2 || fail "the program's file changed"
expect_equal "row 0" "$(row 0)" "kestrune: own: not allowed; nothing was appended"
[ -z "$(screen | tail -n +2 | tr -d ' \n')" ] || fail "more than the one line on the screen"
