# A signature line of 100 MB under an address-space limit far below it: the
# line cannot be held, so it is left out whole, and the run goes on to
# append the rest of the block, leaves the terminal as found and ends with
# 1, saying at the top left that the block is incomplete.
source "$(dirname "$0")/lib.sh" "$@"

# A sanitized build reserves terabytes of address space and an emulator is
# limited itself; neither can run under such a limit.
if [ -n "${KESTRUNE_E2E_EMULATED:-}" ] || LC_ALL=C grep -qa __asan_init "$KESTRUNE"; then
  echo "needs a build without sanitizers, run natively: test skipped"
  exit "$SKIPPED"
fi
command -v prlimit >/dev/null || { echo "prlimit is not installed: test skipped"; exit "$SKIPPED"; }

LIMIT_BYTES=$((64 * 1024 * 1024))
printf '1\r\nHuge\r\nhuge.sig\r\n' >"$WORK/kest.cfg"
{
  printf 'before\r\n'
  head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' x
  printf '\r\nafter\r\n'
} >"$WORK/huge.sig"
printf 'Dear Sir,\r\n' >"$WORK/target.txt"

RUN_PREFIX="prlimit --as=$LIMIT_BYTES --"
start_pane "$(recorded_run_command target.txt)"
enter_menu
type_bytes 31 0d
DEADLINE_SECONDS=120 wait_for "the program to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "1"
expected=$(printf 'Dear Sir,\r\n----\r\nbefore\r\n\r\nafter\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)
expect_equal "target file" "$(od -c <"$WORK/target.txt")" "$expected"
expect_modes_restored "the run"
expect_equal "row 0" "$(row 0)" "kestrune: huge.sig: could not be read whole; the block is incomplete"
[ -z "$(screen | tail -n +2 | tr -d ' \n')" ] || fail "more than the one line on the screen"
