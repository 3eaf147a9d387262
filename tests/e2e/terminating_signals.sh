# Every signal whose default action ends the process, sent at the continue
# prompt, puts the terminal back as it was found and then ends the program
# by that very signal. One fresh terminal per signal.
source "$(dirname "$0")/lib.sh" "$@"

# The standard ones, the crash signals and real-time signals from both ends,
# the two below SIGRTMIN that the C library keeps for itself (32 and 33, sent
# by number: they have no name) among them.
SIGNALS=(HUP TERM USR1 USR2 ALRM VTALRM PROF XCPU SYS TRAP IO PWR STKFLT
         ABRT SEGV BUS FPE ILL 32 33 RTMIN RTMIN+1 RTMAX-1 RTMAX)
# A user-mode emulator (qemu for a cross build) passes real-time signals on to
# the program under other numbers, so there only the others are sent.
if [ -n "${KESTRUNE_E2E_EMULATED:-}" ]; then
  SIGNALS=(HUP TERM USR1 USR2 ALRM VTALRM PROF XCPU SYS TRAP IO PWR STKFLT ABRT SEGV BUS FPE ILL)
fi
# A sanitizer would report the crash signals itself and exit with its own
# status; here they must take their default action. No core files either.
RUN_PREFIX="ulimit -c 0; ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"

write_signatures
for name in "${SIGNALS[@]}"; do
  if [[ $name =~ ^[0-9]+$ ]]; then
    number=$name
  else
    number=$(kill -l "$name" 2>/dev/null) || continue  # not every system has SIGSTKFLT or SIGPWR
  fi
  rm -f "$WORK"/{before,after,pid,rc}
  start_pane "$(recorded_run_command target.txt)"
  wait_for "the continue prompt before SIG$name" screen_has "$PROMPT"

  kill -n "$number" "$(cat "$WORK/pid")"
  expect_modes_restored "SIG$name"
  expect_equal "exit status after SIG$name" "$(cat "$WORK/rc")" "$((128 + number))"
  stop_server
done
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
