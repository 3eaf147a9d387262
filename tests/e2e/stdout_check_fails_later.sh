# Which descriptor is the screen is decided once, at start-up. Here every
# look at a descriptor's flags after the first four (the three standard
# descriptors' checks and the one check of standard output as the screen)
# fails, with standard error redirected: a later look at standard output
# would find no screen, yet every screen is still drawn on the terminal, and
# the run leaves automatic margins on. (The file layer's looks fail too, so
# the list file cannot be opened: the menu is empty.)
source "$(dirname "$0")/lib.sh" "$@"
command -v strace >/dev/null || { echo "strace is not installed: test skipped"; exit "$SKIPPED"; }
if [ -n "${KESTRUNE_E2E_EMULATED:-}" ]; then
  echo "strace would trace the emulator: test skipped"
  exit "$SKIPPED"
fi
strace -o /dev/null true 2>/dev/null || { echo "strace cannot trace here: test skipped"; exit "$SKIPPED"; }

write_signatures
# A sanitizer's leak check cannot run under a tracer.
RUN_PREFIX="ASAN_OPTIONS=detect_leaks=0 strace -o strace.log -e trace=fcntl -e inject=fcntl:error=EBADF:when=5+"
start_pane "$(recorded_run_command target.txt 2\> err)"
wait_for "the opening screen" screen_has "Version 1.00 for Windows"
wait_for "the continue prompt" screen_has "$PROMPT"
type_bytes 0d
wait_for "the menu" screen_has "$MENU_PROMPT"
type_bytes 0d
expect_modes_restored "the run"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
grep -q 'fcntl(1, F_GETFL) *= 0x' "$WORK/strace.log" || fail "standard output was not looked at"
expect_equal "automatic margins" "$(tm display -p '#{wrap_flag}')" "1"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
