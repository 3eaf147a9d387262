# An 8 MB paste at the reply prompt under an address-space limit of 64 MB:
# the program takes bytes from the terminal only while its key queue has
# room, so its memory stays flat (peak resident size under 16 MB); the rest
# waits in the OS, in order. The reply keeps what fits, and its first field
# picks the entry.
source "$(dirname "$0")/lib.sh" "$@"

# A sanitized build reserves terabytes of address space and an emulator is
# limited itself; neither can run under such a limit.
if [ -n "${KESTRUNE_E2E_EMULATED:-}" ] || LC_ALL=C grep -qa __asan_init "$KESTRUNE"; then
  echo "needs a build without sanitizers, run natively: test skipped"
  exit "$SKIPPED"
fi
command -v prlimit >/dev/null || { echo "prlimit is not installed: test skipped"; exit "$SKIPPED"; }

PASTE_BYTES=$((8 * 1024 * 1024))
write_signatures
{
  printf '2, '
  head -c $((PASTE_BYTES - 3)) /dev/zero | tr '\0' x
} >"$WORK/paste"

RUN_PREFIX="prlimit --as=$((64 * 1024 * 1024)) --"
start_pane "$(recorded_run_command target.txt)"
enter_menu
listed=$(bytes_read)
tm load-buffer "$WORK/paste"
tm paste-buffer
DEADLINE_SECONDS=240 wait_for "the whole paste to be read" read_at_least $((listed + PASTE_BYTES))
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$(cat "$WORK/pid")/status")
echo "peak resident size after an 8 MB paste: $peak kB"
((peak < 16 * 1024)) || fail "peak resident size $peak kB, expected under 16 MB"
type_bytes 0d
DEADLINE_SECONDS=60 wait_for "the program to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
expected=$(printf -- '----\r\nJane\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)
expect_equal "target file" "$(od -c <"$WORK/target.txt")" "$expected"
expect_modes_restored "the run"
